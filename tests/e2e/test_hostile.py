"""Text from a file is data, never a command to the terminal: a line list, a
term-pair file and a KAPTST.DAT whose text carries OSC (title, clipboard),
CSI, DCS and C1 controls, shown by --view, by the program without
arguments and in the messages on standard error, on a pseudo-terminal and
in tmux."""

import os
import pathlib
import shutil
import subprocess
import time

import pytest

from conftest import TerminalRun, program_env

# Each kind of control sequence a terminal obeys, as a file may carry it.
HOSTILE = {
    "OSC title": b"\x1b]0;pwned\x07",
    "OSC clipboard": b"\x1b]52;c;cHduZWQ=\x07",
    "CSI": b"\x1b[6n",
    "DCS": b"\x1bP1$qm\x1b\\",
    "C1 byte": b"\x9b2J",
    "C1 character": b"\xc2\x9d0;pwned\xc2\x9c",
}
PAYLOAD = b"".join(HOSTILE.values())
# What must never come out raw: every sequence's introducer with its first
# bytes, and the raw C1 forms.
RAW = [b"\x1b]0;", b"\x1b]52", b"\x1b[6n", b"\x1bP1", b"\x9b2J", b"\xc2\x9d", b"\xc2\x9c",
       b"\x07"]


def assert_no_raw_control(output: bytes):
    for raw in RAW:
        assert raw not in output, (raw, output[-400:])


def hostile_files(path: pathlib.Path):
    """(name, bytes): a VALD long list whose species and term carry the
    payload, term pairs with it in a comment and in a term, and KAPTST.DAT
    with it in columns 1-2 and after column 22."""
    head = (b" 6300.00000, 6410.00000, 4, 4, 1.0, Wavelength region, lines selected, lines"
            b" processed, Vmicro\n"
            b"                                    Lande factors      Damping parameters Central\n"
            b"Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower"
            b"   upper    mean   Rad.  Stark  Waals  depth\n")
    record = (b"',       6302.4932,  -1.131,    29732.7340,   1.0,    45595.0790,   0.0,  2.490,"
              b"  0.000,  2.500, 8.270,-5.320,  -7.580, 0.750,\n")
    vald = (head + b"'Fe" + HOSTILE["OSC title"] + b" 1" + record +
            b"'  LS                                3d6.(5D).4s.4p.(3P*) z5P*'\n"
            b"'  LS                                   3d6.(5D).4s.(6D).5s e5D'\n"
            b"'_          K14    1 wl:K14   1 gf:K14'\n" +
            b"'Fe 1" + record +
            b"'  LS                                3d6.(5D).4s.4p.(3P*) z5P*'\n"
            b"'  LS                                   3d6.(5D).4s.(6D).5s e5D" + PAYLOAD + b"'\n"
            b"'_          K14    1 wl:K14   1 gf:K14'\n" +
            b"'Fe 1" + record +
            b"'  LS                                3d6.(5D).4s.4p.(3P*) z5P*'\n"
            b"'  LS                                   3d6.(5D).4s.(6D).5s e5D'\n"
            b"'_          K14    1 wl:K14   1 gf:K14'\n")
    pairs = (b"5P1 5D0 6302.5 # Fe " + PAYLOAD + b"\n"
             b"2S1/2 2P" + PAYLOAD + b"3/2\n"
             b"2S1/2 2P3/2 5889.95\n")
    kaptst = (b"\x1b] 2S  1/2     2P  3/2  " + PAYLOAD + b"\r\n"
              b"3s 2S  1/2  3p 2P  3/2  Na\r\n"
              b"\x1b] 2S  3/2     2P  3/2  " + PAYLOAD + b"\r\n"
              b"\r\n")
    files = {"lines.vald": vald, "pairs.txt": pairs, "KAPTST.DAT": kaptst}
    for name, data in files.items():
        (path / name).write_bytes(data)
    return files


def script(tmp_path, zeeman_bin, args, n):
    s = tmp_path / f"run{n}.sh"
    quoted = " ".join("'" + a.replace("'", "'\\''") + "'" for a in args)
    s.write_text(f'#!/bin/sh\nexec "{zeeman_bin}" {quoted}\n')
    s.chmod(0o755)
    return s


@pytest.mark.parametrize("lang", ["C.UTF-8", "C"])
@pytest.mark.parametrize("name", ["lines.vald", "pairs.txt", "KAPTST.DAT"])
def test_the_viewer_shows_the_control_characters_of_a_file(zeeman_bin, workdir, tmp_path,
                                                           name, lang):
    hostile_files(workdir.path)
    meta = tmp_path / "meta"
    meta.mkdir()
    run = TerminalRun(str(script(tmp_path, zeeman_bin, ["--view", name], 0)), workdir, meta,
                      lang=lang, env={"ZEEMAN_GRAPHICS": "braille"})
    try:
        run.wait_until(lambda r: "of" in r.screen.display[0], what="the status row")
        run.drain(0.2)
        # A list's record is refused, the control character spelt out.
        if name != "KAPTST.DAT":
            assert "\\x1B" in run.text(), run.text()
        for _ in range(3):  # every transition of the file
            run.send(b" ")
            run.drain(0.15)
        run.send(b"q")
        run.wait_exit()
        assert_no_raw_control(run.raw)
    finally:
        run.close()


