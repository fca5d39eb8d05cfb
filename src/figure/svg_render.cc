#include "figure/svg_render.h"

#include "os/filter.h"

namespace zeeman {

Result<std::string> RenderSvg(const std::string& svg, RenderFormat format) {
  // "-z 2": kPngScale.  A PDF is drawn at 96 units per inch, 0.75 pt each.
  static_assert(kPngScale == 2);
  static const char* const kPng[] = {"rsvg-convert", "-f", "png", "-z", "2", "-b", "white",
                                     nullptr};
  static const char* const kPdf[] = {"rsvg-convert", "-f", "pdf", nullptr};
  Result<std::string> out = RunFilter(format == RenderFormat::kPng ? kPng : kPdf, svg,
                                      "rsvg-convert (Debian package librsvg2-bin)");
  if (!out.ok()) return ParseError("SVG not rendered: " + ErrorText(out.error()));
  return out;
}

}  // namespace zeeman
