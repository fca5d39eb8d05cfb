"""The display pass end to end: patterns on a pseudo-terminal, the driver
prompt, the ends of the program while a pattern is shown, and the text frames
written when there is no terminal at all."""

import math
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time

import pexpect
import pyte
import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
ZEEMAN = os.environ.get("ZEEMAN_BIN") or str(REPO / "build" / "zeeman")

# xterm's alternate screen and cursor sequences.
SMCUP = b"\x1b[?1049h"
RMCUP = b"\x1b[?1049l"
CIVIS = b"\x1b[?25l"
CNORM = b"\x1b[?25h"

D2 = "   2S  1/2     2P  3/2"
D1 = "   2S  1/2     2P  1/2"
BAD_GL = "   2S  3/2     2P  3/2"
FATAL_GL = BAD_GL + " - GL НЕЛЬЗЯ ПОСЧИТАТЬ!"

# The real patterns of the transitions used here: (NPI, [(Shift, Inten)]).
PATTERNS = {
    D2: (1, [(1 / 3, 0.25), (5 / 3, 0.0625), (1.0, 0.1875)]),
    D1: (1, [(2 / 3, 0.25), (4 / 3, 0.25)]),
}

WORKED_REPORT = [
    "   2S  1/2     2P  3/2",
    "=======================================",
    "JL= 0.5 LL= 0.0 SL= 0.5 GL= 2/1",
    "JU= 1.5 LU= 1.0 SU= 0.5 GU= 4/3",
    "=======================================",
    "NCOMP=  3 NPI= 1",
    " ДРОБЬ РУНГЕ : ",
    "(    1,  )",
    "     3,    5, /     3",
    " ОТНОСИТЕЛЬНЫЕ ИНТЕНСИВНОСТИ :",
    "(    4,  )",
    "     3,    1, /    16",
    "   G_eff =  1.167",
    "═" * 43,
    "",
    "   2S  3/2     2P  3/2",
    "=======================================",
    "JL= 1.5 LL= 0.0 SL= 0.5 GL НЕЛЬЗЯ ПОСЧИТАТЬ!",
    "JU= 1.5 LU= 1.0 SU= 0.5 GU= 4/3",
    "НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!",
    "",
]


# ---- what a pattern must look like -------------------------------------------

def round_half_away(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)


def plot_lines(line, max_x, max_y):
    """The pixel lines of the pattern of `line` on a screen of that size."""
    npi, comps = PATTERNS[line]
    mid_x, mid_y = max_x >> 1, max_y >> 1

    def px(x):
        return round_half_away(mid_x + (x / 5.0) * (max_x >> 1))

    def py(y):
        return round_half_away(mid_y + (y / -1.0) * (max_y >> 1))

    lines = [(px(-4.0), py(0.0), px(4.0), py(0.0))]
    for i, (shift, inten) in enumerate(comps):
        end = inten if i < npi else -inten
        for s in (shift, -shift):
            lines.append((px(s), py(0.0), px(s), py(end)))
    return lines


