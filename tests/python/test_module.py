"""The Python module against the command line and the physics it states:
exact check lines, records equal to --json, the reasons of bad input, the
SVG figure, units, NumPy tables and streaming."""

import errno
import json
import math
import os
import pathlib
import random
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ET
from fractions import Fraction as F

import numpy as np
import pytest

import zeeman
from conftest import ROOT

EXAMPLE = ROOT / "examples" / "KAPTST.DAT"
EDGE = pathlib.Path(__file__).with_name("edge_cases.dat")
FIXTURES = [(EXAMPLE, None), (EDGE, None), (EDGE, "kaptst")]

# The README's check lines: (lower, upper, g_eff, G).
CHECK_LINES = [
    ("2S1/2", "2P1/2", F(4, 3), F(4, 3)),      # Na D1
    ("2S1/2", "2P3/2", F(7, 6), F(4, 3)),      # Na D2
    ("2D5/2", "2P3/2", F(11, 10), F(452, 375)),  # Ca II 8542
    ("5P1", "5D0", F(5, 2), F(25, 4)),         # Fe I 6302
]


@pytest.mark.parametrize("lower,upper,g_eff,G", CHECK_LINES)
def test_check_lines_are_exact(lower, upper, g_eff, G):
    for t in (zeeman.transition(lower, upper), zeeman.transition(f"{lower} {upper}"),
              zeeman.transition(zeeman.level(lower), zeeman.level(upper))):
        assert (t.g_eff, t.G) == (g_eff, G)
        assert type(t.g_eff) is F and t.g_eff_value == float(g_eff) and t.G_value == float(G)
        gl, gu = t.lower.g, t.upper.g
        sums = {}
        for c in t.components:
            assert all(type(v) is F for v in (c.Ml, c.Mu, c.shift, c.strength))
            assert c.Mu - c.Ml == c.dM and c.shift == gu * c.Mu - gl * c.Ml
            assert (c.shift_value, c.strength_value) == (float(c.shift), float(c.strength))
            sums[c.dM] = sums.get(c.dM, 0) + c.strength
        assert sums == {-1: 1, 0: 1, 1: 1}
        assert sum(c.strength * c.shift for c in t.components if c.dM == 1) == g_eff


def test_levels_carry_their_quantum_numbers_and_factor():
    fe = zeeman.level("5P1")
    assert (fe.J, fe.L, fe.S, fe.g, fe.g_value) == (1, 1, 2, F(5, 2), 2.5)
    assert (fe.coupling, fe.term, fe.reason) == ("LS", "5P1", None)
    spaced = zeeman.level(" 5 D 4 ")
    assert (spaced.term, spaced.J, spaced.g) == ("5D4", 4, F(3, 2))
    assert zeeman.level("1S0").g == 0
    missing = zeeman.level("2S3/2")
    assert missing.g is None and missing.g_value is None
    assert missing.reason == "J lies outside |L - S| ... L + S"


# (term, J, configuration, coupling, coupling name, J, L, S, g, parity)
DESIGNATIONS = [
    ("z5P*1", None, None, None, "LS", 1, 1, 2, F(5, 2), "odd"),
    ("²P₃/₂", None, None, None, "LS", F(3, 2), 1, F(1, 2), F(4, 3), "unknown"),
    ("z5P*", "1.0", "3d7.4p", None, "LS", 1, 1, 2, F(5, 2), "odd"),
    ("2[5/2]", 2, "3p5.(2P*<3/2>).4p", None, "JK", 2, None, None, F(16, 15), "unknown"),
    ("3/2[9/2]", "5", "", "JK", "JK", 5, None, None, None, "unknown"),
    ("(3/2,1/2)", "2", "3d9.4p<1/2>", "JJ", "JJ", 2, None, None, F(23, 30), "unknown"),
    ("2[3]", F(7, 2), "2s2.2p2.(3P).4f.\\ F", None, "LK", F(7, 2), None, None, F(17, 14),
     "unknown"),
    ("n=4", "3/2", "", None, "hydrogenic", F(3, 2), None, None, None, "unknown"),
]


@pytest.mark.parametrize("case", DESIGNATIONS, ids=lambda c: c[0])
def test_designations_of_every_coupling(case):
    term, j, config, coupling, name, J, L, S, g, parity = case
    lv = zeeman.level(term) if j is None else zeeman.level(
        term, j, configuration=config, coupling=coupling)
    assert (lv.coupling, lv.J, lv.L, lv.S, lv.g, lv.parity) == (name, J, L, S, g, parity)
    assert (lv.reason is None) == (g is not None) and (lv.g_value is None) == (g is None)
    if g is None:
        assert lv.reason


def test_designations_the_lists_refuse_raise_the_cores_reason():
    for args in [("2[5/2]2",), ("z5P*", "1.25"), ("5P", "x")]:
        with pytest.raises(zeeman.ParseError) as caught:
            zeeman.level(args[0], *args[1:]) if len(args) > 1 else zeeman.level(args[0])
        assert caught.value.reason
    with pytest.raises(zeeman.ParseError) as caught:
        zeeman.level("2[5/2]2")
    assert "LS" in caught.value.reason  # --line's own words for a JK term


