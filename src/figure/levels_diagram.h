// The levels of a line's two terms against the field (the Paschen-Back
// diagram) as an SVG document: the upper term above, the lower below, each
// state's energy less its term's lowest zero-field level (cm^-1) from B = 0
// to 1.5 times the given field, the given field marked by a dashed line.
// Pure: the text is returned.
#pragma once

#include <string>
#include <string_view>

#include "field/paschen_back.h"

namespace zeeman {

// The diagram of the two terms up to 1.5 `field_G` (a field of 0 draws up
// to 1 kG), captioned with `caption` (UTF-8, escaped here).  The width and
// height are kDiagramWidth x kDiagramHeight; every coordinate lies inside.
inline constexpr int kDiagramWidth = 800;
inline constexpr int kDiagramHeight = 500;
std::string LevelsDiagramSvg(const LsTerm& lower, const LsTerm& upper, double field_G, double gs,
                             std::string_view caption);

}  // namespace zeeman
