"""The module's tables and masks against the command line: read() as an
Astropy QTable and a NumPy structured array with units, the selection by
the command line's names, mask() byte for byte --mask's file, a record's
wavelength in its own unit, and the figure without an XML declaration."""

import json
from fractions import Fraction as F

import numpy as np
import pytest

import zeeman
from conftest import ROOT

VALD = ROOT / "examples" / "lines.vald"    # an "extract stellar" list: it has depths
GFALL = ROOT / "examples" / "lines.gfall"  # wavelengths in nm


def test_read_as_tables_agrees_with_the_records(cli_json):
    u = pytest.importorskip("astropy.units")
    expect = cli_json(str(VALD))
    t = zeeman.read(VALD, table="qtable", exact=True)
    a = zeeman.read(VALD, table="numpy")
    assert len(t) == len(a) == len(expect)
    assert t["wavelength"].unit == u.AA and t["E_lower"].unit == 1 / u.cm
    for row, arr, d in zip(t, a, expect):
        assert (row["line"], row["species"], row["transition"]) == (d["line"], d["species"],
                                                                  d["transition"])
        assert row["wavelength"].to_value(u.AA) == arr["wavelength"] == d["wavelength"]
        assert row["medium"] == arr["medium"] == "air"
        assert row["E_lower"].value == d["lower"]["energy"]
        assert row["depth"] == d["depth"] and row["log_gf"] == d["log_gf"]
        assert row["g_eff_exact"] == (F(d["g_eff"]) if d["g_eff"] else None)
        if d["g_eff"] is None:
            assert np.isnan(arr["g_eff"])
        else:
            assert arr["g_eff"] == d["g_eff_value"]
    nm = zeeman.read(GFALL, table="qtable")
    assert nm["wavelength"].unit == u.nm
    pandas = pytest.importorskip("pandas")
    frame = t.to_pandas()
    assert isinstance(frame, pandas.DataFrame) and list(frame["line"]) == [4, 8, 12, 16]


@pytest.mark.parametrize("kw, args", [
    ({"depth_min": 0.2}, ["--depth-min", "0.2"]),
    ({"range": "6400-6410A"}, ["--range", "6400-6410A"]),
    ({"element": ["Fe", "Eu2"]}, ["--element", "Fe,Eu2"]),
    ({"exclude_element": "H", "transition": "E1"}, ["--exclude-element", "H", "--transition", "E1"]),
    ({"g_min": 1.5}, ["--g-min", "1.5"]),
    ({"exclude_regions": [(656.0, 656.6)], "drop_excluded": True}, None),
])
def test_read_selects_as_the_command_line(kw, args, cli_json):
    got = [r.to_dict() for r in zeeman.read(VALD, **kw)]
    if args is None:  # the pairs of a regions file: H-alpha's line left out
        assert [d["line"] for d in got] == [4, 8, 12]
        return
    assert got == cli_json(*args, str(VALD))


def test_range_as_quantities():
    u = pytest.importorskip("astropy.units")
    got = zeeman.read(VALD, table="numpy", range=(630 * u.nm, 6303 * u.AA))
    assert list(got["line"]) == [4]


def test_mask_is_the_command_lines(cli, tmp_path):
    u = pytest.importorskip("astropy.units")
    out = tmp_path / "lines.mask"
    t = zeeman.mask(VALD, file=out, depth_min=0.05, g="listed", exclude_regions="default",
                    all_species=True, default_g=1.0)
    code, text, err = cli("--mask", "--depth-min", "0.05", "--g", "listed", "--exclude-regions",
                          "default", "--all-species", "--default-g", "1.0", str(VALD))
    assert code == 0 and out.read_text() == text
    assert t.meta["report"] == err
    rows = [line.split() for line in text.splitlines()[1:]]
    assert [f"{w:.4f}" for w in t["wavelength"].to_value(u.nm)] == [r[0] for r in rows]
    assert list(t["species"]) == ["Fe 1", "Ne 1", "H 1"]  # Eu II is too shallow
    assert list(t["use"]) == [1, 1, 0]  # H-alpha lies in its own region
    assert t["excitation"].unit == u.eV
    a = zeeman.mask(VALD, table="numpy")
    assert list(a["element"]) == [26.0, 63.01, 10.0]  # hydrogen left out by default
    assert list(a["g_eff"]) == [2.5, 1.767, 1.167]    # the exact ones, 5/2, 53/30, 7/6


@pytest.mark.parametrize("call, error, words", [
    (lambda: zeeman.mask(GFALL), zeeman.ParseError, "--mask needs the lines' central depths"),
    (lambda: zeeman.read(GFALL, depth_min=0.1, table="numpy"), zeeman.ParseError,
     "--depth-min needs the lines' central depths"),
    (lambda: zeeman.read(VALD, range="1-2"), ValueError, "needs a unit"),
    (lambda: zeeman.read(VALD, element="Xx"), ValueError, "'Xx' is no element's symbol"),
    (lambda: zeeman.read(VALD, default_g=1), TypeError, "unknown option 'default_g'"),
    (lambda: zeeman.read(VALD, exclude_regions="default"), ValueError, "marks lines in a mask"),
    (lambda: zeeman.mask(VALD, table="pandas"), ValueError, "table is 'qtable' or 'numpy'"),
])
def test_selection_errors(call, error, words):
    with pytest.raises(error) as e:
        result = call()
        list(result) if not isinstance(result, np.ndarray) else None
    assert words in str(e.value)


def test_wavelength_carries_its_unit():
    u = pytest.importorskip("astropy.units")
    rec = next(iter(zeeman.read(GFALL)))
    w = rec.wavelength
    assert w.unit.startswith("nm") and w == rec.to_dict()["wavelength"]
    assert w.angstrom == pytest.approx(float(w) * 10, rel=1e-15)
    assert w.quantity.unit == u.nm
    own = rec.delta_lambda(3000)  # in its unit and its medium (air)
    assert np.array_equal(own, rec.delta_lambda(3000, w))
    assert np.array_equal(own, rec.delta_lambda(3000, w.angstrom, air=True))  # not 100x too small
    assert not np.array_equal(own, rec.delta_lambda(3000, w, air=False))
    assert rec.svg(3 * u.kG) == rec.svg(3000, w.angstrom)
    with pytest.raises(ValueError, match="no wavelength"):
        zeeman.transition("5P1 5D0").delta_lambda(3000)


def test_repr_svg_has_no_xml_declaration():
    t = zeeman.transition("5P1 5D0")
    assert t.svg().startswith("<?xml")
    shown = t._repr_svg_()
    assert shown.startswith("<svg ") and "<?xml" not in shown
    assert t.svg().endswith(shown)