def test_gs_enters_every_factor_exactly(cli):
    """g = gL-part + gs * spin-part: with gs = 2 + e the LS factor of 2S1/2
    is 2 + e, and the components follow the factors."""
    for gs in ("2.002", F(1001, 500)):
        na = zeeman.transition("2S1/2", "2P3/2", gs=gs)
        assert na.lower.g == F(1001, 500) and na.upper.g == F(4, 3) + F(1, 3) * F(1, 500)
        assert all(c.shift == na.upper.g * c.Mu - na.lower.g * c.Ml for c in na.components)
        assert na.runge is None  # the report's integers are for gs = 2
    assert zeeman.transition("2S1/2 2P3/2", gs="2.002").g_eff == na.g_eff
    assert zeeman.transition("2S1/2 2P3/2", gs="2").to_dict() == zeeman.transition(
        "2S1/2 2P3/2").to_dict()
    jk = zeeman.level("2[5/2]", 2, configuration="3p5.(2P*<3/2>).4p", gs=3)
    assert jk.g != zeeman.level("2[5/2]", 2, configuration="3p5.(2P*<3/2>).4p").g
    for bad in ("7", "2.0000000000000001", "x", F(7, 3)):
        code, _, err = cli("--json", "--gs", str(bad), "--line", "2S1/2 2P3/2")
        with pytest.raises(zeeman.ParseError) as caught:
            zeeman.transition("2S1/2 2P3/2", gs=bad)
        assert caught.value.reason.startswith("gs ")
        if code == 2 and "unknown option" not in err:  # once the command line takes --gs
            assert caught.value.reason in err


def test_transitions_between_levels_of_any_coupling():
    jk_lower = zeeman.level("2[3/2]", 1, configuration="3p5.(2P*<3/2>).4s")
    jk_upper = zeeman.level("2[5/2]", 2, configuration="3p5.(2P*<3/2>).4p")
    t = zeeman.transition(jk_lower, jk_upper)
    gl, gu = t.lower.g, t.upper.g
    assert (gl, gu) == (jk_lower.g, jk_upper.g) and gl is not None and gu is not None
    assert all(c.shift == gu * c.Mu - gl * c.Ml for c in t.components)
    assert t.g_eff == (gl + gu) / 2 + (gl - gu) * (2 - 6) / 4
    assert t.runge is None and t.error is None
    with pytest.raises(ValueError):
        t.to_dict()
    assert "bar-pi" in t._repr_svg_()
    row = zeeman.to_numpy([t])[0]
    assert (row["J_upper"], row["g_upper"], row["g_eff"]) == (2, float(gu), float(t.g_eff))
    assert math.isnan(row["L_upper"]) and math.isnan(row["S_lower"])
    none = zeeman.transition(zeeman.level("n=4", 1), jk_upper)
    assert none.components == [] and none.error == zeeman.level("n=4", 1).reason


def test_a_transition_without_pattern_says_why():
    for pair in ("2S3/2 2P3/2", "3P0 3D2", "1S0 1P0"):
        t = zeeman.transition(pair)
        assert t.components == [] and t.g_eff is None and t.G is None and t.runge is None
        assert t.error
    t = zeeman.transition("12H1/2 12H3/2")  # a factor outside -2 ... 5: no Runge fraction
    assert t.components and t.runge is None and t.error is None
    assert zeeman.transition("2S1/2 2P3/2").runge == {
        "pi": [1], "sigma": [3, 5], "denominator": 3, "pi_intensity": [4],
        "sigma_intensity": [3, 1], "intensity_denominator": 16}


@pytest.mark.parametrize("path,fmt", FIXTURES, ids=lambda v: getattr(v, "name", str(v)))
def test_records_of_a_file_equal_the_json_export(path, fmt, cli_json):
    records = list(zeeman.read(path, format=fmt, errors="keep"))
    assert [t.to_dict() for t in records] == cli_json("--format", "fixed", str(path))
    assert [json.loads(t.to_json()) for t in records] == [t.to_dict() for t in records]
    good = [t for t in records if t.parse_error is None]
    assert list(zeeman.read(path, errors="skip"))[0].to_dict() == good[0].to_dict()
    for t in good:
        d = t.to_dict()
        assert t.line == d["line"] and t.text == d["text"] and t.error == d.get("error")
        assert [c.shift for c in t.components] == [F(c["shift"]) for c in d["components"]]
        assert t.g_eff == (F(d["g_eff"]) if d["g_eff"] else None)
        assert t.runge == d["runge"]


PAIRS = ["2S1/2 2P1/2", "2S1/2 2P3/2", "3P2-3D3", "5D 4  5F 5", "2S3/2 2P3/2", "3P0 3D2",
         "1S0 1P0", "7G1 7F2", "10L7/2 10S9/2", "99L99/2 99L97/2", "2D5/2 2P3/2"]


def test_transitions_given_directly_equal_the_line_export(cli_json):
    expect = cli_json(*[a for p in PAIRS for a in ("--line", p)])
    got = [zeeman.transition(p).to_dict() for p in PAIRS]
    for i, d in enumerate(got):
        d["line"] = i + 1  # --line numbers its transitions; each call here is line 1
    assert got == expect
    lower, upper = zeeman.level("2D5/2"), zeeman.level("2P3/2")
    assert (zeeman.transition(lower, upper).to_dict()
            == cli_json("--line", "2D5/2 2P3/2")[0])


