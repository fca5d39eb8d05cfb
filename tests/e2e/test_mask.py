"""LSD line masks and the selection of lines, through the real binary: the
mask of a small "extract stellar" list restated line by line, its closing
lines, the exclusion regions (built in, a file, dropped), --g listed,
--default-g and --all-species, masks read back as a list; the selection
options on every output, and the errors with their words and exit codes."""
import json
import re
import pathlib
import subprocess
from fractions import Fraction

import pytest

from conftest import TIMEOUT, program_env

EV_PER_CM = 6.62607015e-34 * 299792458.0 / 1.602176634e-19 * 100

HEADER = (
    " 4000.00000, 7100.00000, 7, 900, 1.0, Wavelength region, lines selected, lines processed, Vmicro\n"
    "                                                 Lande factors      Damping parameters Central\n"
    "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper"
    "    mean   Rad.  Stark  Waals  depth\n")


def record(species, wl, e_low, j_low, e_up, j_up, lande, depth, low, up):
    return (f"'{species}',  {wl:12.4f},  -1.000,  {e_low:12.4f},  {j_low:4.1f},  {e_up:12.4f},  "
            f"{j_up:4.1f},  {lande}, 8.000,-5.000,  -7.500, {depth:5.3f},\n"
            f"'  LS  {low}'\n'  LS  {up}'\n'_          K14'\n")


# (species, wl Å, E_low, J_low, E_up, J_up, listed lower upper mean, depth, lower, upper)
RECORDS = [
    ("Ti 1", 5000.1235, 25104.3, 2.0, 45104.1, 3.0, "1.930,  1.360,  0.780", 0.010,
     "3d2.(3P).4s.4p.(3P*) z5S*", "3d2.4s.(2D).5s 3D"),                     # too shallow
    ("Fe 1", 6302.4932, 29732.734, 1.0, 45595.079, 0.0, "2.490,  0.000,  2.480", 0.750,
     "3d6.(5D).4s.4p.(3P*) z5P*", "3d6.(5D).4s.(6D).5s e5D"),              # exact 5/2
    ("H 1", 6562.7970, 82259.158, 1.5, 97492.304, 2.5, "99.000, 99.000, 99.000", 0.500,
     "n=2", "n=3"),                                                          # hydrogen
    ("Fe 2", 6569.2140, 36252.955, 3.5, 51471.6, 4.5, "1.420,  1.330,  1.170", 0.300,
     "3d6.(3D).4s a4D", "3d6.(5D).4p z4F*"),                                 # in H-alpha's wing
    ("CH 1", 4300.3000, 1000.0, 1.5, 24000.0, 2.5, "99.000, 99.000, 99.000", 0.400,
     "X2Pi", "A2Delta"),                                                     # a molecule
    ("Si 1", 7000.0000, 40000.0, 1.0, 54285.7, 2.0, "99.000, 99.000,  1.210", 0.200,
     "3p.4s X9", "3p.5p Y9"),                                                # listed mean only
    ("Ca 1", 7100.0000, 20000.0, 1.0, 34080.0, 1.0, "99.000, 99.000, 99.000", 0.250,
     "3p.4s X9", "3p.5p Y9"),                                                # no g at all
]
STELLAR = HEADER + "".join(record(*r) for r in RECORDS) + \
    "'castelli_ap00k2_T05750G40.krz',\n'H :  0.92','He: -1.11',\n'Es:-20.00','END'\n"

ALL = HEADER.replace("Central\n", "\n").replace("  depth\n", "\n") + "".join(
    record(*r).replace(f", {r[7]:5.3f},", ",") for r in RECORDS[:2])