def picture(line, cols, rows, braille):
    """The screen rows (`cols` cells each, blanks where nothing is lit)."""
    cw, ch = (2, 4) if braille else (1, 1)
    max_x, max_y = cols * cw - 1, rows * ch - 1
    dots = [[0] * cols for _ in range(rows)]
    bit = [[0x01, 0x08], [0x02, 0x10], [0x04, 0x20], [0x40, 0x80]]
    for x1, y1, x2, y2 in plot_lines(line, max_x, max_y):
        assert x1 == x2 or y1 == y2  # the plot draws only such lines
        for x in range(min(x1, x2), max(x1, x2) + 1):
            for y in range(min(y1, y2), max(y1, y2) + 1):
                if 0 <= x <= max_x and 0 <= y <= max_y:
                    dots[y // ch][x // cw] |= bit[y % ch][x % cw] if braille else 1
    out = []
    for row in dots:
        if braille:
            out.append("".join(chr(0x2800 + d) if d else " " for d in row))
        else:
            out.append("".join("#" if d else " " for d in row))
    return out


def frame_text(line, braille):
    """The stream device's text for the pattern of `line`."""
    rows = picture(line, 80, 24, braille)
    return "".join(r.rstrip(" ") + "\r\n" for r in rows) + "\r\n"


# ---- running the program ------------------------------------------------------

@pytest.fixture
def workdir():
    d = tempfile.mkdtemp(prefix="zeeman-e2e-display-")
    yield pathlib.Path(d)
    shutil.rmtree(d, ignore_errors=True)


def write_input(workdir, lines):
    data = "".join(l + "\r\n" for l in lines) + "\r\n"
    (workdir / "KAPTST.DAT").write_bytes(data.encode("cp866"))


def report_bytes(lines):
    return "".join(l + "\r\n" for l in lines).encode("cp866")


def make_terminfo(workdir, name):
    """A description directory holding xterm's entry under `name`."""
    d = workdir / "terminfo"
    src = subprocess.run(["infocmp", "-x", "xterm"], check=True,
                         capture_output=True, text=True).stdout
    lines = [l for l in src.splitlines() if not l.startswith("#")]
    lines[0] = name + "|zeeman test terminal,"
    subprocess.run(["tic", "-x", "-o", str(d), "-"], input="\n".join(lines) + "\n",
                   check=True, text=True, capture_output=True)
    return d


class Session:
    """The program on a pseudo-terminal, with all of its output kept."""

    def __init__(self, workdir, rows=30, cols=100, term="xterm", lang="C.UTF-8"):
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env.update(LANG=lang, LC_ALL=lang, TERM=term)
        env.pop("TERMINFO", None)
        self.rows, self.cols = rows, cols
        self.workdir = workdir
        self.raw = b""
        # The shell notes the terminal's modes and name before the program
        # starts, so that the modes after its end can be compared.
        script = 'stty -g > stty.before; tty > tty.name; exec "$0"'
        self.child = pexpect.spawn("/bin/sh", ["-c", script, ZEEMAN], cwd=str(workdir),
                                   env=env, dimensions=(rows, cols), timeout=10)

    def _pump(self, timeout):
        try:
            self.raw += self.child.read_nonblocking(65536, timeout=timeout)
        except pexpect.TIMEOUT:
            pass
        except pexpect.EOF:
            return False
        return True

    def wait_for(self, predicate, timeout=10, what="output"):
        end = time.time() + timeout
        while not predicate(self):
            if time.time() > end or not self._pump(0.1):
                if predicate(self):
                    return
                raise AssertionError("timed out waiting for %s; output: %r" % (what, self.raw[-2000:]))

    def wait_bytes(self, data, start=0, timeout=10):
        self.wait_for(lambda s: s.raw.find(data, start) >= 0, timeout, repr(data))
        return self.raw.find(data, start)

    def finish(self):
        """Waits for the end, checks that the terminal's modes are those of
        the start, and returns (exit status, signal)."""
        while self._pump(0.2):
            pass
        tty = (self.workdir / "tty.name").read_text().strip()
        with open(tty) as slave:
            after = subprocess.run(["stty", "-g"], stdin=slave, capture_output=True,
                                   text=True, check=True).stdout
        assert after == (self.workdir / "stty.before").read_text()
        assert b"Sanitizer" not in self.raw and b"runtime error" not in self.raw
        self.child.close()
        return self.child.exitstatus, self.child.signalstatus

    # The screens, as a terminal with an alternate screen shows them.
    def screens(self):
        """(main screen, [alternate screen of every entry])."""
        main = pyte.Screen(self.cols, self.rows)
        main_stream = pyte.ByteStream(main)
        alternates = []
        rest = self.raw
        while True:
            enter = rest.find(SMCUP)
            if enter < 0:
                main_stream.feed(rest)
                break
            main_stream.feed(rest[:enter])
            leave = rest.find(RMCUP, enter)
            alt = pyte.Screen(self.cols, self.rows)
            pyte.ByteStream(alt).feed(rest[enter + len(SMCUP):leave if leave >= 0 else len(rest)])
            alternates.append(alt)
            if leave < 0:
                break
            rest = rest[leave + len(RMCUP):]
        return main, alternates

    def alternate_shows(self, line, entry=0):
        alts = self.screens()[1]
        if len(alts) <= entry:
            return False
        return alts[entry].display == picture(line, self.cols, self.rows, braille=True)


def assert_pattern_cells_default_colour(screen):
    for row in screen.buffer.values():
        for cell in row.values():
            if cell.data.strip():
                assert cell.fg == "default" and cell.bg == "default"


def find_row(screen, text):
    for y, row in enumerate(screen.display):
        if text in row:
            return y, row.index(text)
    raise AssertionError("%r not on the screen:\n%s" % (text, "\n".join(screen.display)))


# ---- on a terminal ------------------------------------------------------------

def test_worked_example_on_a_terminal(workdir):
    write_input(workdir, [D2, BAD_GL])
    s = Session(workdir)
    s.wait_for(lambda s: s.alternate_shows(D2), what="the first pattern")
    enter = s.raw.find(SMCUP)
    assert s.raw.find(CIVIS, enter) > enter
    main, alts = s.screens()
    assert_pattern_cells_default_colour(alts[0])
    assert RMCUP not in s.raw

    s.child.send("x")
    leave = s.wait_bytes(RMCUP)
    assert enter < s.raw.find(CNORM, enter) < leave
    s.wait_bytes(FATAL_GL.encode())
    main, alts = s.screens()
    assert len(alts) == 1
    y, x = find_row(main, FATAL_GL)
    for cell in (main.buffer[y][x + i] for i in range(len(FATAL_GL))):
        assert cell.bg == "red"
        assert cell.fg == "brightwhite" or (cell.fg == "white" and cell.bold)
    s.child.send("y")
    assert s.finish() == (1, None)
    assert (workdir / "KAP.DAT").read_bytes() == report_bytes(WORKED_REPORT)


def test_missing_description_prompts_for_the_directory(workdir):
    term = "zeeman-e2e-term"
    desc = make_terminfo(workdir, term)
    write_input(workdir, [D2, D1])
    s = Session(workdir, term=term)
    # Every shown transition asks again: the typed directory is forgotten.
    for line in (D2, D1):
        start = len(s.raw)
        s.wait_bytes(b"Graphics error: ", start)
        prompt = s.wait_bytes(b"Enter full path to BGI driver or type <Ctrl-Break> to quit:", start)
        s.child.send("/nonexistent/dir\r")
        s.wait_bytes(b"Graphics error: ", prompt)
        prompt = s.wait_bytes(b"Enter full path to BGI driver or type <Ctrl-Break> to quit:", prompt + 1)
        s.child.send(str(desc) + "\r")
        entry = 0 if line == D2 else 1
        s.wait_for(lambda s: s.alternate_shows(line, entry), what="pattern %d" % entry)
        s.child.send(" ")
    assert s.finish() == (0, None)
    main, alts = s.screens()
    assert len(alts) == 2


def test_end_of_input_at_the_prompt_ends_with_255(workdir):
    write_input(workdir, [D2])
    s = Session(workdir, term="zeeman-e2e-nowhere")
    s.wait_bytes(b"Enter full path to BGI driver or type <Ctrl-Break> to quit:")
    s.child.sendeof()
    assert s.finish() == (255, None)
    assert SMCUP not in s.raw


def test_ctrl_c_at_the_pattern_returns_to_the_text_screen(workdir):
    write_input(workdir, [D2, D1])
    s = Session(workdir)
    s.wait_for(lambda s: s.alternate_shows(D2), what="the first pattern")
    s.child.sendintr()
    assert s.finish() == (255, None)
    enter = s.raw.find(SMCUP)
    leave = s.raw.find(RMCUP)
    assert enter < s.raw.find(CNORM, enter) < leave
    assert s.raw.find(b"^C", leave) > leave  # on the text screen
    main, alts = s.screens()
    assert len(alts) == 1
    find_row(main, "^C")


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP])
def test_signal_while_a_pattern_is_shown_restores_the_terminal(workdir, sig):
    write_input(workdir, [D2])
    s = Session(workdir)
    s.wait_for(lambda s: s.alternate_shows(D2), what="the first pattern")
    s.child.kill(sig)
    assert s.finish() == (None, sig)
    enter = s.raw.find(SMCUP)
    leave = s.raw.find(RMCUP)
    assert enter < s.raw.find(CNORM, enter) < leave
    assert s.raw.count(SMCUP) == 1 and s.raw.count(RMCUP) == 1


