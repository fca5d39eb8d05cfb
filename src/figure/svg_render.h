// An SVG document of the figure (figure/svg.h) rendered as PNG or PDF, into
// memory: no file is touched here.  The renderer is librsvg on cairo, run
// as its own program (rsvg-convert, Debian's librsvg2-bin), so that the
// program itself links no graphics library and starts in a few megabytes
// of address space.
//
// PNG: kPngScale pixels per unit of the figure's box, on a white
// background.  PDF: one page of the box's size at 0.75 pt per unit (the
// CSS pixel), the texts as the fonts' outlines (cairo embeds them).
// Errors: an Error whose reason says why ("rsvg-convert (Debian package
// librsvg2-bin) is not installed", the renderer's own message).
#pragma once

#include <string>

#include "base/error.h"

namespace zeeman {

inline constexpr double kPngScale = 2;

enum class RenderFormat { kPng, kPdf };

Result<std::string> RenderSvg(const std::string& svg, RenderFormat format);

}  // namespace zeeman
