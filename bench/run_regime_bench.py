#!/usr/bin/python3
"""Times the lines beyond the weak field: a long-format list of N records of
whole multiplets (bench/gen_multiplets.py: Fe I, O I, Na I, Li I, hydrogen),
exported with `zeeman --json --field 30kG --regime paschen-back` on all
processors and on one (taskset -c with the first), against the same export
without --regime.  Printed: the medians of R runs, records per second, and
the share of records given at the field.

Usage: run_regime_bench.py ZEEMAN_BINARY SCRATCH_DIR [--lines N] [--runs R]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

import gen_multiplets


def timed(argv, out_path):
    start = time.perf_counter()
    with open(out_path, "wb") as out:
        subprocess.run(argv, stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                       check=True)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("zeeman")
    ap.add_argument("scratch")
    ap.add_argument("--lines", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    os.makedirs(a.scratch, exist_ok=True)
    lst = os.path.join(a.scratch, "multiplets.vald")
    out = os.path.join(a.scratch, "multiplets.json")
    sys.argv = ["gen_multiplets.py", lst, "--lines", str(a.lines)]
    gen_multiplets.main()
    first = str(os.sched_getaffinity(0) and min(os.sched_getaffinity(0)))
    cases = [("--regime paschen-back", [a.zeeman, "--json", "--field", "30kG", "--regime",
                                        "paschen-back", lst]),
             ("weak field only", [a.zeeman, "--json", "--field", "30kG", lst])]
    print(f"regime: {a.lines} records of whole multiplets, medians of {a.runs} runs")
    for name, argv in cases:
        for where, prefix in (("all processors", []), ("one processor", ["taskset", "-c", first])):
            times = [timed(prefix + argv, out) for _ in range(a.runs)]
            m = statistics.median(times)
            print(f"  {name:24} {where:15} {m:7.3f} s  {a.lines / m:12,.0f} records/s")
        if argv is cases[0][1]:
            with open(out, encoding="utf-8") as f:
                given = sum('"used":"paschen-back"' in line for line in f)
            print(f"  records given at the field: {given} of {a.lines}")


if __name__ == "__main__":
    main()
