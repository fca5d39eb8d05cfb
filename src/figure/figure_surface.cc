#include "figure/figure_surface.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "graph/graph.h"

namespace zeeman {

namespace {

struct Scaler {
  double sx, sy;
  int X(double x) const { return static_cast<int>(std::lround(x * sx)); }
  int Y(double y) const { return static_cast<int>(std::lround(y * sy)); }
};

Scaler ScalerOf(const Figure& f, const Surface& s) {
  double w = f.width > 0 ? f.width : kFigureWidth;
  double h = f.height > 0 ? f.height : kFigureHeight;
  return Scaler{s.MaxX / w, s.MaxY * kFigureScreenPart / h};
}

// The order texts are placed in: what must be read first.
int Rank(FigRole role) {
  switch (role) {
    case FigRole::kCaption: return 0;
    case FigRole::kMessage: return 1;
    case FigRole::kHalf: return 2;
    case FigRole::kTickNumber: return 3;
    case FigRole::kUnit: return 4;
    case FigRole::kLegend: return 5;
    case FigRole::kTable: return 6;
    case FigRole::kLabelShift: return 7;
    case FigRole::kLabelStrength: return 8;
    case FigRole::kNote: return 9;
    case FigRole::kTableNote: return 9;
  }
  return 10;
}

NoteAnchor AnchorOf(FigAnchor a) {
  switch (a) {
    case FigAnchor::kStart: return NoteAnchor::kStart;
    case FigAnchor::kMiddle: return NoteAnchor::kMiddle;
    case FigAnchor::kEnd: return NoteAnchor::kEnd;
  }
  return NoteAnchor::kStart;
}

// The figure's note size (its labels').
constexpr double kNoteSize = 10;

int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The table's rows in columns of characters: the kind to the left, the
// numbers to the right, two blanks between.
std::vector<std::string> TableRows(const FigTable& t) {
  std::vector<int> width;
  for (const auto& row : t.rows) {
    if (width.size() < row.size()) width.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], CodePoints(row[c]));
  }
  std::vector<std::string> out;
  for (const auto& row : t.rows) {
    std::string line;
    for (std::size_t c = 0; c < width.size(); ++c) {
      const std::string cell = c < row.size() ? row[c] : "";
      std::string pad(static_cast<std::size_t>(width[c] - CodePoints(cell)), ' ');
      if (c > 0) line += "  ";
      line += c == 0 ? cell + pad : pad + cell;
    }
    out.push_back(line);
  }
  return out;
}

// Draws a line of the figure; a dashed style as dashes of `dash` figure
// units with gaps of `gap`.
void DrawFigLine(const FigLine& l, const Scaler& sc, const Surface& s) {
  double dash = 0, gap = 0;
  if (l.style == FigStyle::kReference) dash = 8, gap = 5;
  if (l.style == FigStyle::kCentre) dash = 12, gap = 6;
  // On a coarse screen (cells: a pixel is more than 2 units) a dash of one
  // pixel and a gap of three: a line of dots that no bar is mistaken for.
  const double per_pixel = 1 / std::max(std::min(sc.sx, sc.sy), 1e-9);
  if (per_pixel > 2) {
    dash = per_pixel * 0.5;
    gap = per_pixel * 3;
  }
  double len = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
  if (l.style != FigStyle::kReference && l.style != FigStyle::kCentre) {
    DrawLine(s, sc.X(l.x1), sc.Y(l.y1), sc.X(l.x2), sc.Y(l.y2));
    return;
  }
  double ux = (l.x2 - l.x1) / len, uy = (l.y2 - l.y1) / len;
  for (double t = 0; t < len; t += dash + gap) {
    double e = std::min(t + dash, len);
    DrawLine(s, sc.X(l.x1 + ux * t), sc.Y(l.y1 + uy * t), sc.X(l.x1 + ux * e),
         sc.Y(l.y1 + uy * e));
  }
}

