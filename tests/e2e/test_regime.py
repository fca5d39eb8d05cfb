"""Lines beyond the weak field through the real binary: --regime with the
terms' energies from the list itself, from a levels table (tab-separated
with quoted cells, and CSV with ="..." cells, with an observed Lande g),
and from --energies with --line; O I 7772-7775 and Fe I a5D - z5F*; the
weak-field limit, the multiplet's strength per dM, the verdict in auto,
hydrogen's blend, the CSV's columns and the usage errors."""
import csv
import io
import json
import re
import subprocess

import pytest

from conftest import TIMEOUT, program_env

LORENTZ_CM = 4.6686447783e-5  # cm^-1 per gauss

O_LINES = [  # lambda, J lower, E upper, J upper
    ("7771.9440", "2.0", "86631.4540", "3.0"),
    ("7774.1660", "2.0", "86627.7780", "2.0"),
    ("7775.3880", "2.0", "86625.7570", "1.0"),
]
FE_LINES = [  # lambda, E lower, J lower, E upper, J upper
    ("3719.9347", "0.0000", "4.0", "26874.5480", "5.0"),
    ("3737.1313", "415.9330", "3.0", "27166.8170", "4.0"),
    ("3745.5608", "704.0070", "2.0", "27394.6880", "3.0"),
    ("3748.2622", "888.1320", "1.0", "27559.5810", "2.0"),
    ("3745.8994", "978.0740", "0.0", "27666.3460", "1.0"),
]
HEAD = (" 3700.00000, 7800.00000, 8, 8, 1.0, Wavelength region, lines selected, lines processed, Vmicro\n"
        "                                                                                    Lande factors      Damping parameters Central\n"
        "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper    mean   Rad.  Stark  Waals  depth\n")


def vald(lines):
    out = HEAD
    for species, lam, el, jl, eu, ju, lo, up in lines:
        out += (f"'{species}',{lam:>17},  -1.000,{el:>16},{jl:>7},{eu:>15},{ju:>7},  1.000,  1.000,"
                f"  1.000, 7.000,-6.000,  -7.500, 0.500,\n")
        out += f"'  LS{lo:>80}'\n'  LS{up:>80}'\n'_          NIST'\n"
    return out + "* References:\n"


def o_records(which=range(3)):
    return [("O 1", O_LINES[i][0], "73768.2000", O_LINES[i][1], O_LINES[i][2], O_LINES[i][3],
             "2s2.2p3.(4S*).3s 5S*", "2s2.2p3.(4S*).3p 5P") for i in which]


def fe_records(which=range(5)):
    return [("Fe 1", FE_LINES[i][0], FE_LINES[i][1], FE_LINES[i][2], FE_LINES[i][3], FE_LINES[i][4],
             "3d6.4s2 a5D", "3d6.(5D).4s.4p.(3P*) z5F*") for i in which]


O_LEVELS_TSV = ('Configuration\tTerm\tJ\tPrefix\tLevel (cm-1)\tSuffix\tLande\t\n'
                '"2s2.2p4"\t"3P"\t"2"\t""\t"0.000"\t""\t"1.50"\t\n'
                '"2s2.2p3.(4S*).3s"\t"5S*"\t"2"\t""\t"73768.200"\t""\t"2.002"\t\n'
                '"2s2.2p3.(4S*).3p"\t"5P"\t"1"\t""\t"86625.757"\t""\t"2.50"\t\n'
                '"2s2.2p3.(4S*).3p"\t"5P"\t"2"\t""\t"86627.778"\t""\t"1.834"\t\n'
                '"2s2.2p3.(4S*).3p"\t"5P"\t"3"\t""\t"86631.454"\t""\t"1.665"\t\n'
                '"2s2.2p3.(4S*).4p"\t"5P"\t"1"\t""\t"[99092.968]"\t""\t""\t\n'
                '"O II (2p3 4S*<3/2>)"\t"Limit"\t"---"\t""\t"109837.02"\t""\t""\t\n')

