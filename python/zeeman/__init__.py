"""Exact Landé factors and anomalous Zeeman patterns of atomic lines.

The same C++ core as the ``zeeman`` program: every number comes from it, and
this package only converts the exact results into :class:`fractions.Fraction`
(floats beside them where arrays are wanted) and gives them Python names.

>>> import zeeman
>>> t = zeeman.transition("2S1/2", "2P3/2")        # Na D2
>>> t.g_eff, t.G
(Fraction(7, 6), Fraction(4, 3))
>>> [c.shift for c in t.components if c.dM == 0]
[Fraction(-1, 3), Fraction(1, 3)]
>>> t.delta_lambda(3000, 5889.95)                   # mÅ at 3 kG, per component
array([...])
>>> zeeman.level("2[5/2]", 2, configuration="3p5.(2P*<3/2>).4p").g    # JK, as lists write it
Fraction(16, 15)

Public names: :func:`level`, :func:`transition`, :func:`read`,
:func:`to_numpy`, the classes :class:`Level`, :class:`Transition`,
:class:`Component` and the exception :class:`ParseError`.
"""

import math
import os
from fractions import Fraction
from typing import NamedTuple, Optional

from . import _core

__all__ = ["Component", "Level", "ParseError", "Transition", "LORENTZ_MILLIANGSTROM",
           "level", "read", "to_numpy", "transition"]
__version__ = "1.1"

#: Δλ[mÅ] = −LORENTZ_MILLIANGSTROM · λ²[Å] · B[G] · shift in vacuum,
#: 4.6686447783e-10: e/(4π mₑ c) = 46.686447783 m⁻¹ T⁻¹ converted to Å, G
#: and mÅ (CODATA 2018), the one value of the command line's outputs too.
LORENTZ_MILLIANGSTROM = _core.LORENTZ_MILLIANGSTROM

# The formats read() knows, as --format names them ("kaptst": the fixed
# columns, the name this package gave them first); the core's record source
# reads them all.
_FORMATS = {None: "", "kaptst": "fixed", "fixed": "fixed", "vald-long": "vald-long",
            "vald-short": "vald-short", "gfall": "gfall", "term-pairs": "term-pairs"}
_ERRORS = ("raise", "keep", "skip")


class ParseError(ValueError):
    """A designation, a term pair or a line of a file that does not parse.

    ``reason`` is the command line's own reason in plain English, ``file``
    the file's name (None for a text given directly) and ``line`` the 1-based
    line number in it (None likewise).  ``str()`` words them as the command
    line does on standard error, without the program's name:
    ``"lines.dat:3: the J of the lower level (columns 7-8) is not a number"``.
    """

    def __init__(self, reason, file=None, line=None):
        self.reason = reason
        self.file = file
        self.line = line
        super().__init__(_core.error_text(reason, file or "", line or 0))


def _frac(pair):
    return None if pair is None else Fraction(pair[0], pair[1])


def _float(pair):
    return None if pair is None else pair[0] / pair[1]


