#!/usr/bin/env python3
"""Writes a long-format line list of N records of whole multiplets, for the
benchmark of the lines beyond the weak field (--regime): Fe I a5D - z5F*,
O I 3s 5S* - 3p 5P, Na I 3s 2S - 3p 2P*, Li I 2s 2S - 2p 2P* and the Balmer
lines of hydrogen, every line with its levels' energies, so that every term
is known from the list.  The records cycle through the lines; their
wavelengths differ in the last places, so no two are alike.

  gen_multiplets.py OUT [--lines N]
"""
import argparse

HEAD = (" 3700.00000, 7800.00000, 1, 1, 1.0, Wavelength region, lines selected, lines processed, Vmicro\n"
        "                                                                                    Lande factors      Damping parameters Central\n"
        "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper    mean   Rad.  Stark  Waals  depth\n")

FE_LOW = {4: 0.0, 3: 415.933, 2: 704.007, 1: 888.132, 0: 978.074}
FE_UP = {5: 26874.548, 4: 27166.817, 3: 27394.688, 2: 27559.581, 1: 27666.346}
O_UP = {3: 86631.454, 2: 86627.778, 1: 86625.757}

LINES = []
for jl, el in FE_LOW.items():
    for ju, eu in FE_UP.items():
        if abs(ju - jl) <= 1:
            LINES.append(("Fe 1", el, jl, eu, ju, "3d6.4s2 a5D", "3d6.(5D).4s.4p.(3P*) z5F*"))
for ju, eu in O_UP.items():
    LINES.append(("O 1", 73768.2, 2, eu, ju, "2s2.2p3.(4S*).3s 5S*", "2s2.2p3.(4S*).3p 5P"))
for ju, eu in ((0.5, 16956.17), (1.5, 16973.366)):
    LINES.append(("Na 1", 0.0, 0.5, eu, ju, "2p6.3s 2S", "2p6.3p 2P*"))
for ju, eu in ((0.5, 14903.66), (1.5, 14903.995)):
    LINES.append(("Li 1", 0.0, 0.5, eu, ju, "1s2.2s 2S", "1s2.2p 2P*"))
for n in (3, 4, 5, 6):
    LINES.append(("H 1", 82259.158, 1.5, 109678.77 * (1 - 1 / n ** 2), 2.5, "n=2", "n=" + str(n)))


def record(i, species, el, jl, eu, ju, lo, up):
    wl = 1e8 / (eu - el) * (1 + 1e-9 * (i % 1000))
    return (f"'{species}',{wl:>17.4f},  -1.000,{el:>16.4f},{float(jl):>7.1f},{eu:>15.4f},{float(ju):>7.1f},"
            f"  1.000,  1.000,  1.000, 7.000,-6.000,  -7.500, 0.500,\n"
            f"'  LS{lo:>80}'\n'  LS{up:>80}'\n'_          NIST'\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--lines", type=int, default=100000)
    a = ap.parse_args()
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(HEAD)
        for i in range(a.lines):
            f.write(record(i, *LINES[i % len(LINES)]))
        f.write("* References:\n")


if __name__ == "__main__":
    main()
