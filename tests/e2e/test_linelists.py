"""Line lists as they are written, through the real binary: VALD long (quoted
and bare level lines, eV and cm^-1, air, vacuum, nm and wavenumbers, a
warning line first) and short, gfall (a column short, lines cut off), term
pairs; their exact factors per coupling, --format, --gs, --g listed,
--field; error records; a FIFO's records as they come; a closed standard
output; --line with LF."""
import csv
import io
import json
import os
import pathlib
import select
import subprocess
import time
from fractions import Fraction

import pytest

from conftest import TIMEOUT, program_env

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
# e/(4π mₑ c) = 46.686447783 m⁻¹ T⁻¹ (CODATA 2018), as mÅ per Å² and gauss.
LORENTZ_G = 46.686447783e-11


def air_index(vacuum_angstrom):
    """The index of standard air (Edlén's formula, as the IAU adopted it)."""
    s2 = (1e4 / vacuum_angstrom) ** 2
    return 1 + 8.34254e-5 + 2.406147e-2 / (130 - s2) + 1.5998e-4 / (38.9 - s2)


def per_gauss(lambda_a, unit="Å vacuum"):
    """mÅ per gauss and unit of shift: K n λ² in air (n at λ_vac = n λ_air), K λ² else."""
    if "air" not in unit:
        return LORENTZ_G * lambda_a ** 2
    n = 1.0
    for _ in range(5):
        n = air_index(n * lambda_a)
    return LORENTZ_G * n * lambda_a ** 2


def per_kg(lambda_a, unit="Å vacuum"):
    return 1e3 * per_gauss(lambda_a, unit)


