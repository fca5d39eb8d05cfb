"""The viewer (--view) on a pseudo-terminal seen through pyte: its keys, a
new window size, a stop and Ctrl-C with the terminal's modes restored; and
the figures as SVG files (--svg)."""

import errno
import os
import pathlib
import signal
import subprocess
import time

import pytest

from conftest import TerminalRun, program_env

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
RMCUP = b"\x1b[?1049l"
SMCUP = b"\x1b[?1049h"
KEYS = "Right/Space next  Left prev  Home End  g line  / find  ? help  q quit"

# Five transitions on lines 1, 2, 4, 6 and 7 (a comment and an empty line
# between them); line 7 has a level that cannot exist.
LINES = [
    "3s 2S  1/2  3p 2P  1/2  Na I 5896",
    "3s 2S  1/2  3p 2P  3/2  Na I 5890",
    "# a comment",
    "3d 2D  5/2  4p 2P  3/2  Ca II 8542",
    "",
    "   5P  1       5D  0    Fe I 6302",
    "   2S  3/2     2P  3/2  no such level",
]


def lines_file(workdir, name="lines.dat"):
    workdir.write_input(("\n".join(LINES) + "\n").encode("cp866"), name)
    return workdir.path / name


@pytest.fixture
def start(zeeman_bin, workdir, tmp_path):
    runs = []

    def run(args, **kwargs):
        meta = tmp_path / f"meta{len(runs)}"
        meta.mkdir()
        script = tmp_path / f"view{len(runs)}.sh"
        quoted = " ".join("'" + a.replace("'", "'\\''") + "'" for a in args)
        script.write_text(f'#!/bin/sh\nexec "{zeeman_bin}" {quoted}\n')
        script.chmod(0o755)
        env = {"ZEEMAN_GRAPHICS": "braille"}
        env.update(kwargs.pop("env", {}))
        r = TerminalRun(str(script), workdir, meta, env=env, **kwargs)
        runs.append(r)
        return r

    yield run
    for r in runs:
        r.close()


def status(run):
    return run.screen.display[0].strip()


def footer(run):
    return run.screen.display[-1].strip()


def wait_status(run, text):
    run.wait_until(lambda r: status(r) == text, what=f"status {text!r}")
    run.drain(0.1)


def finish(run):
    rc = run.wait_exit()
    before, after = run.stty()
    assert after == before
    assert b"Sanitizer" not in run.raw and b"runtime error" not in run.raw
    return rc


def test_the_keys_move_through_the_file(start, workdir):
    lines_file(workdir)
    s = start(["--view", "lines.dat"])
    wait_status(s, "line 1 | 1 of 2+")
    assert footer(s) == KEYS
    assert "3s ²S₁/₂ – 3p ²P₁/₂ · line 1" in s.text()
    assert "Runge notation (2) 4 / 3" in s.text()
    steps = [
        (b"\x1b[C", "line 2 | 2 of 3+", "Runge notation (1) 3 5 / 3"),
        (b" ", "line 4 | 3 of 4+", "3d ²D₅/₂ – 4p ²P₃/₂ · line 4"),
        (b"\x1b[6~", "line 6 | 4 of 5+", "gₗ = 5/2"),  # PgDn
        (b"\x1b[5~", "line 4 | 3 of 5+", "line 4"),  # PgUp
        (b"\x1b[D", "line 2 | 2 of 5+", "line 2"),
        (b"\x1b[F", "line 7 | 5 of 5", "the lower level does not exist in LS coupling"),
        (b"\x1b[H", "line 1 | 1 of 5", "line 1"),
        (b"g6\r", "line 6 | 4 of 5", "⁵P₁ – ⁵D₀ · line 6"),
        (b"/ca ii\r", "line 4 | 3 of 5", "line 4"),
        (b"/fe I\r", "line 6 | 4 of 5", "line 6"),
    ]
    for key, shown, text in steps:
        s.send(key)
        wait_status(s, shown)
        assert text in s.text(), (key, s.text())
    # A transition without a pattern is shown with its reason, not skipped.
    s.send(b"\x1b[F")
    wait_status(s, "line 7 | 5 of 5")
    assert "No Zeeman pattern" in s.text()
    # What cannot be done is said in the footer until the next key.
    s.send(b"\x1b[C")
    s.wait_until(lambda r: footer(r) == "this is the last transition", what="the last")
    s.send(b"g3\r")
    s.wait_until(lambda r: footer(r) == "no transition at line 3", what="line 3")
    assert status(s) == "line 4 | 3 of 5"
    s.send(b"/zz\r")
    s.wait_until(lambda r: footer(r) == "not found: zz", what="not found")
    # The prompt shows what is typed.
    s.send(b"g12")
    s.wait_until(lambda r: footer(r) == "go to line: 12_", what="the prompt")
    s.send(b"\x1b")  # Esc drops it; a second Esc quits
    s.wait_until(lambda r: footer(r) == KEYS, what="the keys again")
    s.send(b"?")
    s.wait_for("Keys of the viewer")
    assert footer(s) == "any key: back to the figure"
    s.send(b"x")
    wait_status(s, "line 4 | 3 of 5")
    s.send(b"q")
    assert finish(s) == 0
    # The alternate screen was left: the text screen is back.
    assert s.raw.rfind(RMCUP) > s.raw.rfind(SMCUP)


