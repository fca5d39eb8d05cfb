#include "graph/graph.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph_canvas.h"
#include "graph/graph_image.h"
#include "graph/graph_stream.h"
#include "graph/graph_term.h"
#include "terminal/terminal.h"
#include "support/recording_device.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// ---- rasteriser -------------------------------------------------------------

// The canvas as rows of '#' (lit) and '.' (dark), one pixel per cell.
std::vector<std::string> Picture(const Canvas& canvas) {
  std::vector<std::string> rows;
  for (int r = 0; r < canvas.rows; ++r) {
    std::string row;
    for (int c = 0; c < canvas.cols; ++c) row += CellDots(canvas, c, r) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> picture;  // 8 x 5 plain canvas
};

TEST(RasteriserTest, LinesOnAPlainCanvas) {
  const LineCase cases[] = {
      {"horizontal", 1, 1, 5, 1, {"........", ".#####..", "........", "........", "........"}},
      {"vertical", 6, 0, 6, 4, {"......#.", "......#.", "......#.", "......#.", "......#."}},
      {"reversed ends", 5, 1, 1, 1, {"........", ".#####..", "........", "........", "........"}},
      {"diagonal", 0, 0, 4, 4, {"#.......", ".#......", "..#.....", "...#....", "....#..."}},
      {"shallow", 0, 0, 7, 2, {"##......", "..####..", "......##", "........", "........"}},
      {"steep", 0, 4, 1, 0, {".#......", ".#......", ".#......", "#.......", "#......."}},
      {"single point", 3, 2, 3, 2, {"........", "........", "...#....", "........", "........"}},
      {"point off the canvas", 8, 2, 8, 2, {"........", "........", "........", "........", "........"}},
      {"all left of the canvas", -9, 0, -1, 4, {"........", "........", "........", "........", "........"}},
      {"all below the canvas", 0, 5, 7, 9, {"........", "........", "........", "........", "........"}},
      {"clipped both ends", -3, 3, 11, 3, {"........", "........", "........", "########", "........"}},
      {"clipped diagonal", -2, -2, 2, 2, {"#.......", ".#......", "..#.....", "........", "........"}},
      {"whole int range", INT_MIN, 2, INT_MAX, 2, {"........", "........", "########", "........", "........"}},
      {"huge vertical", 7, INT_MAX, 7, INT_MIN, {".......#", ".......#", ".......#", ".......#", ".......#"}},
  };
  for (const LineCase& c : cases) {
    Canvas canvas;
    ResetCanvas(canvas, PixelMode::kPlain, 8, 5);
    DrawLine(canvas, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(canvas), c.picture) << c.name;
  }
}

TEST(RasteriserTest, LongLineIsContinuousAndEndsOnItsEndPoints) {
  Canvas canvas;
  ResetCanvas(canvas, PixelMode::kPlain, 300, 100);
  DrawLine(canvas, 3, 90, 297, 7);
  int lit = 0;
  for (std::uint8_t d : canvas.dots) lit += d;
  EXPECT_EQ(lit, 297 - 3 + 1);  // one pixel per column
  EXPECT_TRUE(CellDots(canvas, 3, 90));
  EXPECT_TRUE(CellDots(canvas, 297, 7));
  for (int x = 3; x <= 297; ++x) {
    int in_column = 0;
    for (int y = 0; y < 100; ++y) in_column += CellDots(canvas, x, y);
    EXPECT_EQ(in_column, 1) << "column " << x;
  }
}

// ---- braille cells ----------------------------------------------------------

std::string Utf8(char32_t cp) {
  std::string s;
  s += static_cast<char>(0xE0 | (cp >> 12));
  s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (cp & 0x3F));
  return s;
}

std::string CellString(const Canvas& canvas, int col, int row) {
  char text[kMaxCellBytes];
  return std::string(text, CellText(canvas.mode, CellDots(canvas, col, row), text));
}