class Level:
    """One atomic level: its quantum numbers and its Landé factor, exactly.

    Made by :func:`level` or taken from a :class:`Transition` (``.lower``,
    ``.upper``).  ``J``, ``L``, ``S`` are Fractions; ``g`` is the Landé factor
    as a Fraction, or None when the level cannot exist in its coupling (J
    outside |L−S| … L+S, or J and S not both whole or both half-whole), and
    ``reason`` then says why.  ``g_value`` is ``g`` as the nearest float.
    ``term`` is the designation as the export writes it (``"2P3/2"``), ``text``
    the text it was made from.
    """

    __slots__ = ("_l",)

    def __init__(self, core):
        self._l = core

    @property
    def text(self) -> str:
        """The text the level was parsed from (the term, for a file's line)."""
        return self._l.text

    @property
    def term(self) -> str:
        """The designation in the export's form: ``"2P3/2"``, ``"5D0"``."""
        return self._l.term

    @property
    def J(self) -> Optional[Fraction]:
        """The total angular momentum quantum number (None for a list's
        level that gives none)."""
        return _frac(self._l.J)

    @property
    def L(self) -> Optional[Fraction]:
        """The orbital angular momentum (None where the coupling has none)."""
        return _frac(self._l.L)

    @property
    def S(self) -> Optional[Fraction]:
        """The spin (None where the coupling has none)."""
        return _frac(self._l.S)

    @property
    def coupling(self) -> str:
        """The coupling scheme: ``"LS"``, ``"JK"``, ``"LK"``, ``"JJ"``,
        ``"hydrogenic"`` or ``"other"``."""
        return self._l.coupling

    @property
    def configuration(self) -> str:
        """The configuration as written (empty for a term symbol)."""
        return self._l.configuration

    @property
    def parity(self) -> str:
        """``"odd"`` (the term's odd mark), ``"even"`` or ``"unknown"``."""
        return self._l.parity

    @property
    def g(self) -> Optional[Fraction]:
        """The Landé factor (0 for J = 0), or None with :attr:`reason` set."""
        return _frac(self._l.g)

    @property
    def g_value(self) -> Optional[float]:
        """The Landé factor as the nearest float, or None."""
        return _float(self._l.g)

    @property
    def reason(self) -> Optional[str]:
        """Why the level has no Landé factor; None when it has one."""
        return self._l.reason

    @property
    def designation(self) -> Optional[str]:
        """A line list's level: the term as written (gfall: the label);
        None for other levels."""
        return self._l.designation

    @property
    def energy(self) -> Optional[float]:
        """A line list's level: its energy in :attr:`energy_unit`, or None."""
        return self._l.energy

    @property
    def energy_unit(self) -> Optional[str]:
        """``"eV"`` or ``"cm⁻¹"`` where the list gives an energy; else None."""
        return self._l.energy_unit

    @property
    def listed_g(self) -> Optional[float]:
        """A line list's level: the list's own Landé factor, or None."""
        return self._l.listed_g

    @property
    def listed_g_check(self) -> Optional[str]:
        """A line list's level: ``"agrees"`` where :attr:`listed_g` lies
        within its rounding of the coupling's factor (at a gs from 2 to
        2.0023), ``"differs"`` where not; None without either factor."""
        return self._l.listed_g_check

    @property
    def g_source(self) -> Optional[str]:
        """A line list's level: where ``g`` comes from (``"LS"``, ``"JK"``,
        ``"LK"``, ``"JJ"``, ``"listed"``), None without g or for other
        levels."""
        return self._l.g_source

    @property
    def hyperfine_shift(self) -> Optional[float]:
        """A gfall level: its hyperfine shift in mK (to be added to the
        energy) as listed; None elsewhere."""
        return self._l.hyperfine_shift

    @property
    def nlte_index(self) -> Optional[int]:
        """A gfall level: its non-LTE level index as listed (0: none);
        None elsewhere."""
        return self._l.nlte_index

    def __repr__(self):
        g = "None" if self.g is None else str(self.g)
        return f"<zeeman.Level {self.text} ({self.coupling}) J={self.J} g={g}>"


class Component(NamedTuple):
    """One Zeeman component Ml → Mu of a transition.

    ``dM = Mu − Ml`` (−1, 0 or +1: σ−, π, σ+); ``shift = gu·Mu − gl·Ml``, the
    energy shift of the emitted photon in units of μB·B (the normal
    splitting); ``strength`` the squared 3j symbol (Jl 1 Ju; Ml dM −Mu),
    normalised so that each dM group sums to 1.  The ``_value`` fields are the
    nearest floats.
    """

    Ml: Fraction
    Mu: Fraction
    dM: int
    shift: Fraction
    strength: Fraction
    shift_value: float
    strength_value: float


def _is_quantity(x):
    return hasattr(x, "unit") and hasattr(x, "to_value")


def _field_and_wavelength(field, wavelength):
    """The field in gauss and the wavelength in ångström, from numbers in
    those units or Astropy quantities."""
    if _is_quantity(field) or _is_quantity(wavelength):
        import astropy.units as u
        b = field.to_value(u.G) if _is_quantity(field) else float(field)
        lam = (wavelength.to_value(u.AA, equivalencies=u.spectral())
               if _is_quantity(wavelength) else float(wavelength))
        return _checked_field(float(b)), lam
    return _checked_field(float(field)), float(wavelength)


def _listed(name, doc):
    """A property of a line list's record: its field `name` as listed
    (the JSON's member of that name), None where the list gives none."""
    return property(lambda self: self._r.listed().get(name), doc=doc)


