"""Fixtures for end-to-end runs of the real binary.

The binary comes from ZEEMAN_BIN (set by ctest; a local build/zeeman is used
when it is unset).  Each test gets a fresh working directory.  A run through a
pseudo-terminal goes through a small shell wrapper that records the
terminal's modes (`stty -g`) before and after the program, the program's exit
status, its pid (so that signals reach the program and not the wrapper) and
the input bytes the program left unread; the terminal's output is fed into a
pyte screen.
"""

import os
import pathlib
import signal
import subprocess
import time

import pexpect
import pyte
import pytest

ROWS, COLS = 24, 80
TIMEOUT = 8.0  # seconds; every wait of a test stays below this

# Runs "$@" with the modes recorded around it.  SIGINT from the terminal
# reaches the wrapper too (same process group): the trap keeps it alive, and
# a trap with a command is reset in the program at exec.  The pending count
# is taken non-canonically, where partial lines count too.
_WRAPPER = r'''
trap : INT
meta=$1; shift
stty -g > "$meta/stty.before"
if [ -n "$ZEEMAN_STDIN" ]; then
  sh -c 'echo $$ > "$0/pid"; exec "$@"' "$meta" "$@" < "$ZEEMAN_STDIN"
else
  sh -c 'echo $$ > "$0/pid"; exec "$@"' "$meta" "$@"
fi
rc=$?
stty -g > "$meta/stty.after"
/usr/bin/python3 -c '
import array, fcntl, sys, termios, time
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
new = termios.tcgetattr(fd)
new[3] &= ~termios.ICANON
termios.tcsetattr(fd, termios.TCSANOW, new)
n = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, n)
termios.tcsetattr(fd, termios.TCSANOW, old)
print(n[0])
' > "$meta/pending" 2>/dev/null
echo $rc > "$meta/rc"
'''


# Starts "$@" as the foreground process group of its own on the terminal, as a
# shell with job control does, so that a stop signal stops it (a process
# group without a parent in another group of the session is orphaned, and
# the kernel drops stop signals sent to it).
_OWN_GROUP = r'''
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.setpgid(0, 0)
os.tcsetpgrp(0, os.getpgrp())
signal.signal(signal.SIGTTOU, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])
'''


def _binary():
    path = os.environ.get("ZEEMAN_BIN")
    if not path:
        local = pathlib.Path(__file__).resolve().parents[2] / "build" / "zeeman"
        path = str(local)
    if not os.access(path, os.X_OK):
        pytest.skip("zeeman binary not built (set ZEEMAN_BIN)")
    return path


@pytest.fixture
def zeeman_bin():
    return _binary()


def program_env(lang="C.UTF-8", term="xterm-256color"):
    """The environment of a run: a fixed locale and terminal type."""
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": os.environ.get("HOME", "/tmp"),
        "TERM": term,
        "LANG": lang,
        "LC_ALL": lang,
    }
    return env


class Workdir:
    """The program's current directory, with helpers for its files."""

    def __init__(self, path):
        self.path = path

    def write_input(self, data: bytes, name="KAPTST.DAT"):
        (self.path / name).write_bytes(data)

    def report(self):
        p = self.path / "KAP.DAT"
        return p.read_bytes() if p.exists() else None

    def names(self):
        return sorted(p.name for p in self.path.iterdir())


@pytest.fixture
def workdir(tmp_path):
    d = tmp_path / "run"
    d.mkdir()
    return Workdir(d)