BAD_PAIRS = ["", "   ", "2S1/2", "2S1/2 ", "S1/2 2P1/2", "2s1/2 2P1/2", "0S1/2 2P1/2",
             "100S1/2 2P1/2", "2S 2P1/2", "2S1/3 2P1/2", "2S1/2 2P1/2 x", "2S1/22P1/2",
             "2S1/2 2P100", "2S1/2 2P1/22", "2S1/2 - - 2P1/2"]


@pytest.mark.parametrize("text", BAD_PAIRS)
def test_bad_pairs_raise_the_command_lines_reason(text, cli):
    code, out, err = cli("--json", "--line", text)
    assert code == 2 and out == "" and err.startswith("zeeman: --line 1: ")
    with pytest.raises(zeeman.ParseError) as caught:
        zeeman.transition(text)
    e = caught.value
    assert isinstance(e, ValueError)
    assert e.reason == err[len("zeeman: --line 1: "):].rstrip("\n")
    assert (str(e), e.file, e.line) == (e.reason, None, None)


@pytest.mark.parametrize("text,reason", [
    ("", "no term symbol is given, like '2P3/2'"),
    ("2Q1", "the term has no orbital letter (one of S P D F G H I K L)"),
    ("P1", "the term has no multiplicity"),
    ("2P", "the term has no J"),
    ("2P3/4", "the J of the term is not written n or n/2"),
    ("2P1/2 2S1/2", "there is more text after the term symbol"),
    ("2P1/2-", "there is more text after the term symbol"),
    ("2P1/2x", "there is more text after the term symbol"),
    ("2P1/2 -", "there is more text after the term symbol"),
    (" \t ", "no term symbol is given, like '2P3/2'"),
    ("- 2P1/2", "the term has no multiplicity"),
    ("2P1 2", "there is more text after the term symbol"),
])
def test_bad_levels_raise_parse_errors(text, reason):
    with pytest.raises(zeeman.ParseError) as caught:
        zeeman.level(text)
    assert caught.value.reason == reason
    with pytest.raises(zeeman.ParseError):
        zeeman.transition(text, "2S1/2")


def test_bad_line_of_a_file_raises_with_file_and_line(cli):
    _, _, err = cli("--json", str(EDGE))
    first = err.splitlines()[0]
    it = zeeman.read(EDGE)
    with pytest.raises(zeeman.ParseError) as caught:
        for _ in it:
            pass
    e = caught.value
    assert "zeeman: " + str(e) == first
    assert (e.file, e.line) == (str(EDGE), 10) and str(e).endswith(e.reason)


def test_bad_calls_raise_os_and_value_errors(tmp_path):
    with pytest.raises(FileNotFoundError) as caught:
        zeeman.read(tmp_path / "missing.dat")
    assert caught.value.filename == str(tmp_path / "missing.dat")
    directory = zeeman.read(tmp_path)  # opens; the first read fails
    with pytest.raises(OSError) as caught:
        next(directory)
    assert caught.value.errno == errno.EISDIR
    with pytest.raises(ValueError):
        zeeman.read(EXAMPLE, format="vald")
    with pytest.raises(ValueError):
        zeeman.read(EXAMPLE, errors="ignore")
    with pytest.raises(ValueError):
        zeeman.transition("2S1/2", "2P1/2", gs=2.0023)
    assert zeeman.transition("2S1/2", "2P1/2", gs=F(2)).g_eff == F(4, 3)


def test_random_files_read_as_the_export_and_never_crash(tmp_path, cli_json):
    """Lines made of designation pieces and random bytes, LF and CR LF."""
    rng = random.Random(1234)
    pieces = [b"   2S  1/2", b"   3P  2  ", b"  10L 7/2 ", b"  $FD  3  ", b"   2X  1  ",
              b" -1P  1  ", b"  99L99/2", b"  ", b"/2", b"\r", b"\x1a", b"\xff", b"#", b"5"]
    for k in range(12):
        lines = []
        for _ in range(rng.randrange(1, 40)):
            if rng.random() < 0.2:
                line = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 40)))
            else:
                line = b"".join(rng.choice(pieces) for _ in range(rng.randrange(0, 6)))
            lines.append(line.replace(b"\n", b""))
        path = tmp_path / f"random{k}.dat"
        path.write_bytes(rng.choice([b"\n", b"\r\n"]).join(lines))
        assert [t.to_dict() for t in zeeman.read(path, format="fixed", errors="keep")] == cli_json("--format", "fixed", str(path))
        try:
            got = [t.to_dict() for t in zeeman.read(path, errors="keep")]
        except zeeman.ParseError as e:  # binary bytes first: refused as the command line does
            assert e.reason.startswith("the input is not a line list") and e.line is None
            got = []
        assert got == cli_json(str(path))
    alphabet = "0123456789SPDFGHIKLspdx/- \t*"
    for _ in range(3000):
        text = "".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 14)))
        try:
            zeeman.transition(text).to_dict()
        except zeeman.ParseError as e:
            assert e.reason


SVG = "{http://www.w3.org/2000/svg}"


def figure_of(svg):
    root = ET.fromstring(svg)
    assert root.tag == SVG + "svg"
    bars = [l for l in root.iter(SVG + "line")
            if l.get("class").split()[0] in ("bar-pi", "bar-sigma")]
    texts = {}
    for t in root.iter(SVG + "text"):
        texts.setdefault(t.get("class"), []).append("".join(t.itertext()))
    return root, bars, texts


