"""The report pass and a line list's export when their helper threads cannot
all start, or run on one processor: the report, the console text, the
export's output, its messages and the exit code are those of a run without
limits.

A virtual-memory limit (RLIMIT_AS) below the stack size a new thread takes
leaves no room for any helper; a limit between leaves room for some.  The
sanitizer build reserves far more address space than such a limit allows,
so these runs are skipped there."""

import os
import re
import resource
import subprocess

import pytest

from conftest import program_env

MIB = 1024 * 1024

# The first line has a level without a factor: the display pass stops there
# with its message (exit code 1) and the run is the report pass.  Then
# transitions that warn, that fail and that repeat, over many batches of
# lines, and a few with long pattern blocks.
def level(mult, letter, two_j):
    """A designation in its columns; J given as 2J."""
    j = f"{two_j:2d}/2" if two_j % 2 else f"{two_j // 2:2d}  "
    return f"  {mult:2d}{letter} {j}"


def line(lower, upper):
    return level(*lower) + "  " + level(*upper)


FIRST = line((2, "S", 3), (2, "P", 3))
CYCLE = [line(*pair) for pair in [
    ((2, "S", 1), (2, "P", 3)), ((2, "S", 1), (2, "P", 1)), ((3, "P", 4), (3, "D", 6)),
    ((2, "S", 3), (2, "P", 1)), ((3, "P", 0), (3, "D", 4)), ((7, "G", 2), (7, "H", 4)),
    ((9, "F", 11), (9, "G", 13)), ((10, "L", 7), (10, "S", 9)), ((2, "D", 5), (2, "P", 3)),
    ((5, "P", 2), (5, "D", 0)),
]]
BIG = [line(*pair) for pair in [
    ((20, "K", 17), (20, "L", 19)), ((30, "L", 23), (30, "K", 25)),
    ((44, "I", 39), (44, "K", 41)),
]]


def input_bytes():
    lines = [FIRST]
    for i in range(4000):
        lines.append(CYCLE[i % len(CYCLE)] if i % 7 else BIG[i % len(BIG)])
    return "".join(l + "\r\n" for l in lines).encode("ascii") + b"\r\n"


def is_sanitizer_build(path):
    with open(path, "rb") as f:
        return b"__asan_init" in f.read()


def run(binary, cwd, address_space=None, stack=None, cpu=None, args=()):
    """Runs the program without a terminal; returns (exit code, stdout,
    stderr, report)."""
    def limit():
        if stack is not None:
            resource.setrlimit(resource.RLIMIT_STACK, (stack, stack))
        if address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
        if cpu is not None:
            os.sched_setaffinity(0, {cpu})
    report = cwd / "KAP.DAT"
    if report.exists():
        report.unlink()
    p = subprocess.run([binary, *args], cwd=cwd, env=program_env(), stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=30, preexec_fn=limit)
    return p.returncode, p.stdout, p.stderr, report.read_bytes() if report.exists() else None


@pytest.fixture
def reference(zeeman_bin, workdir):
    workdir.write_input(input_bytes())
    expected = run(zeeman_bin, workdir.path)
    assert expected[0] == 1
    assert expected[3] is not None and expected[3].count(b"\r\nJL=") == 4001
    assert b"SetRUNGE-W-" in expected[1]
    # Only the English line after the fatal message of the display pass.
    assert re.fullmatch(rb"zeeman: KAPTST\.DAT:\d+: [^\n]*; the display ends at this line "
                        rb"\(the report is complete\)\n", expected[2])
    return expected


# A long-format line list of many batches of records, with records that
# cannot be read among them.
LEVELS = [("LS  3d6.4s2 a5D", "4.0", "LS  3d6.(5D).4s.4p.(3P*) z5D*", "4.0"),
          ("LS  3p6 1S", "0.0", "JK  3p5.(2P*<3/2>).4s  2[3/2]*", "1.0"),
          ("LS  3d9.4s a3D", "3.0", "JJ  3d9.(2D<5/2>).4p<3/2>  (5/2,3/2)", "4.0")]


def vald_list():
    out = ["Spec Ion      WL_air(A)   log gf*  E_low(eV)   J lo    E_up(eV)   J up   lower   "
           "upper    mean   Rad.  Stark  Waals  depth"]
    for i in range(3000):
        lo, jlo, up, jup = LEVELS[i % len(LEVELS)]
        gf = "x" if i % 101 == 7 else "-1.5"
        out.append(f"'Fe 1', {4000 + i * 0.01:.4f}, {gf}, {i % 5}.25, {jlo}, 3.5, {jup}, 1.5, "
                   "99.000, 1.2, 7.9, -6.2, -7.3, 0.01,")
        out += [f"'  {lo}'", f"'  {up}'", "'reference'"]
    return "\n".join(out).encode("ascii") + b"\n"


@pytest.fixture(params=["--json", "--csv"])
def list_reference(request, zeeman_bin, workdir):
    (workdir.path / "lines.vald").write_bytes(vald_list())
    args = (request.param, "lines.vald")
    expected = run(zeeman_bin, workdir.path, args=args)
    assert expected[0] == 1 and expected[2].count(b"\n") == 30
    assert expected[1].count(b"\n") >= 3000
    return args, expected


LIMITS = [
    # A new thread's stack takes RLIMIT_STACK: 256 MiB of it cannot fit
    # into 64 MiB of address space, so no helper starts.
    ("no room for any helper", 64 * MIB, 256 * MIB),
    # With the usual 8 MiB stacks, room for none, for a few, for most.
    ("room for none or a few", 24 * MIB, 8 * MIB),
    ("room for some", 40 * MIB, 8 * MIB),
    ("room for most", 60 * MIB, 8 * MIB),
]


@pytest.mark.parametrize("what,address_space,stack", LIMITS)
def test_a_memory_limit_changes_nothing(zeeman_bin, workdir, reference, what,
                                        address_space, stack):
    if is_sanitizer_build(zeeman_bin):
        pytest.skip("the sanitizer build cannot run under a small RLIMIT_AS")
    assert run(zeeman_bin, workdir.path, address_space, stack) == reference, what


def test_one_processor_changes_nothing(zeeman_bin, workdir, reference):
    cpu = min(os.sched_getaffinity(0))
    assert run(zeeman_bin, workdir.path, cpu=cpu) == reference


@pytest.mark.parametrize("what,address_space,stack", LIMITS)
def test_a_memory_limit_changes_no_export(zeeman_bin, workdir, list_reference, what,
                                          address_space, stack):
    if is_sanitizer_build(zeeman_bin):
        pytest.skip("the sanitizer build cannot run under a small RLIMIT_AS")
    args, expected = list_reference
    assert run(zeeman_bin, workdir.path, address_space, stack, args=args) == expected, what


def test_one_processor_changes_no_export(zeeman_bin, workdir, list_reference):
    args, expected = list_reference
    cpu = min(os.sched_getaffinity(0))
    assert run(zeeman_bin, workdir.path, cpu=cpu, args=args) == expected