FE_LEVELS_CSV = ('Configuration,Term,J,Prefix,Level (cm-1),Suffix,Uncertainty (cm-1),Lande,Reference\n'
                 '="3d6.4s2",="a 5D",="4",="",="0.0000",="",="0.0001",="1.50020",=""\n'
                 '="3d6.4s2",="a 5D",="3",="",="415.9330",="",="",="1.50034",=""\n'
                 '="3d6.4s2",="a 5D",="2",="",="704.0070",="",="",="1.50041",=""\n'
                 '="3d6.4s2",="a 5D",="1",="",="888.1320",="",="",="1.50035",=""\n'
                 '="3d6.4s2",="a 5D",="0",="",="978.0740",="",="",="",=""\n'
                 '="3d6.(5D).4s.4p.(3P*)",="z 5F*",="5",="",="26874.5480",="",="",="1.40",=""\n'
                 '="3d6.(5D).4s.4p.(3P*)",="z 5F*",="4",="",="27166.8170",="",="",="",=""\n'
                 '="3d6.(5D).4s.4p.(3P*)",="z 5F*",="3",="",="27394.6880",="",="",="",=""\n'
                 '="3d6.(5D).4s.4p.(3P*)",="z 5F*",="2",="",="27559.5810",="",="",="",=""\n'
                 '="3d6.(5D).4s.4p.(3P*)",="z 5F*",="1",="",="27666.3460",="",="",="",=""\n')