class Transition:
    """The exact Zeeman pattern of one line, as ``zeeman --json`` gives it.

    Made by :func:`transition` and :func:`read`.  ``components`` lists every
    :class:`Component` with non-zero strength, ordered by dM, then by shift;
    ``g_eff`` and ``G`` are the effective first- and second-order factors
    (Fractions; the ``_value`` twins are floats); ``runge`` the report's
    merged integer pattern as a dict (or None where the report has none).
    A transition without a pattern (a level without a factor, |ΔJ| > 1,
    J = 0 → 0) has no components, None for ``g_eff``, ``G`` and ``runge``,
    and ``error`` says why.  A line of a file read with ``errors="keep"``
    that does not parse has ``parse_error`` set and nothing else.

    In a notebook the transition shows itself as its figure, the command
    line's published-style stick diagram (:meth:`svg`, :meth:`_repr_svg_`).
    """

    __slots__ = ("_r",)

    def __init__(self, core):
        self._r = core

    @property
    def line(self) -> int:
        """The line number in the file (1 for a transition made directly)."""
        return self._r.line

    @property
    def text(self) -> str:
        """The line as read (code page 866 decoded) or the text given."""
        return self._r.text.decode("cp866")

    @property
    def format(self) -> Optional[str]:
        """A line list's record: the format's name (``"vald-long"``, …);
        None for the fixed columns and transitions made directly."""
        return self._r.format

    @property
    def species(self) -> Optional[str]:
        """A line list's record: the species as listed (``"Fe 1"``)."""
        return self._r.species

    @property
    def wavelength(self) -> Optional[float]:
        """A line list's record: the wavelength in :attr:`wavelength_unit`."""
        return self._r.wavelength

    @property
    def wavelength_unit(self) -> Optional[str]:
        """``"Å air"``, ``"Å vacuum"``, ``"nm air"``, ``"nm vacuum"``,
        ``"cm⁻¹"`` or ``"Å"`` (term pairs), as the file gives it."""
        return self._r.wavelength_unit

    @property
    def kind(self) -> Optional[str]:
        """A line list's record: the electric-dipole verdict, the JSON's
        ``transition`` (``"E1"``, ``"intercombination"``, …)."""
        return self._r.transition

    @property
    def listed_g_swapped(self) -> Optional[bool]:
        """A line list's record: whether its two listed level factors look
        swapped (each the other level's); None for other records."""
        return self._r.listed_g_swapped

    @property
    def parse_error(self) -> Optional[str]:
        """Why the line did not parse (only with ``read(errors="keep")``)."""
        return self._r.parse_error

    @property
    def note(self) -> Optional[str]:
        """What the record lacks where nothing failed (the short format's
        missing designations), the JSON's ``note``; None for none."""
        return self._r.note

    listed_g_eff = _listed("listed_g_eff", "The list's mean Landé factor (VALD), or None.")
    listed_g_even = _listed("listed_g_even", "gfall: the even level's listed factor, or None.")
    listed_g_odd = _listed("listed_g_odd", "gfall: the odd level's listed factor, or None.")
    log_gf = _listed("log_gf", "log gf as listed, or None.")
    damping_rad = _listed("damping_rad", "log10 of the radiative damping (s⁻¹) as listed.")
    damping_stark = _listed(
        "damping_stark", "log10 of the Stark damping per electron (s⁻¹ cm³) as listed.")
    damping_waals = _listed(
        "damping_waals", "log10 of the van der Waals damping per hydrogen atom (s⁻¹ cm³) as "
        "listed; a positive VALD value is ABO theory's packed σ.α.")
    depth = _listed("depth", "VALD \"extract stellar\": the central depth, or None.")
    reference = _listed("reference", "The references as the list writes them, or None.")
    isotope = _listed("isotope", "gfall: the isotope number, or None.")
    isotope2 = _listed("isotope2", "gfall: the second isotope number (a molecule's), or None.")
    log_isotope_fraction = _listed(
        "log_isotope_fraction", "gfall: log10 of the isotope's fractional abundance, or None.")
    log_hyperfine_fraction = _listed(
        "log_hyperfine_fraction", "gfall: log10 of the hyperfine component's fraction, or None.")
    isotope_shift = _listed("isotope_shift", "gfall: the isotope shift in mÅ, or None.")

    @property
    def error(self) -> Optional[str]:
        """Why the transition has no components; None when it has them."""
        return self._r.error

    @property
    def lower(self) -> Optional[Level]:
        """The lower level (None for a line that did not parse)."""
        return None if self._r.parse_error else Level(self._r.lower)

    @property
    def upper(self) -> Optional[Level]:
        """The upper level (None for a line that did not parse)."""
        return None if self._r.parse_error else Level(self._r.upper)

    @property
    def components(self) -> list:
        """Every component as a :class:`Component`, exact and as floats."""
        return [Component(Fraction(a, b), Fraction(c, d), dm, Fraction(e, f),
                          Fraction(g, h), sv, tv)
                for a, b, c, d, dm, e, f, g, h, sv, tv in self._r.components()]

    @property
    def g_eff(self) -> Optional[Fraction]:
        """(gl + gu)/2 + (gl − gu)(Jl(Jl+1) − Ju(Ju+1))/4: the mean shift of a
        σ group, weighted by strength."""
        return _frac(self._r.g_eff)

    @property
    def g_eff_value(self) -> Optional[float]:
        """``g_eff`` as the nearest float."""
        return _float(self._r.g_eff)

    @property
    def G(self) -> Optional[Fraction]:
        """The second-order effective factor for linear polarisation,
        G = g_eff² − δ with δ = (gu − gl)²(16s − 7d² − 4)/80,
        s = Ju(Ju+1) + Jl(Jl+1), d = Ju(Ju+1) − Jl(Jl+1)."""
        return _frac(self._r.G)

    @property
    def G_value(self) -> Optional[float]:
        """``G`` as the nearest float."""
        return _float(self._r.G)

    @property
    def runge(self) -> Optional[dict]:
        """The report's merged pattern: ``pi`` and ``sigma`` numerators over
        ``denominator``, their intensities over ``intensity_denominator``,
        the report's numbers in its order; None where the report has none
        (factors outside −2 … 5, no pattern at all, a level of another
        scheme than LS, or a ``gs`` other than 2: the report computes with
        LS levels at gs = 2)."""
        return self._r.runge()

    def shift_values(self):
        """The components' shifts as a NumPy array of floats (units of μB·B)."""
        return self._r.shift_values()

    def delta_lambda(self, field, wavelength, air=False):
        """The wavelength shift of every component, in the order of
        :attr:`components`, as a NumPy array in mÅ.

        Δλ[mÅ] = −4.6686447783·10⁻¹⁰ · n · λ²[Å] · B[G] · shift, that is
        4.6686447783·10⁻⁷ · n · λ²[Å] · B[kG] · g mÅ per unit of shift g;
        the minus sign because a photon of higher energy has a shorter
        wavelength.  n is 1 for a vacuum wavelength; with ``air=True`` the
        wavelength is one in air and n the index of standard air at the line
        (the formula the IAU adopted, as the command line's outputs take it;
        n − 1 ≈ 2.8·10⁻⁴ in the visible).  (The constant is e/(4π mₑ c) =
        46.686447783 m⁻¹ T⁻¹, CODATA 2018, exposed as
        :data:`LORENTZ_MILLIANGSTROM`.)  Fe I 6302.5 Å, σ at g_eff = 5/2,
        3 kG: ∓139 mÅ.

        ``field`` and ``wavelength`` are plain numbers in gauss and ångström,
        or Astropy quantities (``3 * u.kG``, ``0.3 * u.T``,
        ``6302.5 * u.AA``, a frequency or wave number through
        ``u.spectral()``); with a quantity the result is a Quantity in mÅ.
        """
        b, lam = _field_and_wavelength(field, wavelength)
        if _is_quantity(field) or _is_quantity(wavelength):
            import astropy.units as u
            return self._r.delta_lambda(b, lam, bool(air)) * u.mAA
        return self._r.delta_lambda(b, lam, bool(air))

    def to_dict(self) -> dict:
        """The transition's record exactly as one line of ``zeeman --json``,
        read by :func:`json.loads` (exact values as strings such as "4/3").

        A record of a file (:func:`read`) is its ``--json`` record in every
        format and coupling; a transition made directly holds LS levels, and
        for a level of another scheme it raises ValueError."""
        import json
        return json.loads(self.to_json())

    def to_json(self) -> str:
        """The line ``zeeman --json`` writes for the transition (no LF);
        ValueError for a level of another scheme than LS."""
        text = self._r.json()
        if text is None:
            raise ValueError("the JSON record holds LS levels only")
        return text

    def svg(self, field=None, wavelength=None) -> str:
        """The figure of the transition as an SVG document, the one the
        command line's figures are made by: π components as bars above the
        axis and σ below, summed where they coincide, heights in proportion
        to the strengths, each bar labelled with its exact shift and
        strength, a scale in Lorentz units (ΔE/μB·B) and a caption with the
        levels, g_l, g_u, g_eff, G and the Runge notation.  With both a
        ``field`` and a ``wavelength`` (gauss and ångström, or Astropy
        quantities as for :meth:`delta_lambda`) it adds a scale in mÅ and a
        table of the components' Δλ.  A transition without a pattern shows
        its reason."""
        b = lam = None
        if field is not None or wavelength is not None:
            b, lam = _field_and_wavelength(field, wavelength)
        return self._r.svg(b, lam)

    def _repr_svg_(self) -> str:
        """The figure (:meth:`svg`) without field and wavelength, as
        Jupyter shows a transition."""
        return self._r.svg()

    def __repr__(self):
        if self.parse_error:
            return f"<zeeman.Transition line {self.line}: {self.parse_error}>"
        head = f"<zeeman.Transition {self._r.lower.term} - {self._r.upper.term}"
        if self.error:
            return f"{head}: {self.error}>"
        return f"{head}: {self._r.n_components} components, g_eff={self.g_eff}, G={self.G}>"


