// The bar diagram of one pattern: an axis and, for every component, two bars
// at plus and minus its position, pi upward and sigma downward, each as long
// as the component's relative intensity, drawn on the surface given, in the
// geometry of batch/geometry.h.
#pragma once

#include "batch/geometry.h"
#include "graph/graph_device.h"
#include "core/pattern.h"

namespace zeeman {

void PlotPattern(const TRunge& pattern, const Surface& surface);

// The vertical bar from intensity y1 to y2 at position x.
void VBar(const Surface& surface, Real y1, Real y2, Real x);

// The horizontal line from position x1 to x2 at intensity y.
void HLine(const Surface& surface, Real x1, Real x2, Real y);

}  // namespace zeeman