@pytest.fixture
def zeeman(zeeman_bin, workdir):
    def run(*args, input=None):
        return subprocess.run([zeeman_bin, *args], cwd=str(workdir.path), env=program_env(),
                              input=input, stdin=None if input is not None else subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
    return run


def write(workdir, name, text):
    (workdir.path / name).write_text(text, encoding="utf-8")
    return name


def records(done):
    assert done.returncode == 0, done.stderr
    return [json.loads(line) for line in done.stdout.splitlines()]


def by_mm(components):
    return {(c["Ml"], c["Mu"]): c for c in components}


def group_sums(components):
    sums = {-1: 0.0, 0: 0.0, 1: 0.0}
    for c in components:
        sums[c["dM"]] += c["strength"]
    return sums


def test_o_i_triplet_from_the_list_conserves_the_multiplets_strength(zeeman, workdir):
    name = write(workdir, "o.vald", vald(o_records()))
    recs = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back", name))
    assert [r["regime"]["used"] for r in recs] == ["paschen-back"] * 3
    ratio = 30000 * LORENTZ_CM / (86627.778 - 86625.757)  # the nearest spacing: 5P1 - 5P2
    for r in recs:
        assert r["regime"]["energies"] == "list"
        assert r["regime"]["verdict"] == "incomplete Paschen-Back"
        assert r["regime"]["ratio"] == pytest.approx(ratio, rel=1e-9)
    assert recs[0]["regime"]["sums_differ"] is True
    # 5S2 - 5P3, 2, 1 share the multiplet 7 : 5 : 3; per dM the total stays.
    for dm in (-1, 0, 1):
        total = sum(w * group_sums(r["regime"]["components"])[dm] for w, r in zip((7, 5, 3), recs))
        assert total == pytest.approx(15, rel=1e-9)
    # Positions in mÅ from the shift in Lorentz units, by the weak field's mÅ per unit.
    weak = next(c for c in recs[0]["components"] if c["shift_value"] != 0)
    per_unit = weak["delta_lambda"] / weak["shift_value"]
    for c in recs[0]["regime"]["components"]:
        assert c["delta_lambda"] == pytest.approx(per_unit * c["shift"], rel=1e-9, abs=1e-9)


def test_weak_field_limit_and_the_verdict_in_auto(zeeman, workdir):
    name = write(workdir, "o.vald", vald(o_records()))
    pb = records(zeeman("--json", "--field", "1G", "--regime", "paschen-back", name))
    for r in pb:
        weak = by_mm(r["components"])
        field = {k: c for k, c in by_mm(r["regime"]["components"]).items() if c["strength"] > 1e-6}
        assert field.keys() == weak.keys()
        for k, c in field.items():
            assert c["shift"] == pytest.approx(weak[k]["shift_value"], abs=1e-4)
            assert c["strength"] == pytest.approx(weak[k]["strength_value"], abs=1e-4)
    auto = records(zeeman("--json", "--field", "10G", "--regime", "auto", name))
    assert [(r["regime"]["used"], r["regime"]["verdict"]) for r in auto] == [("weak", "weak field")] * 3
    assert all(r["regime"]["components"] == [] for r in auto)
    strong = records(zeeman("--json", "--field", "100T", "--regime", "auto", name))
    assert [(r["regime"]["used"], r["regime"]["verdict"]) for r in strong] == \
        [("paschen-back", "complete Paschen-Back")] * 3
    spread = (86631.454 - 86625.757) / (1e6 * LORENTZ_CM)  # the fine structure in Lorentz units
    for c in strong[0]["regime"]["components"]:
        if c["strength"] > 1e-3:
            assert c["shift"] == pytest.approx(c["dM"], abs=spread)


@pytest.mark.parametrize("levels, name", [(O_LEVELS_TSV, "O_I.tsv"), (
    O_LEVELS_TSV.replace("\t\n", "\n").replace('"\t"', '","').replace('\t"', ',"').replace('"\t', '",')
    .replace("\t", ","), "O_I.csv")])
def test_levels_file_gives_the_terms_and_the_observed_g(zeeman, workdir, levels, name):
    full = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back",
                          write(workdir, "o.vald", vald(o_records()))))
    one = write(workdir, "o1.vald", vald(o_records([0])))
    write(workdir, name, levels)
    got = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back", "--levels", name, one))
    r = got[0]
    assert r["regime"]["energies"] == "levels"
    assert (r["lower"]["observed_g"], r["upper"]["observed_g"]) == (2.002, 1.665)
    assert r["lower"]["g"] == "2" and r["upper"]["g"] == "5/3"
    assert r["regime"]["components"] == full[0]["regime"]["components"]
    # Without the file, the one line's terms are not known: the weak field, and why.
    alone = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back", one))[0]
    assert alone["regime"]["used"] == "weak" and alone["regime"]["verdict"] is None
    assert alone["regime"]["reason"] == \
        "the energies of the upper term's levels J = 1, 2 are not known"
    assert alone["components"] == full[0]["components"]
    # A --line has no configuration: the symbol's lowest term (3p, not 4p).
    pair = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back", "--levels", name,
                          "--line", "5S*2 5P3"))[0]
    assert pair["regime"]["energies"] == "levels" and pair["upper"]["observed_g"] == 1.665
    assert [c["strength"] for c in pair["regime"]["components"]] == \
        pytest.approx([c["strength"] for c in full[0]["regime"]["components"]], abs=1e-9)
    # A file of another species is not used for these lines.
    other = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back",
                           "--levels", "Fe 1=" + name, one))[0]
    assert other["regime"]["used"] == "weak" and other["upper"]["observed_g"] is None


def test_fe_i_multiplet_from_a_csv_export_and_from_the_list(zeeman, workdir):
    full = write(workdir, "fe.vald", vald(fe_records()))
    write(workdir, "Fe_I.csv", FE_LEVELS_CSV)
    listed = records(zeeman("--json", "--field", "30kG", "--regime", "auto", full))
    levels = records(zeeman("--json", "--field", "30kG", "--regime", "auto", "--levels", "Fe_I.csv",
                            write(workdir, "fe1.vald", vald(fe_records([0])))))
    assert [r["regime"]["energies"] for r in listed] == ["list"] * 5
    assert levels[0]["regime"]["energies"] == "levels"
    assert levels[0]["regime"]["components"] == listed[0]["regime"]["components"]
    assert levels[0]["upper"]["observed_g"] == 1.4
    ratio = 30000 * LORENTZ_CM / (978.074 - 888.132)  # a5D0 - a5D1, the nearest
    assert listed[0]["regime"]["ratio"] == pytest.approx(ratio, rel=1e-9)
    assert listed[0]["regime"]["verdict"] == "incomplete Paschen-Back"
    weak = records(zeeman("--json", "--field", "3kG", "--regime", "auto", full))
    assert {r["regime"]["verdict"] for r in weak} == {"weak field"}