def test_the_program_without_arguments_quotes_its_fatal_line(run_on_terminal, workdir):
    hostile_files(workdir.path)
    run = run_on_terminal(env={"ZEEMAN_GRAPHICS": "braille"})
    try:
        run.wait_until(lambda r: "line 1 " in r.text(), what="the first pattern")
        run.send(b" ")
        run.wait_until(lambda r: "line 2 " in r.text(), what="the second pattern")
        run.send(b" ")
        run.wait_until(lambda r: "\\x1B]0;pwned\\x07" in r.text(), what="the fatal line, quoted")
        run.send(b" ")
        assert run.wait_exit() == 1
        assert_no_raw_control(run.raw)
    finally:
        run.close()
    # The report keeps the input's bytes as they are.
    assert b"\x1b] 2S  3/2     2P  3/2  " + PAYLOAD in workdir.report()


@pytest.mark.parametrize("args", [
    ["--json", "lines.vald"], ["--csv", "pairs.txt"], ["--json", "nothing\x1b]0;pwned\x07.txt"],
    ["--json", "--line", "2S1/2 2P\x1b[6n3/2"], ["--field", "3\x9bkG", "--json", "pairs.txt"],
    ["--svg", "out", "pairs.txt"],
])
def test_messages_quote_what_came_from_a_file_or_an_argument(zeeman_bin, workdir, args):
    hostile_files(workdir.path)
    done = subprocess.run([zeeman_bin, *args], cwd=str(workdir.path), env=program_env(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    assert done.returncode != 0
    assert done.stderr.startswith(b"zeeman: ")
    assert_no_raw_control(done.stderr)
    assert b"\\x1B" in done.stderr or b"\\u009B" in done.stderr


def test_a_list_refuses_a_text_field_with_a_control_character(zeeman_bin, workdir):
    hostile_files(workdir.path)
    done = subprocess.run([zeeman_bin, "--json", "pairs.txt"], cwd=str(workdir.path),
                          env=program_env(), capture_output=True, timeout=10)
    lines = done.stdout.decode("ascii").splitlines()
    assert done.returncode == 1 and len(lines) == 3
    import json
    records = [json.loads(line) for line in lines]
    assert "control character \\x1B" in records[0]["error"]
    assert "the comment" in records[0]["error"] and "the upper level" not in records[0]["error"]
    assert "control character \\x1B" in records[1]["error"]
    assert "error" not in records[2] or records[2]["error"] is None
    assert b"pairs.txt:1: the comment 'Fe \\x1B]0;pwned\\x07" in done.stderr


def tmux(sock, *args):
    return subprocess.run(["tmux", "-S", str(sock), *args], capture_output=True, text=True,
                          timeout=10)


@pytest.mark.skipif(shutil.which("tmux") is None, reason="tmux is not installed")
@pytest.mark.parametrize("args", [["--view", "lines.vald"], ["--view", "pairs.txt"],
                                  ["--view", "KAPTST.DAT"], []])
def test_in_tmux_the_pane_title_stays(zeeman_bin, workdir, tmp_path, args):
    hostile_files(workdir.path)
    sock = tmp_path / "tmux.sock"
    run = script(tmp_path, zeeman_bin, args, 1)
    log = tmp_path / "pane.log"
    env = program_env()
    env["ZEEMAN_GRAPHICS"] = "braille"
    subprocess.run(["tmux", "-S", str(sock), "-f", "/dev/null", "new-session", "-d", "-x", "80",
                    "-y", "24", "-c", str(workdir.path), "sh", "-c",
                    f"'{run}' 2>'{tmp_path}/stderr'; echo done $? > '{tmp_path}/rc'; sleep 30"],
                   env=env, check=True, timeout=10)
    try:
        tmux(sock, "pipe-pane", "-o", f"cat >> '{log}'")
        title = tmux(sock, "display-message", "-p", "#{pane_title}").stdout
        deadline = time.monotonic() + 8
        while not (tmp_path / "rc").exists() and time.monotonic() < deadline:
            for key in (["Space"], ["Space"], ["q"]):
                tmux(sock, "send-keys", *key)
                time.sleep(0.2)
        assert (tmp_path / "rc").exists()
        assert tmux(sock, "display-message", "-p", "#{pane_title}").stdout == title
        assert "pwned" not in title
        assert_no_raw_control(log.read_bytes() if log.exists() else b"")
        assert_no_raw_control((tmp_path / "stderr").read_bytes())
        shown = tmux(sock, "capture-pane", "-p").stdout
        assert "\x1b" not in shown
    finally:
        tmux(sock, "kill-server")


def test_a_link_planted_in_the_figure_directory_is_not_followed(zeeman_bin, workdir, tmp_path):
    victim = tmp_path / "victim"
    victim.write_bytes(b"keep me\n")
    figures = workdir.path / "figs"
    figures.mkdir()
    os.symlink(victim, figures / "line-1.svg")
    (workdir.path / "pairs.txt").write_bytes(b"5P1 5D0\n2S1/2 2P3/2\n")
    def run(*args):
        return subprocess.run([zeeman_bin, "--svg", "figs", *args, "pairs.txt"],
                              cwd=str(workdir.path), env=program_env(), capture_output=True,
                              timeout=10)
    # The file is there already: an error, the link's target untouched.
    done = run()
    assert done.returncode == 17 and b"File exists" in done.stderr
    assert victim.read_bytes() == b"keep me\n"
    # --force replaces the link itself, never what it points to.
    assert run("--force").returncode == 0
    assert victim.read_bytes() == b"keep me\n"
    assert not (figures / "line-1.svg").is_symlink()
    assert (figures / "line-2.svg").read_bytes().startswith(b"<")