def _gs(gs):
    """gs as the core's exact (numerator, denominator): an int, a Fraction
    or a decimal string, read by the command line's --gs parser."""
    if isinstance(gs, bool) or isinstance(gs, float):
        raise ValueError("gs must be exact: an int, a Fraction or a decimal string "
                         "such as '2.00231930436', not a float")
    if isinstance(gs, Fraction):
        text = _decimal(gs)
    elif isinstance(gs, int):
        text = str(gs)
    else:
        text = str(gs)
    pair, reason = _core.parse_gs(text)
    if reason is not None:
        raise ParseError(reason)
    return pair


def _decimal(f):
    """A Fraction as its exact decimal expansion where it has one (the
    denominator a product of 2s and 5s), else as n/d (which the parser
    refuses with its reason)."""
    d, twos, fives = f.denominator, 0, 0
    while d % 2 == 0:
        d, twos = d // 2, twos + 1
    while d % 5 == 0:
        d, fives = d // 5, fives + 1
    if d != 1:
        return f"{f.numerator}/{f.denominator}"
    places = max(twos, fives)
    scaled = f.numerator * 10 ** places // f.denominator
    sign, digits = ("-" if scaled < 0 else ""), str(abs(scaled)).rjust(places + 1, "0")
    return sign + (digits[:-places] + "." + digits[-places:] if places else digits)


