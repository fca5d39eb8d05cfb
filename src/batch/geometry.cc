#include "batch/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace zeeman {

namespace {

// Intensities are scaled by -1: y grows downward on the screen.
constexpr Real kIntensityScale = -1.0;

// Pixel coordinates of a pattern point, in Real arithmetic in this order:
// value / scale, times the half-size, plus the centre; rounded with halves
// away from zero and used as a 16-bit coordinate.
int Pixel(Real value, Real scale, int mid, int max) {
  Real pixel = mid + (value / scale) * (max >> 1);
  return static_cast<std::int16_t>(std::lround(pixel));
}

}  // namespace

int PlotX(const Surface& s, Real x) { return Pixel(x, kScreenEdge, s.MidX, s.MaxX); }
int PlotY(const Surface& s, Real y) { return Pixel(y, kIntensityScale, s.MidY, s.MaxY); }

std::vector<NoteTick> AxisTicks(const Surface& surface) {
  std::vector<NoteTick> ticks;
  for (int n = -kAxisEnd; n <= kAxisEnd; ++n) {
    ticks.push_back({PlotX(surface, n), std::to_string(n)});
  }
  return ticks;
}

int TickLength(const Surface& surface) {
  int height = surface.MaxY + 1;
  return height >= 60 ? std::clamp(height / 100, 1, 6) : 0;
}

}  // namespace zeeman
