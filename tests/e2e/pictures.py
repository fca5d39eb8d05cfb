"""What the screen must show for a pattern: the plot's lines and the notes
beside them, worked out independently of the program from the patterns of
the transitions the tests use."""

import math

# The real patterns and caption values of the transitions used in the tests:
# (NPI, [(Shift, Inten)], GL, GU, effective g).
D2 = "   2S  1/2     2P  3/2"
D1 = "   2S  1/2     2P  1/2"
PATTERNS = {
    D2: (1, [(1 / 3, 0.25), (5 / 3, 0.0625), (1.0, 0.1875)], "2/1", "4/3", "1.167"),
    D1: (1, [(2 / 3, 0.25), (4 / 3, 0.25)], "2/1", "2/3", "1.333"),
}

TICKS = ["-4", "-3", "-2", "-1", "0", "1", "2", "3", "4"]


def round_half_away(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)


class Geometry:
    def __init__(self, max_x, max_y):
        self.max_x, self.max_y = max_x, max_y
        self.mid_x, self.mid_y = max_x >> 1, max_y >> 1

    def px(self, x):
        return round_half_away(self.mid_x + (x / 5.0) * (self.max_x >> 1))

    def py(self, y):
        return round_half_away(self.mid_y + (y / -1.0) * (self.max_y >> 1))


def plot_lines(line, max_x, max_y):
    """The pixel lines of the pattern of `line` on a screen of that size."""
    npi, comps = PATTERNS[line][:2]
    g = Geometry(max_x, max_y)
    lines = [(g.px(-4.0), g.py(0.0), g.px(4.0), g.py(0.0))]
    for i, (shift, inten) in enumerate(comps):
        end = inten if i < npi else -inten
        for s in (shift, -shift):
            lines.append((g.px(s), g.py(0.0), g.px(s), g.py(end)))
    return lines


def note_pixels(npi, comps, max_x, max_y):
    """Tick marks under the axis and the pixels of weak components."""
    g = Geometry(max_x, max_y)
    height = max_y + 1
    tick_len = min(6, max(1, height // 100)) if height >= 60 else 0
    axis = g.py(0.0)
    pixels = [(g.px(t - 4.0), axis + d) for t in range(9) for d in range(1, tick_len + 1)]
    if height < 200:
        for i, (shift, inten) in enumerate(comps):
            end = inten if i < npi else -inten
            if end != 0 and g.py(end) == axis:
                y = axis - 1 if end > 0 else axis + 1
                pixels += [(g.px(shift), y), (g.px(-shift), y)]
    return pixels


BIT = [[0x01, 0x08], [0x02, 0x10], [0x04, 0x20], [0x40, 0x80]]


def cells(lines, pixels, cols, rows, braille):
    """The screen rows of lit pixels (`cols` cells each, blanks where none)."""
    cw, ch = (2, 4) if braille else (1, 1)
    max_x, max_y = cols * cw - 1, rows * ch - 1
    dots = [[0] * cols for _ in range(rows)]

    def lit(x, y):
        if 0 <= x <= max_x and 0 <= y <= max_y:
            dots[y // ch][x // cw] |= BIT[y % ch][x % cw] if braille else 1

    for x1, y1, x2, y2 in lines:
        assert x1 == x2 or y1 == y2  # the plot draws only such lines
        for x in range(min(x1, x2), max(x1, x2) + 1):
            for y in range(min(y1, y2), max(y1, y2) + 1):
                lit(x, y)
    for x, y in pixels:
        lit(x, y)
    if braille:
        return [[chr(0x2800 + d) if d else " " for d in row] for row in dots]
    return [["#" if d else " " for d in row] for row in dots]


def caption(line, number, utf8=True):
    gl, gu, g = PATTERNS[line][2:]
    lower, upper = (" ".join(d.split()) for d in (line[:10], line[12:22]))
    dash, sep = (" \u2013 ", " \u00b7 ") if utf8 else (" - ", " - ")
    return f"{lower}{dash}{upper}{sep}line {number}{sep}GL={gl} GU={gu}{sep}g={g}"


def tick_line(max_x, max_y, cols, cell_w):
    g = Geometry(max_x, max_y)
    row = [" "] * cols
    for t, text in enumerate(TICKS):
        end = g.px(t - 4.0) // cell_w
        for k, c in enumerate(text):
            col = end - len(text) + 1 + k
            if 0 <= col < cols:
                row[col] = c
    return "".join(row).rstrip(" ")


def put(grid, row, col, text):
    for k, c in enumerate(text):
        if 0 <= row < len(grid) and 0 <= col + k < len(grid[row]):
            grid[row][col + k] = c


def labels(grid, axis_row, utf8):
    put(grid, axis_row - 2, 1, "\u03c0" if utf8 else "pi")
    put(grid, axis_row + 2, 1, "\u03c3" if utf8 else "sigma")


def screen(line, number, cols, rows, braille=True):
    """The cell device's screen of the pattern of `line` (row strings)."""
    cw, ch = (2, 4) if braille else (1, 1)
    max_x, max_y = cols * cw - 1, rows * ch - 1
    npi, comps = PATTERNS[line][:2]
    grid = cells(plot_lines(line, max_x, max_y), note_pixels(npi, comps, max_x, max_y),
                 cols, rows, braille)
    labels(grid, Geometry(max_x, max_y).py(0.0) // ch, braille)
    put(grid, 0, 0, caption(line, number, braille))
    for col, c in enumerate(tick_line(max_x, max_y, cols, cw)):
        if c != " ":
            grid[rows - 2][col] = c
    put(grid, rows - 1, 0, "any key: next \u00b7 Ctrl-C: quit" if braille
        else "any key: next - Ctrl-C: quit")
    return ["".join(r) for r in grid]


def frame_text(line, number, braille):
    """The stream device's text for the pattern of `line`: caption, the
    80 x 24 frame, the tick numbers and an empty line."""
    cw, ch = (2, 4) if braille else (1, 1)
    max_x, max_y = 80 * cw - 1, 24 * ch - 1
    npi, comps = PATTERNS[line][:2]
    grid = cells(plot_lines(line, max_x, max_y), note_pixels(npi, comps, max_x, max_y),
                 80, 24, braille)
    labels(grid, Geometry(max_x, max_y).py(0.0) // ch, braille)
    rows = ["".join(r).rstrip(" ") for r in grid]
    text = caption(line, number, braille) + "\r\n"
    text += "".join(r + "\r\n" for r in rows)
    text += tick_line(max_x, max_y, 80, cw) + "\r\n\r\n"
    return text