@pytest.fixture
def zeeman(zeeman_bin, workdir):
    def run(*args, input=None):
        return subprocess.run([zeeman_bin, *args], cwd=str(workdir.path), env=program_env(),
                              input=input, stdin=None if input is not None else subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
    return run


def records(done):
    return [json.loads(line) for line in done.stdout.splitlines()]


def geff(gl, gu, jl, ju):
    """g_eff from the levels, restated."""
    gl, gu, jl, ju = map(Fraction, (gl, gu, jl, ju))
    return (gl + gu) / 2 + (gl - gu) * (jl * (jl + 1) - ju * (ju + 1)) / 4


def test_vald_long_example_exact_factors_per_coupling(zeeman):
    done = zeeman("--json", str(EXAMPLES / "lines.vald"))
    assert done.returncode == 0 and done.stderr == b""
    recs = records(done)
    assert [r["line"] for r in recs] == [4, 8, 12, 16]
    got = [(r["species"], r["lower"]["coupling"], r["lower"]["g"], r["upper"]["coupling"],
            r["upper"]["g"], r["g_eff"], r["transition"]) for r in recs]
    # Hand-checked: JK 2p5 3s 2[3/2]*2: K = 3/2 from the core's 2P3/2 (g 4/3) and s,
    # g = 3/2; 2p5 3p 2[5/2]3: g_K = 6/5, g = 4/3.  JJ (7/2,3/2)5 with the core
    # 8S7/2 (g 2) and p3/2 (g 4/3): g = 2*42/60 + 4/3*18/60 = 9/5.
    assert got == [
        ("Fe 1", "LS", "5/2", "LS", "0", "5/2", "E1"),
        ("Ne 1", "JK", "3/2", "JK", "4/3", "7/6", "E1"),
        ("Eu 2", "LS", "26/15", "JJ", "9/5", "53/30", "E1"),
        ("H 1", "hydrogenic", None, "hydrogenic", None, None, "unknown"),
    ]
    for r in recs[:3]:
        lo, up = r["lower"], r["upper"]
        assert Fraction(r["g_eff"]) == geff(lo["g"], up["g"], lo["J"], up["J"])
        assert r["wavelength_unit"] == "Å air" and lo["energy_unit"] == "cm⁻¹"
        assert r["delta_lambda_per_kG"] == pytest.approx(
            per_kg(r["wavelength"], "air") * float(Fraction(r["g_eff"])), rel=1e-9)
        assert sum(Fraction(c["strength"]) for c in r["components"]) == 3
    fe, ne, eu, h = recs
    assert (fe["G"], fe["lower"]["parity"], fe["upper"]["parity"]) == ("25/4", "odd", "even")
    assert fe["runge"] == {"pi": [0], "sigma": [5], "denominator": 2, "pi_intensity": [2],
                           "sigma_intensity": [1], "intensity_denominator": 4}
    assert (fe["lower"]["L"], fe["lower"]["S"], fe["lower"]["listed_g"]) == ("1", "2", 2.49)
    assert (ne["lower"]["L"], ne["lower"]["S"], ne["runge"]) == (None, None, None)
    assert ne["lower"]["designation"] == "2[3/2]*" and ne["lower"]["configuration"] == \
        "2s2.2p5.(2P*<3/2>).3s"
    assert eu["upper"]["listed_g"] is None and eu["listed_g_eff"] is None
    assert h["components"] == [] and h["G"] is None and "hydrogenic" in h["error"]
    assert h["lower"]["error"].startswith("a hydrogenic level (n=2)")
    assert [r["lower"]["g_source"] for r in recs] == ["LS", "JK", "LS", None]


TI_RECORD = ("'Ti 1',      4998.72899,  -0.760,  25102.875,    2.0,  45102.381,    3.0,  1.930,"
             "  1.360,  0.780, 7.970,-5.260,  -7.540\n")
QUOTED = ("'  LS                                   3d2.(3P).4s.4p.(3P*) z5S*'\n"
          "'  LS                                           3d2.4s.(2D).5s 3D'\n"
          "'_          Kurucz TiI 2016    7 wl:K16'\n")
BARE = QUOTED.replace("'  LS", "  LS").replace("'\n  LS", "\n  LS").replace("3D'\n", "3D\n") \
    .replace("z5S*'\n", "z5S*\n")
FACTORS = "                     Lande factors        Damping parameters\n"


@pytest.mark.parametrize("text, unit, energy_unit, lambda_a", [
    (FACTORS + "Elm Ion  WL_air(A)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower upper "
     "mean\n" + TI_RECORD + QUOTED, "Å air", "cm⁻¹", 4998.72899),
    (" WARNING: Output was truncated to 100000 lines\n" + FACTORS + "Elm Ion  WL_vac(A)  log gf* "
     "E_low(eV) J lo E_up(eV)  J up  lower upper mean\n" + TI_RECORD + BARE,
     "Å vacuum", "eV", 4998.72899),
    ("Elm Ion  WL_vac(nm)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n" + TI_RECORD
     + QUOTED, "nm vacuum", "eV", 49987.2899),
    (FACTORS + "Elm Ion  WN(cm^-1)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower upper "
     "mean\n" + TI_RECORD + BARE, "cm⁻¹", "cm⁻¹", 1e8 / 4998.72899),
], ids=["air-cm-quoted", "vacuum-eV-bare-warning", "nm", "wavenumber"])
def test_vald_long_variants(zeeman, text, unit, energy_unit, lambda_a):
    done = zeeman("--json", "--field", "3kG", "-", input=text.encode())
    assert done.returncode == 0 and done.stderr == b""
    [r] = records(done)
    assert (r["format"], r["wavelength"], r["wavelength_unit"]) == ("vald-long", 4998.72899, unit)
    assert r["lower"]["energy_unit"] == r["upper"]["energy_unit"] == energy_unit
    # 5S2 (g = 2) to 3D3 (g = 4/3): spin changes, so an intercombination line.
    assert (r["lower"]["g"], r["upper"]["g"], r["g_eff"]) == ("2", "4/3", "2/3")
    assert r["transition"] == "intercombination"
    assert r["delta_lambda_per_kG"] == pytest.approx(per_kg(lambda_a, unit) * 2 / 3, rel=1e-9)
    for c in r["components"]:
        delta = -per_gauss(lambda_a, unit) * 3000 * c["shift_value"]
        assert c["delta_lambda"] == pytest.approx(delta, rel=1e-9, abs=1e-12)
        if unit.startswith("cm"):
            assert c["wavelength"] == pytest.approx(1e8 / (lambda_a + delta / 1000), rel=1e-12)
        else:
            scale = 1e-4 if unit.startswith("nm") else 1e-3
            assert c["wavelength"] == pytest.approx(4998.72899 + delta * scale, rel=1e-12)


def test_vald_short_says_once_and_uses_the_listed_mean_factor(zeeman, workdir):
    workdir.write_input(
        b"                                     Damping parameters    Lande  Central\n"
        b"Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  "
        b"Reference\n"
        b"'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '"
        b"   1 wl:K16 Ti '\n"
        b"'Fe 1',        5000.5000,  2.0000, 1.0, -2.500, 7.970,-5.260,  -7.540, 99.000, 0.018, '"
        b"   2 wl:K14 Fe '\n", "short.vald")
    done = zeeman("--json", "short.vald")
    assert done.returncode == 0
    assert done.stderr == (b"zeeman: short.vald: note: the VALD short format has no level "
                           b"designations; extract the long format\n")
    ti, fe = records(done)
    assert (ti["format"], ti["g_eff"], ti["g_eff_source"], ti["G"]) == ("vald-short", "39/50",
                                                                          "listed", None)
    assert ti["delta_lambda_per_kG"] == pytest.approx(per_kg(5000.1235) * 0.78, rel=1e-9)
    # Not a failure: the reason is a note, so select(.error == null) keeps the records.
    assert ti["components"] == [] and "no level designations" in ti["note"]
    assert "error" not in ti and "error" not in fe
    assert fe["g_eff"] is None and fe["delta_lambda_per_kG"] is None
    assert ({k: ti[k] for k in ("log_gf", "damping_rad", "damping_stark", "damping_waals",
                                "depth", "reference")} ==
            {"log_gf": -0.76, "damping_rad": 7.97, "damping_stark": -5.26,
             "damping_waals": -7.54, "depth": 0.018, "reference": "1 wl:K16 Ti"})
    assert (ti["lower"]["energy"], ti["lower"]["energy_unit"]) == (3.1124, "eV")
    assert "error" not in ti["lower"] and "error" not in ti["upper"]


def gfall_line(nm, code, e1, j1, label1, e2, j2, label2, g_even, g_odd):
    return ("%11.4f%7.3f%6.2f%12.3f%5.1f %-10s%12.3f%5.1f %-10s%6.2f%6.2f%6.2f%-4s%2d%2d%3d%6.3f"
            "%3d%6.3f%5d%5d %c%c %c%c%1d%-3s%5d%5d%6d") % (
        nm, -1.0, code, e1, j1, label1, e2, j2, label2, 8.19, -5.38, -7.59, "K88", 0, 0, 0, 0.0, 0,
        0.0, 0, 0, " ", " ", " ", " ", 0, "", g_even, g_odd, 0)


def test_gfall_factors_even_odd_short_and_cut_lines(zeeman, workdir):
    nb = gfall_line(723.2331, 41.00, 19556.910, 4.5, "(3G)5s b2G", 20939.920, 5.5, "5s5F5p z6F",
                    1140, 1448)
    lines = [nb, nb[1:], nb[:152], nb[:30]]
    workdir.write_input(("\n".join(lines) + "\n").encode(), "nb.gfall")
    done = zeeman("--json", "nb.gfall")
    assert done.returncode == 1
    full, short, cut, broken = records(done)
    assert (full["format"], full["species"]) == ("gfall", "Nb 1")
    assert full["wavelength_unit"] == "nm vacuum"  # energies that cannot tell: vacuum at first
    # b2G9/2: g = 1 + (99/4 + 3/4 - 20)/(99/2) = 10/9; z6F11/2: 16/11.
    assert (full["lower"]["g"], full["upper"]["g"]) == ("10/9", "16/11")
    assert (full["listed_g_even"], full["listed_g_odd"]) == (1.14, 1.448)
    assert (full["lower"]["parity"], full["upper"]["parity"]) == ("even", "odd")
    assert full["transition"] == "intercombination"
    assert short["listed_g_odd"] == 1.448 and short["g_eff"] == full["g_eff"]
    assert (cut["listed_g_even"], cut["listed_g_odd"]) == (1.14, None)
    assert set(broken) == {"line", "format", "text", "error"} and broken["line"] == 4
    assert done.stderr.decode().startswith("zeeman: nb.gfall:4: ")
    listed = records(zeeman("--json", "--g", "listed", "nb.gfall"))
    assert [(r["lower"]["g"], r["lower"]["g_source"], r["upper"]["g"], r["upper"]["g_source"])
            for r in listed[:3]] == [("57/50", "listed", "181/125", "listed")] * 2 + [
        ("57/50", "listed", "16/11", "LS")]


def test_term_pairs_and_refused_ones(zeeman, workdir):
    done = zeeman("--json", str(EXAMPLES / "pairs.txt"))
    assert done.returncode == 0 and done.stderr == b""
    got = [(r["line"], r["text"], r["wavelength"], r.get("comment"), r["g_eff"], r["G"],
            r.get("error")) for r in records(done)]
    assert got == [
        (2, "2S1/2 2P1/2", 5895.924, "Na I D1", "4/3", "4/3", None),
        (3, "2S1/2 2P3/2", 5889.951, "Na I D2", "7/6", "4/3", None),
        (4, "2D5/2 2P3/2", 8542.091, "Ca II", "11/10", "452/375", None),
        (5, "z5P*1 e5D0", 6302.4932, "Fe I", "5/2", "25/4", None),
        (6, "3P0 3P0", None, "no line: J = 0 to 0", None, None, "J = 0 to J = 0 has no line"),
    ]
    workdir.write_input("3P2 3D3 5000.0\n2[3/2] 2[5/2]\n4S3/2 4P5/2\n".encode(), "bad.txt")
    done = zeeman("--csv", "bad.txt")
    assert done.returncode == 1
    rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    # 4S3/2 (g 2) to 4P5/2 (g 8/5): g_eff = 9/5 + (2/5)(15/4 - 35/4)/4 = 13/10.
    assert [r["line"] for r in rows].count("2") == 1 and rows[-1]["g_eff"] == "13/10"
    bad = next(r for r in rows if r["line"] == "2")
    assert bad["format"] == "term-pairs" and bad["error"] and bad["g_eff"] == ""
    assert done.stderr.decode().splitlines() == [f"zeeman: bad.txt:2: {bad['error']}"]
    assert all(r["wavelength_unit"] == "Å" for r in rows if r["line"] == "1")


def test_format_forces_the_reading(zeeman, workdir):
    workdir.write_input(b"   2S  1/2     2P  3/2\n")
    fixed = records(zeeman("--json"))
    assert "format" not in fixed[0] and fixed[0]["g_eff"] == "7/6"
    done = zeeman("--json", "--format", "term-pairs", "KAPTST.DAT")
    [r] = records(done)
    assert (r["format"], r["text"], r["g_eff"], done.returncode) == (
        "term-pairs", "2S  1/2     2P  3/2", "7/6", 0)  # blanks between a term's parts
    done = zeeman("--json", "--format", "fixed", str(EXAMPLES / "pairs.txt"))
    assert all("format" not in r for r in records(done))
    done = zeeman("--json", "--format", "kurucz")
    assert done.returncode == 2 and b"--format 'kurucz' is not one of" in done.stderr


def second_order_g(gl, gu, jl, ju):
    """G from the levels, restated."""
    gl, gu, jl, ju = map(Fraction, (gl, gu, jl, ju))
    s, d = ju * (ju + 1) + jl * (jl + 1), ju * (ju + 1) - jl * (jl + 1)
    return geff(gl, gu, jl, ju) ** 2 - (gu - gl) ** 2 * (16 * s - 7 * d * d - 4) / 80


def assert_exact_record(r):
    """g_eff, G and every shift are the closed forms of the levels' g and J, their twins
    the nearest doubles."""
    lo, up = r["lower"], r["upper"]
    want = {"g_eff": geff(lo["g"], up["g"], lo["J"], up["J"]),
            "G": second_order_g(lo["g"], up["g"], lo["J"], up["J"])}
    for key, value in want.items():
        assert (Fraction(r[key]), r[key + "_value"]) == (value, float(value)), key
    assert r["components"]
    for c in r["components"]:
        shift = Fraction(up["g"]) * Fraction(c["Mu"]) - Fraction(lo["g"]) * Fraction(c["Ml"])
        assert (Fraction(c["shift"]), c["shift_value"]) == (shift, float(shift))


@pytest.mark.parametrize("gs, pair", [
    ("2.00231930436", "2S1/2 2P3/2"),
    ("2.002319304361234", "2S1/2 2P3/2"),
    ("2.002319304361234", "10K23/2 10L25/2"),   # the longest gs with large J: beyond 128 bits
    ("1.000000000000001", "3P2 3D3"),
])
def test_gs_is_exact_at_any_length(zeeman, gs, pair):
    [r] = records(zeeman("--json", "--gs", gs, "--line", pair))
    assert "error" not in r and r["runge"] is None
    if pair == "2S1/2 2P3/2":
        assert Fraction(r["lower"]["g"]) == Fraction(gs)
        assert Fraction(r["upper"]["g"]) == Fraction(2, 3) + Fraction(gs) / 3
    assert_exact_record(r)


def test_gs_is_exact_on_a_list_and_in_the_csv(zeeman):
    gs = "2.002319304361234"
    recs = [r for r in records(zeeman("--json", "--gs", gs, str(EXAMPLES / "lines.vald")))
            if r["lower"]["g"] is not None and r["upper"]["g"] is not None]
    assert [r["species"] for r in recs] == ["Fe 1", "Ne 1", "Eu 2"]
    for r in recs:
        assert_exact_record(r)
    rows = list(csv.DictReader(io.StringIO(
        zeeman("--csv", "--gs", gs, str(EXAMPLES / "lines.vald")).stdout.decode())))
    for r in recs:
        got = {(row["g_eff"], row["G"]) for row in rows if row["line"] == str(r["line"])}
        assert got == {(r["g_eff"], r["G"])}


def test_gs_is_exact_for_levels_of_large_J(zeeman):
    """LS levels of J = 500 and 501 (multiplicity 999, L = 20): with the longest gs their
    factors already leave 64 bits, G 128."""
    head = ("Elm Ion  WL_air(A)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower upper "
            "mean\n")
    text = FACTORS + head + TI_RECORD.replace("   2.0,", " 500.0,").replace("   3.0,", " 501.0,") \
        + QUOTED.replace("z5S*", "z999Z*").replace(" 3D'", " 999Z'")
    gs = "2.002319304361234"
    done = zeeman("--json", "--gs", gs, "-", input=text.encode())
    [r] = records(done)
    assert done.returncode == 0 and "error" not in r
    for level, J in ((r["lower"], 500), (r["upper"], 501)):
        L, S, cj = 20, Fraction(499), Fraction(J * (J + 1))
        assert Fraction(level["g"]) == 1 + (Fraction(gs) - 1) * (cj - L * (L + 1) + S * (S + 1)) / (2 * cj)
    assert Fraction(r["upper"]["g"]).denominator > 2 ** 64
    assert Fraction(r["G"]).denominator > 2 ** 127
    assert_exact_record(r)


def test_gs_is_exact_and_runge_only_at_2(zeeman):
    [plain] = records(zeeman("--json", "--gs", "2", "--line", "2S1/2 2P3/2"))
    assert (plain["G"], plain["error"] if "error" in plain else None) == ("4/3", None)
    assert plain["runge"] is not None
    for bad in ["2.0023193043612345678", "x", "5"]:
        done = zeeman("--json", "--gs", bad, "--line", "2S1/2 2P3/2")
        assert done.returncode == 2 and done.stderr.startswith(b"zeeman: --gs '")


def test_field_units_and_errors(zeeman):
    same = [records(zeeman("--json", "--field", f, str(EXAMPLES / "pairs.txt")))[1]
            for f in ["3kG", "3000G", "0.3 T", "300mT"]]
    assert all(s["components"] == same[0]["components"] for s in same)
    d2 = same[0]
    assert [c["delta_lambda"] for c in d2["components"]] == pytest.approx(
        [-per_gauss(5889.951) * 3000 * c["shift_value"] for c in d2["components"]], rel=1e-9)
    for bad in ["3", "3 kOe", "-3kG"]:
        done = zeeman("--json", "--field", bad, "--line", "2S1/2 2P3/2")
        assert done.returncode == 2 and done.stderr.startswith(b"zeeman: --field '")
    done = zeeman("--field", "3kG", "--line", "2S1/2 2P3/2")
    assert done.returncode == 2 and b"need --json, --csv, --view or --svg" in done.stderr


def test_vald_errors_give_records_and_exit_1(zeeman):
    head = "Elm Ion  WL_air(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n"
    rec = ("'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, 8.2,-5.2,"
           " -7.5\n")
    levels = "  LS         3d7.(2G).4p v3G*\n  LS         3d7.(2H).5s 1H\n'K14'\n"
    text = head + rec + rec + levels + "what is this line\n" + rec + "  LS   3d7.(2G).4p v3G*\n"
    done = zeeman("--json", "-", input=text.encode())
    assert done.returncode == 1
    recs = records(done)
    assert [(r["line"], "error" in r and "species" not in r) for r in recs] == [
        (2, True), (3, False), (7, True), (8, True)]
    assert [l.split(":")[2] for l in done.stderr.decode().splitlines()] == ["2", "7", "8"]
    assert recs[1]["g_eff"] is not None and recs[1]["transition"] == "J-forbidden" or \
        recs[1]["components"]


def test_fifo_input_gives_each_record_as_it_is_read(zeeman_bin, workdir):
    fifo = workdir.path / "in.fifo"
    os.mkfifo(fifo)
    proc = subprocess.Popen([zeeman_bin, "--json", str(fifo)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=program_env())
    try:
        with open(fifo, "w") as w:
            for pair, g_eff in [("2S1/2 2P3/2", "7/6"), ("5P1 5D0", "5/2")]:
                w.write(pair + "\n")
                w.flush()
                ready, _, _ = select.select([proc.stdout], [], [], TIMEOUT)
                assert ready, "no record before the FIFO's end"
                assert json.loads(proc.stdout.readline())["g_eff"] == g_eff
        assert proc.wait(timeout=TIMEOUT) == 0
    finally:
        proc.kill()
        proc.wait()


@pytest.mark.parametrize("args", [["--json", str(EXAMPLES / "lines.vald")], ["--csv", "-"],
                                  ["--line", "2S1/2 2P3/2"]])
def test_closed_standard_output_is_an_error(zeeman_bin, args):
    done = subprocess.run([zeeman_bin, *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, env=program_env(), timeout=TIMEOUT,
                          preexec_fn=lambda: os.close(1))
    assert (done.returncode, done.stderr) == (9, b"zeeman: standard output: Bad file descriptor\n")


def test_line_alone_ends_lines_with_lf_and_says_why_there_is_no_pattern(zeeman):
    done = zeeman("--line", "2S1/2 2P3/2", "--line", "3P0 3P0")
    assert done.returncode == 0 and b"\r" not in done.stdout
    assert b"   G_eff =  1.167\n" in done.stdout
    assert done.stderr == b"zeeman: --line 2: J = 0 to J = 0 has no line\n"


def test_json_text_keeps_utf8_and_reads_other_bytes_as_cp866(zeeman):
    data = "   5P  1       5D  0   λ6302.5 Å\n".encode() + b"   2S  1/2     2P  3/2 \x8f\x80\n"
    done = zeeman("--json", "-", input=data)
    first, second = records(done)
    assert first["text"] == "   5P  1       5D  0   λ6302.5 Å" and second["text"].endswith(" ПА")
    assert done.stdout.isascii() and b"\\u03bb" in done.stdout


def test_csv_of_a_list_has_the_lists_columns_in_utf8(zeeman):
    done = zeeman("--csv", "--field", "3kG", str(EXAMPLES / "lines.vald"))
    assert done.returncode == 0
    rows = list(csv.DictReader(io.StringIO(done.stdout.decode("utf-8"))))
    fe = [r for r in rows if r["line"] == "4"]
    assert len(fe) == 3 and {r["wavelength_unit"] for r in fe} == {"Å air"}
    assert [r["lower_g_source"] for r in fe] == ["LS"] * 3 and fe[0]["upper_designation"] == "e5D"
    assert [float(r["delta_lambda"]) for r in fe] == pytest.approx(
        [-per_gauss(6302.4932, "air") * 3000 * float(r["shift_value"]) for r in fe], rel=1e-9)
    h = [r for r in rows if r["line"] == "16"]
    assert len(h) == 1 and h[0]["g_eff"] == "" and "hydrogenic" in h[0]["error"]


def test_every_listed_field_is_in_the_record_with_its_unit(zeeman, workdir):
    fe = records(zeeman("--json", str(EXAMPLES / "lines.vald")))[0]
    assert {k: fe[k] for k in ("log_gf", "damping_rad", "damping_stark", "damping_waals",
                               "depth", "reference")} == {
        "log_gf": -1.131, "damping_rad": 8.27, "damping_stark": -5.32, "damping_waals": -7.58,
        "depth": 0.75, "reference": "_          K14    1 wl:K14   1 gf:K14"}
    assert (fe["lower"]["energy"], fe["lower"]["energy_unit"]) == (29732.734, "cm⁻¹")
    assert (fe["upper"]["energy"], fe["upper"]["listed_g"], fe["listed_g_eff"]) == \
        (45595.079, 0.0, 2.5)
    # An extraction without the depth column: null, not left out; no gfall members.
    [ti] = records(zeeman("--json", "-", input=(
        FACTORS + "Elm Ion  WL_air(A)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower "
        "upper mean\n" + TI_RECORD + QUOTED).encode()))
    assert ti["depth"] is None and ti["damping_waals"] == -7.54
    assert ti["reference"] == "_          Kurucz TiI 2016    7 wl:K16" and "isotope" not in ti
    # gfall: its isotope columns, and each level's hyperfine shift with its level (the
    # file's first level is the upper one here).
    co = gfall_line(723.2708, 27.00, 52094.950, 3.5, "(3F)4d f2F", 50712.401, 2.5, "(1G)4p u2F",
                    1118, 905)
    co = co[:98] + "K08  3 7 59-1.806 59 0.000 -215 -274" + co[134:154] + "    -3"
    workdir.write_input((co + "\n").encode(), "co.gfall")
    [g] = records(zeeman("--json", "co.gfall"))
    assert {k: g[k] for k in ("log_gf", "damping_rad", "reference", "isotope",
                              "log_hyperfine_fraction", "isotope2", "log_isotope_fraction",
                              "isotope_shift")} == {
        "log_gf": -1.0, "damping_rad": 8.19, "reference": "K08", "isotope": 59,
        "log_hyperfine_fraction": -1.806, "isotope2": 59, "log_isotope_fraction": 0.0,
        "isotope_shift": -3.0}
    assert "depth" not in g
    assert [(g[s]["energy"], g[s]["hyperfine_shift"], g[s]["nlte_index"]) for s in
            ("lower", "upper")] == [(50712.401, -274.0, 7), (52094.95, -215.0, 3)]
    # Term pairs list none of these.
    [pair] = records(zeeman("--json", "--gs", "2", "--line", "2S1/2 2P3/2"))
    assert not {"log_gf", "depth", "reference", "note"} & set(pair)


def test_csv_twins_and_rows_per_line(zeeman):
    lines = str(EXAMPLES / "lines.vald")
    rows = list(csv.DictReader(io.StringIO(zeeman("--csv", lines).stdout.decode())))
    for r in rows:
        for exact in ("gl", "gu", "g_eff", "G"):
            if r[exact]:
                assert float(r[exact + "_value"]) == float(Fraction(r[exact]))
            else:
                assert r[exact + "_value"] == ""
    assert {r["g_eff_value"] for r in rows if r["line"] == "12"} == {repr(53 / 30)}
    done = zeeman("--csv-lines", lines)
    assert done.returncode == 0
    per_line = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    assert [r["line"] for r in per_line] == ["4", "8", "12", "16"]
    # The same columns as the rows per component, less those of a component.
    component = {"dM", "Ml", "Mu", "shift", "shift_value", "strength", "strength_value",
                 "delta_lambda", "component_wavelength"}
    assert list(per_line[0]) == [c for c in rows[0] if c not in component]
    for r in per_line:
        first = next(c for c in rows if c["line"] == r["line"])
        assert {k: first[k] for k in r} == r
    # The fixed columns: the export's first columns, one row per line.
    fixed = zeeman("--csv-lines", "--line", "5P1 5D0", "--line", "3P0 3P0").stdout.decode()
    assert fixed == ("line,lower,upper,gl,gu,g_eff,G,error\n1,5P1,5D0,5/2,0,5/2,25/4,\n"
                     "2,3P0,3P0,0,0,,,J = 0 to J = 0 has no line\n")


def test_error_only_where_something_failed(zeeman, workdir):
    workdir.write_input(
        b"Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  "
        b"Reference\n"
        b"'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, "
        b"'   1 wl:K16 Ti '\n"
        b"'Ti 1',        5000.1235,  3.1x24, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, "
        b"'   1 wl:K16 Ti '\n"
        b"'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.2?0,  -7.540,  0.780, 0.018, "
        b"'   1 wl:K16 Ti '\n", "short.vald")
    got = {ext: zeeman(ext, "short.vald") for ext in ("--json", "--csv")}
    assert got["--json"].returncode == 1  # the record that cannot be read
    good, bad, left_out = records(got["--json"])
    assert "error" not in good and "note" in good and "error" in bad
    # A column the pattern does not need is left out with a note, not an error.
    assert "error" not in left_out and left_out["damping_stark"] is None
    assert left_out["note"] == good["note"] + (
        "; the Stark damping '-5.2?0' is not a number, so it is left out")
    rows = list(csv.DictReader(io.StringIO(got["--csv"].stdout.decode())))
    assert [(r["error"] == "", r["note"] == "") for r in rows] == [(True, False), (False, True),
                                                                  (True, False)]


# C II 6578.05 (3s 2S1/2 - 3p 2P3/2) as one public list gives it, its two
# factors the other way round; then as it should be; then a hydrogenic level
# aligned with a blank.
C2_HEADER = (FACTORS + "Elm Ion  WL_air(A)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower "
             "upper  mean\n")
C2_LEVELS = ("'  LS                                                 2s2.3s 2S'\n"
             "'  LS                                                 2s2.3p 2P*'\n"
             "'_          NIST'\n")
C2_SWAPPED = ("'C 2',       6578.0500,  -0.026,  116537.650,    0.5,  131735.520,    1.5,  1.330,"
              "  2.000,  2.170\n") + C2_LEVELS
C2_RIGHT = C2_SWAPPED.replace("1.330,  2.000,  2.170", "2.000,  1.330,  1.170")
H_BLANK = ("'H 1',        4861.3230,  -0.020,   82259.158,    1.5,  102823.904,    2.5, 99.000,"
           " 99.000, 99.000\n'  LS                                                 n= 2'\n"
           "'  LS                                                 n= 4'\n'_          NIST'\n")


@pytest.mark.parametrize("via", ["file", "stdin"])
def test_listed_factors_checked_and_swapped_ones_said(zeeman, workdir, via):
    text = (C2_HEADER + C2_SWAPPED + C2_RIGHT + C2_SWAPPED + H_BLANK).encode()
    workdir.write_input(text, "c2.vald")
    for args in (["--json"], ["--json", "--g", "listed"]):
        done = zeeman(*args, "c2.vald") if via == "file" else zeeman(*args, "-", input=text)
        assert done.returncode == 0
        name = "c2.vald" if via == "file" else "-"
        assert done.stderr.decode() == (
            "zeeman: %s: note: 2 lines list their two Lande factors swapped, each the other "
            "level's (listed_g_swapped)\n" % name)
        swapped, right, again, h = records(done)
        assert [r["listed_g_swapped"] for r in (swapped, right, again, h)] == [
            True, False, True, False]
        assert (swapped["lower"]["listed_g_check"], swapped["upper"]["listed_g_check"]) == (
            "differs", "differs")
        assert (right["lower"]["listed_g_check"], right["upper"]["listed_g_check"]) == (
            "agrees", "agrees")
        assert h["lower"]["coupling"] == "hydrogenic" and h["lower"]["listed_g_check"] is None
        assert h["upper"]["error"] == "a hydrogenic level (n= 4) has no Lande factor of its own"
    # With the factors the list gives, the swapped record is computed with them.
    assert swapped["lower"]["g"] == "133/100" and swapped["lower"]["g_source"] == "listed"
    rows = list(csv.DictReader(io.StringIO(zeeman("--csv", "c2.vald").stdout.decode())))
    assert [(r["line"], r["lower_listed_g_check"], r["upper_listed_g_check"], r["listed_g_swapped"])
            for r in rows if r["dM"] in ("", "0")][::2] == [
        ("3", "differs", "differs", "true"), ("7", "agrees", "agrees", "false"),
        ("11", "differs", "differs", "true"), ("15", "", "", "false")]


def test_gfall_labels_parity_index_and_cut_jk_terms(zeeman, workdir):
    lines = [
        # Both letters even: no dipole line, and neither listed factor is assigned.
        gfall_line(500.0, 26.00, 10000.0, 2.5, "(3F)4d c4D", 30000.0, 2.5, "(3F)4d c2F", 1371,
                   857),
        # No letters: 2p 7p is even, 2p 9g odd; the cut bracket's K = 7/2 stands.
        gfall_line(723.3986, 6.00, 88135.810, 3.0, "2p7p 3D", 89518.286, 4.0, "2p9g 1+[3+", 1334,
                   1125),
        # The index after the letter, and a parent whose parenthesis is cut off.
        gfall_line(600.0, 22.00, 8000.0, 3.0, "d4 3F1", 25000.0, 4.5, "5D)4f 3[4]", 1083, 1376),
        # The core 2p5 left out: parity and factor unknown.
        gfall_line(723.3463, 10.00, 173065.400, 2.0, "9p 0+[1+]", 171682.914, 1.0, "7d 1+[1+]",
                   1167, 790),
    ]
    workdir.write_input(("\n".join(lines) + "\n").encode(), "labels.gfall")
    done = zeeman("--json", "labels.gfall")
    assert done.returncode == 0 and done.stderr == b""
    alike, carbon, index, neon = records(done)
    assert (alike["lower"]["parity"], alike["upper"]["parity"]) == ("even", "even")
    assert alike["transition"] == "parity-forbidden"
    assert alike["lower"]["listed_g"] is None and alike["upper"]["listed_g"] is None
    # 2p (2P3/2) 9g [7/2]4: g_K = 4/3*(63/4+15/4-20)/(63/2) + (63/4-15/4+20)/(63/2) = 20/21,
    # g = 20/21*(20+63/4-3/4)/40 + 2*(20-63/4+3/4)/40 = 121/108.
    assert (carbon["lower"]["g"], carbon["upper"]["g"]) == ("4/3", "121/108")
    assert (carbon["lower"]["parity"], carbon["upper"]["parity"]) == ("even", "odd")
    assert (carbon["lower"]["listed_g"], carbon["upper"]["listed_g"]) == (1.334, 1.125)
    assert (carbon["lower"]["listed_g_check"], carbon["upper"]["listed_g_check"]) == (
        "agrees", "differs")
    assert carbon["transition"] == "E1" and carbon["listed_g_swapped"] is False
    assert (index["lower"]["term"], index["lower"]["g"], index["upper"]["g"]) == (
        "3F3", "13/12", "4/3")
    assert (neon["lower"]["parity"], neon["transition"]) == ("unknown", "unknown")
    assert neon["lower"]["error"] == "the label '7d 1+[1+]' gives a JK term without the core's LS term"
    done = zeeman("--json", "--g", "listed", "labels.gfall")
    assert [(r["lower"]["g_source"], r["upper"]["g_source"]) for r in records(done)] == [
        ("LS", "LS"), ("listed", "listed"), ("listed", "listed"), (None, None)]
    assert done.stderr.decode() == (
        "zeeman: labels.gfall: note: --g listed: 1 line has a level without a listed factor "
        "given to it, computed with its coupling's factor (g_source)\n")