def test_line_pairs_and_escape_quits(start, workdir):
    s = start(["--view", "--line", "5P1 5D0", "--line", "2S1/2 2P3/2"])
    wait_status(s, "--line 1 | 1 of 2+")
    assert "gₗ = 5/2" in s.text() and "G = 25/4" in s.text()
    s.send(b"\x1b[C")
    wait_status(s, "--line 2 | 2 of 2")
    s.send(b"\x1b")
    assert finish(s) == 0


def test_a_new_window_size_draws_the_figure_again(start, workdir):
    lines_file(workdir)
    s = start(["--view", "lines.dat"])
    wait_status(s, "line 1 | 1 of 2+")
    s.child.setwinsize(30, 100)
    s.screen.resize(30, 100)
    s.wait_until(lambda r: r.screen.display[0].rstrip().endswith("line 1 | 1 of 2+")
                 and len(r.screen.display[0].rstrip()) > 80 and footer(r) == KEYS,
                 what="the figure at 100 x 30")
    assert s.screen.display[-1].startswith("Right/Space")
    s.send(b"q")
    assert finish(s) == 0


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def test_a_stop_gives_the_terminal_back_and_ctrl_c_restores_it(start, workdir):
    lines_file(workdir)
    s = start(["--view", "lines.dat"], own_group=True)
    wait_status(s, "line 1 | 1 of 2+")
    pid = s.program_pid()
    tty = os.readlink(f"/proc/{pid}/fd/0")
    s.send(b"\x1a")  # Ctrl-Z
    deadline = time.monotonic() + 5
    while process_state(pid) != "T":
        assert time.monotonic() < deadline
        time.sleep(0.02)
    s.drain()
    modes = subprocess.run(["stty", "-g", "-F", tty], capture_output=True, text=True).stdout.strip()
    assert modes == (s.meta / "stty.before").read_text().strip()
    back = len(s.raw)
    s.kill(signal.SIGCONT)
    s.wait_bytes(SMCUP, back)
    wait_status(s, "line 1 | 1 of 2+")
    s.send(b" ")
    wait_status(s, "line 2 | 2 of 3+")
    s.ctrl_c()
    assert s.wait_exit() == 255
    before, after = s.stty()
    assert after == before
    assert s.raw.rfind(RMCUP) > s.raw.rfind(SMCUP)


def test_standard_input_as_the_file(start, workdir, tmp_path):
    path = lines_file(workdir)
    s = start(["--view", "-"], stdin=path)
    wait_status(s, "line 1 | 1 of 2+")
    s.send(b"\x1b[F")
    wait_status(s, "line 7 | 5 of 5")
    s.send(b"q")
    assert finish(s) == 0


def test_a_line_list_with_a_field(start, workdir):
    workdir.write_input((EXAMPLES / "lines.vald").read_bytes(), "lines.vald")
    s = start(["--view", "--field", "3kG", "lines.vald"])
    s.wait_until(lambda r: "1 of 2+" in status(r), what="the first record")
    s.drain(0.1)
    text = s.text()
    assert status(s).endswith("line 4, Fe I | 1 of 2+")
    assert "Fe I" in text and "6302.4932 Å air" in text and "B = 3000 G" in text
    assert "mÅ" in text  # the second scale and the side table
    assert "z⁵Pᵒ₁" in text and "e⁵D₀" in text
    s.send(b"/eu 2\r")  # the species, searched
    s.wait_until(lambda r: "line 12, Eu II | 3 of" in status(r), what="Eu 2")
    s.drain(0.1)
    assert "Eu II" in s.text() and "6401" in s.text()
    s.send(b"/6402.246\r")  # the wavelength
    s.wait_until(lambda r: "line 8, Ne I | 2 of" in status(r), what="the Ne line")
    # A level without a factor: shown with its reason, not skipped.
    s.send(b"\x1b[F")
    s.wait_until(lambda r: status(r).endswith("line 16, H I | 4 of 4"),
                 what="the last record")
    s.drain(0.1)
    assert "No Zeeman pattern" in s.text() and "has no Lande factor of its own" in s.text()
    s.send(b"q")
    assert finish(s) == 0