TEST(BrailleTest, EveryPixelOfACellHasItsDot) {
  // Pixel (dx, dy) inside the cell -> braille dot number.
  struct Case {
    int dx, dy, dot;
  } cases[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 0, 4},
               {1, 1, 5}, {1, 2, 6}, {0, 3, 7}, {1, 3, 8}};
  for (const Case& c : cases) {
    Canvas canvas;
    ResetCanvas(canvas, PixelMode::kBraille, 3, 2);
    SetPixel(canvas, 2 + c.dx, 4 + c.dy);  // cell (1, 1)
    EXPECT_EQ(CellString(canvas, 1, 1), Utf8(0x2800 + (1 << (c.dot - 1))))
        << "pixel " << c.dx << "," << c.dy;
    EXPECT_EQ(CellString(canvas, 0, 0), " ");
  }
}

TEST(BrailleTest, GeometryAndWholeCells) {
  Canvas canvas;
  ResetCanvas(canvas, PixelMode::kBraille, 80, 24);
  EXPECT_EQ(CanvasMaxX(canvas), 159);
  EXPECT_EQ(CanvasMaxY(canvas), 95);
  DrawLine(canvas, 0, 0, 0, 3);  // left column of cell (0, 0)
  DrawLine(canvas, 2, 1, 3, 1);  // second row of cell (1, 0)
  DrawLine(canvas, 4, 0, 5, 3);  // both columns of cell (2, 0), diagonally
  DrawLine(canvas, 159, 95, 158, 92);
  EXPECT_EQ(CellString(canvas, 0, 0), Utf8(0x2847));  // dots 1 2 3 7
  EXPECT_EQ(CellString(canvas, 1, 0), Utf8(0x2812));  // dots 2 5
  EXPECT_EQ(CellString(canvas, 2, 0), Utf8(0x28A3));  // dots 1 2 6 8
  EXPECT_EQ(CellString(canvas, 79, 23), Utf8(0x28A3));  // the same shape, drawn backwards
}

TEST(BrailleTest, PlainModeIsOnePixelPerCell) {
  Canvas canvas;
  ResetCanvas(canvas, PixelMode::kPlain, 80, 24);
  EXPECT_EQ(CanvasMaxX(canvas), 79);
  EXPECT_EQ(CanvasMaxY(canvas), 23);
  SetPixel(canvas, 79, 23);
  EXPECT_EQ(CellString(canvas, 79, 23), "#");
  EXPECT_EQ(CellString(canvas, 78, 23), " ");
}

// ---- stream device ----------------------------------------------------------

TEST(StreamDeviceTest, FrameIsWrittenOnceAtTheFirstFlushOrClose) {
  Pipe out;
  StreamDevice device(out.fd());
  ASSERT_EQ(device.OpenMode(PixelMode::kPlain), GraphError::kOk);
  EXPECT_EQ(device.MaxX(), 79);
  EXPECT_EQ(device.MaxY(), 23);
  device.Line(2, 1, 4, 1);
  device.Line(79, 23, 79, 23);
  EXPECT_EQ(out.Take(), "");
  device.Flush();
  std::string expected = "\r\n  ###\r\n";
  for (int row = 2; row < 23; ++row) expected += "\r\n";
  expected += std::string(79, ' ') + "#\r\n\r\n";
  EXPECT_EQ(out.Take(), expected);
  device.Line(0, 0, 79, 0);  // after the frame was shown
  device.Flush();
  device.Close();
  EXPECT_EQ(out.Take(), "");

  // Without a key wait the frame comes at Close; closing twice writes once.
  ASSERT_EQ(device.OpenMode(PixelMode::kPlain), GraphError::kOk);
  device.Line(0, 0, 0, 0);
  device.Close();
  device.Close();
  expected = "#\r\n";
  for (int row = 1; row < 24; ++row) expected += "\r\n";
  EXPECT_EQ(out.Take(), expected + "\r\n");
}