def test_line_with_energies_on_the_command_line(zeeman, workdir):
    full = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back",
                          write(workdir, "o.vald", vald(o_records()))))
    got = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back", "--line", "5S*2 5P3",
                         "--energies", "5P=86625.757,86627.778,86631.454"))
    assert got[0]["regime"]["energies"] == "command line"
    for a, b in zip(got[0]["regime"]["components"], full[0]["regime"]["components"]):
        assert (a["Ml"], a["Mu"]) == (b["Ml"], b["Mu"])
        assert a["shift"] == pytest.approx(b["shift"], abs=1e-9)
        assert a["strength"] == pytest.approx(b["strength"], abs=1e-9)


def test_hydrogen_blend_and_the_csv_columns(zeeman, workdir):
    h = vald([("H 1", "6562.7970", "82259.1580", "1.5", "97492.3040", "2.5", "n=2", "n=3")])
    name = write(workdir, "h.vald", h)
    weak = records(zeeman("--json", "--field", "1kG", "--regime", "weak", name))[0]["regime"]
    assert weak["blend_g_eff"] == pytest.approx(1.05, abs=0.005)
    assert weak["g_eff"] == pytest.approx(weak["blend_g_eff"], rel=1e-12)
    strong = records(zeeman("--json", "--field", "100T", "--regime", "paschen-back", name))[0]["regime"]
    assert strong["g_eff"] == pytest.approx(1, abs=0.01)
    assert not strong["sums_differ"]
    # At 1 G a blend's components sit at their fine-structure lines: a line
    # of higher wavenumber (offset > 0) to the blue.
    fine = records(zeeman("--json", "--field", "1G", "--regime", "paschen-back", name))[0]["regime"]
    for c in fine["components"]:
        if abs(c["offset"]) > 1e-3:
            assert c["delta_lambda"] == pytest.approx(-6562.797 ** 2 * 1e-5 * c["offset"], abs=0.2)
    done = zeeman("--csv", "--field", "3kG", "--regime", "paschen-back", name)
    rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    assert len(rows) == len(records(zeeman("--json", "--field", "3kG", "--regime", "paschen-back",
                                            name))[0]["regime"]["components"])
    assert {r["regime"] for r in rows} == {"paschen-back"} and {r["energies"] for r in rows} == {"Dirac"}
    assert all(r["shift"] == "" and float(r["shift_value"]) for r in rows)
    assert sum(float(r["strength_value"]) for r in rows if r["dM"] == "0") == pytest.approx(1)


@pytest.mark.parametrize("args, words", [
    (["--json", "--regime", "paschen-back", "--line", "2S1/2 2P3/2"], "--regime needs --field"),
    (["--json", "--field", "1kG", "--regime", "strong", "--line", "2S1/2 2P3/2"], "--regime 'strong'"),
    (["--json", "--field", "1kG", "--levels", "x.tsv", "--line", "2S1/2 2P3/2"],
     "--levels and --energies need --regime"),
])
def test_usage_errors(zeeman, args, words):
    done = zeeman(*args)
    assert done.returncode == 2 and words in done.stderr.decode()


def test_levels_and_energies_that_do_not_read(zeeman, workdir):
    done = zeeman("--json", "--field", "1kG", "--regime", "auto", "--levels", "none.tsv",
                  "--line", "2S1/2 2P3/2")
    assert done.returncode == 1 and b"none.tsv" in done.stderr and done.stdout == b""
    write(workdir, "bad.tsv", "Configuration\tJ\n")
    done = zeeman("--json", "--field", "1kG", "--regime", "auto", "--levels", "bad.tsv",
                  "--line", "2S1/2 2P3/2")
    assert done.returncode == 1 and b"no column Term" in done.stderr
    done = zeeman("--json", "--field", "1kG", "--regime", "auto", "--energies", "5P=1,2",
                  "--line", "5S2 5P3")
    assert done.returncode == 1 and b"the term has 3 levels, not 2" in done.stderr


