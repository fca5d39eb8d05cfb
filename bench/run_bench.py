#!/usr/bin/python3
"""Times the report pass of the whole program against cp of its own output.

Two inputs, each a KAPTST.DAT written by gen_kaptst into a scratch directory
of its own: the cycled one of N transitions, which repeats a small set of
level pairs, and the one of M transitions in which no level pair repeats.
For each the driver runs, alternately, the program and `cp KAP.DAT KAP.COPY`
(the inputs in turn within every round), each as a
fresh process with standard input from /dev/null and standard output and
error into files, so neither is a terminal.  The input's first line stops the
display pass at once with its fatal message (checked on the console), whose
key wait returns at the end of input: every run ends with exit code 1 and the
time is that of the report pass.  Before each run the file it is about to write is removed, so
both the program and cp create a new file.

Every run is made on three sets of processors in turn: all this process may
use, two (`taskset -c` with the first two of them) and one (the first), each
followed by its cp under the same set; a set the machine does not have is
left out.  Printed, per input, are medians over the runs: wall time on all
processors, transitions per second, MB/s written (1 MB = 10^6 bytes), the
time of cp and the ratio of the two medians, then the same wall time and cp
on two and on one processor; then the largest peak resident set size over
separate runs at a small and at the full N, measured by /usr/bin/time (its
%M): a process started straight from this driver would inherit the driver's
own high-water mark.

With --against a second binary, the two run alternately (each followed by
its cp) and the second's report must be byte-identical to the first's: an
A/B comparison on a shared machine.

Then two line lists, each a VALD long file written by gen_vald: one of L
lines (--vald-lines, 10^6 by default) whose levels cycle through a few
designations, exported with `zeeman --json` and with `zeeman --csv` (one row
per component), and one of D lines (--distinct-vald-lines, 2*10^5 by
default) in which no level repeats, exported with `zeeman --json`; each
alternately with `cp` of its output on the same processors.  Printed are the
medians, rows per second, the ratio to cp, the medians and cp on two
processors and on one (where the export starts no helper threads), and the
peak RSS at a tenth of the list and at all of it (memory must not grow with
the file).  With --against the two outputs must be byte-identical.

Last, a summary: every input's wall / cp on one processor, on two and on
all, beside its target on one processor (2 for the reports and the exports
of the cycled list, 3 for the list whose levels never repeat).

Usage: run_bench.py ZEEMAN_BINARY SCRATCH_DIR [--n N] [--no-repeats-n M]
                    [--vald-lines L] [--distinct-vald-lines D] [--small N]
                    [--runs R] [--against ZEEMAN_BINARY]
(--no-repeats-n 0 leaves the second input out, --vald-lines 0 and
--distinct-vald-lines 0 the lists; --n 0 runs the lists alone.)
"""

import argparse
import os
import statistics
import sys
import time

import gen_kaptst
import gen_vald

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


def processor_sets():
    """(name, taskset prefix) of all processors, two and one."""
    cpus = sorted(os.sched_getaffinity(0))
    sets = [("all %d processors" % len(cpus), [])]
    if len(cpus) > 2:
        sets.append(("two processors", ["/usr/bin/taskset", "-c", "%d,%d" % tuple(cpus[:2])]))
    if len(cpus) > 1:
        sets.append(("one processor", ["/usr/bin/taskset", "-c", str(cpus[0])]))
    return sets


def median_row(walls, copies):
    wall = statistics.median(walls)
    cp = statistics.median(copies)
    return "%.3f s (min %.3f, max %.3f), cp %.3f s, wall / cp %.2f" % (
        wall, min(walls), max(walls), cp, wall / cp)


class Input:
    """One benchmark input: its full and small directories and sizes."""

    def __init__(self, name, label, make, n, small, root):
        self.name = name
        self.label = label
        self.n = n
        self.small_n = small
        self.big = prepare(root, name, n, make)
        self.small = prepare(root, name, small, make)
        with open(os.path.join(self.big, "KAPTST.DAT"), "rb") as f:
            self.first_line = f.read().split(b"\r\n", 1)[0]


def prepare(root, name, n, make):
    d = os.path.join(root, "%s-n%d" % (name, n))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "KAPTST.DAT"), "wb") as f:
        f.write(make(n).encode("ascii"))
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