# The couplings a list's code names (VALD's column).
_COUPLINGS = ("LS", "JK", "LK", "JJ")


def level(term, J=None, *, configuration=None, coupling=None, gs=2) -> Level:
    """One level, with its exact Landé factor.

    ``level(term)``: a term symbol as ``zeeman --line`` takes it: optional
    prefix letters, the multiplicity 2S+1, the orbital letter (S P D F G H I
    K L), an optional odd mark (``*``, ``o``, °) and J (whole, n/2, .0 or .5,
    also in sub- and superscript digits), with optional blanks between them:
    ``"2P3/2"``, ``"5D 4"``, ``"z5P*1"``, ``"²P₃/₂"``.

    ``level(term, J, configuration=..., coupling=...)``: a level as line
    lists write it, read by the same code as the lists: J on its own
    (``2``, ``"1.5"``, ``"3/2"``, a Fraction), the term in any of the
    schemes LS (``"z5P*"``), JK (``"2[5/2]"`` with the core in the
    configuration ``"3p5.(2P*<3/2>).4p"``, or ``"3/2[9/2]"``), LK
    (``"2[3]"`` with ``"...4f.\\ F"``, or ``"F 2[3]*"``), JJ
    (``"(3/2,1/2)"``) and hydrogenic (``"n=4"``); ``coupling`` is the list's
    code (``"LS"``, ``"JK"``, ``"LK"``, ``"JJ"``; None: told from the term).

    ``gs`` is the electron's spin factor for ``g`` (see :func:`transition`).

    Raises :class:`ParseError` with the command line's reason when the text
    cannot be read.  A level that is read but has no factor is returned with
    ``g`` None and ``reason``.
    """
    if isinstance(term, Level) and J is None and configuration is None and coupling is None:
        return term
    if not isinstance(term, str):
        raise TypeError(f"term must be a str (or a Level), not {type(term).__name__}")
    if configuration is not None and not isinstance(configuration, str):
        raise TypeError(f"configuration must be a str, not {type(configuration).__name__}")
    if coupling is not None and coupling not in _COUPLINGS:
        if not isinstance(coupling, str):
            raise TypeError(f"coupling must be a str, not {type(coupling).__name__}")
        raise ValueError(f"unknown coupling {coupling!r}; known: " + ", ".join(_COUPLINGS)
                         + " (None: told from the term)")
    gs_pair = _gs(gs)
    if J is None and configuration is None and coupling is None:
        core, reason = _core.parse_level(str(term), gs_pair)
    else:
        if J is None:
            raise ValueError("a designation with a configuration or coupling needs its J")
        core, reason = _core.parse_designation(coupling or "", configuration or "", str(term),
                                               str(J), gs_pair)
    if reason is not None:
        raise ParseError(reason)
    return Level(core)


