#include "figure/figure_surface.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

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
  std::vector<const FigText*> order;
  for (const FigText& t : f.texts) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(), [](const FigText* a, const FigText* b) {
    return Rank(a->role) < Rank(b->role);
  });
  for (const FigText* t : order) {
    std::string text = PlainText(*t);
    if (text.empty()) continue;
    bool first = t->role == FigRole::kCaption || t->role == FigRole::kMessage;
    // The row of the glyphs' middle, not of the baseline.
    int y = sc.Y(t->y - 0.35 * t->size);
    notes.texts.push_back(NoteText{sc.X(t->x), y, AnchorOf(t->anchor), first ? 2 : 0, text});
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
