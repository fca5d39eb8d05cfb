"""The SVG figures of transitions, as a browser shows them.

The unit test program svg_test (FigureFiles.SamplesAreWritten) writes the
figures of a few transitions into a directory; here each must parse
(xmllint), keep every coordinate inside its viewBox, and, rendered by a
headless Chromium, show its bars at the places the SVG's own scale gives
for the shifts of the transition (worked out here, independently), draw
nothing outside its box, and show its caption where the caption stands.
"""

import os
import pathlib
import re
import shutil
import subprocess
import xml.etree.ElementTree as ET
from fractions import Fraction as F

import pytest

SVG = "{http://www.w3.org/2000/svg}"
BOX_W, BOX_H = 800, 500   # the screen's box; the paper's is narrower, a table's wider
MARGIN = 50           # the page's margin around each figure, in pixels
CELL_H = BOX_H + 2 * MARGIN
PAGE_W = 1300
INK = 150             # a channel below this is ink

# The shifts of the samples' components: pi and sigma, each at +- its value.
# g(5P1) = 5/2, g(5D0) = 0; g(2S1/2) = 2, g(2P3/2) = 4/3; g(2D5/2) = 6/5,
# g(2P3/2) = 4/3; g(3P2) = 3/2, g(3D3) = 4/3.
def _pattern(gl, gu, jl, ju):
    """Shifts gu*Mu - gl*Ml of the allowed components, pi and sigma."""
    pi, sigma = set(), set()
    ml = -jl
    while ml <= jl:
        for dm in (-1, 0, 1):
            mu = ml + dm
            if abs(mu) <= ju:
                (pi if dm == 0 else sigma).add(gu * mu - gl * ml)
        ml += 1
    return pi, sigma


EXPECTED = {
    "fe6302": _pattern(F(5, 2), F(0), F(1), F(0)),
    "na-d2": _pattern(F(2), F(4, 3), F(1, 2), F(3, 2)),
    "ca8542": _pattern(F(6, 5), F(4, 3), F(5, 2), F(3, 2)),
    "weak": _pattern(F(3, 2), F(4, 3), F(2), F(3)),
}
# J = 0 -> J = 0 has no pi component at Mu = Ml = 0 (the 3j symbol
# vanishes); none of the samples is such a line.


def _tool(name):
    binary = os.environ.get("ZEEMAN_BIN")
    root = pathlib.Path(binary).parent if binary else \
        pathlib.Path(__file__).resolve().parents[2] / "build"
    path = root / name
    if not os.access(path, os.X_OK):
        pytest.skip(f"{name} not built in {root}")
    return path