TEST(StreamDeviceTest, BrailleFrameHasNoEscapeSequences) {
  Pipe out;
  StreamDevice device(out.fd());
  ASSERT_EQ(device.OpenMode(PixelMode::kBraille), GraphError::kOk);
  EXPECT_EQ(device.MaxX(), 159);
  EXPECT_EQ(device.MaxY(), 95);
  device.Line(-50, 47, 500, 47);  // row 11 of cells, dot row 3: dots 7 and 8
  device.Line(80, 0, 80, 95);     // column 40 of cells, left dots
  device.Close();
  std::string text = out.Take();
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size());
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(lines[0], std::string(40, ' ') + Utf8(0x2847));
  std::string axis;
  for (int col = 0; col < 80; ++col) axis += Utf8(col == 40 ? 0x28C7 : 0x28C0);
  EXPECT_EQ(lines[11], axis);
}

// ---- terminal device --------------------------------------------------------

// A description whose strings name themselves, so that the output reads.
TermCaps FakeCaps() {
  TermCaps caps;
  caps.cup = "[%p1%d,%p2%d]";
  caps.smcup = "{smcup}";
  caps.rmcup = "{rmcup}";
  caps.civis = "{civis}";
  caps.cnorm = "{cnorm}";
  caps.clear = "{clear}";
  caps.sgr0 = "{sgr0}";
  caps.rmam = "{rmam}";
  caps.smam = "{smam}";
  caps.am = true;
  caps.xenl = true;
  return caps;
}

TEST(TermDeviceTest, EnterAndLeaveSequences) {
  struct Case {
    const char* name;
    TermCaps caps;
    const char* enter;
    const char* leave;
  };
  TermCaps no_alternate = FakeCaps();
  no_alternate.smcup.clear();
  no_alternate.rmcup.clear();
  TermCaps early_wrap = FakeCaps();
  early_wrap.xenl = false;
  TermCaps bare;
  bare.cup = "[%p1%d,%p2%d]";
  const Case cases[] = {
      {"alternate screen", FakeCaps(), "{smcup}{civis}{sgr0}{clear}", "{cnorm}{rmcup}"},
      {"no alternate screen", no_alternate, "{civis}{sgr0}{clear}", "{cnorm}{clear}"},
      {"margins off while drawing", early_wrap, "{smcup}{civis}{sgr0}{rmam}{clear}",
       "{smam}{cnorm}{rmcup}"},
      // Nothing but cursor addressing: blanks clear the screen, the last cell
      // of all excepted.
      {"cursor addressing only", bare, "[0,0]   [1,0]  ", ""},
  };
  for (const Case& c : cases) {
    Pipe out;
    TermDevice device(out.fd());
    ASSERT_EQ(device.OpenWith(c.caps, TermGraphics::kAscii, 3, 2), GraphError::kOk) << c.name;
    EXPECT_EQ(out.Take(), c.enter) << c.name;
    device.Close();
    EXPECT_EQ(out.Take(), c.leave) << c.name;
    device.Close();
    EXPECT_EQ(out.Take(), "") << c.name << ": closed twice";
  }
}

TEST(TermDeviceTest, FlushWritesOnlyChangedCells) {
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(FakeCaps(), TermGraphics::kAscii, 10, 4), GraphError::kOk);
  EXPECT_EQ(device.MaxX(), 9);
  EXPECT_EQ(device.MaxY(), 3);
  out.Take();
  device.Line(2, 1, 4, 1);
  device.Line(7, 2, 7, 3);
  EXPECT_EQ(out.Take(), "");  // nothing before the flush
  device.Flush();
  EXPECT_EQ(out.Take(), "[1,2]###[2,7]#[3,7]#");
  device.Flush();
  EXPECT_EQ(out.Take(), "");
  device.Line(0, 1, 9, 1);  // overlaps the first line, reaches the last column
  device.Line(3, 0, 3, 0);
  device.Flush();
  EXPECT_EQ(out.Take(), "[0,3]#[1,0]##[1,5]#####");
  device.Line(-30, 8, 40, 8);  // below the screen
  device.Line(12, -5, 12, 9);  // right of it
  device.Flush();
  EXPECT_EQ(out.Take(), "");
  device.Close();
  out.Take();
  device.Line(0, 0, 9, 3);  // after Close
  device.Flush();
  EXPECT_EQ(out.Take(), "");
}