def transition(lower, upper=None, gs=2) -> Transition:
    """The Zeeman pattern of the line between two levels.

    ``lower`` and ``upper`` are term symbols (see :func:`level`) or
    :class:`Level` objects of any coupling; or ``lower`` alone is the pair
    as ``--line`` takes it, ``"2S1/2 2P3/2"`` or ``"3P2-3D3"``.  For two LS
    levels at ``gs = 2`` its :meth:`~Transition.to_dict` equals the record of
    ``zeeman --json --line 'LOWER UPPER'``.

    ``gs`` is the spin g-factor of the electron, exact: an int, a Fraction
    or a decimal string such as ``"2.00231930436"`` (at most 15 digits after
    the point, from 1 to 3: the command line's ``--gs``); a float raises
    ValueError, a text the parser refuses :class:`ParseError`.  The levels'
    factors are computed with it through the steps of their schemes; the
    components need only J and the factors, so levels of every scheme that
    has factors give a pattern.  Every value stays exact at any such gs
    (factors, components, ``g_eff`` and ``G`` are Fractions of any size).

    Raises :class:`ParseError` for a text that does not parse.  A transition
    that has no pattern is returned with its ``error``.
    """
    gs_pair = _gs(gs)
    if upper is None:
        core, reason = _core.parse_pair(str(lower), gs_pair)
        if reason is not None:
            raise ParseError(reason)
        return Transition(core)
    lo, up = level(lower, gs=gs), level(upper, gs=gs)
    return Transition(_core.transition(lo._l, up._l, gs_pair, f"{lo.text} {up.text}"))


def _records(reader, name, errors):
    try:
        while True:
            r = reader.next()
            if r is None:
                break
            if r.parse_error is not None:
                if errors == "raise":
                    raise ParseError(r.parse_error, name, r.line)
                if errors == "skip":
                    continue
            yield Transition(r)
        if reader.read_error:
            raise OSError(reader.read_error, os.strerror(reader.read_error), name)
    finally:
        reader.close()


def _field_gauss(field):
    """The field in gauss from a number (gauss) or an Astropy quantity."""
    if field is None:
        return None
    if _is_quantity(field):
        import astropy.units as u
        return _checked_field(float(field.to_value(u.G)))
    if isinstance(field, bool):
        raise ValueError("field is a number in gauss or an Astropy quantity")
    return _checked_field(float(field))


def _checked_field(gauss):
    """A field in gauss as the command line's --field takes it: finite, not
    negative, at most 1e12 G; ValueError otherwise."""
    if not math.isfinite(gauss) or gauss < 0 or gauss > 1e12:
        raise ValueError(f"field must be a finite number of gauss from 0 to 1e12, not {gauss!r}")
    return gauss


