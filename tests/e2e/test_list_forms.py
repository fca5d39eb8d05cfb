"""Real forms of line lists through the binary: the same records from a file,
a pipe, a FIFO and CR-only line ends; trailers, comments and headings as real
extractions write them; inputs of no format refused once; several FILEs in
one run; a run without FILE; wavelengths that are no number; short records
cut off; long level lines; Latin-1 text.  The real samples of the shared
folder, where it exists, read whole."""
import json
import os
import pathlib
import subprocess
import threading

import pytest

from conftest import TIMEOUT, program_env

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLES = ROOT.parent / "shared" / "linelists"

SHORT = (
    " 5000.00000, 5001.00000, 2, 6413, 1.0 Wavelength region, lines selected, lines processed, "
    "Vmicro\n"
    "                                                  Damping parameters    Lande  Central\n"
    "Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  "
    "Reference\n"
    "'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '   1 "
    "wl:K16   1 K16 Ti            '\n"
    "'Fe 1',        5000.5000,  2.0000, 1.0, -2.500, 7.970,-5.260,  -7.540,  1.500, 0.010, '   2 "
    "wl:K14   2 K14 Fe            '\n"
    " 'castelli_ap00k2_T06000G40.krz',\n"
    " 'H :  0.92','He: -1.11',\n"
    " 'Es:-20.00','END'\n"
    " * oscillator strengths were scaled by the solar isotopic ratios.\n"
    " References:\n"
    "   1. Kurucz obs. energy level: Ti 1\n")
LONG_HEAD = (
    "                                                   Lande factors      Damping parameters\n"
    "Elm Ion  WL_air(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean  Rad. Stark "
    "Waals\n")
FE = ("'Fe 1', 6302.4932, -1.131, 3.6864, 1.0, 5.6531, 0.0, 2.490, 99.000, 2.500, 8.2,-5.2, -7.5\n"
      "  LS                 3d7.(4F).4p z5P*\n  LS                 3d7.(4F).5s e5D\n'K14'\n")


def run(zeeman_bin, workdir, *args, input=None):
    return subprocess.run([zeeman_bin, *args], cwd=str(workdir.path), env=program_env(),
                          input=input, stdin=None if input is not None else subprocess.DEVNULL,
                          capture_output=True, timeout=TIMEOUT)


def records(done):
    return [json.loads(line) for line in done.stdout.splitlines()]


def through_fifo(zeeman_bin, workdir, data, *args):
    """The run with FILE a FIFO that a thread writes `data` into."""
    fifo = workdir.path / "in.fifo"
    if not fifo.exists():
        os.mkfifo(fifo)

    def feed():
        with open(fifo, "wb") as w:
            w.write(data)
    writer = threading.Thread(target=feed)
    writer.start()
    try:
        return run(zeeman_bin, workdir, *args, str(fifo))
    finally:
        writer.join(TIMEOUT)


def test_the_same_records_from_a_file_a_pipe_a_fifo_and_cr_line_ends(zeeman_bin, workdir):
    workdir.write_input(SHORT.encode(), "short.vald")
    from_file = run(zeeman_bin, workdir, "--json", "short.vald")
    assert from_file.returncode == 0
    got = records(from_file)
    assert [(r["line"], r["species"], r["g_eff"]) for r in got] == [(4, "Ti 1", "39/50"),
                                                                   (5, "Fe 1", "3/2")]
    piped = run(zeeman_bin, workdir, "--json", "-", input=SHORT.encode())
    fifo = through_fifo(zeeman_bin, workdir, SHORT.encode(), "--json")
    cr = run(zeeman_bin, workdir, "--json", "-", input=SHORT.replace("\n", "\r").encode())
    for done in (piped, fifo, cr):
        assert (done.returncode, done.stdout) == (0, from_file.stdout)
    # --svg told the short format too: its notice, and no error record.
    svg = through_fifo(zeeman_bin, workdir, SHORT.encode(), "--svg", "figs")
    assert svg.returncode == 0 and svg.stderr.endswith(
        b"in.fifo: note: the VALD short format has no level designations; extract the long "
        b"format\n")


@pytest.mark.parametrize("name,data,looks", [
    ("page.html", b"<!DOCTYPE html>\n<html><head><title>VALD</title></head>\n" * 20,
     "an HTML page"),
    ("list.gz", b"\x1f\x8b\x08\x00" + bytes(range(256)) * 4, "gzip-compressed data"),
    ("notes.txt", b"These are my notes\non the lines\n", "text in none of the formats"),
])
def test_an_input_of_no_format_is_refused_once(zeeman_bin, workdir, name, data, looks):
    workdir.write_input(data, name)
    for args in (["--json", name], ["--csv", "-"]):
        done = run(zeeman_bin, workdir, *args, input=data if args[-1] == "-" else None)
        assert (done.returncode, done.stdout) == (1, b"")
        [line] = done.stderr.decode().splitlines()
        shown = args[-1]
        assert line.startswith(f"zeeman: {shown}: the input is not a line list: it looks like "
                               f"{looks}")
        assert "VALD3 extractions" in line and "gfall" in line and "KAPTST.DAT" in line


