"""What a stop leaves behind, and no abort anywhere: signals at random
moments during a large report (KAP.DAT is the complete new report or the
previous one, with its mode, and no temporary is left) and during a large
export into a slow reader (the output a prefix of whole records); and the
program under address-space limits from 4 MB upwards."""

import os
import pathlib
import random
import resource
import signal
import subprocess
import time

import pytest

from conftest import program_env

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
CYCLE = ["3s 2S  1/2  3p 2P  3/2", "   5P  1       5D  0", "   3P  2       3D  3",
         "  10L  7/2    10S  9/2", "   4F  9/2     4G 11/2", "   2D  5/2     2P  3/2"]


def is_sanitizer_build(path):
    with open(path, "rb") as f:
        return b"__asan_init" in f.read()


def big_kaptst(n=150000):
    # The first line has no pattern (J = 0 to 0): the display ends there, so
    # that the run is about as long as its report pass.
    lines = ["   3P  0       3P  0"] + [CYCLE[i % len(CYCLE)] + f"  {i}" for i in range(n)]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("ascii")


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
def test_a_signal_leaves_the_complete_new_report_or_the_previous_one(zeeman_bin, workdir, sig):
    workdir.write_input(big_kaptst())
    report = workdir.path / "KAP.DAT"
    full = subprocess.run([zeeman_bin], cwd=workdir.path, env=program_env(),
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60)
    assert full.returncode == 1
    new = report.read_bytes()
    start = time.monotonic()
    subprocess.run([zeeman_bin], cwd=workdir.path, env=program_env(), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    took = time.monotonic() - start
    rng = random.Random(int(sig))
    seen = set()
    for _ in range(8):
        report.write_bytes(b"the previous report\r\n")
        report.chmod(0o640)
        p = subprocess.Popen([zeeman_bin], cwd=workdir.path, env=program_env(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        time.sleep(rng.uniform(0, took))
        p.send_signal(sig)
        _, err = p.communicate(timeout=60)
        got = report.read_bytes()
        assert got in (new, b"the previous report\r\n"), len(got)
        seen.add(got == new)
        assert report.stat().st_mode & 0o777 == 0o640
        assert workdir.names() == ["KAP.DAT", "KAPTST.DAT"]
        assert b"Sanitizer" not in err
    # At least one run was stopped before its report was complete.
    assert False in seen


def big_pairs(path, n=8000):
    pairs = ["5P1 5D0", "2S1/2 2P3/2", "3P2 3D3", "4F9/2 4G11/2", "6D7/2 6F9/2", "2D5/2 2P3/2"]
    path.write_text("".join(f"{pairs[i % 6]} {5000 + i * 0.01:.2f} # n{i}\n" for i in range(n)))


@pytest.mark.parametrize("mode", ["--json", "--csv"])
@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
def test_a_signal_ends_an_export_after_a_whole_record(zeeman_bin, workdir, mode, sig):
    big_pairs(workdir.path / "big.txt")
    full = subprocess.run([zeeman_bin, mode, "big.txt"], cwd=workdir.path, env=program_env(),
                          capture_output=True, timeout=60).stdout
    assert full.endswith(b"\n") and len(full) > 5_000_000
    rng = random.Random(int(sig) * 7 + len(mode))
    for _ in range(4):
        p = subprocess.Popen([zeeman_bin, mode, "big.txt"], cwd=workdir.path, env=program_env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # A slow reader: the program's writes block in the middle of batches.
        stop_at = rng.randrange(0, len(full))
        got = b""
        while len(got) < stop_at:
            chunk = p.stdout.read1(65536)
            if not chunk:
                break
            got += chunk
            time.sleep(0.0005)
        p.send_signal(sig)
        got += p.stdout.read()
        p.stderr.read()
        p.wait(timeout=60)
        assert full.startswith(got)
        assert got == b"" or got.endswith(b"\n"), got[-200:]
        assert p.returncode in (-sig, 0)  # 0: it was done before the signal came


def limited(kib):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))
    return limit


@pytest.mark.parametrize("args", [["--version"], [], ["--json", "lines.vald"],
                                  ["--csv", "KAPTST.DAT"], ["--line", "2S1/2 2P3/2"]])
def test_no_abort_under_any_address_space_limit(zeeman_bin, workdir, args):
    if is_sanitizer_build(zeeman_bin):
        pytest.skip("the sanitizers' shadow memory needs the whole address space")
    for name in ("KAPTST.DAT", "lines.vald"):
        (workdir.path / name).write_bytes((EXAMPLES / name).read_bytes())
    for kib in (list(range(4096, 6144, 512)) + list(range(6144, 8192, 128))
                + list(range(8192, 16384, 1024)) + list(range(16384, 65536, 8192))):
        p = subprocess.run([zeeman_bin, *args], cwd=workdir.path, env=program_env(),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                           preexec_fn=limited(kib))
        assert p.returncode >= 0, (kib, p.returncode, p.stderr[-300:])
        if p.returncode == 12:
            assert p.stderr.endswith(b"zeeman: out of memory (the address-space limit, "
                                     b"ulimit -v, leaves the program too little)\n"), kib
        elif p.returncode == 127:  # the system's loader cannot map the libraries
            assert b"error while loading shared libraries" in p.stderr, kib
        else:
            assert p.returncode in (0, 1), (kib, p.returncode, p.stderr[-300:])