TEST(TermDeviceTest, BrailleCellIsRewrittenWithItsNewDots) {
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(FakeCaps(), TermGraphics::kBraille, 4, 2), GraphError::kOk);
  EXPECT_EQ(device.MaxX(), 7);
  EXPECT_EQ(device.MaxY(), 7);
  out.Take();
  device.Line(2, 4, 3, 4);
  device.Flush();
  EXPECT_EQ(out.Take(), "[1,1]" + Utf8(0x2809));
  device.Line(2, 7, 2, 7);
  device.Flush();
  EXPECT_EQ(out.Take(), "[1,1]" + Utf8(0x2849));
}

TEST(TermDeviceTest, BottomRightCellIsLeftAloneWhenItWouldScroll) {
  TermCaps caps = FakeCaps();
  caps.xenl = false;
  caps.rmam.clear();
  caps.smam.clear();
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(caps, TermGraphics::kAscii, 4, 2), GraphError::kOk);
  EXPECT_EQ(out.Take(), "{smcup}{civis}{sgr0}{clear}");
  device.Line(0, 1, 3, 1);
  device.Flush();
  EXPECT_EQ(out.Take(), "[1,0]###");
  device.Close();
  EXPECT_EQ(out.Take(), "{cnorm}{rmcup}");
}

// An image screen: 4 x 3 cells of 2 x 3 pixels, the image above the last
// row (8 x 6 pixels).  A frame goes out whole, and only when it changed.
TEST(TermDeviceTest, ImageFramesAreWholeAndOnlyWhenChanged) {
  struct Case {
    TermGraphics graphics;
    std::string frame_start;  // up to the image's size
    std::string leave;  // after the string terminator, for a frame cut off
  };
  const Case cases[] = {
      {TermGraphics::kSixel, "{clear}[0,0]\x1bP0;1;0q\"1;1;8;6", "\x1b\\{cnorm}{rmcup}"},
      {TermGraphics::kKitty, KittyDelete(1) + "{clear}[0,0]\x1b_Ga=T,f=24,s=8,v=6,",
       "\x1b\\" + KittyDelete(1) + "{cnorm}{rmcup}"},
  };
  for (const Case& c : cases) {
    Pipe out;
    TermDevice device(out.fd());
    ASSERT_EQ(device.OpenWith(FakeCaps(), c.graphics, 4, 3, 8, 9), GraphError::kOk);
    EXPECT_EQ(device.graphics(), c.graphics);
    EXPECT_EQ(device.MaxX(), 7);
    EXPECT_EQ(device.MaxY(), 5);
    EXPECT_EQ(out.Take(), "{smcup}{civis}{sgr0}{clear}");
    device.Line(0, 2, 7, 2);
    device.Flush();
    std::string frame = out.Take();
    EXPECT_EQ(frame.rfind(c.frame_start, 0), 0u) << frame;
    device.Flush();
    EXPECT_EQ(out.Take(), "");
    GraphNotes notes;
    notes.caption = "ab";
    device.Annotate(notes);
    device.Flush();
    frame = out.Take();
    EXPECT_EQ(frame.rfind(c.frame_start, 0), 0u);
    EXPECT_NE(frame.find("[0,0]ab"), std::string::npos);
    device.Close();
    EXPECT_EQ(out.Take(), c.leave);
  }
}

TEST(TermDeviceTest, ImageWithoutAPixelSizeFallsBackToCells) {
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(FakeCaps(), TermGraphics::kKitty, 4, 3), GraphError::kOk);
  EXPECT_EQ(device.graphics(), LocaleIsUtf8() ? TermGraphics::kBraille : TermGraphics::kAscii);
  device.Close();
}