@pytest.mark.parametrize("pair", ["2S1/2 2P3/2", "5P1 5D0", "10L7/2 10S9/2", "3P2 3D3"])
def test_figure_has_one_bar_per_shift_of_each_kind(pair):
    """The figure sums the components of one kind at one shift: its bars
    stand at the distinct shifts on one linear scale, pi up and sigma down,
    as high as the summed strengths relative to the strongest."""
    t = zeeman.transition(pair)
    root, bars, texts = figure_of(t._repr_svg_())
    summed = {}
    for c in t.components:
        key = (c.dM, c.shift)
        summed[key] = summed.get(key, 0) + c.strength
    assert len(bars) == len(summed)
    by_x = sorted(bars, key=lambda b: float(b.get("x1")))
    def kind(b):  # dM of the bar: pi, sigma-minus (open), sigma-plus
        c = b.get("class")
        return 0 if c == "bar-pi" else -1 if "sigma-minus" in c else 1
    shifts = sorted({s for _, s in summed})
    assert len([b for b in bars if "sigma-minus" in b.get("class")]) == \
        len([k for k in summed if k[0] < 0])
    xs = sorted({float(b.get("x1")) for b in bars})
    assert len(xs) == len(shifts)
    per_unit = (xs[-1] - xs[0]) / float(shifts[-1] - shifts[0])
    for x, s in zip(xs, shifts):
        assert x == pytest.approx(xs[0] + per_unit * float(s - shifts[0]), abs=0.02)
    strongest = max(summed.values())
    tallest = max(abs(float(b.get("y2")) - float(b.get("y1"))) for b in by_x)
    for b in by_x:
        x = float(b.get("x1"))
        s = shifts[xs.index(x)]
        height = float(b.get("y2")) - float(b.get("y1"))
        assert (height < 0) == (b.get("class") == "bar-pi")  # pi up, sigma down
        assert abs(height) / tallest == pytest.approx(
            float(summed[(kind(b), s)] / strongest), abs=0.01)
    caption = " ".join(texts["caption"])
    assert t.lower.term in caption and t.upper.term in caption
    assert str(t.g_eff) in caption.replace(" ", "")


def test_figure_without_pattern_is_the_reason():
    t = zeeman.transition("3P0 3D2")
    root, bars, texts = figure_of(t._repr_svg_())
    assert bars == []
    assert t.error in " ".join(texts.get("message", []) + texts.get("caption", []))


def test_figure_with_field_and_wavelength_has_the_milliangstrom_scale():
    fe = zeeman.transition("5P1", "5D0")
    _, _, plain = figure_of(fe.svg())
    _, _, scaled = figure_of(fe.svg(3000, 6302.5))
    assert "mÅ" not in " ".join(sum(plain.values(), []))
    assert "mÅ" in " ".join(sum(scaled.values(), []))
    u = pytest.importorskip("astropy.units")
    assert fe.svg(0.3 * u.T, 630.25 * u.nm) == fe.svg(3000, 6302.5)


@pytest.mark.parametrize("gs", ["2.00231930436", "2.002319304361234"])
def test_a_long_gs_gives_every_value_as_the_command_line(cli, gs):
    t = zeeman.transition("2S1/2 2P3/2", gs=gs)
    gl, gu = F(gs), F(2, 3) + F(gs) / 3
    assert (t.lower.g, t.upper.g, t.error) == (gl, gu, None)
    g_eff = (gl + gu) / 2 + (gl - gu) * (F(3, 4) - F(15, 4)) / 4
    d = F(15, 4) - F(3, 4)
    G = g_eff ** 2 - (gu - gl) ** 2 * (16 * (F(15, 4) + F(3, 4)) - 7 * d * d - 4) / 80
    assert (t.g_eff, t.G) == (g_eff, G)
    assert len(t.components) == 6
    assert all(c.shift == gu * c.Mu - gl * c.Ml for c in t.components)
    code, out, _ = cli("--json", "--gs", gs, "--line", "2S1/2 2P3/2")
    mine, theirs = t.to_dict(), json.loads(out)
    assert code == 0
    for key in ("components", "g_eff", "g_eff_value", "G", "G_value"):
        assert mine[key] == theirs[key], key
    assert [mine[k]["g"] for k in ("lower", "upper")] == [theirs[k]["g"] for k in ("lower", "upper")]
    table = zeeman.to_numpy([t])
    assert (table["G"][0], table["g_lower"][0]) == (float(G), float(gl))


def test_delta_lambda_in_air_takes_the_index_of_air():
    na = zeeman.transition("2S1/2 2P3/2")
    vacuum, air = na.delta_lambda(3000, 5889.95095), na.delta_lambda(3000, 5889.95095, air=True)
    # Na D2 at 5889.95095 Å in air is 5891.58253 Å in vacuum: n is their ratio.
    assert list(air / vacuum) == pytest.approx([5891.58253 / 5889.95095] * 6, rel=2e-7)


