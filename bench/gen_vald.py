#!/usr/bin/env python3
"""Writes a long-format line list (the "extract stellar" layout: a header of
three lines, then per line a record line, the lower and the upper level's
designation lines and a reference line, and the list of references at the
end) with N lines of text in all, for the
line-list benchmark.  The levels cycle through LS, JK and JJ designations of
the forms real lists write; wavelengths, energies and log gf vary from line
to line, so no two records are alike.  With --distinct-levels no level
(coupling, configuration, term and J) occurs twice: each record joins two
levels of its own, of opposite parity and with J apart by at most one (not
0 to 0), built from a parent term and one or two outer electrons over many
principal quantum numbers, in LS, JK and JJ designations.  Deterministic
(fixed seed).

  gen_vald.py OUT [--lines N] [--distinct-levels]
"""
import argparse
import random

# (lower coupling, configuration, term, J), (upper ...): pairs that are E1
# transitions in the coupling they are written in, or that at least parse.
PAIRS = [
    (("LS", "3d6.4s2", "a5D", 4.0), ("LS", "3d6.(5D).4s.4p.(3P*)", "z5D*", 4.0)),
    (("LS", "3d6.4s2", "a5D", 3.0), ("LS", "3d6.(5D).4s.4p.(3P*)", "z5F*", 4.0)),
    (("LS", "3d7.(4F).4s", "a3F", 2.0), ("LS", "3d7.(4F).4p", "z3D*", 1.0)),
    (("LS", "3d8", "c3F", 2.0), ("LS", "3d6.(3F2).4s.4p.(3P*)", "v3D*", 1.0)),
    (("LS", "3s", "2S", 0.5), ("LS", "3p", "2P*", 1.5)),
    (("LS", "4f7.(8S).5d", "a9D*", 5.0), ("JJ", "4f7.(8S<7/2>).6p<3/2>", "(7/2,3/2)", 5.0)),
    (("LS", "3d9.4s", "a3D", 3.0), ("JJ", "3d9.(2D<5/2>).4p<3/2>", "(5/2,3/2)", 4.0)),
    (("LS", "3p6", "1S", 0.0), ("JK", "3p5.(2P*<3/2>).4s", "2[3/2]*", 1.0)),
    (("JK", "3p5.(2P*<3/2>).4s", "2[3/2]*", 2.0), ("JK", "3p5.(2P*<3/2>).4p", "2[5/2]", 3.0)),
    (("JK", "3p5.(2P*<1/2>).4s", "2[1/2]*", 1.0), ("JK", "3p5.(2P*<1/2>).4p", "2[3/2]", 2.0)),
    (("LS", "3d6.4s.(6D).5s", "e7D", 5.0), ("JK", "3d6.4s.(6D<7/2>).6d", "2[7/2]", 4.0)),
]
SPECIES = ["'Fe 1'", "'Fe 2'", "'Ti 1'", "'Eu 2'", "'Ne 1'", "'Ar 1'", "'Ni 1'", "'Ca 2'"]
HEADER = [
    " 3000.00000, 9000.00000, 95, {n}, 1.0, Wavelength region, lines selected, lines processed, Vmicro",
    "                                                                                    Lande factors      Damping parameters Central",
    "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper    mean   Rad.  Stark  Waals  depth",
]
REFERENCE = ("'N D        Kurucz Fe I 2014Fe               1 wl:K14   2 gf:FMW   1 K14   "
             "1 K14   1 K14   1 K14   1 K14   1 K14   1 K14'")


def level_line(coupling, configuration, term):
    body = f"{configuration} {term}" if coupling == "LS" else f"{configuration}  {term}"
    return "'  " + coupling + body.rjust(86) + "'"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--lines", type=int, default=1_000_000)
    ap.add_argument("--distinct-levels", action="store_true",
                    help="no level occurs twice in the list")
    args = ap.parse_args()
    write(args.out, args.lines, distinct_levels=args.distinct_levels)


