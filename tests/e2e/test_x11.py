"""The patterns in real terminals on a virtual X server: xterm as a VT340
(sixel images), kitty (kitty graphics) and a plain xterm (braille cells).
Keys are typed with xdotool; screenshots of the root window are read back
with ImageMagick and the picture's white pixels are held against the lines
that the plot computes for the image's size in pixels."""

import os
import re
import shutil
import signal
import subprocess
import time

import pyte
import pytest

from pictures import D1, D2, caption, note_pixels, plot_lines, PATTERNS

WIDTH, HEIGHT = 2048, 1280  # room for a 250 x 70 xterm
WAIT = 30.0  # seconds; every wait below is bounded by this
TOOLS = ["Xvfb", "xterm", "kitty", "import", "convert", "xdotool", "script"]
INPUT = [D2, D1]

BG, FG = "#000040", "#00ff00"  # the terminals' own colours, neither black nor white


def wait_for(what, ok, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while not ok():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {timeout} s")
        time.sleep(0.1)


def free_display():
    for n in range(140, 400):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise AssertionError("no free X display number")


class Started:
    """Processes this test started, each ended by its pid at the end."""

    def __init__(self):
        self.procs = []
        self.group_files = []  # files naming a process group started inside a terminal

    def start(self, args, **kwargs):
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True, **kwargs)
        self.procs.append(p)
        return p

    def stop_all(self):
        # The runner inside a terminal leads a session of its own, which
        # ending the terminal does not always end (script keeps the program
        # on its own terminal): its group first.
        for f in self.group_files:
            if f.exists() and f.read_text().strip():
                try:
                    os.killpg(int(f.read_text()), signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait(5)


@pytest.fixture
def started():
    s = Started()
    yield s
    s.stop_all()


@pytest.fixture
def display(started):
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        pytest.fail("missing (scripts/setup.sh installs them): " + " ".join(missing))
    n = free_display()
    started.start(["Xvfb", f":{n}", "-br", "-nolisten", "tcp", "-screen", "0",
                   f"{WIDTH}x{HEIGHT}x24"])
    wait_for("X server", lambda: os.path.exists(f"/tmp/.X11-unix/X{n}"))
    return f":{n}"


class Screen:
    """Screenshots and keys on one display."""

    def __init__(self, display, tmp):
        self.env = dict(os.environ, DISPLAY=display)
        self.tmp = tmp
        self.count = 0

    def shot(self):
        """The root window as rows of (r, g, b)."""
        self.count += 1
        png = self.tmp / f"shot{self.count}.png"
        subprocess.run(["import", "-window", "root", str(png)], env=self.env, check=True,
                       timeout=WAIT)
        raw = subprocess.run(["convert", str(png), "-depth", "8", "rgb:-"], check=True,
                             capture_output=True, timeout=WAIT).stdout
        assert len(raw) == WIDTH * HEIGHT * 3
        return raw

    def key(self, name):
        subprocess.run(["xdotool", "mousemove", "200", "200"], env=self.env, check=True,
                       timeout=WAIT)
        subprocess.run(["xdotool", "key", name], env=self.env, check=True, timeout=WAIT)


def pixel(raw, x, y):
    i = (y * WIDTH + x) * 3
    return raw[i], raw[i + 1], raw[i + 2]


def bbox(raw, wanted, area=(0, 0, WIDTH - 1, HEIGHT - 1)):
    """The bounding box of the pixels whose colour is in `wanted`."""
    x0, y0, x1, y1 = area
    xs, ys = [], []
    for y in range(y0, y1 + 1):
        row = raw[(y * WIDTH + x0) * 3:(y * WIDTH + x1 + 1) * 3]
        for x in range(0, x1 - x0 + 1):
            if row[x * 3:x * 3 + 3] in wanted:
                xs.append(x + x0)
                ys.append(y)
    assert xs, "nothing of the colours looked for"
    return min(xs), min(ys), max(xs), max(ys)


def window_box(raw):
    """The terminal's window: the pixels of its background colour."""
    return bbox(raw, {b"\x00\x00\x40"})


def image_box(raw):
    """The image drawn by the program: black and white pixels inside the
    terminal's window (the pixels of its background colour)."""
    window = bbox(raw, {b"\x00\x00\x40"})
    grey = {bytes([v, v, v]) for v in range(150, 256)}
    return bbox(raw, {b"\x00\x00\x00"} | grey, window)


# A lit pixel: light grey to white (kitty shows an image under the text a
# little dimmed); the terminals' green text does not count.
def is_lit(p):
    return min(p) >= 150


def white(raw, box):
    x0, y0, x1, y1 = box
    return {(x - x0, y - y0) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
            if is_lit(pixel(raw, x, y))}


def text_cells(log, cols, rows):
    """The cells that hold text on the terminal after `log` (images left out)."""
    log = re.sub(rb"\x1b[P_].*?\x1b\\", b"", log, flags=re.S)
    scr = pyte.Screen(cols, rows)
    pyte.ByteStream(scr).feed(log)
    return {(x, y) for y, row in enumerate(scr.display) for x, c in enumerate(row) if c != " "}


def assert_lines_drawn(raw, line, log=None, screen_cells=(80, 24), cell=None):
    """The white pixels of the image are the plot's lines for the image's
    size, within two pixels, away from the cells the texts cover (written
    white on black over the image).  `cell`: a cell's pixels (None: the
    image covers the screen but its last row).  Returns the image's box."""
    box = image_box(raw)
    max_x, max_y = box[2] - box[0], box[3] - box[1]
    if cell is None:
        cell = (max_x + 1) // screen_cells[0], (max_y + 1) // (screen_cells[1] - 1)
    cell_w, cell_h = cell
    covered = set()
    if log is not None:
        # The image's first cell on the screen (the window's border is
        # narrower than a cell).
        col0, row0 = box[0] // cell_w, box[1] // cell_h
        covered = {(x - col0, y - row0) for x, y in text_cells(log, *screen_cells)}

    def free(p):
        return (p[0] // cell_w, p[1] // cell_h) not in covered

    lit = {p for p in white(raw, box) if free(p)}
    npi, comps = PATTERNS[line][:2]
    expected = set()
    for x1, y1, x2, y2 in plot_lines(line, max_x, max_y):
        for x in range(min(x1, x2), max(x1, x2) + 1):
            for y in range(min(y1, y2), max(y1, y2) + 1):
                expected.add((x, y))
    expected |= set(note_pixels(npi, comps, max_x, max_y))
    expected = {p for p in expected if free(p)}

    def near(p, pixels):
        return any((p[0] + dx, p[1] + dy) in pixels for dx in range(-2, 3) for dy in range(-2, 3))

    missing = [p for p in expected if not near(p, lit)]
    extra = [p for p in lit if not near(p, expected)]
    assert len(missing) <= len(expected) // 50, f"{len(missing)} pixels of the lines not lit"
    assert not extra, f"lit pixels off the lines, e.g. {extra[:5]}"
    # Each line's ends lie where the plot puts them.
    for x1, y1, x2, y2 in plot_lines(line, max_x, max_y):
        for end in ((x1, y1), (x2, y2)):
            if free(end):
                assert near(end, lit), f"end {end} of a line not lit"
    return box


def shown_text(text):
    """`text` without cursor addressing and blanks (a cell screen writes only
    the cells that change)."""
    return re.sub(r"\x1b\[\d+;\d+H| ", "", text)


def run_in(started, display, tmp, terminal, workdir, binary, geometry="80x24", colours=(BG, FG)):
    """Starts `terminal` on a runner that shows a line of text, waits for
    the file `go`, runs the program (its output logged by script) and keeps
    the terminal open afterwards."""
    runner = tmp / "runner.sh"
    runner.write_text(
        "echo $$ > \"$1/../runner.pid\"\n"
        "cd \"$1\"\n"
        "printf 'text screen of the shell\\n'\n"
        "while [ ! -e go ]; do sleep 0.1; done\n"
        "script -q -f -e -c \"$2\" log; echo $? > rc\n"
        "while :; do sleep 1; done\n")
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               LIBGL_ALWAYS_SOFTWARE="1")
    env.pop("ZEEMAN_GRAPHICS", None)
    cmd = ["sh", str(runner), str(workdir.path), binary]
    started.group_files.append(workdir.path.parent / "runner.pid")
    if terminal == "kitty":
        args = ["kitty", "--config", "NONE", "-o", f"background={BG}", "-o", f"foreground={FG}",
                "-o", "font_size=10", "-o", "cursor_blink_interval=0",
                "-o", "initial_window_width=80c", "-o", "initial_window_height=24c",
                "-o", "remember_window_size=no", "-o", "window_padding_width=0",
                "-o", "enable_audio_bell=no", "-o", "linux_display_server=x11"] + cmd
    else:
        args = ["xterm"] + (["-ti", "vt340"] if terminal == "sixel" else []) + [
            "-bg", colours[0], "-fg", colours[1], "-geometry", geometry + "+0+0", "-fa", "DejaVu Sans Mono",
            "-fs", "10", "-e"] + cmd
    started.start(args, env=env)


@pytest.mark.parametrize("terminal", ["sixel", "kitty", "braille"])
def test_patterns_in_a_real_terminal(started, display, tmp_path, workdir, zeeman_bin, terminal):
    workdir.write_input(("".join(l + "\r\n" for l in INPUT) + "\r\n").encode("cp866"))
    run_in(started, display, tmp_path, terminal, workdir, zeeman_bin)
    scr = Screen(display, tmp_path)

    def has_text():
        raw = scr.shot()
        return any(pixel(raw, x, y)[1] > 200 and pixel(raw, x, y)[0] < 100
                   for y in range(0, 30) for x in range(0, 200))

    wait_for("the shell's text", has_text)
    time.sleep(0.5)
    before = scr.shot()
    (workdir.path / "go").touch()
    log = workdir.path / "log"

    for number, line in enumerate(INPUT, 1):
        wait_for(f"caption {number}", lambda: log.exists() and
                 shown_text(caption(line, number, len(INPUT))) in shown_text(log.read_bytes().decode("utf-8", "replace")))
        wait_for(f"footer {number}", lambda: log.read_bytes().count(b"quit") >= number)
        time.sleep(1.0)  # the terminal paints
        raw = scr.shot()
        out = log.read_bytes()
        if terminal == "braille":
            assert b"\x1bP" not in out and b"\x1b_Ga=T" not in out
            assert "\u28c0".encode() in out  # the axis in braille cells
            assert not any(is_lit(pixel(raw, x, y)) for y in range(0, 420, 2)
                           for x in range(0, 660, 2))
        else:
            assert (b"\x1bP0;1;0q" if terminal == "sixel" else b"\x1b_Ga=T,f=24,") in out
            assert_lines_drawn(raw, line, out)
        scr.key("space")
    wait_for("the end of the program", lambda: (workdir.path / "rc").exists())
    assert (workdir.path / "rc").read_text().strip() == "0"
    time.sleep(0.5)
    after = scr.shot()
    differ = sum(1 for i in range(0, len(before), 3) if before[i:i + 3] != after[i:i + 3])
    assert differ < 200, f"the text screen did not come back ({differ} pixels differ)"


# (xterm's size in cells, the window's size in pixels it is then given or
# None, what is looked at)
XTERM_SIZES = [
    ("250x70", None, "larger than xterm's largest image: scaled into it, centred"),
    ("40x12", (330, 220), "not a whole number of cells: the image ends above the last row"),
]


@pytest.mark.parametrize("geometry,pixels,what", XTERM_SIZES, ids=[c[0] for c in XTERM_SIZES])
def test_sixel_picture_in_a_large_and_in_an_uneven_xterm(started, display, tmp_path, workdir,
                                                         zeeman_bin, geometry, pixels, what):
    workdir.write_input(("".join(l + "\r\n" for l in INPUT) + "\r\n").encode("cp866"))
    run_in(started, display, tmp_path, "sixel", workdir, zeeman_bin, geometry)
    scr = Screen(display, tmp_path)
    cols, rows = (int(v) for v in geometry.split("x"))
    if pixels:
        win = subprocess.run(["xdotool", "search", "--sync", "--class", "xterm"], env=scr.env,
                             capture_output=True, text=True, timeout=WAIT).stdout.split()[0]
        subprocess.run(["xdotool", "windowsize", win, str(pixels[0]), str(pixels[1])],
                       env=scr.env, check=True, timeout=WAIT)
        time.sleep(1.0)
    wait_for("the shell's text", lambda: any(pixel(scr.shot(), x, 8)[1] > 200 for x in range(2, 200)))
    (workdir.path / "go").touch()
    log = workdir.path / "log"
    wait_for("the footer", lambda: log.exists() and b"quit" in log.read_bytes())
    time.sleep(1.0)
    raw = scr.shot()
    out = log.read_bytes()
    head = re.search(rb'\x1bP0;1;0q"1;1;(\d+);(\d+)', out)
    assert head, "no sixel image"
    w, h = int(head.group(1)), int(head.group(2))
    assert w <= 1000 and h <= 1000  # xterm shows nothing larger
    win = window_box(raw)
    box = image_box(raw)
    assert (box[2] - box[0] + 1, box[3] - box[1] + 1) == (w, h), "not the whole image on the screen"
    if pixels is None:
        cell = (win[2] - win[0] + 1 - 4) // cols, (win[3] - win[1] + 1 - 4) // rows
        assert max(w, h) > 900, "scaled smaller than it needs"
        assert abs((box[0] + box[2]) / 2 - (win[0] + win[2]) / 2) <= cell[0]
        assert abs((box[1] + box[3]) / 2 - (win[1] + 2 + (rows - 1) * cell[1] / 2)) <= cell[1]
    else:
        cell = w // cols, h // (rows - 1)
        # Never scrolled: the image starts at the window's top and ends
        # above the last row, where the footer is (green on the window's
        # colour).
        assert box[1] - win[1] <= 2
        last_row = win[1] + 2 + (rows - 1) * cell[1]
        assert box[3] < last_row
        assert any(pixel(raw, x, y)[1] > 200 and pixel(raw, x, y)[0] < 100
                   for y in range(last_row, last_row + cell[1]) for x in range(win[0], win[0] + 200))
    assert_lines_drawn(raw, INPUT[0], out, (cols, rows), cell)
    scr.key("space")
    scr.key("space")
    wait_for("the end of the program", lambda: (workdir.path / "rc").exists())


def test_texts_over_the_image_on_a_light_terminal(started, display, tmp_path, workdir, zeeman_bin):
    """Black on white: the texts over the image are in the image's colours,
    not boxes of the terminal's white background."""
    workdir.write_input(("".join(l + "\r\n" for l in INPUT) + "\r\n").encode("cp866"))
    run_in(started, display, tmp_path, "sixel", workdir, zeeman_bin, colours=("white", "black"))
    scr = Screen(display, tmp_path)
    wait_for("the shell's text", lambda: any(pixel(scr.shot(), x, 8) == (0, 0, 0)
                                             for x in range(2, 200)))
    (workdir.path / "go").touch()
    log = workdir.path / "log"
    wait_for("the footer", lambda: log.exists() and b"quit" in log.read_bytes())
    time.sleep(1.0)
    raw = scr.shot()
    box = bbox(raw, {b"\x00\x00\x00"}, (0, 0, 700, 450))  # the image, black
    cell_w, cell_h = (box[2] - box[0] + 1) // 80, (box[3] - box[1] + 1) // 23
    cells = [c for c in text_cells(log.read_bytes(), 80, 24) if c[1] < 23]
    assert len(cells) > 40  # the caption, the labels, the numbers
    for col, row in cells:
        x0, y0 = box[0] + col * cell_w, box[1] + row * cell_h
        light = sum(1 for y in range(y0, y0 + cell_h) for x in range(x0, x0 + cell_w)
                    if min(pixel(raw, x, y)) > 200)
        assert light < cell_w * cell_h // 2, f"a light box at cell {col},{row}"
    scr.key("space")
    scr.key("space")
    wait_for("the end of the program", lambda: (workdir.path / "rc").exists())


# A line list of its own: Ca I 6439 (3D3 - 3F4: g 4/3 and 5/4), whose figure
# at 3 kG has 21 bars (7 pi, 7 of each sigma) and as many table rows, and a
# dense Eu II line (J 5 - 5).
VIEW_LIST = (
    " 6430.00000, 6440.00000, 2, 2, 1.0, Wavelength region, lines selected, lines processed, Vmicro\n"
    "                                                                                    Lande factors      Damping parameters Central\n"
    "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper    mean   Rad.  Stark  Waals  depth\n"
    "'Ca 1',       6439.0750,   0.390,    20371.0000,   3.0,    35896.8890,   4.0,  1.330,  1.250,  1.130, 7.649,-6.072,  -7.569, 0.675,\n"
    "'  LS                                                            3p6.3d.4s a3D'\n"
    "'  LS                                                            3p6.3d.4p z3F*'\n"
    "'_          K14'\n"
    "'Eu 2',       6437.6439,  -1.710,    10643.3850,   5.0,    26172.7576,   5.0,  1.730,  1.790,  1.760, 0.000, 0.000,   0.000, 0.011,\n"
    "'  LS                                                          4f7.(8S).5d a9D*'\n"
    "'  LS                                                          4f7.(8S).6p y9P*'\n"
    "'_          K14'\n")
CA_BARS = 21
ROW = re.compile(r"(π|σ⁺|σ⁻) +([−\d/]+) +(−?\d+\.\d+) +(\d+\.\d+)")
NUMBER = re.compile(r"^−?\d+(\.\d+)?$")


def screen_rows(log, cols, rows):
    """The terminal's text after `log`, row by row (images left out)."""
    log = re.sub(rb"\x1b[P_].*?\x1b\\", b"", log, flags=re.S)
    scr = pyte.Screen(cols, rows)
    pyte.ByteStream(scr).feed(log)
    return scr.display


def keep_shot(tmp, name):
    """The last screenshot, kept where ZEEMAN_SHOT_DIR says (for looking at)."""
    where = os.environ.get("ZEEMAN_SHOT_DIR")
    shots = sorted(tmp.glob("shot*.png"), key=lambda p: int(p.stem[4:]))
    if where and shots:
        shutil.copy(shots[-1], os.path.join(where, name))


VIEW_SIZES = [("140x44", "sixel"), ("80x30", "sixel"), ("140x44", "braille"), ("80x30", "braille")]


@pytest.mark.parametrize("geometry,terminal", VIEW_SIZES, ids=[f"{t}-{g}" for g, t in VIEW_SIZES])
def test_the_viewers_texts_stand_on_its_image(started, display, tmp_path, workdir, zeeman_bin,
                                              geometry, terminal):
    """The viewer's figure in xterm at two sizes: in a window wider than
    xterm's largest sixel image (140 columns) the image is scaled and
    centred and its texts move with it; the scale's numbers stand over its
    tick marks in the image, and every row of the side table is on the
    screen, with its wavelength, or counted as left out."""
    workdir.write_input(VIEW_LIST.encode(), "ca.vald")
    run_in(started, display, tmp_path, terminal, workdir,
           f"{zeeman_bin} --view --field 3kG ca.vald", geometry)
    scr = Screen(display, tmp_path)
    cols, rows = (int(v) for v in geometry.split("x"))
    wait_for("the shell's text", lambda: any(pixel(scr.shot(), x, 8)[1] > 200 for x in range(2, 200)))
    (workdir.path / "go").touch()
    log = workdir.path / "log"
    wait_for("the footer", lambda: log.exists() and b"quit" in log.read_bytes())
    time.sleep(1.5)
    raw = scr.shot()
    keep_shot(tmp_path, f"viewer-{terminal}-{geometry}.png")
    text = screen_rows(log.read_bytes(), cols, rows)
    # The table: every row present with its four columns, or counted.
    shown = [m for line in text for m in [ROW.search(line)] if m]
    more = [int(m.group(1)) for line in text for m in [re.search(r"… (\d+) more", line)] if m]
    assert len(shown) + (more[0] if more else 0) == CA_BARS, (len(shown), more, "\n".join(text))
    assert all(abs(float(m.group(4)) - 6439.075) < 0.1 for m in shown)
    if rows == 44:
        assert not more, "room for every row in 44 rows"
    if terminal == "braille":
        assert b"\x1bP" not in log.read_bytes()
        scr.key("q")
        wait_for("the end of the program", lambda: (workdir.path / "rc").exists())
        return
    win = window_box(raw)
    cell_w, cell_h = (win[2] - win[0] + 1 - 4) / cols, (win[3] - win[1] + 1 - 4) / rows
    x0, y0 = win[0] + 2, win[1] + 2  # the first cell (xterm's border)
    box = image_box(raw)
    if cols == 140:
        assert box[2] - box[0] + 1 <= 1000 < cols * cell_w, "scaled into xterm's largest image"
        assert abs((box[0] + box[2]) / 2 - (x0 + cols * cell_w / 2)) <= cell_w, "centred"
    # The image layer: the bars' axis (the long line above the scale's) and
    # the vertical lines that cross it, the line centre and the normal
    # triplet's -1 and +1 (the cells of the texts, white on black, left out).
    covered = text_cells(log.read_bytes(), cols, rows)
    lit = {(box[0] + x, box[1] + y) for x, y in white(raw, box)
           if (int((box[0] + x - x0) // cell_w), int((box[1] + y - y0) // cell_h)) not in covered}
    by_row = {}
    for x, y in lit:
        by_row.setdefault(y, set()).add(x)
    long_rows = sorted(y for y, xs in by_row.items() if len(xs) > (box[2] - box[0]) * 0.25)
    axes = [y for i, y in enumerate(long_rows) if i == 0 or y - long_rows[i - 1] > 3]
    assert len(axes) >= 3, axes  # the mA scale, the bars' axis, the Lorentz scale
    bar_axis = axes[-2]
    above = {x for x, y in lit if bar_axis - 60 <= y <= bar_axis - 5}
    below = {x for x, y in lit if bar_axis + 5 <= y <= bar_axis + 60}
    crossing = sorted(above & below)
    verticals = [x for i, x in enumerate(crossing) if i == 0 or x - crossing[i - 1] > 3]
    # The text layer: the Lorentz scale's -1.0, 0.0 and 1.0 under its axis.
    numbers = {}
    for r in range(int((axes[-1] - y0) // cell_h), rows):
        for m in re.finditer(r"\S+", text[r]):
            if m.group() in ("−1.0", "0.0", "1.0") and m.group() not in numbers:
                numbers[m.group()] = x0 + (m.start() + len(m.group()) / 2) * cell_w
    assert len(numbers) == 3, "\n".join(text)
    for number, centre in numbers.items():
        off = min(abs(centre - v) for v in verticals)
        assert off <= cell_w, f"{number} stands {off:.0f} px off its line (a cell is {cell_w:.1f} px)"
    scr.key("q")
    wait_for("the end of the program", lambda: (workdir.path / "rc").exists())
