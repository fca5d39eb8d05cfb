// The bar diagram of one pattern: an axis and, for every component, two bars
// at plus and minus its position, pi upward and sigma downward, each as long
// as the component's relative intensity (1 = half the screen height).  The
// screen spans positions -5 to +5.
#pragma once

#include "display/graphics.h"
#include "pattern/pattern.h"

namespace zeeman {

void PlotPattern(const TRunge& pattern, const GraphScreen& screen);

// The pixel column of position x and the pixel row of intensity y:
// Round(MidX + (x / 5) * (MaxX >> 1)) and Round(MidY + (y / -1) * (MaxY >> 1)),
// halves away from zero.
int PlotX(const GraphScreen& screen, Real x);
int PlotY(const GraphScreen& screen, Real y);

// The vertical bar from intensity y1 to y2 at position x.
void VBar(const GraphScreen& screen, Real y1, Real y2, Real x);

// The horizontal line from position x1 to x2 at intensity y.
void HLine(const GraphScreen& screen, Real x1, Real x2, Real y);

}  // namespace zeeman
