#!/usr/bin/python3
"""Writes a KAPTST.DAT of N transitions for timing the report pass.

Two inputs.  The cycled one (the default) repeats a small set of level pairs;
the one without repeats (--no-repeats) never has the same pair twice, so that
nothing the report pass computed for one line serves a later one.

Cycled: the good lines cycle through every LS-allowed transition: both levels with
the same multiplicity 2S+1 = 1..10, L = 0..8 (S P D F G H I K L), every J
from |L-S| to L+S, |dL| <= 1 and |dJ| <= 1, J = 0 -> 0 left out.  Every 20th
line, starting with the first, is one whose level factor or pattern cannot
be computed: a level breaking the triangle rule (2S with J = 3/2), a J whose
halves do not match S, or |dJ| = 2.  The first line is a lower level whose
factor cannot be computed, so the display pass stops at it at once.

Lines end with CR LF, the levels stand in their fixed columns (lower 1-10,
blanks in 11-12, upper 13-22), and an empty line follows the last
transition so that it is processed too.

Without repeats: ordered pairs of levels with 2S+1 = 1..99 on both sides,
differing by 0 or 2, L = 0..8, every J from |L-S| to L+S whose numerator in
the designation (2J for a half-whole J) is at most 99, |dL| <= 1 and
|dJ| <= 1, J = 0 -> 0 left out: 162,608 pairs, in an order shuffled with a
fixed seed, of which the first N are written.  The first line is the first
pair of that order whose Runge fraction cannot be computed because a Lande
factor lies outside [-2, 5], moved to the front, so that the display pass
stops at it at once; otherwise the lines are the shuffled order.  Many pairs
further on cannot be computed either (a factor out of range, or more
components than the pattern holds): that is part of the input.

Usage: gen_kaptst.py [--no-repeats] N [OUTPUT]
       (OUTPUT defaults to KAPTST.DAT)
"""

import sys
from fractions import Fraction

LETTERS = "SPDFGHIKL"
MAX_MULT = 10
MAX_L = 8
BAD_EVERY = 20

DISTINCT_MAX_MULT = 99
DISTINCT_MAX_NUMERATOR = 99
DISTINCT_SEED = 0x5EEDA11


def designation(mult, l, twice_j):
    """A level in its 10 columns; J given as 2J."""
    if twice_j % 2:
        j_field = "%2d/2" % twice_j
    else:
        j_field = "%2d  " % (twice_j // 2)
    return "  %2d%s %s" % (mult, LETTERS[l], j_field)


def levels(max_mult=MAX_MULT):
    """Every level (mult, L, 2J) that exists in LS coupling."""
    out = []
    for mult in range(1, max_mult + 1):
        twice_s = mult - 1
        for l in range(MAX_L + 1):
            for twice_j in range(abs(2 * l - twice_s), 2 * l + twice_s + 1, 2):
                out.append((mult, l, twice_j))
    return out


def good_transitions():
    """Ordered pairs (lower, upper) of LS-allowed transitions."""
    lv = levels()
    out = []
    for lo in lv:
        for up in lv:
            if lo[0] != up[0] or abs(lo[1] - up[1]) > 1:
                continue
            if abs(lo[2] - up[2]) > 2 or (lo[2] == 0 and up[2] == 0):
                continue
            out.append(designation(*lo) + "  " + designation(*up))
    return out


def bad_transitions():
    """Lines whose level factor or pattern cannot be computed; the first
    fails at its lower level."""
    return [
        designation(2, 0, 3) + "  " + designation(2, 1, 3),  # 2S J=3/2 lower
        designation(3, 1, 2) + "  " + designation(3, 2, 8),  # 3D J=4 upper
        designation(3, 1, 0) + "  " + designation(3, 2, 4),  # dJ = 2
        designation(2, 1, 2) + "  " + designation(2, 2, 3),  # 2P J=1: halves
        designation(4, 3, 3) + "  " + designation(4, 4, 7),  # dJ = 2
        designation(1, 1, 2) + "  " + designation(1, 0, 2),  # 1S J=1 upper
        designation(3, 1, 0) + "  " + designation(3, 1, 0),  # J = 0 -> 0
    ]


def j_numerator(twice_j):
    return twice_j if twice_j % 2 else twice_j // 2


def distinct_transitions():
    """Ordered pairs (lower, upper) of the input without repeats, in a fixed
    order before shuffling."""
    lv = [v for v in levels(DISTINCT_MAX_MULT)
          if j_numerator(v[2]) <= DISTINCT_MAX_NUMERATOR]
    by_mult = {}
    for v in lv:
        by_mult.setdefault(v[0], []).append(v)
    out = []
    for lo in lv:
        for mult in (lo[0] - 2, lo[0], lo[0] + 2):
            for up in by_mult.get(mult, ()):
                if abs(lo[1] - up[1]) > 1 or abs(lo[2] - up[2]) > 2:
                    continue
                if lo[2] == 0 and up[2] == 0:
                    continue
                out.append((lo, up))
    return out


def shuffled(items, seed):
    """Fisher-Yates with splitmix64, so the order depends on nothing but the
    seed (not on the Python version)."""
    mask = (1 << 64) - 1
    state = seed
    out = list(items)
    for i in range(len(out) - 1, 0, -1):
        state = (state + 0x9E3779B97F4A7C15) & mask
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & mask
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & mask
        z ^= z >> 31
        k = z % (i + 1)
        out[i], out[k] = out[k], out[i]
    return out


def lande(level):
    """The exact Lande factor of (mult, L, 2J); 0 for J = 0."""
    mult, l, twice_j = level
    if twice_j == 0:
        return Fraction(0)
    j = Fraction(twice_j, 2)
    s = Fraction(mult - 1, 2)
    return 1 + (j * (j + 1) + s * (s + 1) - l * (l + 1)) / (2 * j * (j + 1))


def factors_in_range(pair):
    return all(-2 <= lande(v) <= 5 for v in pair)


def generate_distinct(n):
    pairs = shuffled(distinct_transitions(), DISTINCT_SEED)
    if n > len(pairs):
        raise ValueError("only %d transitions without repeats" % len(pairs))
    first = next(i for i, p in enumerate(pairs) if not factors_in_range(p))
    pairs.insert(0, pairs.pop(first))
    lines = [designation(*lo) + "  " + designation(*up)
             for lo, up in pairs[:n]]
    lines.append("")
    return "\r\n".join(lines) + "\r\n"


def generate(n):
    good = good_transitions()
    bad = bad_transitions()
    lines = []
    g = b = 0
    for i in range(n):
        if i % BAD_EVERY == 0:
            lines.append(bad[b % len(bad)])
            b += 1
        else:
            lines.append(good[g % len(good)])
            g += 1
    lines.append("")
    return "\r\n".join(lines) + "\r\n"


def main(argv):
    make = generate
    if len(argv) > 1 and argv[1] == "--no-repeats":
        make = generate_distinct
        argv = argv[1:]
    if len(argv) not in (2, 3) or not argv[1].isdigit():
        sys.stderr.write(__doc__)
        return 2
    path = argv[2] if len(argv) == 3 else "KAPTST.DAT"
    try:
        text = make(int(argv[1]))
    except ValueError as e:
        sys.stderr.write("gen_kaptst: %s\n" % e)
        return 2
    with open(path, "wb") as f:
        f.write(text.encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