class TerminalRun:
    """The program on a pseudo-terminal of `rows` x `cols`, seen through pyte;
    `raw` keeps every byte of its output."""

    def __init__(self, binary, workdir, meta, stdin=None, lang="C.UTF-8",
                 term="xterm-256color", rows=ROWS, cols=COLS, env=None, own_group=False):
        self.meta = meta
        self.rows, self.cols = rows, cols
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.ended = False  # the output has come to its end
        extra = env or {}
        env = program_env(lang, term)
        env.update(extra)
        if stdin is not None:
            env["ZEEMAN_STDIN"] = str(stdin)
        command = ["/usr/bin/python3", "-c", _OWN_GROUP, binary] if own_group else [binary]
        self.child = pexpect.spawn(
            "/bin/sh", ["-c", _WRAPPER, "wrapper", str(meta)] + command,
            cwd=str(workdir.path), env=env, dimensions=(rows, cols),
            timeout=TIMEOUT)

    # Output.
    def _pump(self, wait):
        try:
            data = self.child.read_nonblocking(65536, timeout=wait)
        except pexpect.TIMEOUT:
            return False
        except pexpect.EOF:
            self.ended = True
            return False
        self.raw += data
        self.stream.feed(data)
        return True

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def wait_until(self, found, timeout=TIMEOUT, what="output"):
        """Reads output until found(self) is true; returns what it gave."""
        deadline = time.monotonic() + timeout
        while True:
            result = found(self)
            if result:
                return result
            if self.ended or time.monotonic() > deadline:
                raise AssertionError(f"{what} not seen:\n{self.text()}\n"
                                     f"last output: {self.raw[-2000:]!r}")
            self._pump(0.05)

    def wait_for(self, needle, timeout=TIMEOUT):
        """Reads output until `needle` is on the screen; returns its (row, col)."""
        def position(run):
            for row, line in enumerate(run.screen.display):
                col = line.find(needle)
                if col >= 0:
                    return row, col
            return None
        return self.wait_until(position, timeout, f"{needle!r} on screen")

    def wait_bytes(self, data, start=0, timeout=TIMEOUT):
        """Reads output until `data` stands in it at or after offset `start`;
        returns that offset."""
        self.wait_until(lambda run: run.raw.find(data, start) >= 0, timeout, repr(data))
        return self.raw.find(data, start)

    def drain(self, quiet=0.2):
        """Reads output until none has come for `quiet` seconds."""
        while self._pump(quiet):
            pass

    def chars(self, row, col, count):
        return [self.screen.buffer[row][col + i] for i in range(count)]

    # Input and signals.
    def send(self, data: bytes):
        self.child.send(data)

    def send_eof(self):
        """The terminal's end-of-file character."""
        self.child.sendeof()

    def ctrl_c(self):
        self.child.sendintr()

    def program_pid(self, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        pid_file = self.meta / "pid"
        while time.monotonic() < deadline:
            if pid_file.exists() and pid_file.read_text().strip():
                return int(pid_file.read_text())
            time.sleep(0.02)
        raise AssertionError("program did not start")

    def kill(self, sig):
        os.kill(self.program_pid(), sig)

    def alive(self):
        """True while the program (not only the wrapper) is running."""
        return not (self.meta / "rc").exists() and self.child.isalive()

    # The end.
    def wait_exit(self, timeout=TIMEOUT):
        """Waits for the end of the run; returns the program's exit status as
        the shell saw it (128 + n when signal n ended it)."""
        deadline = time.monotonic() + timeout
        while self.child.isalive():
            if time.monotonic() > deadline:
                self.child.kill(signal.SIGKILL)
                raise AssertionError(f"program did not end:\n{self.text()}")
            self._pump(0.05)
        self.drain(0.05)
        self.child.close()
        return int((self.meta / "rc").read_text())

    def stty(self):
        """(before, after) as `stty -g` printed them."""
        return ((self.meta / "stty.before").read_text().strip(),
                (self.meta / "stty.after").read_text().strip())

    def pending_input(self):
        return int((self.meta / "pending").read_text())

    def close(self):
        if self.child.isalive():
            self.child.kill(signal.SIGKILL)
        self.child.close(force=True)


@pytest.fixture
def run_on_terminal(zeeman_bin, workdir, tmp_path):
    """Starts the program in `workdir` on a pseudo-terminal; keyword
    arguments: stdin (a file to read instead of the terminal), lang, term,
    rows, cols, env (more environment variables) and own_group (the program
    in a process group of its own, as a job of an interactive shell; the
    wrapper then cannot count the input left unread)."""
    runs = []

    def start(**kwargs):
        meta = tmp_path / f"meta{len(runs)}"
        meta.mkdir()
        run = TerminalRun(zeeman_bin, workdir, meta, **kwargs)
        runs.append(run)
        return run

    yield start
    for run in runs:
        run.close()


@pytest.fixture
def run_plain(zeeman_bin, workdir):
    """Runs the program without a terminal: stdin from /dev/null unless given,
    stdout and stderr captured.  Returns the CompletedProcess."""

    def run(stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, lang="C.UTF-8",
            term="xterm-256color", **kwargs):
        return subprocess.run([zeeman_bin], cwd=str(workdir.path), env=program_env(lang, term),
                              stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=TIMEOUT, **kwargs)

    return run


@pytest.fixture
def run_to_file(run_plain, tmp_path):
    """Runs the program as run_plain does, with standard output a file.
    Returns (CompletedProcess, the bytes written to standard output)."""

    def run(**kwargs):
        path = tmp_path / "stdout"
        with open(path, "wb") as out:
            done = run_plain(stdout=out, **kwargs)
        return done, path.read_bytes()

    return run


@pytest.fixture
def terminfo_dir(tmp_path):
    """Makes a terminal description directory holding xterm's entry under a
    given name; returns its path."""

    def make(name):
        d = tmp_path / "terminfo"
        src = subprocess.run(["infocmp", "-x", "xterm"], check=True,
                             capture_output=True, text=True).stdout
        lines = [l for l in src.splitlines() if not l.startswith("#")]
        lines[0] = name + "|zeeman test terminal,"
        subprocess.run(["tic", "-x", "-o", str(d), "-"], input="\n".join(lines) + "\n",
                       check=True, text=True, capture_output=True)
        return d

    return make
