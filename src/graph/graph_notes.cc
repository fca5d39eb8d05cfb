#include "graph/graph_notes.h"

#include <algorithm>

namespace zeeman {

namespace {

// Cells of one screen, with writes outside it (and into the bottom-right
// cell) dropped.
struct CellGrid {
  const NoteLayout& layout;
  std::vector<std::string>& cells;

  void Put(int row, int col, std::string_view text) {
    if (row < 0 || row >= layout.rows || col < 0 || col >= layout.cols) return;
    if (row + 1 == layout.rows && col + 1 == layout.cols) return;
    cells[static_cast<std::size_t>(row) * layout.cols + col] = std::string(text);
  }
  // Writes `text` from column `col` on, as far as the row reaches.
  void Write(int row, int col, std::string_view text) {
    for (std::string_view ch : Utf8Chars(text)) Put(row, col++, ch);
  }
};

int CellOf(int pixel, int cell) { return cell > 0 ? pixel / cell : pixel; }

std::string Count(int n) { return std::to_string(n); }

}  // namespace

std::vector<std::string_view> Utf8Chars(std::string_view text) {
  std::vector<std::string_view> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t end = i + 1;
    while (end < text.size() && end < i + n &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
    chars.push_back(text.substr(i, end - i));
    i = end;
  }
  return chars;
}

std::vector<std::string> WrapText(std::string_view text, int cols) {
  std::vector<std::string> lines;
  std::vector<std::string_view> chars = Utf8Chars(text);
  const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
  std::size_t at = 0;
  while (at < chars.size()) {
    std::size_t end = std::min(at + width, chars.size());
    if (end < chars.size() && chars[end] != " ") {
      // Break at the last blank of the line, if it has one.
      std::size_t blank = end;
      while (blank > at && chars[blank - 1] != " ") --blank;
      if (blank > at) end = blank - 1;
    }
    std::string line;
    for (std::size_t k = at; k < end; ++k) line += chars[k];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    at = end;
    while (at < chars.size() && chars[at] == " ") ++at;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

namespace {

// Free for a note: on the screen, not written yet and not the picture.
bool Free(const CellGrid& grid, int row, int col) {
  const NoteLayout& layout = grid.layout;
  if (row < 0 || row >= layout.rows || col < 0 || col >= layout.cols) return false;
  if (!grid.cells[static_cast<std::size_t>(row) * layout.cols + col].empty()) return false;
  return !layout.picture || !layout.picture(col, row);
}

// Each tick's number ends in its column, in the first row from under the
// axis down to `last` where it covers neither the picture nor another note.
void TicksUnderAxis(const GraphNotes& notes, CellGrid& grid, int axis_row, int last) {
  const NoteLayout& layout = grid.layout;
  for (const NoteTick& tick : notes.ticks) {
    const int len = static_cast<int>(tick.text.size());
    const int end = layout.origin_col + CellOf(tick.x, layout.cell_w);
    const int start = end - len + 1;
    for (int row = axis_row + 1; row <= last; ++row) {
      bool free = true;
      for (int col = start; col <= end && free; ++col) free = Free(grid, row, col);
      if (!free) continue;
      grid.Write(row, start, tick.text);
      break;
    }
  }
}

// The cells the placed notes (tables, texts, the count) have taken.
struct Placer {
  const NoteLayout& layout;
  CellGrid& grid;
  std::vector<bool> taken;

  // The column where `n` characters at pixel column x with `anchor` start,
  // moved in from the screen's edges.
  int StartCol(int x, NoteAnchor anchor, int n) const {
    int col = layout.origin_col + CellOf(x, layout.cell_w);
    if (anchor == NoteAnchor::kMiddle) col -= n / 2;
    if (anchor == NoteAnchor::kEnd) col -= n - 1;
    return std::clamp(col, 0, std::max(layout.cols - n, 0));
  }
  int RowOf(int y) const { return layout.origin_row + CellOf(y, layout.cell_h); }
  // Free, with `margin` blanks on either side so that two texts do not run
  // together.
  bool Fits(int row, int col, int n, int margin = 1) const {
    if (row < 0 || row >= layout.rows || n > layout.cols) return false;
    std::size_t at = static_cast<std::size_t>(row) * layout.cols;
    for (int k = col - margin; k < col + n + margin; ++k) {
      if (k >= 0 && k < layout.cols && taken[at + k]) return false;
    }
    return true;
  }
  // Free of the picture's lit cells too.
  bool Clear(int row, int col, int n) const {
    if (!Fits(row, col, n)) return false;
    for (int k = col; k < col + n; ++k) {
      if (layout.picture && layout.picture(k, row)) return false;
    }
    return true;
  }
  void Take(int row, int col, std::string_view text) {
    int n = static_cast<int>(Utf8Chars(text).size());
    std::size_t at = static_cast<std::size_t>(row) * layout.cols;
    for (int k = col; k < col + n && k < layout.cols; ++k) taken[at + k] = true;
    grid.Write(row, col, text);
  }
};

int Chars(std::string_view text) { return static_cast<int>(Utf8Chars(text).size()); }

// Places one text, or with `next` a label of two rows; false when it finds
// no room.
bool PlaceText(Placer& p, const NoteText& t, const NoteText* next) {
  int n = Chars(t.text);
  if (n == 0 || n > p.layout.cols) return false;
  int col = p.StartCol(t.x, t.anchor, n);
  int n2 = next ? Chars(next->text) : 0;
  int col2 = next ? p.StartCol(next->x, next->anchor, n2) : 0;
  if (next && n2 > p.layout.cols) return false;
  int row0 = p.RowOf(t.y);
  // A label's two numbers keep two blanks from any other text, so that
  // neither reads as a neighbour's.
  const int margin = next ? 2 : 1;
  for (int row = row0; row <= row0 + std::max(t.slack, 0); ++row) {
    if (row < 0 || row >= p.layout.rows) break;
    if (!p.Fits(row, col, n, margin)) continue;
    if (next && n2 > 0 && !p.Fits(row + 1, col2, n2, margin)) continue;
    p.Take(row, col, t.text);
    if (next && n2 > 0) p.Take(row + 1, col2, next->text);
    return true;
  }
  return false;
}

// Writes a table's rows down from its first row while they find room; the
// last row shown counts those that did not.
void PlaceTable(Placer& p, const NoteTable& t) {
  if (t.rows.empty()) return;
  const int first = p.RowOf(t.y);
  const int last = std::min(p.RowOf(t.y_last), p.layout.rows - 2);
  const int total = static_cast<int>(t.rows.size());
  int n = Chars(t.rows[0]);
  int col = p.StartCol(t.x, NoteAnchor::kEnd, n);
  int fit = 0;
  while (fit < total && first + fit <= last && p.Clear(first + fit, col, n)) ++fit;
  if (fit == total) {
    for (int i = 0; i < total; ++i) p.Take(first + i, col, t.rows[i]);
    return;
  }
  if (fit == 0) return;
  for (int i = 0; i + 1 < fit; ++i) p.Take(first + i, col, t.rows[i]);
  p.Take(first + fit - 1, col, "\u2026 " + std::to_string(total - fit + 1) + " more");
}

std::string LeftOutText(int n) {
  return std::to_string(n) + (n == 1 ? " label" : " labels") + " left out for room";
}

// A text wider than the screen, in lines broken at blanks, one row under
// the other (each placed as a text of its own).
bool PlaceWrapped(Placer& p, const NoteText& t) {
  bool all = true;
  int row_y = t.y;
  for (const std::string& line : WrapText(t.text, p.layout.cols)) {
    NoteText piece = t;
    piece.text = line;
    piece.y = row_y;
    all = PlaceText(p, piece, nullptr) && all;
    row_y += p.layout.cell_h;
  }
  return all;
}

// The texts, then the count of the labels left out.
void PlaceTexts(Placer& p, const GraphNotes& notes) {
  int left_out = notes.left_out.known;
  for (std::size_t i = 0; i < notes.texts.size(); ++i) {
    const NoteText& t = notes.texts[i];
    if (!t.with_next && Chars(t.text) > p.layout.cols) {
      PlaceWrapped(p, t);
      continue;
    }
    const NoteText* next = t.with_next && i + 1 < notes.texts.size() ? &notes.texts[i + 1] : nullptr;
    if (!PlaceText(p, t, next) && t.counted) ++left_out;
    if (next) ++i;
  }
  if (!notes.left_out.shown || left_out == 0) return;
  const std::string text = LeftOutText(left_out);
  const int n = Chars(text);
  const int col = p.StartCol(notes.left_out.x, NoteAnchor::kEnd, n);
  const int row0 = std::clamp(p.RowOf(notes.left_out.y), 0, std::max(p.layout.rows - 2, 0));
  for (int row = row0; row <= row0 + 2; ++row) {
    if (row < p.layout.rows - 1 && p.Fits(row, col, n)) {
      p.Take(row, col, text);
      return;
    }
  }
  p.Take(row0, col, text);  // said over what is there rather than not at all
}

}  // namespace

std::vector<std::string> NoteCells(const GraphNotes& notes, const NoteLayout& layout) {
  std::vector<std::string> cells(static_cast<std::size_t>(std::max(layout.cols, 0)) *
                                 std::max(layout.rows, 0));
  CellGrid grid{layout, cells};
  int axis_row = layout.origin_row + CellOf(notes.axis_y, layout.cell_h);
  int left = layout.origin_col;
  int right = layout.picture_cols > 0 ? left + layout.picture_cols : layout.cols;
  const int in = layout.marks_inside ? 1 : 0;
  // The labels two rows off the axis, in the second column.
  grid.Write(axis_row - 2, left + 1, notes.pi_label);
  grid.Write(axis_row + 2, left + 1, notes.sigma_label);
  if (notes.beyond_count > 0) {
    std::string lower = "<" + Count(notes.beyond_count);
    std::string upper = Count(notes.beyond_count) + ">";
    grid.Write(axis_row, left + in, lower);
    grid.Write(axis_row, right - in - static_cast<int>(upper.size()), upper);
  }
  Placer placer{layout, grid, std::vector<bool>(cells.size())};
  for (const NoteTable& t : notes.tables) PlaceTable(placer, t);
  PlaceTexts(placer, notes);
  if (!layout.inline_rows) {
    if (layout.ticks_under_axis) TicksUnderAxis(notes, grid, axis_row, layout.rows - 1);
    return cells;
  }
  int row = 0;
  if (layout.wrap) {
    for (const std::string& line : WrapText(notes.caption, layout.cols)) grid.Write(row++, 0, line);
    if (!notes.beyond.empty()) {
      for (const std::string& line : WrapText(notes.beyond, layout.cols)) grid.Write(row++, 0, line);
    }
  } else {
    grid.Write(0, 0, notes.caption);
    grid.Write(1, 0, notes.beyond);
  }
  if (layout.ticks_under_axis) {
    TicksUnderAxis(notes, grid, axis_row, layout.rows - 2);
  } else {
    std::string ticks = TickLine(notes, layout.cols, layout.cell_w);
    // Only the numbers: the blanks of the tick line keep the picture.
    for (int col = 0; col < static_cast<int>(ticks.size()); ++col) {
      if (ticks[col] != ' ') grid.Put(layout.rows - 2, col, std::string_view(&ticks[col], 1));
    }
  }
  grid.Write(layout.rows - 1, 0, notes.footer);
  return cells;
}

std::string TickLine(const GraphNotes& notes, int cols, int cell_w) {
  std::string line(static_cast<std::size_t>(std::max(cols, 0)), ' ');
  for (const NoteTick& tick : notes.ticks) {
    std::string_view text = tick.text;
    int end = CellOf(tick.x, cell_w);  // the column of the last character
    int start = end - static_cast<int>(text.size()) + 1;
    for (std::size_t k = 0; k < text.size(); ++k) {
      int col = start + static_cast<int>(k);
      if (col >= 0 && col < cols) line[col] = text[k];
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace zeeman
