// The annotation layer of the graphics screen.
//
// Beside the kernel's lines a device draws the notes of the picture: a
// caption, tick marks and numbers under the axis, the labels of the two
// halves, a mark at each edge counting the components that lie off the
// screen, a footer hint, and single pixels that keep weak components visible.
// The notes are made from the pattern by the display layer and handed to the
// device whole (AnnotateGraph, graph/graph.h); they never pass through
// Line, so the lines of a picture stay exactly what the plot draws.  Where
// the ticks stand and what they say is the display's (batch/geometry.h):
// a device draws the ticks it is given.
//
// Texts are in the terminal's charset (UTF-8, or plain ASCII otherwise); one
// character takes one cell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeeman {

struct NotePixel {
  int x, y;
  bool operator==(const NotePixel&) const = default;
};

// A tick mark under the axis and its number.
struct NoteTick {
  int x = 0;         // pixel column
  std::string text;  // ends in the tick's column
  bool operator==(const NoteTick&) const = default;
};

// A text anywhere in the picture (a figure's labels).  It stands in the
// cell row that holds pixel row `y` and starts at (kStart), is centred on
// (kMiddle) or ends at (kEnd) the cell column of pixel column `x`, moved in
// from an edge it would pass.  Where a cell it needs, or the cell on either
// side of them, is taken by an earlier text of the list it goes down to the
// first free row at most `slack` rows below, or is left out.  A text wider
// than the screen is broken at blanks into lines placed one under the
// other.  A text with
// `with_next` and the text after it are one label (a bar's shift and its
// strength): the second stands in the row right under the first, each at
// its own column, both keep two blanks from any other text, and both are
// written or neither, so that no number is ever shown beside another's
// partner.
enum class NoteAnchor { kStart, kMiddle, kEnd };
struct NoteText {
  int x = 0, y = 0;
  NoteAnchor anchor = NoteAnchor::kStart;
  int slack = 0;
  std::string text;
  bool with_next = false;
  // A label: when it is left out, the count of `left_out` says so.
  bool counted = false;
  bool operator==(const NoteText&) const = default;
};

// A table set in rows of cells: its rows (of equal length in characters)
// one under the other from the row of pixel row `y` on, none in a row
// below that of pixel row `y_last`, each ending in the column of pixel
// column `x` (moved in from the left edge).  A row stops where it would
// cover the picture or an earlier note; where rows are left so, the last
// row shown says how many ("… 2 more").  Written before the texts.
struct NoteTable {
  int x = 0, y = 0, y_last = 0;
  std::vector<std::string> rows;
  bool operator==(const NoteTable&) const = default;
};

// The note that counts the labels left out: `known` already left out
// (the layout's), and every counted text that finds no room, written after
// the texts as "N label left out for room" / "N labels ...", ending at the
// column of pixel column `x` in the row of pixel row `y` (or the first free
// one of the two below, else over whatever is there).  None for 0.
struct NoteCount {
  int x = 0, y = 0;
  int known = 0;
  bool shown = false;  // false: no count at all
  bool operator==(const NoteCount&) const = default;
};

struct GraphNotes {
  std::string caption;    // top row
  std::string beyond;     // second row: where the components off the screen lie ("" = none)
  int beyond_count = 0;   // lines beyond each edge (the pattern is symmetric)
  int axis_y = 0;         // pixel row of the axis
  std::vector<NoteTick> ticks;  // left to right
  int tick_len = 0;       // length of a tick mark below the axis, pixels (0 = none)
  std::vector<NotePixel> dots;  // pixels lit besides the lines
  std::string pi_label;   // beside the upper half
  std::string sigma_label;  // beside the lower half
  std::string footer;     // bottom row ("" = none)
  std::vector<NoteText> texts;  // in order, before the footer
  std::vector<NoteTable> tables;
  NoteCount left_out;
};

// Where a device puts the texts.  Rows and columns count character cells of
// `cell_w` x `cell_h` pixels on a screen of `cols` x `rows` cells.
struct NoteLayout {
  int cols = 0;
  int rows = 0;
  int cell_w = 1;
  int cell_h = 1;
  // True: caption, beyond, tick numbers and footer go into the screen's own
  // rows (first, second, last but one, last).  False (a text frame): they
  // are written as lines around it (NoteCaptionLines, TickLine) and only the
  // labels and edge marks go into the cells.
  bool inline_rows = true;
  // True: the caption wraps at blanks onto as many rows as it needs (the
  // line of positions off the screen follows it) instead of being cut at the
  // right edge.
  bool wrap = false;
  // True: the tick numbers stand in the row right under the axis, each one
  // lower where that row would cover the picture there (and left out where
  // no row above the last but one is free), instead of on the last row but
  // one; TickLine is then not used.
  bool ticks_under_axis = false;
  // The cell of the picture's pixel (0, 0): the picture may be smaller than
  // the screen and centred on it.
  int origin_col = 0;
  int origin_row = 0;
  int picture_cols = 0;  // its width in cells (0: to the right edge)
  // True: the marks of the components off the screen stand one column in
  // from the picture's edges, so that a component at the edge (exactly
  // +-5) stays visible beside them.
  bool marks_inside = false;
  // True where a cell of the screen shows the picture (null: nowhere).
  std::function<bool(int col, int row)> picture = nullptr;
};

// The text of every cell the notes cover, row by row (cols * rows entries,
// "" where a cell keeps its picture).  Nothing lands outside the screen, and
// the bottom-right cell is never used.
std::vector<std::string> NoteCells(const GraphNotes& notes, const NoteLayout& layout);

// Lights the tick marks through `set`, which clips.  An image draws them
// dim, apart from the bars; a screen of cells does not draw them at all (a
// dot of a tick would look like a weak sigma component), its numbers mark
// the places.
template <typename SetPixel>
void DrawNoteTicks(const GraphNotes& notes, SetPixel set) {
  for (const NoteTick& tick : notes.ticks) {
    for (int d = 1; d <= notes.tick_len; ++d) set(tick.x, notes.axis_y + d);
  }
}

// Lights the pixels that keep weak components visible through `set`.
template <typename SetPixel>
void DrawNoteDots(const GraphNotes& notes, SetPixel set) {
  for (const NotePixel& p : notes.dots) set(p.x, p.y);
}

// Lights the notes' pixels (tick marks and dots) through `set`, which clips.
template <typename SetPixel>
void DrawNotePixels(const GraphNotes& notes, SetPixel set) {
  DrawNoteTicks(notes, set);
  DrawNoteDots(notes, set);
}

// `text` in lines of at most `cols` characters, broken at blanks (a word
// longer than a line is cut into pieces); at least one line.
std::vector<std::string> WrapText(std::string_view text, int cols);

// The line of tick numbers, `cols` cells wide without trailing blanks: each
// number ends in the column of its tick, and a later one is written over an
// earlier one where they meet.
std::string TickLine(const GraphNotes& notes, int cols, int cell_w);

// Splits UTF-8 text into its characters (a malformed byte is one character).
std::vector<std::string_view> Utf8Chars(std::string_view text);

}  // namespace zeeman