def test_without_file_and_kaptst_it_says_that_dash_reads_standard_input(zeeman_bin, workdir):
    done = run(zeeman_bin, workdir, "--json", input=SHORT.encode())
    assert (done.returncode, done.stdout) == (1, b"")
    assert done.stderr.decode() == (
        "zeeman: KAPTST.DAT: No such file or directory (no FILE was given, so KAPTST.DAT in the "
        "current directory is read; '-' reads standard input: cat LIST | zeeman --json -)\n")
    svg = run(zeeman_bin, workdir, "--svg", "figs", input=SHORT.encode())
    assert (svg.returncode, svg.stderr) == (1, done.stderr)
    assert run(zeeman_bin, workdir, "--json", "missing.vald").stderr == \
        b"zeeman: missing.vald: No such file or directory\n"


def test_several_files_name_each_record(zeeman_bin, workdir):
    workdir.write_input(SHORT.encode(), "a.vald")
    workdir.write_input((LONG_HEAD + FE).encode(), "b,1.vald")
    workdir.write_input(b"   2S  1/2     2P  3/2\n")
    done = run(zeeman_bin, workdir, "--json", "a.vald", "missing", "b,1.vald", "KAPTST.DAT")
    assert done.returncode == 1
    got = [(r["file"], r["line"], r.get("format"), r["g_eff"]) for r in records(done)]
    assert got == [("a.vald", 4, "vald-short", "39/50"), ("a.vald", 5, "vald-short", "3/2"),
                   ("b,1.vald", 3, "vald-long", "5/2"), ("KAPTST.DAT", 1, None, "7/6")]
    assert done.stderr.decode().splitlines() == [
        "zeeman: a.vald: note: the VALD short format has no level designations; extract the "
        "long format",
        "zeeman: missing: No such file or directory"]
    # Alone, a file's records are as before: no file member.
    alone = records(run(zeeman_bin, workdir, "--json", "b,1.vald"))
    assert "file" not in alone[0]
    assert {k: v for k, v in records(done)[2].items() if k != "file"} == alone[0]

    import csv
    import io
    rows = list(csv.reader(io.StringIO(
        run(zeeman_bin, workdir, "--csv", "b,1.vald", "KAPTST.DAT").stdout.decode())))
    header = rows[0]
    assert header[:2] == ["file", "line"] and "species" in header
    assert all(len(r) == len(header) for r in rows)
    assert {r[0] for r in rows[1:]} == {"b,1.vald", "KAPTST.DAT"}
    fixed = [r for r in rows[1:] if r[0] == "KAPTST.DAT"]
    assert len(fixed) == 6 and fixed[0][header.index("g_eff")] == "7/6"


def test_vald_records_that_cannot_be_read(zeeman_bin, workdir):
    nan = FE.replace("6302.4932", "nan")
    done = run(zeeman_bin, workdir, "--json", "-", input=(LONG_HEAD + nan + FE).encode())
    assert done.returncode == 1
    bad, good = records(done)
    assert (bad["line"], bad["error"]) == (3, "the wavelength 'nan' is not a finite number")
    assert (good["line"], good["g_eff"]) == (7, "5/2")
    assert done.stderr == b"zeeman: -:3: the wavelength 'nan' is not a finite number\n"
    # Cut inside the Lande factor of its last record: an error, not a factor of 0.
    cut = SHORT[:SHORT.index("1.500") + 2]
    done = run(zeeman_bin, workdir, "--json", "-", input=cut.encode())
    assert done.returncode == 1
    ti, fe = records(done)
    assert ti["listed_g_eff"] == 0.78 and "references" in fe["error"] and "listed_g_eff" not in fe


def test_long_level_lines_and_latin1_text(zeeman_bin, workdir):
    configuration = "3d7.(4F).4p" + " " * 250
    data = (LONG_HEAD + FE.replace("3d7.(4F).4p ", configuration).replace("'Fe 1'", "'F\xe9 1'")
            ).encode("latin-1")
    assert max(len(line) for line in data.splitlines()) > 255
    done = run(zeeman_bin, workdir, "--json", "-", input=data)
    assert done.returncode == 0
    [r] = records(done)
    assert (r["species"], r["lower"]["designation"], r["lower"]["configuration"]) == (
        "F\u00e9 1", "z5P*", "3d7.(4F).4p")
    assert r["g_eff"] == "5/2"


@pytest.mark.skipif(not SAMPLES.is_dir(), reason="no shared sample line lists")
def test_every_real_sample_reads_whole(zeeman_bin, workdir):
    files = sorted(p for p in SAMPLES.iterdir() if p.name != "README.md")
    assert files
    for path in files:
        data = path.read_bytes()
        from_file = run(zeeman_bin, workdir, "--json", str(path))
        assert from_file.returncode == 0, path.name
        got = records(from_file)
        assert got and all("species" in r for r in got), path.name  # no record left unread
        for variant in (data, data.replace(b"\n", b"\r")):
            piped = run(zeeman_bin, workdir, "--json", "-", input=variant)
            assert (piped.returncode, piped.stdout) == (0, from_file.stdout), path.name