# Parent terms of the cores: (configuration, term, 2S, L, parity 0 even / 1 odd).
CORES = [
    ("3d6", "5D", 4, 2, 0), ("3d6", "3P2", 2, 1, 0), ("3d6", "3F2", 2, 3, 0),
    ("3d6", "3H", 2, 5, 0), ("3d6", "3G", 2, 4, 0), ("3d7", "4F", 3, 3, 0),
    ("3d7", "2G", 1, 4, 0), ("3d7", "4P", 3, 1, 0), ("3d5", "6S", 5, 0, 0),
    ("3d4", "5D", 4, 2, 0), ("3d2", "3F", 2, 3, 0), ("3d9", "2D", 1, 2, 0),
    ("3d8", "3F", 2, 3, 0), ("4f7", "8S", 7, 0, 1), ("4f6", "7F", 6, 3, 0),
    ("3s2.3p", "2P", 1, 1, 1), ("3p5", "2P", 1, 1, 1), ("2s2.2p2", "3P", 2, 1, 0),
    ("3p6.3d", "2D", 1, 2, 0), ("5p5", "2P", 1, 1, 1),
]
ORBITALS = "spdfg"
LETTERS = "SPDFGHIKLMNOQ"
# The first orbital of a core's shell that an outer electron may take, by l.
FIRST_N = {"s": 4, "p": 4, "d": 4, "f": 4, "g": 5}