def check_stop(d, first_line):
    """The display pass must have stopped at the first line."""
    with open(os.path.join(d, "console.out"), "rb") as f:
        if first_line + b" - " not in f.read():
            sys.exit("bench: the display pass did not stop at the first line"
                     " in %s" % d)


def check_report(d, n):
    """The report must hold one block per transition."""
    path = os.path.join(d, REPORT)
    with open(path, "rb") as f:
        blocks = f.read().count(LOWER_LEVEL)
    if blocks != n:
        sys.exit("bench: %s holds %d transition blocks, expected %d"
                 % (path, blocks, n))
    return os.path.getsize(path)


def run_cp(d, wrapper=()):
    remove(os.path.join(d, COPY))
    wall, code = spawn(list(wrapper) + ["/usr/bin/cp", REPORT, COPY], d)
    if code != 0:
        sys.exit("bench: cp failed in %s" % d)
    return wall


def warm_up(zeeman, inp):
    """Fills the caches and checks the report; returns its size and bytes."""
    run_zeeman(zeeman, inp.small)
    check_report(inp.small, inp.small_n)
    run_zeeman(zeeman, inp.big)
    check_stop(inp.big, inp.first_line)
    size = check_report(inp.big, inp.n)
    with open(os.path.join(inp.big, REPORT), "rb") as f:
        return size, f.read()


def table(zeeman, inp, sets, walls, copies, rss_small, rss_big, size, runs):
    """walls and copies per processor set, the first all processors."""
    wall = statistics.median(walls[0])
    cp = statistics.median(copies[0])
    rows = [
        ("transitions", "%d (report %.1f MB)" % (inp.n, size / 1e6)),
        ("runs (alternating)", "%d" % runs),
        ("wall time, median", "%.3f s (min %.3f, max %.3f)"
         % (wall, min(walls[0]), max(walls[0]))),
        ("transitions/s", "%.0f" % (inp.n / wall)),
        ("MB/s written", "%.0f" % (size / wall / 1e6)),
        ("cp KAP.DAT, median", "%.3f s (min %.3f, max %.3f)"
         % (cp, min(copies[0]), max(copies[0]))),
        ("wall / cp", "%.2f" % (wall / cp)),
    ] + [(name, median_row(w, c)) for (name, _), w, c in zip(sets, walls, copies)] + [
        ("peak RSS, N = %d" % inp.small_n,
         "%.2f MiB" % (max(rss_small) / 1024)),
        ("peak RSS, N = %d" % inp.n,
         "%.2f MiB  (target <= 8 MiB, same at both)" % (max(rss_big) / 1024)),
        ("cores (nproc)", "%d" % len(os.sched_getaffinity(0))),
        ("load average", "%.2f %.2f %.2f" % os.getloadavg()),
    ]
    print("zeeman report pass benchmark, %s (%s)" % (inp.label, zeeman))
    for name, value in rows:
        print("  %-22s %s" % (name, value))