def test_svg_gives_each_multiplet_line_its_levels_diagram(zeeman, workdir):
    import xml.etree.ElementTree as ET
    name = write(workdir, "o.vald", vald(o_records()))
    done = zeeman("--svg", "out", "--field", "30kG", "--regime", "auto", name)
    assert done.returncode == 0, done.stderr
    ns = {"s": "http://www.w3.org/2000/svg"}
    # Each figure (named after its line) with its diagram beside it.
    out = workdir.path / "out"
    figures = sorted(p for p in out.iterdir() if not p.stem.endswith("-levels"))
    assert len(figures) == 3 and len(list(out.iterdir())) == 6
    for fig in figures:
        root = ET.parse(fig.with_name(fig.stem + "-levels.svg")).getroot()
        lines = root.findall("s:polyline", ns)
        assert len(lines) == 15 + 5  # the states of 5P and of 5S
        for p in lines:
            for xy in p.get("points").split():
                x, y = map(float, xy.split(","))
                assert 0 <= x <= 800 and 0 <= y <= 500
    # The figure shows the pattern at the field, its values as decimals.
    figure = next(t for t in (f.read_text(encoding="utf-8") for f in figures)
                  if re.search(r"line 4\b", t))
    assert "Paschen\u2013Back" in figure and ">0.429<" in figure and "3/7" not in figure
    # Without --regime, or without the terms' energies, no diagram.
    one = write(workdir, "o1.vald", vald(o_records([0])))
    assert zeeman("--svg", "one", "--field", "30kG", "--regime", "auto", one).returncode == 0
    names = [p.name for p in (workdir.path / "one").iterdir()]
    assert len(names) == 1 and not names[0].endswith("-levels.svg")


def test_gfall_labels_name_the_terms_of_the_list(zeeman, workdir):
    """gfall's labels ("3s 5S") stand for the term where no bare symbol is written."""
    rest = " 8.19 -5.38 -7.59K88  0 0  0 0.000  0 0.000    0    0      0       0 2490     0"
    text = "".join(f"{1e7 / (eu - 73768.2):11.4f}{-1.0:7.3f}{8.0:6.2f}{73768.2:12.3f}{2.0:5.1f} {'3s 5S':<10}"
                   f"{eu:12.3f}{ju:5.1f} {'3p 5P':<10}{rest}\n"
                   for _, _, eu, ju in ((0, 0, 86631.454, 3.0), (0, 0, 86627.778, 2.0), (0, 0, 86625.757, 1.0)))
    gfall = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back",
                           write(workdir, "o.gfall", text)))
    listed = records(zeeman("--json", "--field", "30kG", "--regime", "paschen-back",
                            write(workdir, "o.vald", vald(o_records()))))
    assert [r["format"] for r in gfall] == ["gfall"] * 3
    for g, v in zip(gfall, listed):
        assert g["regime"]["energies"] == "list"
        assert [(c["Ml"], c["Mu"]) for c in g["regime"]["components"]] == \
            [(c["Ml"], c["Mu"]) for c in v["regime"]["components"]]
        for a, b in zip(g["regime"]["components"], v["regime"]["components"]):
            assert a["strength"] == pytest.approx(b["strength"], abs=1e-12)


def test_energies_in_ev_are_taken_in_wavenumbers(zeeman, workdir):
    ev = 8065.543937349212  # cm^-1 (CODATA 2018)
    recs = [(s, lam, f"{float(el) / ev:.9f}", jl, f"{float(eu) / ev:.9f}", ju, lo, up)
            for s, lam, el, jl, eu, ju, lo, up in o_records()]
    text = vald(recs).replace("E_low(cm^-1)", "E_low(eV)").replace("E_up(cm^-1)", "E_up(eV)")
    got = records(zeeman("--json", "--field", "30kG", "--regime", "auto", write(workdir, "ev.vald", text)))
    assert got[0]["lower"]["energy_unit"] == "eV"
    ratio = 30000 * LORENTZ_CM / (86627.778 - 86625.757)
    assert got[0]["regime"]["ratio"] == pytest.approx(ratio, rel=1e-6)