@pytest.fixture(scope="module")
def figures(tmp_path_factory):
    out = tmp_path_factory.mktemp("figures")
    env = dict(os.environ, ZEEMAN_FIGURE_DIR=str(out))
    run = subprocess.run([str(_tool("svg_test")), "--gtest_filter=FigureFiles.*"], env=env,
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stdout + run.stderr
    files = sorted(out.glob("*.svg"))
    assert len(files) >= 7
    return {p.stem: p for p in files}


def _num(s):
    return float(s)


def _text(el):
    return "".join(el.itertext())


def _value(s):
    return float(s.replace("\u2212", "-"))


class Parsed:
    """What the test reads from one SVG: its box, bars, scale, caption."""

    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        self.w, self.h = _num(self.root.get("width")), _num(self.root.get("height"))
        self.lines = [(l.get("class"), *(_num(l.get(k)) for k in ("x1", "y1", "x2", "y2")))
                      for l in self.root.iter(SVG + "line")]
        self.texts = [(t.get("class"), _num(t.get("x")), _num(t.get("y")),
                       _num(t.get("font-size")), _text(t)) for t in self.root.iter(SVG + "text")]
        self.bars = [(l[0].split()[0], *l[1:]) for l in self.lines
                     if l[0].split()[0] in ("bar-pi", "bar-sigma")]
        self.axis_y = self.bars[0][2] if self.bars else None

    def shift_to_x(self):
        """The Lorentz scale under the bars: its numbers and their x, as a
        line through them."""
        ticks = [(_value(t[4]), t[1]) for t in self.texts
                 if t[0] == "tick-number" and t[2] > self.axis_y]
        assert len(ticks) >= 3
        (v0, x0), (v1, x1) = ticks[0], ticks[-1]
        per = (x1 - x0) / (v1 - v0)
        for v, x in ticks:
            assert abs(x0 + (v - v0) * per - x) < 0.02, "the scale's numbers are not evenly placed"
        return lambda s: x0 + (float(s) - v0) * per

    def captions(self):
        return [t for t in self.texts if t[0] == "caption"]


def test_every_figure_parses_and_stays_in_its_box(figures):
    if shutil.which("xmllint") is None:
        pytest.skip("xmllint (libxml2-utils) is not installed")
    for name, path in figures.items():
        run = subprocess.run(["xmllint", "--noout", str(path)], capture_output=True, text=True,
                             timeout=30)
        assert run.returncode == 0, f"{name}: {run.stderr}"
        p = Parsed(path)
        assert p.root.get("viewBox") == f"0 0 {p.root.get('width')} {p.root.get('height')}"
        assert p.w + 2 * MARGIN <= PAGE_W and p.h <= BOX_H, name
        for line in p.lines:
            assert 0 <= line[1] <= p.w and 0 <= line[3] <= p.w, (name, line)
            assert 0 <= line[2] <= p.h and 0 <= line[4] <= p.h, (name, line)
        for t in p.texts:
            assert 0 <= t[1] <= p.w and 0 <= t[2] <= p.h, (name, t)
        assert p.captions(), name


def test_bars_stand_at_the_shifts_of_the_svgs_own_scale(figures):
    for name, (pi, sigma) in EXPECTED.items():
        p = Parsed(figures[name])
        x_of = p.shift_to_x()
        want = sorted([("bar-pi", x_of(s)) for s in pi] + [("bar-sigma", x_of(s)) for s in sigma])
        got = sorted((b[0], b[1]) for b in p.bars)
        assert len(got) == len(want), name
        for (kind_g, x_g), (kind_w, x_w) in zip(got, want):
            assert kind_g == kind_w and abs(x_g - x_w) < 0.02, (name, got, want)


def _page(figures, drop_captions=False):
    """An HTML page with every figure inline, one below the other, each
    MARGIN pixels inside its cell, drawing allowed outside its box."""
    cells = []
    for i, path in enumerate(figures.values()):
        svg = path.read_text(encoding="utf-8")
        svg = re.sub(r"^<\?xml[^>]*>\s*", "", svg)
        svg = svg.replace("<svg ", '<svg style="overflow:visible;display:block" ', 1)
        if drop_captions:
            svg = re.sub(r'<text xml:space="preserve" class="caption".*?</text>\n', "", svg)
        w, h = Parsed(path).w, Parsed(path).h
        cells.append(f'<div style="position:absolute;left:{MARGIN}px;top:{i * CELL_H + MARGIN}px;'
                     f'width:{w}px;height:{h}px">{svg}</div>')
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"></head>'
            '<body style="margin:0;background:#fff">' + "".join(cells) + "</body></html>")


def _shoot(html, tmp, name, height):
    chromium = shutil.which("chromium")
    if chromium is None:
        pytest.skip("chromium is not installed (scripts/setup.sh chromium)")
    page = tmp / f"{name}.html"
    page.write_text(html, encoding="utf-8")
    png = tmp / f"{name}.png"
    try:
        subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                        "--hide-scrollbars", "--force-device-scale-factor=1",
                        f"--user-data-dir={tmp / 'profile'}", f"--window-size={PAGE_W},{height}",
                        f"--screenshot={png}", page.as_uri()],
                       capture_output=True, timeout=90, check=False)
    except subprocess.TimeoutExpired:
        pytest.skip("chromium did not finish a screenshot in 90 s")
    if not png.exists():
        pytest.skip("chromium could not start headless (no screenshot written)")
    raw = subprocess.run(["convert", str(png), "-depth", "8", "rgb:-"], check=True,
                         capture_output=True, timeout=60).stdout
    assert len(raw) == PAGE_W * height * 3
    return raw


class Shot:
    def __init__(self, raw, height):
        self.raw, self.height = raw, height

    def ink(self, x0, y0, x1, y1):
        """Whether any pixel of the rectangle (page pixels, inclusive) is ink."""
        x0, x1 = max(0, int(x0)), min(PAGE_W - 1, int(x1))
        y0, y1 = max(0, int(y0)), min(self.height - 1, int(y1))
        for y in range(y0, y1 + 1):
            row = self.raw[(y * PAGE_W + x0) * 3:(y * PAGE_W + x1 + 1) * 3]
            if row and min(row) < INK:
                return True
        return False