# ---- without a terminal -------------------------------------------------------

def run_without_terminal(workdir, lang):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.update(LANG=lang, LC_ALL=lang, TERM="xterm")
    with open(workdir / "out.txt", "wb") as out:
        run = subprocess.run([ZEEMAN], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                             stdout=out, stderr=subprocess.PIPE, timeout=20)
    assert run.stderr == b""
    return run.returncode, (workdir / "out.txt").read_bytes()


@pytest.mark.parametrize("lang,braille", [("C.UTF-8", True), ("C", False)])
def test_no_terminal_prints_frames_then_the_fatal_line(workdir, lang, braille):
    write_input(workdir, [D2, BAD_GL])
    rc, out = run_without_terminal(workdir, lang)
    assert rc == 1
    assert b"\x1b" not in out
    text = out.decode("utf-8")
    frame = frame_text(D2, braille)
    at = text.find(frame)
    assert at >= 0, text
    assert text.find(FATAL_GL + "\r\n", at + len(frame)) >= 0
    assert text.count(FATAL_GL) == 1
    assert (workdir / "KAP.DAT").read_bytes() == report_bytes(WORKED_REPORT)


def test_no_terminal_shows_every_frame_in_order_and_ends_with_0(workdir):
    lines = [D2, D1, D2]
    write_input(workdir, lines)
    rc, out = run_without_terminal(workdir, "C.UTF-8")
    assert rc == 0
    assert b"\x1b" not in out
    text = out.decode("utf-8")
    at = 0
    for line in lines:
        frame = frame_text(line, True)
        found = text.find(frame, at)
        assert found >= 0, "frame of %r missing after offset %d:\n%s" % (line, at, text)
        at = found + len(frame)