def read(path, format=None, gs=2, g=None, field=None, errors="raise", regime=None,
         levels=None, energies=()):
    """The transitions of a file, one :class:`Transition` per record, as an
    iterator: the file is read line by line as the iterator advances, so a
    file of any length never sits in memory whole.

    Every format ``zeeman --json FILE`` reads, each record exactly its
    ``--json`` record (:meth:`Transition.to_dict`): ``format`` None tells
    the format from the file's first lines as the command line does;
    ``"vald-long"``, ``"vald-short"``, ``"gfall"``, ``"term-pairs"`` or
    ``"fixed"`` (also ``"kaptst"``) force one, as ``--format``.  The fixed
    columns of ``KAPTST.DAT`` (the lower level in columns 1–10, the upper
    one in 13–22): LF or CR LF line ends, the last line counts too, Ctrl-Z
    ends the text, empty lines and lines beginning with ``#`` are skipped,
    of a longer line the first 255 characters count.  The records are
    numbered by the line in the file where they start.  ``"-"`` is standard
    input, as for the command line.

    The options of the line lists, as the command line's: ``gs`` the
    electron's spin factor (exact, see :func:`transition`; ``--gs``),
    ``g="listed"`` each level's factor the list's own where it lists one
    (``--g listed``), ``field`` in gauss or an Astropy quantity
    (``--field``: each component of the JSON gets ``delta_lambda`` and
    ``wavelength``).  A list's levels carry ``coupling``,
    ``configuration``, ``designation``, ``parity``, ``energy``,
    ``listed_g`` and ``g_source`` (gfall's also ``hyperfine_shift`` and
    ``nlte_index``); a record its ``format``, ``species``, ``wavelength``,
    ``wavelength_unit``, ``kind``, what the list gives besides
    (``listed_g_eff``, ``listed_g_even``, ``listed_g_odd``, ``log_gf``,
    ``damping_rad``, ``damping_stark``, ``damping_waals``, ``depth``,
    ``reference``, gfall's ``isotope``, ``log_isotope_fraction``,
    ``log_hyperfine_fraction``, ``isotope2``, ``isotope_shift``; None where
    the list gives none) and ``note`` (what it lacks where nothing failed,
    such as the short format's designations; ``error`` is then None).

    ``regime`` (``"weak"``, ``"paschen-back"`` or ``"auto"``, with a
    ``field``: ``--regime``) gives every record its ``regime`` part, the
    terms' energies taken from ``levels`` (a levels table's path, or
    ``"SPECIES=PATH"``: ``--levels``), the list itself and ``energies``
    (texts as ``--energies`` takes them, ``"5P=0,2.021,5.697"``).

    ``errors``: ``"raise"`` (a record that cannot be read raises
    :class:`ParseError` with the file and line), ``"keep"`` (it is yielded
    with ``parse_error`` set, as ``--json`` writes it) or ``"skip"``.

    Raises OSError (FileNotFoundError, …) when the file cannot be opened,
    at once, and when a read fails, at that point of the iteration; a file
    that is none of the formats (binary bytes, a web page) raises
    :class:`ParseError` at once, its ``reason`` saying what it looks like.
    """
    if format not in _FORMATS:
        raise ValueError(f"unknown format {format!r}; known: "
                         + ", ".join(k for k in _FORMATS if k))
    if errors not in _ERRORS:
        raise ValueError(f"errors must be one of {', '.join(_ERRORS)}")
    if g not in (None, "listed"):
        raise ValueError("g is None or 'listed'")
    gs_pair = _gs(gs)
    gauss = _field_gauss(field)
    name = os.fspath(path)
    if regime not in (None, "weak", "paschen-back", "auto"):
        raise ValueError("regime is None, 'weak', 'paschen-back' or 'auto'")
    if regime is not None and gauss is None:
        raise ValueError("regime needs a field")
    if regime is None and (levels is not None or energies):
        raise ValueError("levels and energies need a regime")
    encoded = os.fsencode(name)
    if b"\0" in encoded:
        raise ValueError("embedded null byte in the path")
    reader = _core.Reader(encoded, _FORMATS[format], gs_pair, g == "listed", gauss,
                          regime or "", os.fsdecode(levels) if levels is not None else "",
                          list(energies))
    if reader.open_error:
        raise OSError(reader.open_error, os.strerror(reader.open_error), name)
    if reader.refusal:
        reader.close()
        raise ParseError(reader.refusal, name)
    return _records(reader, name, errors)


