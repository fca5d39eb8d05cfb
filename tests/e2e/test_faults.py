"""Faults end to end: files that cannot be written or read, standard output
that goes nowhere, and the end signals and the break key at each of the
program's waits.  Every run must end by itself, in time, with the exit code
of its fault, and leave the terminal as it found it.

The missing input file and the signals at its fatal message, and the signals
at the first pattern, are in test_console.py and test_display.py; here are
the waits those do not reach."""

import os
import signal
import subprocess
import threading
import time

import pytest

D2 = "   2S  1/2     2P  3/2"
D1 = "   2S  1/2     2P  1/2"
BAD_GL = "   2S  3/2     2P  3/2"
FATAL_GL = BAD_GL + " - GL НЕЛЬЗЯ ПОСЧИТАТЬ!"
CREATE_DIR = "ОШИБКА 21 ПРИ СОЗДАНИИ ФАЙЛА KAP.DAT"
TIMEOUT_FEED = 5.0  # seconds for a FIFO's writer to be taken
PROMPT = "Enter full path to BGI driver or type <Ctrl-Break> to quit:"

# xterm's alternate screen and cursor sequences.
SMCUP = b"\x1b[?1049h"
RMCUP = b"\x1b[?1049l"
CIVIS = b"\x1b[?25l"
CNORM = b"\x1b[?25h"


# The English line after the fatal message of BAD_GL at line N.
def bad_gl_explained(n):
    return (b"zeeman: KAPTST.DAT:%d: " % n +
            b"the lower level (columns 1-10) cannot exist in LS coupling, so it has no Lande "
              b"factor: J = 3/2, L = 0, S = 1/2: J must lie from |L - S| = 1/2 to L + S = 1/2; "
              b"the display ends at this line (the report is complete)\n")


def input_bytes(lines):
    return "".join(l + "\r\n" for l in lines).encode("cp866") + b"\r\n"


def sanitizer_silent(data):
    return b"Sanitizer" not in data and b"runtime error" not in data


def assert_white_on_red(run, row, col, length):
    for ch in run.chars(row, col, length):
        assert ch.bg == "red", ch
        assert ch.fg == "brightwhite" or (ch.fg == "white" and ch.bold), ch


def assert_terminal_restored(run):
    """Modes as before the run; no alternate screen left on, no cursor left
    hidden: the last enter and hide sequences are each followed by their
    leave and show sequences."""
    before, after = run.stty()
    assert before == after
    enter = run.raw.rfind(SMCUP)
    if enter >= 0:
        assert run.raw.find(RMCUP, enter) > enter
    hide = run.raw.rfind(CIVIS)
    if hide >= 0:
        assert run.raw.find(CNORM, hide) > hide
    assert sanitizer_silent(run.raw)


# ---- files ----------------------------------------------------------------------

@pytest.mark.parametrize("lines", [
    [D2],         # fits the file buffer: the error comes with the closing flush
    [D2] * 400,   # some 200 KiB: the first full buffer fails
], ids=["at-close", "mid-pass"])
def test_report_on_a_full_disk_ends_with_28(run_plain, workdir, lines):
    workdir.write_input(input_bytes(lines))
    os.symlink("/dev/full", workdir.path / "KAP.DAT")
    start = time.monotonic()
    done = run_plain()
    assert time.monotonic() - start < 5
    assert done.returncode == 28  # ENOSPC
    assert done.stderr == b"zeeman: KAP.DAT: write: No space left on device\n"
    # The run ended in the report pass: no pattern was drawn.
    assert done.stdout == b""
    assert os.path.islink(workdir.path / "KAP.DAT")


def test_full_disk_on_a_terminal_restores_it(run_on_terminal, workdir):
    workdir.write_input(input_bytes([D2]))
    os.symlink("/dev/full", workdir.path / "KAP.DAT")
    run = run_on_terminal()
    assert run.wait_exit() == 28
    run.wait_for("zeeman: KAP.DAT: write: No space left on device")
    assert SMCUP not in run.raw
    assert_terminal_restored(run)


def test_report_name_a_directory_is_the_fatal_message(run_on_terminal, workdir):
    workdir.write_input(input_bytes([D2]))
    (workdir.path / "KAP.DAT").mkdir()
    run = run_on_terminal()
    row, col = run.wait_for(CREATE_DIR)
    assert_white_on_red(run, row, col, len(CREATE_DIR))
    run.drain(0.2)
    assert run.alive(), "the program must wait for a key"
    run.send(b"x")
    assert run.wait_exit() == 1
    assert list((workdir.path / "KAP.DAT").iterdir()) == []
    assert SMCUP not in run.raw
    assert_terminal_restored(run)
    assert run.pending_input() == 0


def test_input_name_a_directory_is_a_read_error_21(run_plain, workdir):
    (workdir.path / "KAPTST.DAT").mkdir()
    done = run_plain()
    assert done.returncode == 21  # EISDIR: opening a directory works, reading not
    assert done.stderr == b"zeeman: KAPTST.DAT: read: Is a directory\n"
    assert done.stdout == b""
    # The report is written beside KAP.DAT and renamed when complete: a run
    # that failed leaves no report (there was none) and no temporary.
    assert sorted(p.name for p in workdir.path.iterdir()) == ["KAPTST.DAT"]


