#include "figure/svg_render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace zeeman {

namespace {

struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Error Failure(const char* what, GError* error) {
  std::string reason = what;
  if (error != nullptr) {
    reason += ": ";
    reason += error->message;
    g_error_free(error);
  }
  return ParseError(reason);
}

// Draws the document on `surface`, scaled by `scale`.
Error Draw(RsvgHandle* handle, cairo_surface_t* surface, double width, double height,
           double scale) {
  std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface));
  cairo_scale(cr.get(), scale, scale);
  RsvgRectangle viewport{0, 0, width, height};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &error)) {
    return Failure("SVG not rendered", error);
  }
  cairo_status_t status = cairo_status(cr.get());
  if (status != CAIRO_STATUS_SUCCESS) return ParseError(std::string("SVG not rendered: ") + cairo_status_to_string(status));
  return {};
}

}  // namespace

Result<std::string> RenderSvg(const std::string& svg, RenderFormat format) {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, HandleFree> handle(rsvg_handle_new_from_data(
      reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) return Failure("SVG not read", error);
  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 ||
      height <= 0 || width > 1e5 || height > 1e5) {
    return ParseError("SVG not rendered: it has no size");
  }
  std::string out;
  if (format == RenderFormat::kPng) {
    const int w = static_cast<int>(std::ceil(width * kPngScale));
    const int h = static_cast<int>(std::ceil(height * kPngScale));
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    if (Error e = Draw(handle.get(), surface.get(), width, height, kPngScale); !e.ok()) return e;
    if (cairo_surface_write_to_png_stream(surface.get(), Append, &out) != CAIRO_STATUS_SUCCESS) {
      return ParseError("PNG not encoded");
    }
    return out;
  }
  {
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_pdf_surface_create_for_stream(Append, &out, width * 0.75, height * 0.75));
    if (Error e = Draw(handle.get(), surface.get(), width, height, 0.75); !e.ok()) return e;
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      return ParseError("PDF not written");
    }
  }
  return out;
}

}  // namespace zeeman