def to_numpy(records, components=False):
    """The float columns of transitions as a NumPy structured array.

    One row per transition with the fields ``line``, ``J_lower``, ``L_lower``,
    ``S_lower``, ``g_lower``, the same for ``_upper``, ``g_eff``, ``G`` and
    ``n_components``; NaN where a value does not exist (a level without a
    factor or one the line does not give, as the short format's, a
    transition without a pattern, a line that did not parse).
    With ``components=True`` one row per component instead: ``line``, ``dM``,
    ``Ml``, ``Mu``, ``shift``, ``strength``.

    ``records`` is any iterable of :class:`Transition`, such as
    ``zeeman.read(path)``; it is consumed one record at a time.
    """
    return _core.to_numpy((t._r for t in records), components)


class FieldSweep(NamedTuple):
    """A line of a multiplet at many fields (:func:`paschen_back`).

    ``field`` the fields (gauss, or the Quantity given); ``Ml``, ``Mu`` and
    ``dM`` one entry per component, every Ml -> Mu of the line with |dM| <=
    1 in one order; ``shift`` (Lorentz units, muB B) and ``strength`` (a
    group of the line sums to 1 at B = 0) arrays of fields x components,
    ``shift`` NaN and ``strength`` 0 where a component is weaker than 1e-12;
    ``ratio`` and ``verdict`` the regime at each field (the Zeeman splitting
    over the nearest fine-structure spacing of the two terms; ``"weak
    field"`` below 0.01, ``"complete Paschen-Back"`` above 10, else
    ``"incomplete Paschen-Back"``).
    """
    field: object
    Ml: object
    Mu: object
    dM: object
    shift: object
    strength: object
    ratio: object
    verdict: list

    def delta_lambda(self, wavelength, air=False):
        """The components' shifts in mÅ (fields x components) for a line at
        ``wavelength`` ångström (or an Astropy quantity, then a Quantity),
        in vacuum or with ``air=True`` in air, as
        :meth:`Transition.delta_lambda` takes them."""
        import numpy as np
        b = np.asarray([_field_gauss(f) for f in np.atleast_1d(self.field)], dtype=float)
        lam = wavelength
        if _is_quantity(wavelength):
            import astropy.units as u
            lam = wavelength.to_value(u.AA, equivalencies=u.spectral())
        out = -_core.milli_a_per_gauss(float(lam), bool(air)) * b[:, None] * self.shift + 0.0
        if _is_quantity(wavelength):
            import astropy.units as u
            return out * u.mAA
        return out


def _energies_cm(energies):
    if energies is None:
        return []
    if _is_quantity(energies):
        import astropy.units as u
        return [float(v) for v in energies.to_value(u.cm ** -1, equivalencies=u.spectral())]
    return [float(v) for v in energies]


def paschen_back(pair, field, lower_energies=None, upper_energies=None, gs=2):
    """The line of a term pair (``"5S2 5P3"``, as ``--line`` takes it) at
    each field of ``field`` (a number or array in gauss, or an Astropy
    Quantity, e.g. ``np.linspace(0, 30, 1000) * u.kG``): a
    :class:`FieldSweep`.  The terms' energies are in cm^-1 (or Quantities of
    energy, wavenumber or frequency), one per J from |L - S| upwards; a term
    of one level needs none.  ``gs`` as a float.  Raises ValueError for a
    pair that does not parse, energies that do not fit their term, or a line
    LS coupling does not have.
    """
    import numpy as np
    if _is_quantity(field):
        import astropy.units as u
        fields = np.atleast_1d(field.to_value(u.G)).astype(float)
    else:
        fields = np.atleast_1d(np.asarray(field, dtype=float))
    got = _core.sweep(pair, _energies_cm(lower_energies), _energies_cm(upper_energies),
                      [float(b) for b in fields], float(Fraction(gs)) if isinstance(gs, str) else float(gs))
    return FieldSweep(field, got["Ml"], got["Mu"], got["dM"], got["shift"], got["strength"],
                      got["ratio"], got["verdict"])