# ---- the report never destroys its input ------------------------------------------

LINKED = "ОШИБКА 16 ПРИ СОЗДАНИИ ФАЙЛА KAP.DAT"  # 16: EBUSY, the file in use


def test_report_linked_to_the_input_is_refused_on_a_terminal(run_on_terminal, workdir):
    data = input_bytes([D2])
    workdir.write_input(data)
    os.symlink("KAPTST.DAT", workdir.path / "KAP.DAT")
    run = run_on_terminal()
    row, col = run.wait_for(LINKED)
    assert_white_on_red(run, row, col, len(LINKED))
    run.drain(0.2)
    assert run.alive(), "the program must wait for a key"
    run.send(b"x")
    assert run.wait_exit() == 1
    assert (workdir.path / "KAPTST.DAT").read_bytes() == data
    assert os.readlink(workdir.path / "KAP.DAT") == "KAPTST.DAT"
    assert SMCUP not in run.raw
    assert_terminal_restored(run)


@pytest.mark.parametrize("how", ["symbolic", "hard"])
def test_report_linked_to_the_input_leaves_both_untouched(run_plain, workdir, how):
    data = input_bytes([D2, D1])
    workdir.write_input(data)
    (os.symlink if how == "symbolic" else os.link)(
        workdir.path / "KAPTST.DAT", workdir.path / "KAP.DAT")
    done = run_plain()
    assert done.returncode == 1
    assert done.stdout == (LINKED + "\r\n").encode("utf-8")
    # The fatal message is explained on standard error, and nothing else.
    assert done.stderr == (b"zeeman: KAP.DAT: this is the input file KAPTST.DAT itself (a link "
                           b"to it), and the report would overwrite its own input, so nothing "
                           b"was written; remove KAP.DAT and run zeeman again\n")
    assert (workdir.path / "KAPTST.DAT").read_bytes() == data
    assert (workdir.path / "KAP.DAT").read_bytes() == data


# ---- the input a FIFO: the ends while the program waits for its writer -------------

def feed_fifo_once(path, data):
    """Writes `data` into the FIFO `path` for its first reader, then closes
    it; runs in a thread (the open waits for the reader)."""
    def feed():
        with open(path, "wb") as f:
            f.write(data)
    thread = threading.Thread(target=feed, daemon=True)
    thread.start()
    return thread


@pytest.mark.parametrize("how", ["Ctrl-C", "SIGTERM", "SIGHUP"])
def test_end_while_the_display_pass_waits_for_the_fifos_writer(run_on_terminal, workdir, how):
    fifo = workdir.path / "KAPTST.DAT"
    os.mkfifo(fifo)
    feeder = feed_fifo_once(fifo, input_bytes([D2]))
    run = run_on_terminal()
    # The report pass reads the one writer's text; the display pass then
    # waits in the open for a second writer, which never comes.
    feeder.join(TIMEOUT_FEED)
    run.wait_until(lambda r: (workdir.report() or b"").endswith(b"\r\n\r\n"),
                   what="the report")
    run.drain(0.3)
    assert run.alive()
    start = time.monotonic()
    ENDS[how](run)
    assert run.wait_exit(timeout=2) == STATUS[how]
    assert time.monotonic() - start < 1.0
    assert_terminal_restored(run)
    if how == "Ctrl-C":
        assert run.raw.count(b"^C") == 1
    else:
        assert b"^C" not in run.raw
    assert SMCUP not in run.raw


def test_ctrl_c_while_the_report_pass_waits_in_a_read(run_on_terminal, workdir):
    # A writer that has sent part of a line and then waits: the read blocks.
    fifo = workdir.path / "KAPTST.DAT"
    os.mkfifo(fifo)
    run = run_on_terminal()
    fd = os.open(fifo, os.O_WRONLY)  # waits for the program's open
    try:
        os.write(fd, D2.encode())
        run.drain(0.3)
        assert run.alive()
        start = time.monotonic()
        run.ctrl_c()
        assert run.wait_exit(timeout=2) == 255
        assert time.monotonic() - start < 1.0
    finally:
        os.close(fd)
    assert run.raw.count(b"^C") == 1
    assert_terminal_restored(run)


# ---- standard output --------------------------------------------------------------

# Two patterns, a console warning of the report pass (the range line of the
# level whose factor cannot be computed), and the fatal line at the end.
WHOLE_RUN = [D2, D1, BAD_GL]


def assert_whole_run_done(done, workdir, start, patterns=2):
    assert time.monotonic() - start < 10, "no loop on the failing output"
    assert done.returncode == 1  # the fatal line of BAD_GL, after the patterns
    # Only the English line after the fatal message.
    assert done.stderr == bad_gl_explained(patterns + 1)
    report = workdir.report()
    assert report.count(" ДРОБЬ РУНГЕ : \r\n".encode("cp866")) == patterns
    assert report.endswith("НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!\r\n\r\n".encode("cp866"))