def test_delta_lambda_in_milliangstrom_and_with_units():
    fe = zeeman.transition("5P1", "5D0")
    plain = fe.delta_lambda(3000, 6302.5)
    assert isinstance(plain, np.ndarray)
    # Delta lambda = -e/(4 pi m_e c) lambda^2 B shift, here from SI values.
    k = 1.602176634e-19 / (4 * math.pi * 9.1093837015e-31 * 299792458.0)
    expect = [-k * (6302.5e-10) ** 2 * 0.3 * c.shift_value * 1e13 for c in fe.components]
    assert plain == pytest.approx(expect, rel=1e-12)
    assert plain[0] == pytest.approx(139.08, abs=0.01) and plain[1] == 0
    u = pytest.importorskip("astropy.units")
    const = pytest.importorskip("astropy.constants")
    k_astropy = (const.e.si / (4 * math.pi * const.m_e * const.c)).to_value(1 / (u.m * u.T))
    assert k_astropy == pytest.approx(k, rel=1e-9)
    for field, wave in [(3 * u.kG, 6302.5 * u.AA), (0.3 * u.T, 630.25 * u.nm),
                        (3000, (6302.5 * u.AA).to(u.THz, equivalencies=u.spectral())),
                        (3 * u.kG, 6302.5)]:
        q = fe.delta_lambda(field, wave)
        assert q.unit == u.mAA and q.to_value(u.mAA) == pytest.approx(plain, rel=1e-12)
    with pytest.raises(u.UnitConversionError):
        fe.delta_lambda(3 * u.m, 6302.5)


def test_to_numpy_gives_the_float_columns(tmp_path):
    records = list(zeeman.read(EDGE, errors="keep"))
    table = zeeman.to_numpy(records)
    assert len(table) == len(records) and list(table["line"]) == [t.line for t in records]
    for row, t in zip(table, records):
        assert row["n_components"] == len(t.components)
        if t.parse_error:
            assert math.isnan(row["J_lower"]) and math.isnan(row["g_eff"])
            continue
        assert (row["J_lower"], row["L_upper"], row["S_upper"]) == (
            t.lower.J, t.upper.L, t.upper.S)
        for name, value in [("g_lower", t.lower.g_value), ("g_upper", t.upper.g_value),
                            ("g_eff", t.g_eff_value), ("G", t.G_value)]:
            assert (math.isnan(row[name]) if value is None else row[name] == value)
    comps = zeeman.to_numpy(zeeman.read(EXAMPLE, errors="skip"), components=True)
    flat = [(t.line, c.dM, c.shift_value, c.strength_value)
            for t in zeeman.read(EXAMPLE, errors="skip") for c in t.components]
    assert [tuple(r) for r in comps[["line", "dM", "shift", "strength"]].tolist()] == flat
    assert comps.dtype.names == ("line", "dM", "Ml", "Mu", "shift", "strength")
    assert len(zeeman.to_numpy([])) == 0


def test_read_streams_a_file_as_it_is_written(tmp_path):
    """A FIFO whose writer waits: the first record comes before the rest of
    the file exists."""
    fifo = tmp_path / "lines"
    os.mkfifo(fifo)
    first_read = threading.Event()

    def writer():
        with open(fifo, "wb") as f:
            f.write(b"   2S  1/2     2P  3/2\n")
            f.flush()
            first_read.wait(10)
            f.write(b"   5P  1       5D  0  \n")

    thread = threading.Thread(target=writer)
    thread.start()
    it = zeeman.read(fifo)
    assert next(it).g_eff == F(7, 6)
    first_read.set()
    assert [t.g_eff for t in it] == [F(5, 2)]
    thread.join()


def test_read_tells_a_fifo_s_format_as_a_file_s(tmp_path, cli_json):
    """A VALD short list through a FIFO: its head decides as the file's does."""
    text = (b"                                     Damping parameters    Lande  Central\n"
            b"Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  "
            b"depth  Reference\n"
            b"'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, "
            b"0.018, '   1 wl:K16 Ti '\n")
    path = tmp_path / "short.vald"
    path.write_bytes(text)
    fifo = tmp_path / "short.fifo"
    os.mkfifo(fifo)

    def writer():
        with open(fifo, "wb") as f:
            f.write(text)

    thread = threading.Thread(target=writer)
    thread.start()
    got = [t.to_dict() for t in zeeman.read(fifo)]
    thread.join()
    assert got == cli_json(str(path)) and got[0]["format"] == "vald-short"
    (tmp_path / "page.html").write_bytes(b"<html>\n<body>\n")
    with pytest.raises(zeeman.ParseError, match="looks like an HTML page"):
        zeeman.read(tmp_path / "page.html")


def test_every_public_name_is_documented():
    for name in zeeman.__all__:
        obj = getattr(zeeman, name)
        if callable(obj):
            assert obj.__doc__ and len(obj.__doc__.split()) > 8, name
    for cls in (zeeman.Level, zeeman.Transition):
        for attr, member in vars(cls).items():
            if not attr.startswith("__") and (callable(member) or isinstance(member, property)):
                assert member.__doc__, f"{cls.__name__}.{attr}"


def test_reading_is_faster_than_parsing_the_json_export(tmp_path, cli):
    """The cycled input of `make bench`, shortened; python/bench_read.py
    measures the full one."""
    path = tmp_path / "bench.dat"
    subprocess.run([sys.executable, str(ROOT / "bench" / "gen_kaptst.py"), "4000", str(path)],
                   check=True, stdout=subprocess.DEVNULL)
    start = time.perf_counter()
    _, out, _ = cli("--json", str(path))
    exported = [json.loads(line) for line in out.splitlines()]
    via_json = time.perf_counter() - start
    start = time.perf_counter()
    records = list(zeeman.read(path, errors="keep"))
    via_module = time.perf_counter() - start
    assert len(records) == len(exported) == 4000
    assert via_module < via_json, (via_module, via_json)