def test_term_pairs_searched_by_comment_and_a_bad_pair_shown(start, workdir):
    workdir.write_input(b"# lower upper\n2S1/2 2P1/2 5895.924 # Na I D1\n"
                        b"2S1/2 2Q3/2 # broken\n2S1/2 2P3/2 5889.951 # Na I D2\n", "pairs.txt")
    s = start(["--view", "--gs", "2.5", "pairs.txt"])
    s.wait_until(lambda r: "line 2 | 1 of 2+" in status(r), what="the first pair")
    s.send(b"/na i d2\r")
    s.wait_until(lambda r: "line 4 | 3 of" in status(r), what="the second Na line")
    s.drain(0.1)
    assert "5889.951" in s.text()
    s.send(b"\x1b[D")  # the pair that does not read: its reason, not skipped
    s.wait_until(lambda r: "line 3 | 2 of" in status(r), what="the broken pair")
    s.drain(0.1)
    assert "No Zeeman pattern" in s.text()
    s.send(b"q")
    assert finish(s) == 0


def run(zeeman_bin, workdir, args, **kwargs):
    return subprocess.run([zeeman_bin] + args, cwd=str(workdir.path), env=program_env(),
                          capture_output=True, timeout=8, **kwargs)


def test_view_without_a_terminal_says_so(zeeman_bin, workdir):
    lines_file(workdir)
    done = run(zeeman_bin, workdir, ["--view", "lines.dat"], stdin=subprocess.DEVNULL)
    assert done.returncode == 2
    assert done.stdout == b""
    assert done.stderr == (b"zeeman: --view needs a terminal on standard input and output"
                           b" (--svg writes the figures to files)\n")


# ---- --svg ----------------------------------------------------------------------

def xmllint(paths):
    done = subprocess.run(["xmllint", "--noout"] + [str(p) for p in paths], capture_output=True)
    assert done.returncode == 0, done.stderr


def test_svg_of_one_line_is_one_file(zeeman_bin, workdir):
    done = run(zeeman_bin, workdir, ["--svg", "fe.svg", "--line", "5P1 5D0"])
    assert done.returncode == 0 and done.stdout == b"" and done.stderr == b""
    assert workdir.names() == ["fe.svg"]
    xmllint([workdir.path / "fe.svg"])
    svg = (workdir.path / "fe.svg").read_text()
    assert 'viewBox="0 0 800 500"' in svg
    assert "Runge notation" in svg and "25/4" in svg


def test_svg_of_a_file_is_one_per_transition_with_a_pattern(zeeman_bin, workdir):
    lines_file(workdir)
    done = run(zeeman_bin, workdir, ["--svg", "figs/new", "lines.dat"])
    # The directory's parent does not exist: an error with the errno.
    assert done.returncode == 2 and b"figs/new" in done.stderr
    done = run(zeeman_bin, workdir, ["--svg", "figs", "lines.dat"])
    assert done.returncode == 0, done.stderr
    names = sorted(os.listdir(workdir.path / "figs"))
    assert names == ["line-1.svg", "line-2.svg", "line-4.svg", "line-6.svg"]  # not line 7
    xmllint(sorted((workdir.path / "figs").iterdir()))
    assert "line 4" in (workdir.path / "figs" / "line-4.svg").read_text()
    # Again into the directory that is there now: a file of an earlier run is
    # not replaced unless --force says so.
    before = (workdir.path / "figs" / "line-1.svg").read_bytes()
    done = run(zeeman_bin, workdir, ["--svg", "figs/", "lines.dat"])
    assert done.returncode == errno.EEXIST
    assert done.stderr == b"zeeman: figs/line-1.svg: File exists (--force replaces it)\n"
    assert (workdir.path / "figs" / "line-1.svg").read_bytes() == before
    done = run(zeeman_bin, workdir, ["--svg", "figs/", "--force", "lines.dat"])
    assert done.returncode == 0 and sorted(os.listdir(workdir.path / "figs")) == names


