#!/usr/bin/python3
"""Writes a KAPTST.DAT of N transitions for timing the report pass.

The good lines cycle through every LS-allowed transition: both levels with
the same multiplicity 2S+1 = 1..10, L = 0..8 (S P D F G H I K L), every J
from |L-S| to L+S, |dL| <= 1 and |dJ| <= 1, J = 0 -> 0 left out.  Every 20th
line, starting with the first, is one whose level factor or pattern cannot
be computed: a level breaking the triangle rule (2S with J = 3/2), a J whose
halves do not match S, or |dJ| = 2.  The first line is a lower level whose
factor cannot be computed, so the display pass stops at it at once.

Lines end with CR LF, the levels stand in their fixed columns (lower 1-10,
blanks in 11-12, upper 13-22), and an empty line follows the last
transition so that it is processed too.

Usage: gen_kaptst.py N [OUTPUT]   (OUTPUT defaults to KAPTST.DAT)
"""

import sys

LETTERS = "SPDFGHIKL"
MAX_MULT = 10
MAX_L = 8
BAD_EVERY = 20


def designation(mult, l, twice_j):
    """A level in its 10 columns; J given as 2J."""
    if twice_j % 2:
        j_field = "%2d/2" % twice_j
    else:
        j_field = "%2d  " % (twice_j // 2)
    return "  %2d%s %s" % (mult, LETTERS[l], j_field)


def levels():
    """Every level (mult, L, 2J) that exists in LS coupling."""
    out = []
    for mult in range(1, MAX_MULT + 1):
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
    if len(argv) not in (2, 3) or not argv[1].isdigit():
        sys.stderr.write(__doc__)
        return 2
    path = argv[2] if len(argv) == 3 else "KAPTST.DAT"
    with open(path, "wb") as f:
        f.write(generate(int(argv[1])).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