# Line lists: the project's example files and the small files of the
# command line's tests, each as its bytes.
def gfall_line(nm, code, e1, j1, label1, e2, j2, label2, g_even, g_odd):
    return ("%11.4f%7.3f%6.2f%12.3f%5.1f %-10s%12.3f%5.1f %-10s%6.2f%6.2f%6.2f%-4s%2d%2d%3d%6.3f"
            "%3d%6.3f%5d%5d %c%c %c%c%1d%-3s%5d%5d%6d") % (
        nm, -1.0, code, e1, j1, label1, e2, j2, label2, 8.19, -5.38, -7.59, "K88", 0, 0, 0, 0.0, 0,
        0.0, 0, 0, " ", " ", " ", " ", 0, "", g_even, g_odd, 0)


NB = gfall_line(723.2331, 41.00, 19556.910, 4.5, "(3G)5s b2G", 20939.920, 5.5, "5s5F5p z6F",
                1140, 1448)
VALD_HEAD = "Elm Ion  WL_air(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n"
VALD_REC = ("'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, 8.2,-5.2,"
            " -7.5\n")
LIST_FILES = {
    "lines.vald": (ROOT / "examples" / "lines.vald").read_bytes(),
    "lines.gfall": (ROOT / "examples" / "lines.gfall").read_bytes(),
    "pairs.txt": (ROOT / "examples" / "pairs.txt").read_bytes(),
    "KAPTST.DAT": EXAMPLE.read_bytes(),
    "short.vald": (
        b"                                     Damping parameters    Lande  Central\n"
        b"Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  "
        b"Reference\n"
        b"'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '"
        b"   1 wl:K16 Ti '\n"
        b"'Fe 1',        5000.5000,  2.0000, 1.0, -2.500, 7.970,-5.260,  -7.540, 99.000, 0.018, '"
        b"   2 wl:K14 Fe '\n"),
    "nb.gfall": ("\n".join([NB, NB[1:], NB[:152], NB[:30]]) + "\n").encode(),
    "bad.txt": "3P2 3D3 5000.0\n2[3/2] 2[5/2]\n4S3/2 4P5/2\n# end\n\nx\n".encode(),
    "broken.vald": (VALD_HEAD + VALD_REC + VALD_REC + "  LS         3d7.(2G).4p v3G*\n"
                    "  LS         3d7.(2H).5s 1H\n'K14'\nwhat is this line\n" + VALD_REC
                    + "  LS   3d7.(2G).4p v3G*").encode(),
}
LIST_FORMATS = [None, "vald-long", "vald-short", "gfall", "term-pairs", "fixed"]


@pytest.fixture(scope="module")
def list_dir(tmp_path_factory):
    where = tmp_path_factory.mktemp("lists")
    for name, data in LIST_FILES.items():
        (where / name).write_bytes(data)
    return where


@pytest.mark.parametrize("fmt", LIST_FORMATS, ids=str)
@pytest.mark.parametrize("name", LIST_FILES)
def test_records_of_every_format_equal_the_json_export(name, fmt, list_dir, cli_json):
    """Told from the file or forced (a file read in another format than its
    own gives that format's records and errors, as --format does)."""
    path = list_dir / name
    args = [] if fmt is None else ["--format", fmt]
    records = list(zeeman.read(path, format=fmt, errors="keep"))
    expect = cli_json(*args, str(path))
    assert [t.to_dict() for t in records] == expect
    for t, d in zip(records, expect):
        assert (t.line, t.format) == (d["line"], d.get("format"))
        assert (t.parse_error is not None) == ("lower" not in d)
        if t.parse_error:
            assert t.parse_error == d["error"]
            continue
        assert t.g_eff == (F(d["g_eff"]) if d["g_eff"] else None)
        assert t.G == (F(d["G"]) if d["G"] else None)
        assert [c.shift for c in t.components] == [F(c["shift"]) for c in d["components"]]
        if "format" in d:
            assert (t.species, t.wavelength, t.wavelength_unit, t.kind) == (
                d["species"], d["wavelength"], d["wavelength_unit"] if d["wavelength"] is not None
                else None, d["transition"])
            assert (t.error, t.note) == (d.get("error"), d.get("note"))
            for name in LISTED:
                assert getattr(t, name) == d.get(name), name


# A list record's own fields, as the JSON names them.
LISTED = ["listed_g_eff", "listed_g_even", "listed_g_odd", "log_gf", "damping_rad",
          "damping_stark", "damping_waals", "depth", "reference", "isotope",
          "log_isotope_fraction", "log_hyperfine_fraction", "isotope2", "isotope_shift"]


# (read's keywords, the command line's options)
LIST_OPTIONS = [({"gs": "2.00231930436"}, ["--gs", "2.00231930436"]),
                ({"g": "listed"}, ["--g", "listed"]),
                ({"field": 3000}, ["--field", "3kG"]),
                ({"gs": F(2002, 1000), "g": "listed", "field": 2500.0}, ["--gs", "2.002", "--g",
                                                                         "listed", "--field",
                                                                         "0.25T"])]


@pytest.mark.parametrize("kw,args", LIST_OPTIONS, ids=lambda v: str(v))
@pytest.mark.parametrize("name", ["lines.vald", "lines.gfall", "pairs.txt", "nb.gfall"])
def test_list_options_equal_the_command_lines(name, kw, args, list_dir, cli_json):
    path = list_dir / name
    got = [t.to_dict() for t in zeeman.read(path, errors="keep", **kw)]
    assert got == cli_json(*args, str(path))


