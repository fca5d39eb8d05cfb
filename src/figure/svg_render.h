// An SVG document of the figure (figure/svg.h) rendered as PNG or PDF by
// librsvg and cairo, into memory: no file is touched here.
//
// PNG: kPngScale pixels per unit of the figure's box, on its white
// background.  PDF: one page of the box's size at 0.75 pt per unit (the
// CSS pixel), the texts as the fonts' outlines (cairo embeds them).
// Errors: an Error whose reason is the library's message ("SVG not
// rendered: ...", "PNG not encoded: ...").
#pragma once

#include <string>

#include "base/error.h"

namespace zeeman {

inline constexpr double kPngScale = 2;

enum class RenderFormat { kPng, kPdf };

Result<std::string> RenderSvg(const std::string& svg, RenderFormat format);

}  // namespace zeeman