// The terminal's restore at a stop leaves the screen the device noted;
// Refresh enters again on an empty picture, and Close after a stop that was
// not followed by Refresh writes nothing more.
TEST(TermDeviceTest, AStopsRestoreLeavesAndRefreshEntersAgain) {
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(FakeCaps(), TermGraphics::kAscii, 4, 2), GraphError::kOk);
  EXPECT_TRUE(TerminalScreenShown());
  device.Line(0, 0, 3, 0);
  device.Flush();
  out.Take();
  TerminalRestore();
  EXPECT_EQ(out.Take(), "{cnorm}{rmcup}");
  EXPECT_FALSE(TerminalScreenShown());
  TerminalRestore();
  EXPECT_EQ(out.Take(), "");  // once
  device.Flush();
  EXPECT_EQ(out.Take(), "");
  ASSERT_EQ(device.Refresh(), GraphError::kOk);
  EXPECT_EQ(out.Take(), "{smcup}{civis}{sgr0}{clear}");
  EXPECT_EQ(device.MaxX(), 79);  // the size afresh (a pipe: the default 80 x 24)
  device.Flush();
  EXPECT_EQ(out.Take(), "");  // the picture starts empty
  device.Line(1, 1, 1, 1);
  device.Flush();
  EXPECT_EQ(out.Take(), "[1,1]#");
  ASSERT_EQ(device.Refresh(), GraphError::kOk);  // not stopped: the screen is cleared
  EXPECT_EQ(out.Take(), "{clear}");
  TerminalRestore();
  out.Take();
  device.Close();
  EXPECT_EQ(out.Take(), "");
  // Closed, the screen is no longer the restore's.
  ASSERT_EQ(device.OpenWith(FakeCaps(), TermGraphics::kAscii, 4, 2), GraphError::kOk);
  device.Close();
  out.Take();
  EXPECT_FALSE(TerminalScreenShown());
  TerminalRestore();
  EXPECT_EQ(out.Take(), "");
}

// Sixel images of a screen larger than the terminal shows: scaled into the
// largest image in the screen's proportions, whole cells, centred.
TEST(TermDeviceTest, ImageIsKeptWithinTheTerminalsLargest) {
  struct Case {
    int cols, rows, cell_w, cell_h, max_w, max_h;
    ImagePlace place;
  };
  const Case cases[] = {
      {80, 23, 8, 17, 1000, 1000, {80, 23, 0, 0}},     // fits
      {250, 69, 8, 17, 1000, 1000, {125, 34, 62, 17}},  // xterm 250 x 70: half the size
      {250, 69, 8, 17, 0, 0, {250, 69, 0, 0}},          // no limit
      {100, 50, 10, 10, 1000, 400, {80, 40, 10, 5}},    // the height limits
  };
  for (const Case& c : cases) {
    ImagePlace p = FitImage(c.cols, c.rows, c.cell_w, c.cell_h, c.max_w, c.max_h);
    EXPECT_EQ(p.cols, c.place.cols) << c.cols << "x" << c.rows;
    EXPECT_EQ(p.rows, c.place.rows) << c.cols << "x" << c.rows;
    EXPECT_EQ(p.origin_col, c.place.origin_col) << c.cols << "x" << c.rows;
    EXPECT_EQ(p.origin_row, c.place.origin_row) << c.cols << "x" << c.rows;
    if (c.max_w > 0) {
      EXPECT_LE(p.cols * c.cell_w, c.max_w);
      EXPECT_LE(p.rows * c.cell_h, c.max_h);
    }
  }
  // The device: the image's origin cell, its size, the texts over it in
  // the image's colours.
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(FakeCaps(), TermGraphics::kSixel, 250, 70, 2000, 1190), GraphError::kOk);
  EXPECT_EQ(device.MaxX(), 125 * 8 - 1);
  EXPECT_EQ(device.MaxY(), 34 * 17 - 1);
  out.Take();
  GraphNotes notes;
  notes.caption = "ab";
  notes.pi_label = "p";
  notes.axis_y = 2 * 17;  // the image's third row: the label in its first
  device.Annotate(notes);
  device.Flush();
  std::string frame = out.Take();
  EXPECT_EQ(frame.rfind("{clear}[17,62]\x1bP0;1;0q\"1;1;1000;578", 0), 0u) << frame.substr(0, 60);
  // The caption above the image in the terminal's colours, the label on the
  // image in the image's, one column in from its edge.
  EXPECT_NE(frame.find("\x1b\\[0,0]ab\x1b[0;97;40m[17,63]p{sgr0}"), std::string::npos) << frame.substr(frame.size() - 80);
  device.Close();
}

