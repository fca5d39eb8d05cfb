// The plot's geometry: where a pattern's positions and intensities land on a
// surface, and the axis the bars stand on.  The one place that knows the
// domain's axis; devices draw the lines and ticks they are given.
//
// The screen spans positions -kScreenEdge to +kScreenEdge normal splittings
// across, centre at MidX; an intensity of 1 is half the screen's height,
// upward from the axis at MidY.  The axis runs from -kAxisEnd to +kAxisEnd
// with a tick at every whole normal splitting, numbered.
#pragma once

#include <vector>

#include "graph/graph_device.h"
#include "graph/graph_notes.h"
#include "core/pattern.h"

namespace zeeman {

inline constexpr Real kScreenEdge = 5.0;
inline constexpr int kAxisEnd = 4;

// Screens with fewer pixel rows than this keep weak components visible.
inline constexpr int kSmallScreenRows = 200;

// The pixel column of position x and the pixel row of intensity y:
// Round(MidX + (x / 5) * (MaxX >> 1)) and Round(MidY + (y / -1) * (MaxY >> 1)),
// halves away from zero, as 16-bit coordinates.
int PlotX(const Surface& surface, Real x);
int PlotY(const Surface& surface, Real y);

// The ticks of the axis, -kAxisEnd ... kAxisEnd, at their columns.
std::vector<NoteTick> AxisTicks(const Surface& surface);

// The length of a tick mark below the axis in pixels: a hundredth of the
// screen's height, 1 to 6; none (0) on screens under 60 pixel rows.
int TickLength(const Surface& surface);

}  // namespace zeeman
