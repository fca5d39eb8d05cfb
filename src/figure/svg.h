// The figure of a transition (figure/figure.h) as an SVG document.
//
// One standalone SVG 1.1 document in UTF-8: a viewBox of the figure's box
// (and the same width and height in user units), a white background, every
// line and text black.  Texts stay text (selectable), in a family every
// browser has ("DejaVu Sans", Arial, Helvetica, sans-serif), with blanks
// kept as laid out; subscripts and superscripts are smaller tspans off the
// baseline.  Each element has a class naming its style or role ("bar-pi",
// "bar-sigma", "axis", "tick", "reference", "centre"; "caption",
// "label-shift", ...) for whoever reads the file.
//
// Contract: the document is well-formed XML whatever bytes the texts hold
// (markup characters escaped, bytes that are not UTF-8 and characters XML
// does not allow replaced by U+FFFD), and every coordinate written lies in
// the box (a coordinate outside, or not finite, is put on the box's edge).
#pragma once

#include <string>
#include <string_view>

#include "figure/figure.h"

namespace zeeman {

inline constexpr char kSvgFontFamily[] = "'DejaVu Sans', Arial, Helvetica, sans-serif";

std::string FigureSvg(const Figure& figure);

// `text` as XML character data or an attribute value: & < > " ' escaped,
// malformed UTF-8, control characters (but tab, LF, CR), surrogates and
// U+FFFE, U+FFFF replaced by U+FFFD.
void AppendXmlText(std::string_view text, std::string& out);

}  // namespace zeeman