// Where no answer tells the size of a cell: the smallest one the window's
// pixels allow, so that the image never reaches the last row.
TEST(TermDeviceTest, CellSizeFromAWindowWithABorder) {
  struct Case {
    int pixels, cells, cell;
  };
  const Case cases[] = {
      {412, 24, 17},  // xterm: 24 rows of 17 and a border of 2 + 2
      {644, 80, 8},
      {220, 12, 17},  // 330 x 220 pixels: 12 rows of 17 and 16 pixels over
      {330, 40, 8},
      {480, 24, 20},  // whole cells
  };
  for (const Case& c : cases) {
    int cell = 0;
    ASSERT_TRUE(CellEstimate(c.pixels, c.cells, cell));
    EXPECT_EQ(cell, c.cell) << c.pixels << "/" << c.cells;
  }
  int cell = 0;
  EXPECT_FALSE(CellEstimate(0, 24, cell));
  EXPECT_FALSE(CellEstimate(10, 24, cell));
}

TEST(TermCapsTest, PaddingIsTakenOut) {
  EXPECT_EQ(DropPadding("\x1b[H$<5>"), "\x1b[H");
  EXPECT_EQ(DropPadding("$<50>\x03"), "\x03");
  EXPECT_EQ(DropPadding("a$<2.5*/>b$<10/>c"), "abc");
  EXPECT_EQ(DropPadding("$<x>$<>$<5"), "$<x>$<>$<5");  // not padding
  // vt100's descriptions are written without it.
  TermCaps caps;
  ASSERT_EQ(LoadTermCaps("vt100", "", -1, caps), GraphError::kOk);
  for (const std::string* s : {&caps.cup, &caps.clear, &caps.sgr0, &caps.rmam, &caps.smam}) {
    EXPECT_EQ(s->find("$<"), std::string::npos) << *s;
  }
}

// ---- terminal descriptions --------------------------------------------------

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A directory holding a copy of xterm's description under another name.
class TermDir {
 public:
  TermDir() {
    std::string cmd = "infocmp -x xterm | sed 's/^xterm|[^,]*,/zeeman-test-term|test,/' | tic -x -o " +
                      dir_.path() + " - 2>/dev/null";
    ok_ = !dir_.path().empty() && std::system(cmd.c_str()) == 0;
  }
  const std::string& path() const { return dir_.path(); }
  bool ok() const { return ok_; }

 private:
  ScratchDir dir_{"graph_test"};
  bool ok_ = false;
};

TEST(TermCapsTest, DescriptionsFromTheDatabase) {
  ScopedEnv terminfo("TERMINFO", nullptr);
  TermCaps caps;
  EXPECT_EQ(LoadTermCaps("xterm", "", 1, caps), GraphError::kOk);
  EXPECT_FALSE(caps.cup.empty());
  EXPECT_FALSE(caps.smcup.empty());
  EXPECT_FALSE(caps.rmcup.empty());
  EXPECT_TRUE(caps.am);
  EXPECT_TRUE(caps.xenl);
  EXPECT_EQ(LoadTermCaps("dumb", "", 1, caps), GraphError::kNotDetected);
  EXPECT_EQ(LoadTermCaps("zeeman-no-such-terminal", "", 1, caps), GraphError::kFileNotFound);
  EXPECT_EQ(LoadTermCaps("zeeman-no-such-terminal", "/nonexistent", 1, caps), GraphError::kFileNotFound);
}