@pytest.mark.parametrize("how", ["closed", "full", "no-reader"])
def test_failing_standard_output_through_a_whole_run(run_plain, workdir, how):
    workdir.write_input(input_bytes(WHOLE_RUN))
    start = time.monotonic()
    if how == "closed":
        done = run_plain(stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(1))
    elif how == "full":
        with open("/dev/full", "wb") as full:
            done = run_plain(stdout=full)
    else:
        reader, writer = os.pipe()
        os.close(reader)
        try:
            done = run_plain(stdout=writer)
        finally:
            os.close(writer)
    assert_whole_run_done(done, workdir, start)


def test_reader_leaving_mid_output(zeeman_bin, workdir):
    # Enough patterns to fill the pipe, so that the program is blocked in a
    # write when the reader goes away.
    workdir.write_input(input_bytes([D2, D1] * 20 + [BAD_GL]))
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "xterm"}
    start = time.monotonic()
    proc = subprocess.Popen([zeeman_bin], cwd=str(workdir.path), env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    try:
        assert len(proc.stdout.read(1000)) == 1000
        time.sleep(0.2)  # let it fill the pipe and block
        proc.stdout.close()
        stderr = proc.stderr.read()
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    done = subprocess.CompletedProcess(proc.args, proc.returncode, b"", stderr)
    assert_whole_run_done(done, workdir, start, patterns=40)


# ---- signals and the break key at the waits --------------------------------------

ENDS = {
    "SIGTERM": lambda run: run.kill(signal.SIGTERM),
    "SIGHUP": lambda run: run.kill(signal.SIGHUP),
    "Ctrl-C": lambda run: run.ctrl_c(),
}
STATUS = {"SIGTERM": 128 + signal.SIGTERM, "SIGHUP": 128 + signal.SIGHUP, "Ctrl-C": 255}


def end_and_check(run, how):
    ENDS[how](run)
    assert run.wait_exit() == STATUS[how]
    assert_terminal_restored(run)
    if how == "Ctrl-C":
        # The caret stands after the alternate screen was left.
        leave = run.raw.rfind(RMCUP)
        assert run.raw.find(b"^C", max(leave, 0)) >= 0
    else:
        assert b"^C" not in run.raw


def wait_count(run, data, count):
    """Reads output until `data` has come `count` times (the fixture's screen
    knows no alternate screen, so the bytes are searched)."""
    run.wait_until(lambda r: r.raw.count(data) >= count, what="%r %d times" % (data, count))


def wait_pattern(run, entry):
    """Waits until graphics mode is entered for the `entry`-th time (from 1)
    and the pattern is out."""
    wait_count(run, SMCUP, entry)
    run.drain(0.3)
    assert run.alive()


@pytest.mark.parametrize("how", list(ENDS))
def test_end_at_the_second_patterns_wait(run_on_terminal, workdir, how):
    # Graphics mode is entered anew for the second pattern: its hook must be
    # in place again.
    workdir.write_input(input_bytes([D2, D1]))
    run = run_on_terminal()
    wait_pattern(run, 1)
    run.send(b" ")
    wait_pattern(run, 2)
    end_and_check(run, how)
    assert run.raw.count(SMCUP) == 2 and run.raw.count(RMCUP) == 2


@pytest.mark.parametrize("how", list(ENDS))
def test_end_at_the_fatal_wait_after_a_pattern(run_on_terminal, workdir, how):
    # After graphics mode was left, the hook chain is back to its start.
    workdir.write_input(input_bytes([D2, BAD_GL]))
    run = run_on_terminal()
    wait_pattern(run, 1)
    run.send(b" ")
    run.wait_bytes(FATAL_GL.encode())
    run.drain(0.2)
    assert run.alive()
    end_and_check(run, how)
    assert run.raw.count(SMCUP) == 1 and run.raw.count(RMCUP) == 1


# A terminal type that the terminfo database lacks: graphics mode asks for the
# driver directory, a line read in the terminal's own canonical, echoing mode.
UNKNOWN_TERM = "zeeman-e2e-nowhere"


@pytest.mark.parametrize("how", list(ENDS))
def test_end_at_the_driver_prompt(run_on_terminal, workdir, how):
    workdir.write_input(input_bytes([D2]))
    run = run_on_terminal(term=UNKNOWN_TERM)
    run.wait_bytes(PROMPT.encode())
    run.drain(0.2)
    assert run.alive()
    end_and_check(run, how)
    assert SMCUP not in run.raw


@pytest.mark.parametrize("how", list(ENDS))
def test_end_with_a_half_typed_directory(run_on_terminal, workdir, how):
    # A wrong directory asks again; the end comes in the middle of the
    # second answer, typed but not entered.
    workdir.write_input(input_bytes([D2]))
    run = run_on_terminal(term=UNKNOWN_TERM)
    run.wait_bytes(PROMPT.encode())
    run.send(b"/nonexistent\r")
    wait_count(run, PROMPT.encode(), 2)
    run.send(b"/tm")
    run.wait_bytes(b"/tm")
    end_and_check(run, how)
    assert SMCUP not in run.raw