// The character that stands for `cp` (one character of UTF-8) in the
// script, or "" where there is none.
std::string ScriptChar(const std::string& cp, FigScript script) {
  static const char* const kSupDigits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                           "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  static const char* const kSubDigits[] = {"\u2080", "\u2081", "\u2082", "\u2083", "\u2084",
                                           "\u2085", "\u2086", "\u2087", "\u2088", "\u2089"};
  static const std::pair<const char*, const char*> kSup[] = {
      {"+", "\u207a"}, {"-", "\u207b"}, {"\u2212", "\u207b"}, {"n", "\u207f"}, {"i", "\u2071"},
      {"o", "\u1d52"}, {"*", "*"}};
  static const std::pair<const char*, const char*> kSub[] = {
      {"+", "\u208a"}, {"-", "\u208b"}, {"\u2212", "\u208b"}, {"/", "/"}, {"a", "\u2090"},
      {"e", "\u2091"}, {"o", "\u2092"}, {"x", "\u2093"}, {"h", "\u2095"}, {"k", "\u2096"},
      {"l", "\u2097"}, {"m", "\u2098"}, {"n", "\u2099"}, {"p", "\u209a"}, {"s", "\u209b"},
      {"t", "\u209c"}, {"i", "\u1d62"}, {"r", "\u1d63"}, {"u", "\u1d64"}, {"v", "\u1d65"}};
  if (cp.size() == 1 && cp[0] >= '0' && cp[0] <= '9') {
    return (script == FigScript::kSup ? kSupDigits : kSubDigits)[cp[0] - '0'];
  }
  if (script == FigScript::kSup) {
    for (const auto& [from, to] : kSup) if (cp == from) return to;
  } else {
    for (const auto& [from, to] : kSub) if (cp == from) return to;
  }
  return "";
}

// The span in script characters, or nullopt where one has none.
std::optional<std::string> InScript(const std::string& text, FigScript script) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    std::string c = ScriptChar(text.substr(i, n), script);
    if (c.empty()) return std::nullopt;
    out += c;
    i += n;
  }
  return out;
}

}  // namespace

void ScriptsAsCharacters(Figure& f) {
  for (FigText& t : f.texts) {
    for (FigSpan& span : t.spans) {
      if (span.script == FigScript::kNormal) continue;
      if (std::optional<std::string> s = InScript(span.text, span.script)) {
        span.text = *s;
        span.script = FigScript::kNormal;
      }
    }
  }
}

GraphNotes FigureNotes(const Figure& f, const FigureScreen& screen, const Surface& s) {
  GraphNotes notes;
  notes.footer = screen.footer;
  if (!screen.status.empty()) {
    notes.texts.push_back(NoteText{s.MaxX, 0, NoteAnchor::kEnd, 0, screen.status});
  }
  if (!screen.overlay.empty()) {
    int n = static_cast<int>(screen.overlay.size());
    for (int i = 0; i < n; ++i) {
      int y = static_cast<int>(std::lround(s.MaxY * kFigureScreenPart * (i + 2) / (n + 3)));
      notes.texts.push_back(NoteText{s.MaxX / 8, y, NoteAnchor::kStart, 1, screen.overlay[i]});
    }
    return notes;
  }
  Scaler sc = ScalerOf(f, s);
  // The table in rows of cells; the figure's own table texts and counts
  // are the box's, not the screen's.
  if (!f.table.rows.empty()) {
    notes.tables.push_back(NoteTable{sc.X(f.table.x1), sc.Y(f.table.top - 0.35 * f.table.size),
                                     sc.Y(f.table.bottom), TableRows(f.table)});
  }
  notes.left_out = NoteCount{sc.X(f.note_x), sc.Y(f.note_y - 0.35 * kNoteSize), f.labels_left_out,
                             true};
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < f.texts.size(); ++i) {
    FigRole role = f.texts[i].role;
    if (role == FigRole::kTable || role == FigRole::kTableNote || role == FigRole::kNote) continue;
    if (role == FigRole::kLabelStrength && i > 0 && f.texts[i - 1].role == FigRole::kLabelShift) {
      continue;  // goes with its shift
    }
    order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&f](std::size_t a, std::size_t b) {
    return Rank(f.texts[a].role) < Rank(f.texts[b].role);
  });
  auto note = [&sc](const FigText& t, int slack) {
    // The row of the glyphs' middle, not of the baseline.
    return NoteText{sc.X(t.x), sc.Y(t.y - 0.35 * t.size), AnchorOf(t.anchor), slack, PlainText(t)};
  };
  for (std::size_t i : order) {
    const FigText& t = f.texts[i];
    if (PlainText(t).empty()) continue;
    bool first = t.role == FigRole::kCaption || t.role == FigRole::kMessage;
    // The legend's and key's lines may go a row down where a coarse screen
    // puts two of them in one row.
    notes.texts.push_back(note(t, first ? 2 : t.role == FigRole::kLegend ? 1 : 0));
    if (t.role != FigRole::kLabelShift) continue;
    notes.texts.back().counted = true;
    if (i + 1 < f.texts.size() && f.texts[i + 1].role == FigRole::kLabelStrength) {
      notes.texts.back().with_next = true;
      notes.texts.push_back(note(f.texts[i + 1], 0));
    }
  }
  return notes;
}

void DrawFigure(const Figure& f, const FigureScreen& screen, const Surface& s) {
  if (screen.overlay.empty()) {
    Scaler sc = ScalerOf(f, s);
    for (const FigLine& l : f.lines) DrawFigLine(l, sc, s);
  }
  AnnotateGraph(s, FigureNotes(f, screen, s));
}

}  // namespace zeeman