@pytest.fixture
def zeeman(zeeman_bin, workdir):
    (workdir.path / "stellar.vald").write_text(STELLAR)
    (workdir.path / "all.vald").write_text(ALL)

    def run(*args, input=None):
        return subprocess.run([zeeman_bin, *args], cwd=str(workdir.path), env=program_env(),
                              input=input, stdin=None if input is not None else subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
    run.dir = workdir.path
    return run


def lande(S, L, J):
    S, L, J = map(Fraction, (S, L, J))
    return 1 + (J * (J + 1) + S * (S + 1) - L * (L + 1)) / (2 * J * (J + 1)) if J else Fraction(0)


def geff(gl, gu, jl, ju):
    jl, ju = Fraction(jl), Fraction(ju)
    return (gl + gu) / 2 + (gl - gu) * (jl * (jl + 1) - ju * (ju + 1)) / 4


def rows(text):
    lines = text.decode().splitlines()
    assert int(lines[0]) == len(lines) - 1
    return [line.split() for line in lines[1:]]


def test_mask_of_a_stellar_list_restated(zeeman):
    done = zeeman("--mask", "--exclude-regions", "default", "stellar.vald")
    assert done.returncode == 0, done.stderr
    fe_ii = geff(lande("3/2", 2, "7/2"), lande("3/2", 3, "9/2"), "7/2", "9/2")
    assert fe_ii == Fraction(7, 6)
    want = [  # by wavelength: lambda nm, code, depth, E_low eV, g_eff, use
        ("630.2493", "26.00", "0.750", 29732.734, Fraction(5, 2), "1"),
        ("656.9214", "26.01", "0.300", 36252.955, fe_ii, "0"),
        ("700.0000", "14.00", "0.200", 40000.0, Fraction("1.21"), "1"),
        ("500.0124", "22.00", "0.010", 25104.3, geff(2, Fraction(4, 3), 2, 3), "1"),
    ]
    got = rows(done.stdout)
    assert [r[0] for r in got] == ["500.0124", "630.2493", "656.9214", "700.0000"]
    by_lambda = {r[0]: r for r in got}
    for lam, code, depth, e_low, g, use in want:
        r = by_lambda[lam]
        assert r[1:4] == [code, depth, f"{e_low * EV_PER_CM:.3f}"], lam
        assert r[4] == f"{float(g):.3f}", lam
        assert r[5] == use, lam
    # The fixed columns of the format: %9.4f %6.2f %6.3f %6.3f %6.3f %2d.
    assert done.stdout.decode().splitlines()[2] == " 630.2493  26.00  0.750  3.686  2.500  1"
    err = done.stderr.decode().splitlines()
    assert err[0] == ("zeeman: mask: 4 lines, 3 used, 1 in exclusion regions (use 0); "
                      "wavelengths in nm, air")
    assert err[1] == ("zeeman: mask: left out 3: 1 not atoms (molecules), 1 hydrogen, "
                      "1 without g_eff")
    used = [(0.01, 500.0124, 2 / 3), (0.75, 630.2493, 2.5), (0.2, 700.0, 1.21)]
    sd = sum(d for d, _, _ in used)
    norm = err[2]
    assert f"mean lambda {sum(l for _, l, _ in used) / 3:.4f} nm" in norm
    assert f"depth-weighted (sum d*x / sum d): lambda {sum(d * l for d, l, _ in used) / sd:.4f} nm" \
        in norm
    assert f"g_eff {sum(d * g for d, _, g in used) / sd:.4f}" in norm
    assert f"lambda*g_eff {sum(d * l * g for d, l, g in used) / sd:.4f} nm" in norm


@pytest.mark.parametrize("args, kept", [
    (["--depth-min", "0.02"], ["630.2493", "656.9214", "700.0000"]),
    (["--g", "listed"], ["500.0124", "630.2493", "656.9214", "700.0000"]),
    (["--default-g", "1.0"], ["500.0124", "630.2493", "656.9214", "700.0000", "710.0000"]),
    (["--all-species", "--default-g", "1.0"],
     ["430.0300", "500.0124", "630.2493", "656.2797", "656.9214", "700.0000", "710.0000"]),
    (["--exclude-regions", "default", "--drop-excluded"], ["500.0124", "630.2493", "700.0000"]),
    (["--range", "6000-6600A"], ["630.2493", "656.9214"]),
    (["--range", "600-660nm", "--element", "Fe2"], ["656.9214"]),
    (["--exclude-element", "Fe"], ["500.0124", "700.0000"]),
    (["--g-min", "2"], ["630.2493"]),
    (["--transition", "E1", "--depth-min", "0.02"], ["630.2493", "656.9214"]),
])
def test_mask_options(zeeman, args, kept):
    done = zeeman("--mask", *args, "stellar.vald")
    assert done.returncode == 0, done.stderr
    got = rows(done.stdout)
    assert [r[0] for r in got] == kept
    if "--g" in args:  # the listed means first: Fe I 2.480 where the exact is 2.5
        assert [r[4] for r in got] == ["0.780", "2.480", "1.170", "1.210"]
    if "--all-species" in args:  # hydrogen is 1.00, a molecule 0.00
        assert [r[1] for r in got][:4] == ["0.00", "22.00", "26.00", "1.00"]


def test_regions_file_and_errors(zeeman):
    (zeeman.dir / "regions.txt").write_text("# mine\n629 631 fe\n")
    done = zeeman("--mask", "--exclude-regions", "regions.txt", "stellar.vald")
    assert done.returncode == 0
    assert [r[5] for r in rows(done.stdout)] == ["1", "0", "1", "1"]
    (zeeman.dir / "bad.txt").write_text("629 631\n631 629\n")
    cases = [
        (["--mask", "--exclude-regions", "bad.txt", "stellar.vald"], 1,
         "zeeman: bad.txt:2: a region needs 0 < START <= STOP\n"),
        (["--mask", "--exclude-regions", "none.txt", "stellar.vald"], 1,
         "zeeman: none.txt: No such file or directory\n"),
        (["--mask", "all.vald"], 1,
         "zeeman: all.vald: --mask needs the lines' central depths, which this list does not "
         "give; a VALD \"extract stellar\" request (long or short format) writes them\n"),
        (["--json", "--depth-min", "0.1", "all.vald"], 1,
         "zeeman: all.vald: --depth-min needs the lines' central depths, which this list does "
         "not give; a VALD \"extract stellar\" request (long or short format) writes them\n"),
        (["--mask", "--range", "5000-6000", "stellar.vald"], 2,
         "zeeman: --range '5000-6000': needs a unit, nm or A (370-1000nm, 5000-6000A) (usage:"),
        (["--csv", "--element", "Xx", "stellar.vald"], 2,
         "zeeman: --element 'Xx': 'Xx' is no element's symbol (Fe, Si, Ca) (usage:"),
    ]
    for args, code, words in cases:
        done = zeeman(*args)
        assert (done.returncode, done.stdout) == (code, b""), args
        assert done.stderr.decode().startswith(words), done.stderr


def test_mask_read_back_as_a_list(zeeman):
    mask = zeeman("--mask", "--exclude-regions", "default", "--default-g", "1",
                  "stellar.vald").stdout
    (zeeman.dir / "lines.mask").write_bytes(mask)
    again = zeeman("--mask", "lines.mask")
    assert again.returncode == 0, again.stderr
    assert again.stdout == mask  # the use flags kept, the values as written
    assert b"1 unused in the mask read" in again.stderr
    recs = [json.loads(line) for line in
            zeeman("--json", "--element", "Fe", "lines.mask").stdout.splitlines()]
    assert [(r["format"], r["species"], r["wavelength"], r["wavelength_unit"], r["depth"],
             r["use"], r["g_eff"]) for r in recs] == [
        ("mask", "Fe 1", 630.2493, "nm", 0.75, 1, "5/2"),
        ("mask", "Fe 2", 656.9214, "nm", 0.3, 0, "1167/1000")]


@pytest.mark.parametrize("output", ["--json", "--csv", "--svg=figs"])
@pytest.mark.parametrize("args, lines", [
    ([], [4, 8, 12, 16, 20, 24, 28]),
    (["--depth-min", "0.3"], [8, 12, 16, 20]),
    (["--range", "650-660nm"], [12, 16]),
    (["--element", "Fe,Ca"], [8, 16, 28]),
    (["--exclude-element", "Fe1,H"], [4, 16, 20, 24, 28]),
    (["--g-min", "1.1", "--g-max", "2"], [16, 24]),
    (["--transition", "E1"], [8, 16]),
    (["--exclude-regions", "default", "--drop-excluded"], [4, 8, 20, 24, 28]),
])
def test_selection_on_every_output(zeeman, output, args, lines):
    done = zeeman(output, *args, "stellar.vald")
    assert done.returncode == 0, done.stderr
    if output == "--json":
        got = [json.loads(line)["line"] for line in done.stdout.splitlines()]
    elif output == "--csv":
        got = sorted({int(row.split(b",")[0]) for row in done.stdout.splitlines()[1:]})
    else:
        with_pattern = {4, 8, 16}  # only these have both levels' factors
        # The figures are named after their lines; each caption says its line.
        got = sorted(int(re.search(r"· line (\d+)", p.read_text()).group(1))
                     for p in (zeeman.dir / "figs").glob("*.svg"))
        lines = [n for n in lines if n in with_pattern]
    assert got == lines


def test_pieces_of_one_extraction_make_one_mask(zeeman):
    # The list in two pieces, the later wavelengths first: one mask, sorted,
    # the same as of the whole list; a piece without depths refuses the mask.
    head, rest = STELLAR.split("'Fe 2'", 1)
    records = head[len(HEADER):]
    (zeeman.dir / "a.vald").write_text(HEADER + "'Fe 2'" + rest)
    (zeeman.dir / "b.vald").write_text(HEADER + records)
    whole = zeeman("--mask", "--exclude-regions", "default", "stellar.vald")
    pieces = zeeman("--mask", "--exclude-regions", "default", "a.vald", "b.vald")
    assert pieces.returncode == 0 and pieces.stdout == whole.stdout
    assert pieces.stderr == whole.stderr
    refused = zeeman("--mask", "a.vald", "all.vald")
    assert (refused.returncode, refused.stdout) == (1, b"")
    assert refused.stderr.startswith(b"zeeman: all.vald: --mask needs the lines' central depths")
    json_pieces = zeeman("--json", "--element", "Fe", "a.vald", "b.vald")
    assert [(json.loads(r)["file"], json.loads(r)["line"]) for r in json_pieces.stdout.splitlines()] \
        == [("a.vald", 4), ("b.vald", 8)]
    rows = zeeman("--csv-lines", "--element", "Fe", "a.vald", "b.vald").stdout.decode().splitlines()
    assert [r.split(",")[:2] for r in rows] == [["file", "line"], ["a.vald", "4"], ["b.vald", "8"]]