def test_list_levels_carry_the_lists_attributes(list_dir):
    u = pytest.importorskip("astropy.units")
    for name in ("lines.vald", "lines.gfall", "nb.gfall", "pairs.txt"):
        for t in zeeman.read(list_dir / name, errors="skip", g="listed", field=0.3 * u.T):
            d = t.to_dict()
            for lv, ld in ((t.lower, d["lower"]), (t.upper, d["upper"])):
                assert (lv.coupling, lv.configuration, lv.designation, lv.parity) == (
                    ld["coupling"], ld["configuration"], ld["designation"], ld["parity"])
                assert (lv.energy, lv.listed_g, lv.listed_g_check, lv.g_source) == (
                    ld["energy"], ld["listed_g"], ld["listed_g_check"], ld["g_source"])
                assert (lv.hyperfine_shift, lv.nlte_index) == (
                    ld.get("hyperfine_shift"), ld.get("nlte_index"))
                assert lv.energy_unit == (ld["energy_unit"] if ld["energy"] is not None
                                          else None)
                assert lv.J == (F(ld["J"]) if ld["J"] is not None else None)
                assert (lv.L, lv.S) == tuple(None if ld[k] is None else F(ld[k])
                                             for k in ("L", "S"))
                assert lv.g == (F(ld["g"]) if ld["g"] is not None else None)
                assert (lv.reason is None) == (ld["g"] is not None)
            assert all("delta_lambda" in c for c in d["components"])
            assert t.listed_g_swapped == d["listed_g_swapped"]
    eu = list(zeeman.read(list_dir / "lines.vald"))[2]
    assert (eu.upper.coupling, eu.upper.g, eu.upper.L) == ("JJ", F(9, 5), None)


def test_list_errors_raise_or_are_skipped_and_numpy_has_their_columns(list_dir, cli):
    path = list_dir / "broken.vald"
    _, _, err = cli("--json", str(path))
    with pytest.raises(zeeman.ParseError) as caught:
        list(zeeman.read(path))
    assert "zeeman: " + str(caught.value) == err.splitlines()[0]
    assert [t.line for t in zeeman.read(path, errors="skip")] == [3]
    records = list(zeeman.read(list_dir / "short.vald"))
    table = zeeman.to_numpy(records)
    assert list(table["g_eff"][:1]) == [0.78] and math.isnan(table["g_eff"][1])
    # The short format gives no levels: no g, as the JSON's null.
    assert all(t.lower.g is None and t.upper.g is None for t in records)
    assert records[0].lower.reason == "the line gives no designation of the level"
    assert all(t.to_dict()["lower"]["g"] is None for t in records)
    assert all(math.isnan(v) for v in list(table["g_lower"]) + list(table["g_upper"]))
    assert math.isnan(table["G"][0]) and math.isnan(table["J_lower"][0])
    jk = zeeman.to_numpy(zeeman.read(list_dir / "lines.vald"))[1]
    assert (jk["J_upper"], jk["g_upper"]) == (3, 4 / 3) and math.isnan(jk["L_upper"])
    with pytest.raises(ValueError):
        zeeman.read(path, g="mine")
    with pytest.raises(ValueError):
        zeeman.read(path, gs=2.0)


def test_reading_a_line_list_is_faster_than_parsing_its_json_export(tmp_path, cli):
    """The line list of `make bench`, shortened (the module is about 5 times
    faster there; python/bench_read.py measures it)."""
    path = tmp_path / "bench.vald"
    subprocess.run([sys.executable, str(ROOT / "bench" / "gen_vald.py"), str(path), "--lines",
                    "8000"], check=True, stdout=subprocess.DEVNULL)
    start = time.perf_counter()
    _, out, _ = cli("--json", str(path))
    exported = [json.loads(line) for line in out.splitlines()]
    via_json = time.perf_counter() - start
    start = time.perf_counter()
    records = list(zeeman.read(path, errors="keep"))
    via_module = time.perf_counter() - start
    assert len(records) == len(exported) > 1000
    assert via_module < via_json, (via_module, via_json)


def test_a_list_records_figure_names_its_spectrum(tmp_path):
    path = tmp_path / "fe.vald"
    path.write_text(
        " 6300.00000, 6310.00000, 1, 1, 1.0, Wavelength region, lines selected, lines processed, Vmicro\n"
        "                                                                                    Lande factors      Damping parameters Central\n"
        "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper    mean   Rad.  Stark  Waals  depth\n"
        "'Fe 1',       6302.4932,  -1.131,    29732.7340,   1.0,    45595.0790,   0.0,  2.490,  0.000,  2.500, 8.270,-5.320,  -7.580, 0.750,\n"
        "'  LS                                                 3d6.(5D).4s.4p.(3P*) z5P*'\n"
        "'  LS                                                    3d6.(5D).4s.(6D).5s e5D'\n"
        "'_          K14'\n")
    fe = next(iter(zeeman.read(path)))
    _, _, texts = figure_of(fe.svg(3000, 6302.4932))
    assert texts["caption"][0].startswith("Fe I ")