class ValdInput:
    """A line list: its file at L lines and at a tenth of them."""

    def __init__(self, lines, root, distinct=False):
        self.lines = lines
        self.distinct = distinct
        self.big = self.prepare(root, lines, distinct)
        self.small = self.prepare(root, max(100, lines // 10), distinct)

    @staticmethod
    def prepare(root, lines, distinct):
        d = os.path.join(root, "vald-%sl%d" % ("distinct-" if distinct else "", lines))
        os.makedirs(d, exist_ok=True)
        path = os.path.join(d, "lines.vald")
        if not os.path.exists(path):
            if distinct:
                gen_vald.write(path, lines, distinct_levels=True)
            else:
                gen_vald.write(path, lines)
        return d


class Export:
    """One export of a line list: its options, output file and target."""

    def __init__(self, label, options, output, target):
        self.label = label
        self.options = options
        self.output = output
        self.target = target


def spawn_export(argv, cwd, output):
    """Runs argv in cwd with standard output into `output`."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, os.path.join(cwd, output),
         os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.path.join(cwd, "export.err"),
         os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    return time.perf_counter() - start, os.waitstatus_to_exitcode(status)


def run_export(zeeman, d, export, wrapper=()):
    remove(os.path.join(d, export.output))
    argv = list(wrapper) + [zeeman] + export.options + [os.path.join(d, "lines.vald")]
    wall, code = spawn_export(argv, d, export.output)
    if code != 0:
        err = open(os.path.join(d, "export.err"), "rb").read()[:500]
        sys.exit("bench: %s %s ended with exit code %d in %s\n%s"
                 % (zeeman, " ".join(export.options), code, d, err.decode("latin-1")))
    return wall


def run_cp_export(d, export, wrapper=()):
    remove(os.path.join(d, "output.copy"))
    wall, code = spawn(list(wrapper) + ["/usr/bin/cp", export.output, "output.copy"], d)
    if code != 0:
        sys.exit("bench: cp failed in %s" % d)
    return wall


def export_rss(zeeman, d, export):
    out = os.path.join(d, "rss.txt")
    run_export(zeeman, d, export, ["/usr/bin/time", "-q", "-f", "%M", "-o", out])
    with open(out) as f:
        return int(f.read().split()[-1])


def same_output(binaries, vald, export):
    """Runs every binary once; returns the output's size and line count."""
    first = None
    for b in binaries:
        run_export(b, vald.big, export)
        path = os.path.join(vald.big, export.output)
        with open(path, "rb") as f:
            data = f.read()
        if first is None:
            first = data
        elif data != first:
            sys.exit("bench: the output of %s differ: %s"
                     % (" and ".join(binaries), export.label))
    return len(first), first.count(b"\n")


def bench_export(binaries, vald, export, runs, summary):
    size, rows = same_output(binaries, vald, export)
    sets = processor_sets()
    walls = [[[] for _ in sets] for _ in binaries]
    copies = [[[] for _ in sets] for _ in binaries]
    for _ in range(runs):
        for j, (_, wrapper) in enumerate(sets):
            for i, b in enumerate(binaries):
                walls[i][j].append(run_export(b, vald.big, export, wrapper))
                copies[i][j].append(run_cp_export(vald.big, export, wrapper))
    for i, b in enumerate(binaries):
        wall = statistics.median(walls[i][0])
        cp = statistics.median(copies[i][0])
        rss_small = max(export_rss(b, vald.small, export) for _ in range(3))
        rss_big = max(export_rss(b, vald.big, export) for _ in range(3))
        print("zeeman %s benchmark, %s (%s)" % (" ".join(export.options), export.label, b))
        for name, value in [
                ("list lines / rows", "%d / %d (output %.1f MB)" % (vald.lines, rows, size / 1e6)),
                ("runs (alternating)", "%d" % runs),
                ("wall time, median", "%.3f s (min %.3f, max %.3f)"
                 % (wall, min(walls[i][0]), max(walls[i][0]))),
                ("rows/s", "%.0f" % (rows / wall)),
                ("us per row", "%.2f" % (wall / rows * 1e6)),
                ("cp output, median", "%.3f s" % cp),
                ("wall / cp", "%.2f" % (wall / cp))] + [
                (name, median_row(w, c)) for (name, _), w, c in zip(sets, walls[i], copies[i])] + [
                ("peak RSS, tenth / all", "%.2f / %.2f MiB"
                 % (rss_small / 1024, rss_big / 1024)),
                ("load average", "%.2f %.2f %.2f" % os.getloadavg())]:
            print("  %-22s %s" % (name, value))
        summary.append(Row(export.label, b, sets, walls[i], copies[i], export.target))
    if len(binaries) == 2:
        for j, (name, _) in enumerate(sets):
            print("  %-22s %.3f, %s (outputs identical)" % (
                "wall first / second", statistics.median(walls[0][j])
                / statistics.median(walls[1][j]), name))


class Row:
    """One line of the summary: wall / cp medians per processor set."""

    def __init__(self, label, binary, sets, walls, copies, target):
        self.label = label
        self.binary = binary
        self.ratios = {name: statistics.median(w) / statistics.median(c)
                       for (name, _), w, c in zip(sets, walls, copies)}
        self.target = target


def print_summary(summary, binaries):
    """The ratios of every input side by side, one processor first."""
    if not summary:
        return
    names = []
    for row in summary:
        for name in row.ratios:
            if name not in names:
                names.append(name)
    names.sort(key=lambda n: 0 if n == "one processor" else 1 if n == "two processors" else 2)
    short = {n: n.replace(" processors", "").replace(" processor", "") for n in names}
    print("summary: wall / cp, medians of the alternating runs (target on one processor)")
    head = "  %-38s" % "input" + "".join("%10s" % short[n] for n in names) + "  target"
    print(head)
    for row in summary:
        label = row.label if len(binaries) == 1 else "%s (%s)" % (
            row.label, "A" if row.binary == binaries[0] else "B")
        cells = "".join("%10s" % ("%.2f" % row.ratios[n] if n in row.ratios else "-")
                        for n in names)
        verdict = "ok" if row.ratios.get(names[0], 0) <= row.target else "MISSED"
        print("  %-38s%s  <= %g %s" % (label, cells, row.target, verdict))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("zeeman")
    ap.add_argument("scratch")
    ap.add_argument("--n", type=int, default=200000,
                    help="transitions of the cycled input")
    ap.add_argument("--no-repeats-n", type=int, default=150000,
                    help="transitions of the input without repeats (0: none)")
    ap.add_argument("--vald-lines", type=int, default=1_000_000,
                    help="lines of the VALD long line list (0: none)")
    ap.add_argument("--distinct-vald-lines", type=int, default=200_000,
                    help="lines of the VALD long list whose levels never "
                         "repeat (0: none)")
    ap.add_argument("--small", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--against", metavar="ZEEMAN_BINARY",
                    help="a second binary, run alternately with the first; "
                         "its report must be byte-identical")
    args = ap.parse_args()
    if args.runs < 5:
        sys.exit("bench: at least 5 runs")
    binaries = [os.path.abspath(args.zeeman)]
    if args.against:
        binaries.append(os.path.abspath(args.against))
    scratch = os.path.abspath(args.scratch)
    inputs = []
    if args.n > 0:
        inputs.append(Input("cycled", "cycled input", gen_kaptst.generate,
                            args.n, args.small, scratch))
    if args.no_repeats_n > 0:
        inputs.append(Input("no-repeats", "input without repeats",
                            gen_kaptst.generate_distinct, args.no_repeats_n,
                            min(args.small, args.no_repeats_n), scratch))

    sizes = []
    for inp in inputs:
        reports = [warm_up(b, inp) for b in binaries]
        if any(r[1] != reports[0][1] for r in reports):
            sys.exit("bench: the reports of %s differ on the %s"
                     % (" and ".join(binaries), inp.label))
        sizes.append(reports[0][0])
        run_cp(inp.big)

    sets = processor_sets()
    walls = [[[[] for _ in sets] for _ in binaries] for _ in inputs]
    copies = [[[[] for _ in sets] for _ in binaries] for _ in inputs]
    for _ in range(args.runs):
        for k, inp in enumerate(inputs):
            for j, (_, wrapper) in enumerate(sets):
                for i, b in enumerate(binaries):
                    walls[k][i][j].append(run_zeeman(b, inp.big, wrapper))
                    copies[k][i][j].append(run_cp(inp.big, wrapper))
    summary = []
    for k, inp in enumerate(inputs):
        for i, b in enumerate(binaries):
            summary.append(Row("report, " + inp.label, b, sets, walls[k][i],
                               copies[k][i], 2))
            rss_small = [peak_rss(b, inp.small) for _ in range(3)]
            rss_big = [peak_rss(b, inp.big) for _ in range(3)]
            table(b, inp, sets, walls[k][i], copies[k][i], rss_small, rss_big,
                  sizes[k], args.runs)
        if len(binaries) == 2:
            for j, (name, _) in enumerate(sets):
                print("  %-22s %.3f, %s (medians of the alternating runs; "
                      "reports identical)" % ("wall first / second",
                                              statistics.median(walls[k][0][j])
                                              / statistics.median(walls[k][1][j]), name))
    if args.vald_lines > 0:
        vald = ValdInput(args.vald_lines, scratch)
        for export in [Export("JSON of the line list", ["--json"], "lines.json", 2),
                       Export("CSV of the line list", ["--csv"], "lines.csv", 2)]:
            bench_export(binaries, vald, export, args.runs, summary)
    if args.distinct_vald_lines > 0:
        vald = ValdInput(args.distinct_vald_lines, scratch, distinct=True)
        export = Export("JSON, no level repeats", ["--json"], "lines.json", 3)
        bench_export(binaries, vald, export, args.runs, summary)
    print_summary(summary, binaries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