def half(two_j):
    """2J as a list's J column or a term writes it: 7 -> '7/2', 4 -> '2'."""
    return f"{two_j}/2" if two_j % 2 else str(two_j // 2)


def j_range(a2, b2):
    """2J from |a - b| to a + b, all given as twice their value."""
    return range(abs(a2 - b2), a2 + b2 + 1, 2)


def odd_mark(parity):
    return "*" if parity else ""


def outer_orbital(rng):
    l_letter = rng.choice(ORBITALS)
    n = rng.randint(FIRST_N[l_letter], 30 if l_letter in "sp" else 20)
    return n, l_letter, ORBITALS.index(l_letter)


def random_level(rng, core=None):
    """One level (coupling, configuration, term, 2J, parity, core, and 2S and
    L for LS) built from
    a parent term and one outer electron, in LS, JK or JJ; in LS sometimes
    with a second outer electron over an intermediate term."""
    core = core or rng.choice(CORES)
    cfg, parent, s2c, lc, pc = core
    n, l_letter, l = outer_orbital(rng)
    parity = (pc + l) % 2
    scheme = rng.random()
    if scheme < 0.55:
        s2, L, inner = s2c, lc, ""
        if rng.random() < 0.4:  # an inner electron with its intermediate term
            inner_l = rng.choice((0, 0, 1, 2))
            s2 = s2c + rng.choice((-1, 1)) if s2c > 0 else 1
            L = rng.choice(list(range(abs(lc - inner_l), lc + inner_l + 1)))
            parity = (parity + inner_l) % 2
            pi = (pc + inner_l) % 2
            n = max(n, 5)
            inner = (f".{rng.randint(4, n - 1)}{ORBITALS[inner_l]}."
                     f"({s2 + 1}{LETTERS[L]}{odd_mark(pi)})")
        s2_total = s2 + rng.choice((-1, 1)) if s2 > 0 else 1
        L_total = rng.choice(list(range(abs(L - l), L + l + 1)))
        two_j = rng.choice(list(j_range(2 * L_total, s2_total)))
        prefix = ""
        if n <= 5 and not inner and rng.random() < 0.5:
            prefix = rng.choice("zyxwvu" if parity else "abcdef")
        configuration = f"{cfg}.({parent}{odd_mark(pc)}){inner}.{n}{l_letter}"
        term = f"{prefix}{s2_total + 1}{LETTERS[L_total]}{odd_mark(parity)}"
        return ("LS", configuration, term, two_j, parity, core, (s2_total, L_total))
    j1 = rng.choice(list(j_range(2 * lc, s2c)))
    head = f"{cfg}.({parent}{odd_mark(pc)}<{half(j1)}>)"
    if scheme < 0.8:
        two_k = rng.choice(list(j_range(j1, 2 * l)))
        two_j = rng.choice([j for j in (two_k - 1, two_k + 1) if j >= 0])
        configuration = f"{head}.{n}{l_letter}"
        term = f"2[{half(two_k)}]{odd_mark(parity)}"
        return ("JK", configuration, term, two_j, parity, core, None)
    j2 = rng.choice([j for j in (2 * l - 1, 2 * l + 1) if j > 0])
    two_j = rng.choice(list(j_range(j1, j2)))
    configuration = f"{head}.{n}{l_letter}<{half(j2)}>"
    term = f"({half(j1)},{half(j2)}){odd_mark(parity)}"
    return ("JJ", configuration, term, two_j, parity, core, None)


def allowed_ls(lo, up):
    """Whether two levels' LS numbers (None for other couplings) allow E1."""
    if lo is None or up is None:
        return True
    return lo[0] == up[0] and abs(lo[1] - up[1]) <= 1 and lo[1] + up[1] > 0


def distinct_pair(rng, seen):
    """Two levels never given before, of opposite parity, their J apart by at
    most one and not both 0, two LS levels of one S and L apart by at most
    one (not S to S); most share the core, as real lines do.  A lower
    level that finds no upper one in a few hundred tries is given up."""
    while True:
        lo = random_level(rng)
        if lo[:4] in seen:
            continue
        for _ in range(300):
            up = random_level(rng, lo[5] if rng.random() < 0.7 else None)
            if (up[4] != lo[4] and abs(up[3] - lo[3]) in (0, 2) and up[3] + lo[3] > 0
                    and allowed_ls(lo[6], up[6]) and up[:4] not in seen):
                seen.add(lo[:4])
                seen.add(up[:4])
                return (lo[0], lo[1], lo[2], lo[3] / 2), (up[0], up[1], up[2], up[3] / 2)


def write(out, lines, distinct_levels=False):
    """Writes the list of about `lines` lines to the file `out`; with
    `distinct_levels`, no level occurs twice in it."""
    rng = random.Random(16)
    records = max(1, (lines - len(HEADER) - 3) // 4)
    seen = set()
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(HEADER).format(n=records) + "\n")
        wl = 3000.0
        for i in range(records):
            lo, up = distinct_pair(rng, seen) if distinct_levels else PAIRS[i % len(PAIRS)]
            wl += rng.uniform(0.0001, 0.048)
            e_lo = rng.uniform(0, 60000)
            e_up = e_lo + 1e8 / wl
            g_lo = rng.choice([0.5, 0.68, 1.01, 1.5, 99.0])
            g_up = rng.choice([0.56, 1.2, 1.33, 2.0, 99.0])
            f.write(f"{SPECIES[i % len(SPECIES)]+',':<12}{wl:11.4f},{rng.uniform(-6, 1):8.3f},"
                    f"{e_lo:14.4f},{lo[3]:6.1f},{e_up:15.4f},{up[3]:6.1f},{g_lo:7.3f},{g_up:7.3f},"
                    f"{rng.uniform(0.5, 2.5):7.3f},{rng.uniform(6, 9):6.3f},{rng.uniform(-7, -4):6.3f},"
                    f"{rng.uniform(-8, -7):8.3f},{rng.uniform(0, 1):6.3f},\n")
            f.write(level_line(*lo[:3]) + "\n")
            f.write(level_line(*up[:3]) + "\n")
            f.write(REFERENCE + "\n")
        f.write(" References:\n  1. Kurucz obs. energy level: Fe 1\n  2. Fe 1: exp. data\n")


if __name__ == "__main__":
    main()