TEST(TermCapsTest, DriverDirectoryIsSearchedFirstAndTerminfoPutBack) {
  TermDir dir;
  ASSERT_TRUE(dir.ok()) << "tic failed";
  TermCaps caps;
  {
    ScopedEnv terminfo("TERMINFO", nullptr);
    EXPECT_EQ(LoadTermCaps("zeeman-test-term", "", 1, caps), GraphError::kFileNotFound);
    EXPECT_EQ(LoadTermCaps("zeeman-test-term", dir.path(), 1, caps), GraphError::kOk);
    EXPECT_FALSE(caps.cup.empty());
    EXPECT_EQ(getenv("TERMINFO"), nullptr);
    // The usual places follow the directory.
    EXPECT_EQ(LoadTermCaps("xterm", dir.path(), 1, caps), GraphError::kOk);
    EXPECT_EQ(LoadTermCaps("zeeman-test-term", "", 1, caps), GraphError::kFileNotFound);
  }
  {
    ScopedEnv terminfo("TERMINFO", "/nonexistent-terminfo");
    EXPECT_EQ(LoadTermCaps("zeeman-test-term", dir.path(), 1, caps), GraphError::kOk);
    EXPECT_STREQ(getenv("TERMINFO"), "/nonexistent-terminfo");
  }
}

// ---- the kernel -------------------------------------------------------------

class KernelTest : public testing::Test {
 protected:
  // A test leaves no surface open: its devices are its own locals.
  GraphKernel kernel_;
  Surface surface_;
};

TEST_F(KernelTest, DrivesTheGivenDevice) {
  RecordingDevice device;
  kernel_.given = &device;
  int driver = kDetect, mode = -1;
  InitGraph(kernel_, surface_, driver, mode, "some/dir");
  EXPECT_EQ(GraphResult(kernel_), GraphError::kOk);
  EXPECT_EQ(driver, kUserDriver);
  EXPECT_EQ(mode, kPlainMode);
  EXPECT_EQ(device.open_dirs, std::vector<std::string>{"some/dir"});
  EXPECT_EQ(surface_.MaxX, 639);
  EXPECT_EQ(surface_.MaxY, 479);
  DrawLine(surface_, 1, 2, 3, 4);
  FlushGraph(surface_);
  EXPECT_EQ(device.flushes, 1);
  CloseGraph(surface_);
  CloseGraph(surface_);
  EXPECT_EQ(device.closes, 1);
  DrawLine(surface_, 5, 6, 7, 8);  // graphics mode is off
  FlushGraph(surface_);
  EXPECT_EQ(device.flushes, 1);
  EXPECT_EQ(device.screens, (std::vector<std::vector<DrawnLine>>{{{1, 2, 3, 4}}}));
}

// Two owners draw on screens of their own: neither sees the other's lines.
TEST_F(KernelTest, SurfacesAreApart) {
  RecordingDevice mine, theirs;
  theirs.max_x = 99;
  GraphKernel other;
  Surface other_surface;
  kernel_.given = &mine;
  other.given = &theirs;
  int driver = kDetect, mode = 0;
  InitGraph(kernel_, surface_, driver, mode, "");
  driver = kDetect;
  InitGraph(other, other_surface, driver, mode, "");
  EXPECT_EQ(surface_.MaxX, 639);
  EXPECT_EQ(other_surface.MaxX, 99);
  DrawLine(surface_, 1, 1, 2, 2);
  DrawLine(other_surface, 3, 3, 4, 4);
  CloseGraph(other_surface);
  EXPECT_EQ(mine.lines, (std::vector<DrawnLine>{{1, 1, 2, 2}}));
  EXPECT_EQ(theirs.lines, (std::vector<DrawnLine>{{3, 3, 4, 4}}));
  EXPECT_TRUE(mine.active);
  CloseGraph(surface_);
}

TEST_F(KernelTest, FailedOpenLeavesGraphicsModeOff) {
  RecordingDevice device;
  device.open_results = {GraphError::kFileNotFound};
  kernel_.given = &device;
  int driver = kDetect, mode = 0;
  InitGraph(kernel_, surface_, driver, mode, "");
  EXPECT_EQ(GraphResult(kernel_), GraphError::kFileNotFound);
  EXPECT_EQ(surface_.device, nullptr);
  DrawLine(surface_, 1, 2, 3, 4);
  EXPECT_TRUE(device.lines.empty());
  driver = 7;
  InitGraph(kernel_, surface_, driver, mode, "");
  EXPECT_EQ(GraphResult(kernel_), GraphError::kInvalidDriver);
}

