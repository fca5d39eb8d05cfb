/*
 * Draws the axis, then a mirrored pair of bars per component, with PlotX and PlotY turning pattern
 * values into pixels.
 */
#include "batch/plot.h"

#include "graph/graph.h"

namespace zeeman {

void VBar(const Surface& s, Real y1, Real y2, Real x) {
  DrawLine(s, PlotX(s, x), PlotY(s, y1), PlotX(s, x), PlotY(s, y2));
}

void HLine(const Surface& s, Real x1, Real x2, Real y) {
  DrawLine(s, PlotX(s, x1), PlotY(s, y), PlotX(s, x2), PlotY(s, y));
}

void PlotPattern(const TRunge& pattern, const Surface& s) {
  HLine(s, -kAxisEnd, kAxisEnd, 0.0);
  for (int i = 0; i < pattern.NPI; ++i) {
    VBar(s, 0.0, pattern.Inten[i], pattern.Shift[i]);
    VBar(s, 0.0, pattern.Inten[i], -pattern.Shift[i]);
  }
  // Sigma components follow the pi ones: with NPI 2 and NCOMP 5, entries 2 to 4 hang downward.
  for (int i = pattern.NPI; i < pattern.NCOMP; ++i) {
    VBar(s, 0.0, -pattern.Inten[i], pattern.Shift[i]);
    VBar(s, 0.0, -pattern.Inten[i], -pattern.Shift[i]);
  }
}

}  // namespace zeeman