@pytest.fixture(scope="module")
def shots(figures, tmp_path_factory):
    tmp = tmp_path_factory.mktemp("shots")
    height = CELL_H * len(figures)
    full = Shot(_shoot(_page(figures), tmp, "full", height), height)
    bare = Shot(_shoot(_page(figures, drop_captions=True), tmp, "bare", height), height)
    return full, bare


def test_chromium_shows_the_bars_at_their_shifts(figures, shots):
    full, _ = shots
    names = list(figures)
    for name, (pi, sigma) in EXPECTED.items():
        p = Parsed(figures[name])
        x_of = p.shift_to_x()
        top = names.index(name) * CELL_H + MARGIN
        ay = top + p.axis_y
        drawn = []
        for kind, shifts in (("pi", pi), ("sigma", sigma)):
            for s in shifts:
                x = MARGIN + x_of(s)
                bar = min(p.bars, key=lambda b: abs(b[1] - x_of(s)))
                n = abs(bar[4] - bar[2])
                if n < 8:
                    continue  # a weak bar hides in the axis
                drawn.append(x)
                reach = min(n - 1, 40)
                y0, y1 = (ay - reach, ay - 3) if kind == "pi" else (ay + 3, ay + reach)
                assert full.ink(x - 1, y0, x + 1, y1), f"{name}: no {kind} bar at shift {s}"
        # Between two bars, away from the dashed lines at -1, 0, +1, there is
        # no bar.
        marks = [MARGIN + x_of(v) for v in (-1, 0, 1)]
        drawn.sort()
        for a, b in zip(drawn, drawn[1:]):
            mid = (a + b) / 2
            if b - a < 8 or any(abs(mid - m) < 4 for m in marks):
                continue
            assert not full.ink(mid - 1, ay - 30, mid + 1, ay - 3), f"{name}: ink at {mid}"
            assert not full.ink(mid - 1, ay + 3, mid + 1, ay + 30), f"{name}: ink at {mid}"


def test_chromium_draws_nothing_outside_the_box(figures, shots):
    full, _ = shots
    for i, name in enumerate(figures):
        top = i * CELL_H
        p = Parsed(figures[name])
        w, h = int(p.w), int(p.h)
        for box in ((0, top, PAGE_W - 1, top + MARGIN - 1),
                    (0, top + MARGIN + h, PAGE_W - 1, top + CELL_H - 1),
                    (0, top + MARGIN, MARGIN - 1, top + MARGIN + h - 1),
                    (MARGIN + w, top + MARGIN, PAGE_W - 1, top + MARGIN + h - 1)):
            assert not full.ink(*box), f"{name}: ink outside the box in {box}"


def test_chromium_shows_the_caption_where_it_stands(figures, shots):
    full, bare = shots
    for i, name in enumerate(figures):
        top = i * CELL_H + MARGIN
        caps = Parsed(figures[name]).captions()
        box_w = int(Parsed(figures[name]).w)
        y_lo = top + min(c[2] for c in caps) - 14
        y_hi = top + max(c[2] for c in caps) + 7
        # Only the caption's pixels differ between the page with and without it.
        for y in range(i * CELL_H, (i + 1) * CELL_H):
            a = full.raw[y * PAGE_W * 3:(y + 1) * PAGE_W * 3]
            b = bare.raw[y * PAGE_W * 3:(y + 1) * PAGE_W * 3]
            if a != b:
                assert y_lo <= y <= y_hi, f"{name}: row {y - top} changed without the caption"
        # Every caption line has ink across most of its width.
        for _, x, y, size, text in caps:
            assert not bare.ink(MARGIN, top + y - size * 0.7, MARGIN + box_w - 1, top + y), name
            cols = [c for c in range(MARGIN, MARGIN + box_w)
                    if full.ink(c, top + y - size * 0.7, c, top + y)]
            assert cols, f"{name}: caption line {text!r} not shown"
            width = cols[-1] - cols[0]
            assert width >= 0.4 * size * len(text), (name, text, width)
            assert abs((cols[0] + cols[-1]) / 2 - (MARGIN + x)) < 0.05 * width + 4, (name, text)