// Runs `body` with standard output on `fd`.
template <typename Body>
void WithStdout(int fd, Body body) {
  std::fflush(stdout);
  int saved = dup(1);
  dup2(fd, 1);
  body();
  dup2(saved, 1);
  close(saved);
}

TEST_F(KernelTest, OutputThatIsNoTerminalGetsTheStreamDevice) {
  Pipe out;
  WithStdout(out.fd(), [this] {
    GraphKernel kernel;  // its devices write to the standard output of now
    int driver = kDetect, mode = -1;
    InitGraph(kernel, surface_, driver, mode, "");
    EXPECT_EQ(GraphResult(kernel), GraphError::kOk);
    EXPECT_EQ(driver, kStreamDriver);
    EXPECT_EQ(mode, kPlainMode);  // the tests run in the C locale
    EXPECT_EQ(surface_.MaxX, 79);
    EXPECT_EQ(surface_.MaxY, 23);
    DrawLine(surface_, 0, 0, 79, 0);
    CloseGraph(surface_);
  });
  std::string text = out.Take();
  EXPECT_EQ(text.substr(0, 82), std::string(80, '#') + "\r\n");
  EXPECT_EQ(text.size(), 82u + 23 * 2 + 2);
}

TEST_F(KernelTest, DetectionOnATerminal) {
  Pty pty;  // its slave side stands in for standard output
  struct Case {
    const char* term;  // nullptr: unset
    GraphError result;
    int driver;
  } cases[] = {
      {"xterm", GraphError::kOk, kTerminalDriver},
      {"dumb", GraphError::kOk, kStreamDriver},
      {"", GraphError::kOk, kStreamDriver},
      {nullptr, GraphError::kOk, kStreamDriver},
      {"zeeman-no-such-terminal", GraphError::kFileNotFound, kTerminalDriver},
  };
  for (const Case& c : cases) {
    ScopedEnv term("TERM", c.term);
    int driver = kDetect, mode = -1;
    GraphKernel kernel;
    WithStdout(pty.slave, [&] {
      InitGraph(kernel, surface_, driver, mode, "");
      CloseGraph(surface_);
    });
    const char* name = c.term ? c.term : "(unset)";
    EXPECT_EQ(GraphResult(kernel), c.result) << name;
    EXPECT_EQ(driver, c.driver) << name;
    std::string out = ReadAvailable(pty.master);
    if (c.driver == kTerminalDriver && c.result == GraphError::kOk) {
      EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << name;
      EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << name;
    } else {
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << name;
    }
  }
}

TEST(TermCapsTest, KnownFamiliesAndMultiplexers) {
  for (const char* t : {"xterm-kitty", "xterm", "alacritty", "foot-extra", "wezterm",
                        "rxvt-unicode", "screen.xterm", "tmux-256color", "vte", "st-256color"}) {
    EXPECT_TRUE(KnownTermFamily(t)) << t;
  }
  for (const char* t : {"foo-unknown", "dumb", "vt100", "-256color", ""}) {
    EXPECT_FALSE(KnownTermFamily(t)) << t;
  }
  ScopedEnv tmux("TMUX", nullptr);
  ScopedEnv sty("STY", nullptr);
  EXPECT_TRUE(InMultiplexer("screen-256color"));
  EXPECT_TRUE(InMultiplexer("tmux"));
  EXPECT_FALSE(InMultiplexer("xterm"));
  {
    ScopedEnv in("TMUX", "/tmp/tmux-0/default,1,0");
    EXPECT_TRUE(InMultiplexer("xterm"));
  }
  // The built-in description addresses the cursor as ANSI does.
  Pipe out;
  TermDevice device(out.fd());
  ASSERT_EQ(device.OpenWith(BuiltinAnsiCaps(), TermGraphics::kAscii, 4, 2), GraphError::kOk);
  EXPECT_EQ(out.Take(), "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J");
  device.Line(1, 1, 2, 1);
  device.Flush();
  EXPECT_EQ(out.Take(), "\x1b[2;2H##");
  device.Close();
  EXPECT_EQ(out.Take(), "\x1b[?25h\x1b[?1049l");
}

}  // namespace
}  // namespace zeeman
