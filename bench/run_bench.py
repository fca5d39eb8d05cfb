#!/usr/bin/python3
"""Times the report pass of the whole program against cp of its own output.

In a scratch directory it writes a KAPTST.DAT of N transitions (gen_kaptst),
then runs, alternately, the program and `cp KAP.DAT KAP.COPY`, each as a
fresh process with standard input from /dev/null and standard output and
error into files, so neither is a terminal.  The input's first line stops the
display pass at once with its fatal message, whose key wait returns at the
end of input: every run ends with exit code 1 and the time is that of the
report pass.  Before each run the file it is about to write is removed, so
both the program and cp create a new file.

Printed are medians over the runs: wall time, transitions per second, MB/s
written (1 MB = 10^6 bytes), the time of cp and the ratio of the two medians;
then the largest peak resident set size over separate runs at a small and at
the full N, measured by /usr/bin/time (its %M): a process started straight
from this driver would inherit the driver's own high-water mark.

Usage: run_bench.py ZEEMAN_BINARY SCRATCH_DIR [--n N] [--small N] [--runs R]
"""

import argparse
import os
import statistics
import sys
import time

import gen_kaptst

REPORT = "KAP.DAT"
COPY = "KAP.COPY"
LOWER_LEVEL = b"\r\nJL="


def spawn(argv, cwd):
    """Runs argv in cwd; returns (wall seconds, exit status)."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, os.path.join(cwd, "console.out"),
         os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.path.join(cwd, "console.err"),
         os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(old)
    return wall, os.waitstatus_to_exitcode(status)


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def prepare(root, n):
    d = os.path.join(root, "n%d" % n)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "KAPTST.DAT"), "wb") as f:
        f.write(gen_kaptst.generate(n).encode("ascii"))
    return d


def run_zeeman(zeeman, d, wrapper=()):
    remove(os.path.join(d, REPORT))
    wall, code = spawn(list(wrapper) + [zeeman], d)
    if code != 1:
        err = open(os.path.join(d, "console.err"), "rb").read()[:500]
        sys.exit("bench: %s ended with exit code %d in %s (expected 1)\n%s"
                 % (zeeman, code, d, err.decode("latin-1")))
    return wall


def peak_rss(zeeman, d):
    """Peak resident set size of one run in KiB."""
    out = os.path.join(d, "rss.txt")
    run_zeeman(zeeman, d, ["/usr/bin/time", "-q", "-f", "%M", "-o", out])
    with open(out) as f:
        return int(f.read().split()[-1])


def check_report(d, n):
    """The report must hold one block per transition."""
    path = os.path.join(d, REPORT)
    with open(path, "rb") as f:
        blocks = f.read().count(LOWER_LEVEL)
    if blocks != n:
        sys.exit("bench: %s holds %d transition blocks, expected %d"
                 % (path, blocks, n))
    return os.path.getsize(path)


def run_cp(d):
    remove(os.path.join(d, COPY))
    wall, code = spawn(["/usr/bin/cp", REPORT, COPY], d)
    if code != 0:
        sys.exit("bench: cp failed in %s" % d)
    return wall


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("zeeman")
    ap.add_argument("scratch")
    ap.add_argument("--n", type=int, default=200000)
    ap.add_argument("--small", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=7)
    args = ap.parse_args()
    if args.runs < 5:
        sys.exit("bench: at least 5 runs")
    zeeman = os.path.abspath(args.zeeman)
    scratch = os.path.abspath(args.scratch)
    big = prepare(scratch, args.n)
    small = prepare(scratch, args.small)

    # Warm-up and checks: caches filled, one block per transition.
    run_zeeman(zeeman, small)
    check_report(small, args.small)
    run_zeeman(zeeman, big)
    size = check_report(big, args.n)
    run_cp(big)

    walls, copies = [], []
    for _ in range(args.runs):
        walls.append(run_zeeman(zeeman, big))
        copies.append(run_cp(big))
    rss_small = [peak_rss(zeeman, small) for _ in range(3)]
    rss_big = [peak_rss(zeeman, big) for _ in range(3)]

    wall = statistics.median(walls)
    cp = statistics.median(copies)
    rows = [
        ("transitions", "%d (report %.1f MB)" % (args.n, size / 1e6)),
        ("runs (alternating)", "%d" % args.runs),
        ("wall time, median", "%.3f s (min %.3f, max %.3f)"
         % (wall, min(walls), max(walls))),
        ("transitions/s", "%.0f" % (args.n / wall)),
        ("MB/s written", "%.0f" % (size / wall / 1e6)),
        ("cp KAP.DAT, median", "%.3f s (min %.3f, max %.3f)"
         % (cp, min(copies), max(copies))),
        ("wall / cp", "%.2f  (target <= 3)" % (wall / cp)),
        ("peak RSS, N = %d" % args.small, "%.2f MiB" % (max(rss_small) / 1024)),
        ("peak RSS, N = %d" % args.n, "%.2f MiB  (target <= 8 MiB, same at both)"
         % (max(rss_big) / 1024)),
        ("cores (nproc)", "%d" % len(os.sched_getaffinity(0))),
    ]
    print("zeeman report pass benchmark (%s)" % zeeman)
    for name, value in rows:
        print("  %-22s %s" % (name, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