def test_svg_never_follows_a_link_planted_in_the_directory(zeeman_bin, workdir):
    lines_file(workdir)
    figs = workdir.path / "figs"
    figs.mkdir()
    victim = workdir.path / "victim"
    victim.write_bytes(b"keep")
    (figs / "line-2.svg").symlink_to(victim)
    (figs / "line-4.svg").symlink_to(workdir.path / "nowhere")  # dangling: not created either
    done = run(zeeman_bin, workdir, ["--svg", "figs", "lines.dat"])
    assert done.returncode == errno.EEXIST and b"figs/line-2.svg: File exists" in done.stderr
    assert victim.read_bytes() == b"keep" and not (workdir.path / "nowhere").exists()
    # --force replaces the link itself, never what it points to.
    done = run(zeeman_bin, workdir, ["--svg", "figs", "--force", "lines.dat"])
    assert done.returncode == 0, done.stderr
    assert victim.read_bytes() == b"keep" and not (workdir.path / "nowhere").exists()
    for name in ("line-2.svg", "line-4.svg"):
        assert not (figs / name).is_symlink() and (figs / name).read_text().startswith("<?xml")


def test_svg_of_several_lines_is_a_directory(zeeman_bin, workdir):
    done = run(zeeman_bin, workdir, ["--svg", "out", "--line", "5P1 5D0", "--line", "2S3/2 2P3/2"])
    assert done.returncode == 0, done.stderr
    assert sorted(os.listdir(workdir.path / "out")) == ["line-1.svg", "line-2.svg"]
    xmllint(sorted((workdir.path / "out").iterdir()))
    assert "does not exist" in (workdir.path / "out" / "line-2.svg").read_text()


@pytest.mark.parametrize("args, code, words", [
    (["--svg", "a/b/c.svg", "--line", "5P1 5D0"], 2, b"zeeman: a/b/c.svg: No such file or directory\n"),
    (["--svg", "lines.dat", "--line", "5P1 5D0", "--line", "1S0 1P1"], 20,
     b"zeeman: lines.dat: Not a directory\n"),
    (["--svg", "x.svg", "--line", "5P1 5Q0"], 2, b"zeeman: --line 1: "),
    (["--svg"], 2, b"needs an argument"),
    (["--svg", "x", "--view"], 2, b"--json, --csv, --view and --svg exclude each other"),
])
def test_svg_errors(zeeman_bin, workdir, args, code, words):
    lines_file(workdir)
    done = run(zeeman_bin, workdir, args)
    assert done.returncode == code, done.stderr
    assert words in done.stderr


def test_svg_of_a_line_list_with_a_field(zeeman_bin, workdir):
    done = run(zeeman_bin, workdir, ["--svg", "figs", str(EXAMPLES / "lines.vald"), "--field", "3kG"])
    assert done.returncode == 0 and done.stderr == b"", done.stderr
    figs = workdir.path / "figs"
    # One per record with a pattern, by its first line; the hydrogenic line 16 has none.
    # Named after the line: species and wavelength as the list gives them.
    assert sorted(os.listdir(figs)) == ["Eu_II_6401.svg", "Fe_I_6302.4932.svg", "Ne_I_6402.246.svg"]
    xmllint(sorted(figs.iterdir()))
    fe = (figs / "Fe_I_6302.4932.svg").read_text()
    assert "Fe I" in fe and "6302.4932 Å air" in fe and "B = 3000 G" in fe
    # The table of the shifts: sigma at 5/2 is 4.6686e-10 * 6302.4932^2 * 3000 * 5/2 mÅ.
    assert "Δλ (mÅ)" in fe and "139.1" in fe and "6302.6323" in fe
    # Without a field: no mÅ scale; --gs changes the factors; --format is obeyed.
    done = run(zeeman_bin, workdir, ["--svg", "plain", "--gs", "2.5", str(EXAMPLES / "lines.vald")])
    assert done.returncode == 0, done.stderr
    plain = (workdir.path / "plain" / "Fe_I_6302.4932.svg").read_text()
    assert "mÅ" not in plain and "6302.4932 Å air" in plain and "gl = 5/2" not in plain
    done = run(zeeman_bin, workdir, ["--svg", "gf", "--format", "gfall",
                                     str(EXAMPLES / "lines.vald")])
    assert done.returncode == 1 and b"lines.vald:" in done.stderr
    assert not os.listdir(workdir.path / "gf")


def test_the_viewer_shows_the_selected_lines_only(start, workdir):
    # The example list's lines 4 and 8 are Fe I; the selection leaves the others out.
    (workdir.path / "star.vald").write_bytes((EXAMPLES / "star.vald").read_bytes())
    s = start(["--view", "--element", "Fe1", "--depth-min", "0.5", "star.vald"])
    wait_status(s, "line 4, Fe I | 1 of 2+")
    s.send(b"\x1b[F")
    wait_status(s, "line 8, Fe I | 2 of 2")
    assert "6302.4932" in s.text()
    s.send(b"q")
    assert finish(s) == 0
