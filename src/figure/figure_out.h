// The figure of one transition from its parsed levels, as SVG text or a
// file: what the figure and the export compute for it put together.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "figure/figure.h"
#include "core/transition.h"
#include "line/line_record.h"

namespace zeeman {

// What the levels do not tell: how the transition is named and where it
// comes from, and the optional wavelength and field.  Texts are UTF-8 (a
// KAPTST.DAT line's designations are code page 866: convert them first).
struct FigureSource {
  std::string lower, upper;  // as written; empty: the term symbols ("5P1")
  std::string source;        // "line 3"; may be empty
  std::optional<double> wavelength;
  std::string wavelength_unit;  // as the line lists give it: "Å air", "nm vacuum"
  std::optional<double> field_gauss;
};

// The figure's input of an exported record: its factors, components, g_eff,
// G and Runge notation, or the reason why it has no pattern (a line that
// does not parse among them, a line list's own reason first); names and wavelength from `src` (the term
// symbols where `src` names no levels).
FigureInput FigureInputOfRecord(const ExportRecord& r, const FigureSource& src);

// The figure's input: the exact components, the factors g_l, g_u (none for
// a level that cannot exist), g_eff and G, the report's Runge notation
// (where the report has a pattern), or the reason why there is no pattern.
FigureInput FigureInputOf(const Transition& t, const FigureSource& src);

// Whether the transition has a pattern to draw.
bool HasFigurePattern(const Transition& t);

// The SVG document of the transition's figure.
std::string TransitionSvg(const Transition& t, const FigureSource& src);

// Writes TransitionSvg to `path` (created or replaced, mode 0644 before the
// umask).  A failed open, write or close is the Error returned.
Error WriteFigureSvg(const std::string& path, const Transition& t, const FigureSource& src);

// The file name of line `line`'s figure in a directory: "line-3.svg".
std::string FigureFileName(long line);

}  // namespace zeeman
