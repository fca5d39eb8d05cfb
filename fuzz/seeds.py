#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: seeds.py OUTDIR.

The seeds are the inputs of the tests and the bundled example, put into each
target's input format: OUTDIR/report, OUTDIR/level, OUTDIR/pattern, ...,
OUTDIR/lists.  A
file's name is the hash of its bytes, so writing again changes nothing.
"""

import hashlib
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]

D2 = b"   2S  1/2     2P  3/2"

# Input files of the report-pass and end-to-end tests.
REPORT_INPUTS = [
    b"",
    D2,
    D2 + b"\r\n",
    D2 + b"\r\n\r\n",
    D2 + b"\r\n\x1a\r\n",
    D2 + b"\r\n\x1amore\r\n",
    b"   2S  1/2 \x1a    2P  3/2\r\n\r\n",
    D2 + b"\n" + D2 + b"\n\n",
    D2[:19] + b"\r\n" + D2 + b"\r\n\r\n",
    b"short\r\n" + D2 + b"\r\n\r\n",
    b"   3P  1       3S  1\r\n\r\n",
    b"   2S  1/2     2P  3/\r\n\r\n",
    D2 + b"\r\nend\r\n" + D2 + b"\r\n\r\n",
    D2 + b"\r\n" + D2 + b"\r\n\r\n",
    D2 + b"\r\n   2S  3/2     2P  3/2\r\n\r\n",
    D2 + b"\r\n   2S  1/2     2P  X/2\r\n   2S  1/2     2P  1/2\r\n\r\n",
    b"   2s  1/2     2P  3/2\r\n\r\n",
    D2 + b"x" * 300 + b"\r\n\r\n",
    b"   7G  1       7F  2  \r\n   6F  1/2     6G  3/2\r\n   3P  2       3P  2  \r\n\r\n",
    b"   5D  0       5F  1  \r\n   4P  1/2     4D  1/2\r\n   6D  1/2     6F  1/2\r\n\r\n",
    b"  $3P  1        3S  1  \r\n  10G  3       10H  4  \r\n\r\n",
    # The stops the warnings name: a blank line in the middle, blank lines at
    # the end, an LF-only file ended by Ctrl-Z, a last line alone after CR LF.
    D2 + b"\r\n\r\n" + D2 + b"\r\n \t\r\nx\r\n",
    D2 + b"\r\n\r\n  \r\n\t\r\n",
    D2 + b"\n" + D2 + b"\n\x1a",
    D2 + b"\r\n" + D2 + b"\r\n",
]

# Designations of the level tests, and two-character fields.
DESIGNATIONS = [
    "   2S  1/2", "   2P  3/2", "   3P  1  ", "   3P  1", "   3P  4/2", "3p 2P  3/2",
    "   2Px 3/2", "  10G  3  ", "  $3P  1  ", "   2P  3/", "   2P  3/3", "   0S  1/2",
    "   2S -1/2", "   2P 1", "  2 P  1/2", "    P  1/2", "   2p  1/2", "   2J  1/2",
    "   2P 1 /2", "  99L 99/2", "  -9S -9/2", "  +3D +3  ", "  $FK $F/2", "   2S\t 1/2",
]
FIELDS = [
    "99", "05", "00", " 7", " 0", "+3", "-9", "-0", "$F", "$a", "$0", "$9", "3 ", "  ",
    "- ", " -", "$ ", "+ ", "$G", "1a", "A1", "\t3", "3\t", "+-", "$$", "", " ", "-",
    "$", "/2", "   12", "-$1F", "32767", "-32768", "32768", "$10000", "12 ", "1.2", "--1",
]

# Level pairs (2J, L, 2S of each level) of the examples and pattern tests.
LEVEL_PAIRS = [
    (1, 0, 1, 1, 1, 1), (1, 0, 1, 3, 1, 1), (3, 1, 1, 1, 0, 1), (2, 0, 2, 2, 1, 2),
    (2, 1, 2, 2, 2, 2), (2, 1, 0, 4, 2, 0), (4, 1, 2, 4, 1, 2), (0, 2, 4, 2, 3, 4),
    (1, 1, 3, 1, 2, 3), (1, 2, 5, 1, 3, 5), (1, 3, 5, 3, 4, 5), (1, 3, 5, 1, 3, 5),
    (4, 1, 2, 2, 2, 2), (4, 1, 2, 6, 2, 2), (2, 4, 6, 4, 3, 6), (0, 0, 0, 2, 1, 0),
    (0, 1, 2, 0, 1, 2), (3, 1, 1, 5, 2, 1), (8, 2, 4, 10, 3, 4), (11, 8, 25, 13, 7, 25),
    (13, 6, 1, 15, 7, 1), (99, 8, 98, 97, 8, 98),
]

# Argument lists of the command-line tests.
CMDLINES = [
    [b"--json"], [b"--csv", b"-"], [b"--json", b"lines.dat"], [b"--json=lines.dat"],
    [b"lines.dat", b"--csv"], [b"--json", b"--", b"--odd"], [b"--line", b"2S1/2 2P3/2"],
    [b"--line=3P2-3D3", b"--json", b"--line", b"5D 4  5F 5"], [b"-h"], [b"--version"],
    [b"--frob"], [b"-x"], [b"--line"], [b"--json", b"--csv"], [b"--json", b"a", b"b"],
    [b"--line", b"2S1/23 2P3/2"], [b"--line", b"99L99/2 99K 97/2"], [b"--line", b"2P 3 / 2 2S1/2"],
    [b"--view", b"lines.dat"], [b"--view=-"], [b"--svg", b"out", b"--line", b"5P1 5D0"],
    [b"--svg", b"--view"],
    [b"--json", b"--format", b"vald-long", b"lines.vald"], [b"--csv", b"--gs", b"2.00231930436"],
    [b"--json", b"--g", b"listed", b"--field", b"3kG", b"-"], [b"--field", b"0.3 T", b"--line", b"3P2 3D3"],
    [b"--json", b"--format=gfall", b"--line", b"3P2 3D3"], [b"--json", b"--field", b"250mT"],
    [b"--json", b"--field", b"30kG", b"--regime", b"auto", b"--energies", b"5P=0,2,5", b"--line",
     b"5S2 5P3"],
    [b"--csv", b"--regime=paschen-back", b"--levels", b"O 1=levels.tsv", b"lines.vald"],
    [b"--json", b"--levels", b"x.tsv", b"--field", b"1T", b"-"],
]

# Keys of the viewer as a terminal sends them.
KEYS = [
    b"\x1b[C \x1b[D\x1b[5~\x1b[6~\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[4~q",
    b"g42\r/Fe I\rn?x\x1b", b"g12\x7f\x7f\x1b[C9\r", b"/\x1b[1;5C\x1b\x1b", b"\x1b[99999~\x1bOx",
]


# Line lists of the line-list tests' kinds: VALD long and short, gfall
# lines (one a column short, one cut), term pairs.
VALD_LONG = (
    b" 5889.00000, 6438.00000, 2, 120, 1.0, Wavelength region, lines selected, lines processed, Vmicro\n"
    b"                                     Lande factors      Damping parameters Central\n"
    b"Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper    mean"
    b"   Rad.  Stark  Waals  depth\n"
    b"'Na 1',       5889.9510,   0.108,        0.0000,   0.5,    16973.3660,   1.5,  2.000,  1.330,  1.170,"
    b" 7.800,-5.580,  -7.540, 0.780,\n"
    b"'  LS                                               2p6.3s 2S'\n"
    b"'  LS                                               2p6.3p 2P*'\n"
    b"'_          NIST    1 wl:NIST   1 gf:NIST'\n"
    b"'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 99.000, 1.200, 8.2,-5.2, -7.5\n"
    b"  LS         3d7.(2G).4p v3G*\n"
    b"  JK         s6g 3+[1+]\n"
    b"'_ K14'\n"
    b"'model_T05750G44.krz',\n"
    b"'H :  0.92','He: -1.11',\n"
    b"* oscillator strengths were scaled by the solar isotopic ratios.\n"
    b" References:\n"
    b"  1. NIST\n"
)
VALD_SHORT = (
    b" WARNING: Output was truncated to 100000 lines\n"
    b"                                     Damping parameters    Lande  Central\n"
    b"Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  Reference\n"
    b"'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '   1 wl:K16 Ti '\n"
)


# Numbers of the line lists' columns, of the short cut's limits and refused.
LIST_NUMBERS = [
    b"-0.826", b"+1.5", b"  28828.8399", b"99.000", b"-0.000", b"+-5", b"9007199254740993",
    b"900719925474099.3", b"1234567890123456789", b"0.30000000000000004", b"1e3", b"-2.5E-3",
    b"1.", b".5", b"1e400", b"4.9406564584124654e-324", b"", b"+", b"++1", b"--1", b"1e", b"0x10",
    b"inf", b"nan", b"1.5x",
]


def gfall_line(nm, code, e1, j1, label1, e2, j2, label2, g_even, g_odd):
    text = "%11.4f%7.3f%6.2f%12.3f%5.1f %-10s%12.3f%5.1f %-10s%6.2f%6.2f%6.2f%-4s%2d%2d%3d%6.3f%3d%6.3f" \
           "%5d%5d %c%c %c%c%1d%-3s%5d%5d%6d" % (
               nm, -1.5, code, e1, j1, label1, e2, j2, label2, 8.19, -5.38, -7.59, "K88", 0, 0, 0, 0.0,
               0, 0.0, 0, 0, " ", " ", " ", " ", 0, "", g_even, g_odd, 0)
    return text.encode()


GFALL = b"\n".join([
    gfall_line(7232.3314, 41.00, 19556.910, 4.5, "(3G)5s b2G", 20939.920, 5.5, "5s5F5p z6F", 1140, 1448),
    gfall_line(588.9951, 11.00, 0, 0.5, "3s 2S", 16973.366, 1.5, "3p 2P", 2002, 1335)[1:],
    gfall_line(7232.3314, 15.02, 173813.170, 2.5, "sp3P3d 4P", 172430.490, 1.5, "3s2 4d 2D", 800, 1598)[:100],
    gfall_line(723.3986, 6.00, 88135.810, 3.0, "2p7p 3D", 89518.286, 4.0, "2p9g 1+[3+", 1334, 1125),
    gfall_line(500.0, 26.00, 10000.0, 2.5, "(3F)4d c4D", 30000.0, 2.5, "(3F)4d c2F", 1371, 857),
    gfall_line(600.0, 25.00, 8000.0, 2.5, "s7S)5s 6S1", 25000.0, 4.5, "5D)4f 3[4]", 2000, 1376),
]) + b"\n"
TERM_PAIRS = b"# by hand\n\n3P2 3D3\n2S1/2   2P3/2   5889.951  # Na D2\n5D 4  5F 5\n3P2-3D3 6302.5\n3P2\n"
# The real forms around them: a request's echo, a trailer indented by a
# blank, the short format's headings in other units, wavelengths that are no
# number, a record cut off, CR line ends, inputs of no format.
VALD_FORMS = (
    b"# extract all\n#   5000,5001\n"
    b"Elm Ion      WL_vac(nm)   Ex(cm^-1)  log gf*  Rad.  Stark  Waals  factor  References\n"
    b"'Cu 2',       440.37511,  114514.1, -2.009, 9.300,-5.840,  -7.750, 1.460,'   1 K11 Cu+ '\n"
    b"'Cu 2',       nan,  114514.1, -2.009, 9.300,-5.840,  -7.750, 1.460,'   1 K11 Cu+ '\n"
    b"'Cu 2',       -1e400,  114514.1, -2.009, 9.300,-5.840,  -7.750, 1.4\n"
    b" 'castelli_ap00k2_T06000G40.krz',\n"
    b" 'H :  0.92','He: -1.11',\n"
)
MASK = (b"4\n 500.0124  22.00  0.010  3.113  0.667  1\n# a note\n 630.2493  26.00  0.750  3.686  2.500  1\n"
        b" 656.9214  26.01  0.300  4.495  1.167  0\n 700.0000   0.00  0.200  4.959  1.210\n")
LISTS = [VALD_LONG, VALD_SHORT, GFALL, TERM_PAIRS, MASK, VALD_FORMS, VALD_LONG.replace(b"\n", b"\r"),
         b"<!DOCTYPE html>\n<html>\n", b"notes\n3P2 3D3\n", b"\x1f\x8b\x08\x00\n"]

# Level designations of line lists: coupling, configuration, term, J, gs.
LIST_LEVELS = [
    ("LS", "3d6.(5D).4s.4p.(3P*)", "z5P*", "1.0", ""),
    ("LS", "3d6.(5D).4s\\ (6D).4d", "e7F", "6", "2.00231930436"),
    ("LS", "3d6.(3F2).4s.4p.(1P*)", "3F*", "2", ""),
    ("LS", "3p6.3d.4p", "1D\u00b0", "2", ""),
    ("LS", "3d8", "c3F", "5", ""),
    ("LS", "4f12.5d", "z10L*", "12.5", "2.002319304361234"),
    ("JK", "3p5.(2P*<3/2>).4p", "2[5/2]", "3", ""),
    ("JK", "4d.5g", "3/2[9/2]", "5", "2.0023193043617"),
    ("JK", "s6g", "3+[0+]", "1", ""),
    ("JK", "3d6.4s.(6D<7/2>).6d", "2[5/2]", "3.0", ""),
    ("LK", "2s2.2p2.(3P).4f.\\ F", "2[3]*", "3.5", ""),
    ("LK", "2s2.2p2.(3P).4f", "F 2[3]*", "5/2", ""),
    ("JJ", "4f7.(8S<7/2>).6p<3/2>", "(7/2,3/2)", "5.0", ""),
    ("JJ", "3d9.(2D<3/2>).6s.<1/2>", "(3/2,1/2)", "2", ""),
    ("JJ", "3s2.3p.(2P*<3/2>).10d.<5/2>", "(3/2,5/2)*", "4", "2.5"),
    ("", "", "n=4", "0", ""),
    ("LS", "n=", "4", "1.5", ""),
    ("", "", "d4 3F1", "3.0", ""),
    ("", "", "s7S)5s 6S1", "2.5", ""),
    ("", "", "(3P)6f 1[3", "3.5", ""),
    ("", "", "5D)4f 3[4]", "4.5", ""),
    ("", "", "2p9g 1+[3+", "4.0", ""),
    ("", "", "3Gsp1P 3G", "4", ""),
    ("", "", "9p 0+[1+]", "2", ""),
    ("Hb", "", "X2Pi", "1.5", ""),
    ("", "", "3d7 4s a5F", "4.0", ""),
    ("", "", " 3F)5f 4[3", "3.0", ""),
    ("", "", "(3F)4d f2F", "3.5", ""),
    ("", "", "z5P*1 e5D0", "", ""),
    ("", "", "\u00b2P\u2083/\u2082 \u00b2S\u2081/\u2082", "", ""),
    ("", "", "3P2\u20133D3", "", ""),
]


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u64(v):
    return struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)


def double(v):
    return struct.pack("<d", v)


def pattern_seeds():
    seeds = []
    for jl, ll, sl, ju, lu, su in LEVEL_PAIRS:
        seeds.append(b"\x00" + u16(jl + 4) + u16(ll + 1) + u16(sl + 2)
                     + u16(ju + 4) + u16(lu + 1) + u16(su + 2))

    def half(twice):          # AnyReal, a half-whole number
        return b"\x00" + u16(twice + 8)

    def dec(value):           # AnyReal, four decimals
        v = round(value * 10000) + 25000
        return b"\x02" + u16(v) + bytes([v >> 16])

    def raw(value):
        return b"\x03" + double(value)

    def small(num, den):      # AnyFrac, small members
        return b"\x00" + u16(num + 400) + u16(den + 400)

    for jl, gl, ju, gu in [(1, 2, 3, 4 / 3), (1, 2, 1, 2 / 3), (2, 1, 4, 1), (2, 1, 4, 1.00001),
                           (1, 5, 1, -2), (1, 10, 3, 1)]:
        seeds.append(b"\x01" + half(jl) + dec(gl) + half(ju) + dec(gu))
    seeds.append(b"\x01" + raw(1.25) + dec(2) + half(4) + dec(1))
    seeds.append(b"\x01" + half(1) + raw(float("nan")) + half(3) + dec(1))
    seeds.append(b"\x01" + raw(1e300) + dec(1) + raw(1e300) + dec(1))
    for jl, fl, ju, fu in [(1, (2, 1), 3, (4, 3)), (2, (1, -2), 4, (3, 2)), (1, (-2, 3), 3, (0, 1)),
                           (4, (3, 2), 4, (3, 2)), (1, (10, 1), 1, (1, 1)), (1, (2, 0), 3, (1, 1))]:
        seeds.append(b"\x02" + half(jl) + half(ju) + small(*fl) + small(*fu))
    seeds.append(b"\x02" + half(1) + half(3) + b"\x02" + u64(2 ** 62) + u64(3) + small(1, 1))
    return seeds


# What terminals answer to the graphics screen's requests, with keys between.
REPLIES = [
    b"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c",
    b"\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[4;480;800t\x1b[?63;1;4;22c",
    b"\x1b[4;316;484t\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c",
    b"\x1b[?2;3;0S\x1b[>41;377;0c\x1b[?1;2c",
    b"x\x1b[A\x1b[?62;22c q",
    b"\x1b[?63;1;4",
    b"\x1b_Gi=31;O",
    b"\x1b\x1b[4;48",
]


def figure_seeds():
    """Two levels (2J, L, 2S+1 as u16 each), flags (1: wavelength, 2: field,
    the unit from bit 2 on), the doubles, then lower, upper and source texts
    ended by NUL."""
    def level(twice_j, l, mult):
        return u16(twice_j) + u16(l) + u16(mult - 1)
    fe = level(2, 1, 5) + level(0, 2, 5)           # 5P1 - 5D0
    d2 = level(1, 0, 2) + level(3, 1, 2)           # 2S1/2 - 2P3/2
    bad = level(3, 0, 2) + level(1, 1, 2)          # 2S3/2: no such level
    big = level(25, 8, 10) + level(23, 7, 10)
    both = 1 | 2
    return [
        fe + bytes([both]) + double(6302.4936) + double(3000.0) + b"z5P1\0e5D0\0Fe I\0",
        fe + bytes([both | 8]) + double(630.24936) + double(1e4) + b"a\0b\0\0",
        d2 + bytes([0]) + b"<&\"'>\0\x01\x8f\xc3\0" + b"W" * 300 + b"\0",
        bad + bytes([both]) + double(float("nan")) + double(float("inf")) + b"\0\0\0",
        big + bytes([both | 12]) + double(15866.877) + double(1e-300) + b"x y\0z\0\0",
    ]


# Levels tables as the atomic databases export them (tab-separated with
# quoted cells, CSV with ="..." cells), --energies texts, and terms.
LEVELS_TABLES = [
    b'Configuration\tTerm\tJ\tPrefix\tLevel (cm-1)\tSuffix\tLande\t\n'
    b'"2s2.2p3.(4S*).3p"\t"5P"\t"1"\t""\t"86625.757"\t""\t"2.50"\t\n'
    b'"2s2.2p3.(4S*).3p"\t"5P"\t"2"\t""\t"[86627.778]"\t""\t""\t\n'
    b'"O II (2p3 4S*<3/2>)"\t"Limit"\t"---"\t""\t"109837.02"\t""\t""\t\n',
    b'Configuration,Term,J,Prefix,Level (cm-1),Suffix,Lande\n'
    b'="3d6.4s2",="a 5D",="4",="",="0.0000",="",="1.50020"\n'
    b'="3d7",="a 3F",="3/2",="",="1000+x",="",=""\r\n',
]
ENERGIES = [b"5P=86625.757,86627.778,86631.454", b"2P=0,0.335", b"z5F*=1,2,3,4,5", b"3D=1"]


def levels_seeds():
    seeds = [b"\x00" + t for t in LEVELS_TABLES] + [b"\x01" + e for e in ENERGIES]
    for L, S in ((1, 1), (1, 4), (2, 4), (3, 2)):
        energies = struct.pack("<d", 3e4) + b"".join(struct.pack("<d", 1.5 * k * k) for k in range(6))
        seeds.append(b"\x02" + bytes([L, S]) + energies)
    return seeds


def write(outdir, target, items):
    d = outdir / target
    d.mkdir(parents=True, exist_ok=True)
    for data in items:
        (d / hashlib.sha1(data).hexdigest()).write_bytes(data)


def main():
    outdir = pathlib.Path(sys.argv[1])
    example = (ROOT / "examples" / "KAPTST.DAT").read_bytes()
    report = [b"\x00" + data for data in REPORT_INPUTS + [example]]
    # The same with a first line of some 64 KiB, across the buffer's refill.
    report += [b"\x01" + u16(n) + example for n in (0, 300, 510, 511, 512, 513, 1023)]
    write(outdir, "report", report)
    level = [b"\x00" + d.encode("latin-1") for d in DESIGNATIONS]
    level += [b"\x01" + f.encode("latin-1") for f in FIELDS]
    write(outdir, "level", level)
    write(outdir, "pattern", pattern_seeds())
    write(outdir, "cmdline", [b"\0".join(a) for a in CMDLINES])
    export = [example, example.replace(b"\r\n", b"\n"), b"# c\n\n" + D2 + b"\n" + D2]
    write(outdir, "export", export + REPORT_INPUTS + LISTS)
    lists = [bytes([kind, cut]) + text for text in LISTS for kind in (0, 1, 2, 3, 5, 6)
             for cut in (0, 7)]
    lists += [bytes([kind, 3]) + example for kind in (4, 6)]
    write(outdir, "lists", lists)
    numbers = [b"\x00" + t for t in LIST_NUMBERS]
    numbers += [b"\x01" + bytes([flags, length, point]) + b"\x07\x03\x09\x01\x05\x08\x02"
                for flags in (0, 4, 9, 20, 70) for length in (3, 15, 17, 20) for point in (0, 2, 9)]
    write(outdir, "list_number", numbers)

    write(outdir, "designation", ["\0".join(t).encode("utf-8") for t in LIST_LEVELS])
    write(outdir, "reply", [bytes([cut]) + r for r in REPLIES for cut in (0, 5, 13)])
    write(outdir, "figure", figure_seeds())
    write(outdir, "keys", KEYS)
    select = [b"\x00" + t for t in (b"# regions\n656.0 657.0 balmer\n\n686 690\n", b"1 2 3 4\n",
                                     b"5 4\n", b"1e3\t1e4 x\r\n")]
    select += [b"\x01" + t for t in ("370-1000nm".encode(), "5000-6000Å".encode(), b"1-2A", b"-5-6nm")]
    select += [b"\x02" + t for t in (b"Fe,Si", b"Fe2, Ca 1", b"Xx", b"Fe,,Si")]
    write(outdir, "select", select)
    write(outdir, "levels", levels_seeds())
    writers = [double(v) for v in (3000.0174, -62161.9797, 0.001, 1.1e7, 2e5, 1.0 / 3.0)]
    writers += [b"Fe 1", b"N D        Kurucz Fe I 2014Fe               1 wl:K14   2 gf:FMW",
                b"a,b\"c\r\n\x8f\x80\\\x7f\x01" * 3, bytes([8, 4, 77, 12, 0, 99, 5, 1, 3])]
    write(outdir, "writers", writers)


if __name__ == "__main__":
    main()