def test_paschen_back_sweep_with_quantities_against_the_doublet_closed_form():
    """Li I 6708 (2S1/2 - 2P3/2, fine structure 0.335 cm^-1) from 0 to 100 kG:
    the sigma+ component Ml = -1/2 -> Mu = 1/2 of 2P3/2 M = 1/2 shifts by the
    2x2 block's upper eigenvalue less E(3/2), and the sweep's shape is fields x
    components."""
    import astropy.units as u
    fields = np.linspace(0, 100, 201) * u.kG
    s = zeeman.paschen_back("2S1/2 2P3/2", fields, upper_energies=[0, 0.335] / u.cm)
    assert s.shift.shape == s.strength.shape == (201, len(s.dM))
    k = [i for i in range(len(s.dM)) if (s.Ml[i], s.Mu[i]) == (-0.5, 0.5)][0]
    uB = 4.6686447783e-5 * fields.to_value(u.G)
    # The block M = 1/2 of 2P in the uncoupled basis (zeta L.S, zeta = 0.335 / 1.5).
    zeta, centre = 0.335 / 1.5, 2 * 0.335 / 3
    a = centre + uB                        # ML = 0, MS = 1/2
    b = centre - zeta / 2                  # ML = 1, MS = -1/2: zeta ML MS, u (ML + 2 MS) = 0
    off = zeta / 2 * math.sqrt(2)
    upper = (a + b) / 2 + np.sqrt((a - b) ** 2 / 4 + off ** 2)
    lower_shift = -uB  # 2S1/2 M = -1/2: g = 2
    with np.errstate(invalid="ignore", divide="ignore"):
        want = (upper - 0.335 - lower_shift) / uB
    assert np.allclose(s.shift[1:, k], want[1:], rtol=1e-9)
    assert s.verdict[0] == "weak field" and s.verdict[-1] == "complete Paschen-Back"
    dl = s.delta_lambda(6707.8 * u.AA)
    assert dl.unit == u.mAA and dl.shape == s.shift.shape
    one = zeeman.transition("2S1/2 2P3/2")  # the weak field's mÅ per unit of shift
    per_unit = one.delta_lambda(fields[-1], 6707.8 * u.AA) / np.array(one.shift_values())
    assert dl[-1, k].value == pytest.approx(per_unit[0].value * s.shift[-1, k], rel=1e-12)
    with pytest.raises(ValueError, match="energies are not one per J"):
        zeeman.paschen_back("2S1/2 2P3/2", 1000, upper_energies=[0])


def test_read_with_a_regime_is_the_json_of_the_command_line(cli_json, tmp_path):
    import astropy.units as u
    path = ROOT / "examples" / "lines.vald"
    want = cli_json("--field", "3kG", "--regime", "auto", str(path))
    got = [t.to_dict() for t in zeeman.read(path, field=3 * u.kG, regime="auto")]
    assert [g["regime"] for g in got] == [w["regime"] for w in want]
    assert got[-1]["regime"]["blend_g_eff"] == pytest.approx(1.05, abs=0.005)
    with pytest.raises(ValueError, match="regime needs a field"):
        zeeman.read(path, regime="auto")
    with pytest.raises(ValueError, match="none.tsv"):
        zeeman.read(path, field=1000, regime="auto", levels=tmp_path / "none.tsv")


# ---- the exception a Python user expects, at the call that is wrong ---------

@pytest.mark.parametrize("call,error", [
    (lambda: zeeman.level(None), TypeError),
    (lambda: zeeman.level(b"2P3/2"), TypeError),
    (lambda: zeeman.level(5), TypeError),
    (lambda: zeeman.transition(None, "2P3/2"), TypeError),
    (lambda: zeeman.level("2[5/2]", 2, configuration=3), TypeError),
    (lambda: zeeman.level("3P", 2, coupling="XX"), ValueError),
    (lambda: zeeman.level("3P", 2, coupling=7), TypeError),
    (lambda: zeeman.read(str(EXAMPLE) + "\0.x"), ValueError),
    (lambda: zeeman.read(EXAMPLE, field=float("nan")), ValueError),
    (lambda: zeeman.read(EXAMPLE, field=float("inf")), ValueError),
    (lambda: zeeman.read(EXAMPLE, field=-3000), ValueError),
    (lambda: zeeman.transition("5P1 5D0").svg(float("nan"), 6302.5), ValueError),
    (lambda: zeeman.transition("5P1 5D0").delta_lambda(-1.0, 6302.5), ValueError),
])
def test_wrong_arguments_raise_at_the_call(call, error):
    with pytest.raises(error):
        call()


def test_the_couplings_a_list_names_are_taken():
    for coupling in ("LS", "JK", "LK", "JJ", None):
        try:
            zeeman.level("3P", 2, coupling=coupling)
        except zeeman.ParseError as e:  # the scheme's own reason, not an unknown code
            assert "coupling" not in str(e), coupling
    assert zeeman.read(EXAMPLE, field=0) is not None


def test_one_reader_shared_by_four_threads_gives_every_record_once(tmp_path):
    # Many records, so that the threads meet inside the reader.
    path = tmp_path / "pairs.txt"
    path.write_text("".join(f"5P1 5D0 {6000 + i}.5\n" for i in range(4000)))
    reader = zeeman._core.Reader(os.fsencode(str(path)), "", (2, 1), False, None)
    seen, failures = [], []

    def pull():
        try:
            while (r := reader.next()) is not None:
                seen.append(r.wavelength)
        except BaseException as e:  # noqa: BLE001 - any failure fails the test
            failures.append(e)

    threads = [threading.Thread(target=pull) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
    assert sorted(seen) == [6000 + i + 0.5 for i in range(4000)]
