/*
 * Checks how a figure's texts are placed in a grid of character cells, and what drawing a whole
 * figure sends to a device. The placement tests build GraphNotes in pixel coordinates, pass them
 * to NoteCells with a NoteLayout, and compare whole rows of the result through Row. The drawing
 * tests lay out a transition, run DrawFigure on a surface backed by a RecordingDevice, and inspect
 * the lines and notes it recorded. The caption test joins both halves, feeding the recorded notes
 * back into NoteCells.
 */
#include "figure/figure_surface.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph.h"
#include "figure/figure_out.h"
#include "sources/line_builder.h"
#include "support/recording_device.h"

namespace zeeman {
namespace {

// The cells are stored row by row, each holding the text of one column. An empty cell becomes a
// space, so that the expected strings can show every column. A cell may hold several bytes, so
// columns and byte offsets agree only in ASCII rows.
std::string Row(const std::vector<std::string>& cells, int cols, int row) {
  std::string out;
  for (int c = 0; c < cols; ++c) {
    const std::string& s = cells[static_cast<std::size_t>(row) * cols + c];
    out += s.empty() ? " " : s;
  }
  return out;
}

TEST(PlacedTexts, TheyMoveDownOrGiveWayToEarlierOnes) {
  GraphNotes notes;
  // A cell is 2 x 4 pixels, so x = 4, y = 1 is column 2 of row 0, and y = 9 is row 2. The fourth
  // member of a text is the number of rows it may move down.
  const NoteLayout layout{20, 4, 2, 4, true};  // 40 x 16 pixels
  notes.texts = {
      {0, 0, NoteAnchor::kStart, 0, "first"},
      {4, 1, NoteAnchor::kStart, 1, "second"},   // row 0 is taken at column 2: row 1
      {8, 2, NoteAnchor::kStart, 0, "dropped"},  // no slack
      {39, 9, NoteAnchor::kEnd, 0, "end"},       // ends in the last column of row 2
      {20, 9, NoteAnchor::kMiddle, 0, "mid"},    // columns 9-11 of row 2
      {0, 9, NoteAnchor::kEnd, 0, "left"},       // moved in from the left edge
      {0, 12, NoteAnchor::kStart, 0, "x"},       // the footer's row: the footer wins
      {0, 99, NoteAnchor::kStart, 0, "below"},   // outside: left out
  };
  notes.footer = "foot";
  const std::vector<std::string> cells = NoteCells(notes, layout);
  EXPECT_EQ(Row(cells, 20, 0), "first               ");
  EXPECT_EQ(Row(cells, 20, 1), "  second            ");
  EXPECT_EQ(Row(cells, 20, 2), "left     mid     end");
  EXPECT_EQ(Row(cells, 20, 3), "foot                ");
}

// The text has 32 characters for 20 columns. The break falls between two factors and swallows the
// three spaces there, while those inside a line stay. Each part is centred on column 10 by itself:
// 19 characters start at column 1, 10 characters at column 5.
TEST(PlacedTexts, OneWiderThanTheScreenIsWrappedNotDropped) {
  GraphNotes notes;
  notes.texts = {{20, 0, NoteAnchor::kMiddle, 1, "gl = 4/3   gu = 5/4   G = 121/96"}};
  const std::vector<std::string> cells = NoteCells(notes, {20, 4, 2, 4, true});
  EXPECT_EQ(Row(cells, 20, 0), " gl = 4/3   gu = 5/4");
  EXPECT_EQ(Row(cells, 20, 1), "     G = 121/96     ");
}

TEST(PlacedTexts, ALabelIsBothItsNumbersOrNeitherAndIsCounted) {
  GraphNotes notes;
  const NoteLayout layout{30, 6, 2, 4, true};  // 60 x 24 pixels
  // The strength stands 4 pixels, one row, under its shift. The link with_next ties the two
  // together, so the strength must directly follow its shift in the list.
  auto label = [](int x, int y, const char* shift, const char* strength) {
    NoteText a{x, y, NoteAnchor::kMiddle, 0, shift};
    a.with_next = true;
    a.counted = true;
    return std::vector<NoteText>{a, NoteText{x, y + 4, NoteAnchor::kMiddle, 0, strength}};
  };
  notes.texts = {{0, 4, NoteAnchor::kStart, 0, "taken-------"}};  // row 1, columns 0-11
  for (const auto& l : {label(4, 0, "-4/3", "1/4"),    // its strength's row is taken
                        label(40, 0, "2/3", "1/2")}) {  // free
    notes.texts.insert(notes.texts.end(), l.begin(), l.end());
  }
  // The label that finds no room raises the count from 2 to 3: the pair counts once, not once for
  // each of its two texts.
  notes.left_out = NoteCount{59, 16, 2, true};  // two left out by the layout already
  const std::vector<std::string> cells = NoteCells(notes, layout);
  EXPECT_EQ(Row(cells, 30, 0), "                   2/3        ");
  EXPECT_EQ(Row(cells, 30, 1), "taken-------       1/2        ");
  EXPECT_NE(Row(cells, 30, 4).find("3 labels left out for room"), std::string::npos)
      << Row(cells, 30, 4);
  // Row 0 was free for the shift -4/3, so it would show here if the two texts were placed
  // independently.
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(Row(cells, 30, r).find("4/3"), std::string::npos) << "a shift without its strength";
  }
}

TEST(PlacedTexts, ATableShowsEveryRowOrCountsTheRest) {
  struct Case {
    int rows;          // the screen's
    const char* what;
  } cases[] = {
      {8, "every row: the head and three"},
      {4, "the head, one row, the count of two more"},
  };
  for (const Case& c : cases) {
    GraphNotes notes;
    NoteLayout layout{20, c.rows, 1, 1, true};
    // With cells of one pixel the table ends in column 19. Its lines are 11 characters wide, so it
    // starts at column 9. The lower limit 99 lies beyond both screens, so the screen's height
    // decides how many rows fit.
    notes.tables.push_back(NoteTable{19, 0, 99,
                                     {"      shift", "\u03c3\u207b     \u22125/2",
                                      "\u03c0         0", "\u03c3\u207a      5/2"}});
    const std::vector<std::string> cells = NoteCells(notes, layout);
    std::string all;
    for (int r = 0; r < c.rows; ++r) all += Row(cells, 20, r) + "\n";
    EXPECT_EQ(Row(cells, 20, 0), "               shift") << c.what;
    EXPECT_EQ(Row(cells, 20, 1), "         \u03c3\u207b     \u22125/2") << c.what;
    if (c.rows == 8) {
      EXPECT_EQ(Row(cells, 20, 2), "         \u03c0         0") << all;
      EXPECT_EQ(Row(cells, 20, 3), "         \u03c3\u207a      5/2") << all;
    } else {
      // The table's four lines do not fill the four rows: the count stands in row 2 and the last
      // row stays out of use. Three rows below the head less the one shown leave 2.
      EXPECT_EQ(Row(cells, 20, 2), "         \u2026 2 more   ") << all;
    }
  }
}

TEST(PlacedTexts, TheyStandInThePicturesCellsWhereverItIsPlaced) {
  // A picture of 10 x 4 cells centred on a screen of 30 x 8: its texts move with it.
  for (int origin : {0, 10}) {
    GraphNotes notes;
    NoteLayout layout{30, 8, 4, 4, true};
    layout.origin_col = origin;
    // Centring gives (30 - 10) / 2 = 10 columns and (8 - 4) / 2 = 2 rows, hence a fifth of the
    // column origin.
    layout.origin_row = origin / 5;
    notes.texts = {{8, 4, NoteAnchor::kStart, 0, "ab"}};  // cell (2, 1) of the picture
    notes.tables.push_back(NoteTable{39, 8, 12, {"xy"}});  // ends in its cell (9, 2)
    const std::vector<std::string> cells = NoteCells(notes, layout);
    EXPECT_EQ(Row(cells, 30, 1 + origin / 5).substr(origin + 2, 2), "ab") << origin;
    EXPECT_EQ(Row(cells, 30, 2 + origin / 5).substr(origin + 8, 2), "xy") << origin;
  }
}

TEST(ScriptsAsCharacters, WhereUnicodeHasThem) {
  Figure f;
  FigText t;
  // A script span is converted as a whole or not at all: "eff" stays although a subscript e
  // exists. The slash in "3/2" is passed through between the converted digits, and B has no
  // subscript.
  t.spans = {{"5", FigScript::kSup}, {"P", FigScript::kNormal}, {"1", FigScript::kSub},
             {"  g", FigScript::kNormal}, {"eff", FigScript::kSub}, {" ", FigScript::kNormal},
             {"3/2", FigScript::kSub}, {"o", FigScript::kSup}, {"B", FigScript::kSub}};
  f.texts.push_back(t);
  ScriptsAsCharacters(f);
  EXPECT_EQ(PlainText(f.texts[0]), "\u2075P\u2081  geff \u2083/\u2082\u1d52B");
  EXPECT_EQ(f.texts[0].spans[4].script, FigScript::kSub) << "no subscript f: left as it is";
}

// Pairs without a pattern are accepted too: the reason is then in the input's problem.
FigureInput Input(const char* pair) {
  Line line;
  line.origin.command_line = true;  // named as --line 1
  LineFromPair(1, pair, line);
  return FigureInputOfLine(line);
}

TEST(FigureOnASurface, CaptionAndFooterStandInTheCells) {
  RecordingDevice device;
  // The device's limits are the last valid coordinates: 80 * 2 - 1 = 159 and 24 * 4 - 1 = 95.
  device.max_x = 159;  // 80 x 24 braille cells
  device.max_y = 95;
  Surface s = SurfaceOfSize(&device, device.max_x, device.max_y);
  FigureScreen screen{"line 1 | 1 of 1", "keys", {}};
  const Figure f = LayoutFigure(Input("2S1/2 2P3/2"));
  DrawFigure(f, screen, s);
  ASSERT_EQ(device.notes.size(), 1u);
  const std::vector<std::string> cells = NoteCells(device.notes[0], {80, 24, 2, 4, true});
  std::string all;
  for (int r = 0; r < 24; ++r) all += Row(cells, 80, r) + "\n";
  EXPECT_NE(all.find("gl = 2"), std::string::npos) << all;
  EXPECT_NE(all.find("Runge notation (1) 3 5 / 3"), std::string::npos) << all;
  // The newline directly after the caption shows that it ends in the last column of its row.
  EXPECT_NE(all.find("line 1 | 1 of 1\n"), std::string::npos) << all;
  EXPECT_EQ(Row(cells, 80, 23).substr(0, 4), "keys");
  // Every line inside the part of the surface above the footer; the dashed
  // reference lines as dashes, so more lines than the figure has.
  EXPECT_GT(device.lines.size(), f.lines.size());
  for (const DrawnLine& l : device.lines) {
    for (int x : {l.x1, l.x2}) EXPECT_TRUE(x >= 0 && x <= device.max_x) << l;
    // One pixel beyond the figure's part is allowed for rounding.
    for (int y : {l.y1, l.y2}) EXPECT_TRUE(y >= 0 && y <= device.max_y * kFigureScreenPart + 1) << l;
  }
}

TEST(FigureOnASurface, ATransitionWithoutAPatternShowsItsReason) {
  RecordingDevice device;
  Surface s = SurfaceOfSize(&device, 639, 479);
  // An S term with spin 1/2 has only J = 1/2, so the lower level 2S3/2 cannot exist.
  const FigureInput in = Input("2S3/2 2P3/2");
  ASSERT_FALSE(in.problem.empty());
  DrawFigure(LayoutFigure(in), FigureScreen{}, s);
  ASSERT_EQ(device.notes.size(), 1u);
  bool reason = false;
  for (const NoteText& t : device.notes[0].texts) {
    reason |= t.text == "the lower level does not exist in LS coupling";
  }
  EXPECT_TRUE(reason);
}

TEST(FigureOnASurface, TheOverlayReplacesTheFigure) {
  RecordingDevice device;
  Surface s = SurfaceOfSize(&device, 639, 479);
  DrawFigure(LayoutFigure(Input("2S1/2 2P3/2")), FigureScreen{"", "f", {"one", "two"}}, s);
  EXPECT_TRUE(device.lines.empty());
  ASSERT_EQ(device.notes.size(), 1u);
  // Only the overlay's own lines are texts: the footer "f" is not among them.
  ASSERT_EQ(device.notes[0].texts.size(), 2u);
  EXPECT_EQ(device.notes[0].texts[0].text, "one");
  EXPECT_LT(device.notes[0].texts[0].y, device.notes[0].texts[1].y);
}

}  // namespace
}  // namespace zeeman
