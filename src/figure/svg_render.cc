#include "figure/svg_render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <mutex>

namespace zeeman {

namespace {

// The libraries are opened at the first figure rendered, not at the
// program's start: a run that renders none maps none of them (nor the
// libraries they pull in).
struct Lib {
  decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size = nullptr;
  decltype(&rsvg_handle_render_document) render_document = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
  decltype(&cairo_surface_write_to_png_stream) write_to_png_stream = nullptr;
  decltype(&cairo_surface_finish) surface_finish = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_status) status = nullptr;
  std::string missing;  // why the libraries cannot be used ("" when they can)
};

template <typename F>
void Find(void* handle, const char* name, F& f, std::string& missing) {
  if (handle != nullptr) f = reinterpret_cast<F>(dlsym(handle, name));
  if (f == nullptr && missing.empty()) missing = std::string("no ") + name;
}

Lib Open() {
  Lib l;
  void* rsvg = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
  void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
  void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (rsvg == nullptr || cairo == nullptr || gobject == nullptr || glib == nullptr) {
    const char* why = dlerror();
    l.missing = std::string("librsvg and cairo (Debian: librsvg2-2) cannot be loaded") +
                (why != nullptr ? std::string(": ") + why : "");
    return l;
  }
  std::string& m = l.missing;
  Find(rsvg, "rsvg_handle_new_from_data", l.new_from_data, m);
  Find(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", l.intrinsic_size, m);
  Find(rsvg, "rsvg_handle_render_document", l.render_document, m);
  Find(gobject, "g_object_unref", l.object_unref, m);
  Find(glib, "g_error_free", l.error_free, m);
  Find(cairo, "cairo_image_surface_create", l.image_surface_create, m);
  Find(cairo, "cairo_pdf_surface_create_for_stream", l.pdf_surface_create_for_stream, m);
  Find(cairo, "cairo_surface_write_to_png_stream", l.write_to_png_stream, m);
  Find(cairo, "cairo_surface_finish", l.surface_finish, m);
  Find(cairo, "cairo_surface_status", l.surface_status, m);
  Find(cairo, "cairo_surface_destroy", l.surface_destroy, m);
  Find(cairo, "cairo_create", l.create, m);
  Find(cairo, "cairo_destroy", l.destroy, m);
  Find(cairo, "cairo_scale", l.scale, m);
  Find(cairo, "cairo_status", l.status, m);
  return l;
}

const Lib& Libs() {
  static std::once_flag once;
  static Lib lib;
  std::call_once(once, [] { lib = Open(); });
  return lib;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Error Failure(const Lib& l, const char* what, GError* error) {
  std::string reason = what;
  if (error != nullptr) {
    reason += ": ";
    reason += error->message;
    l.error_free(error);
  }
  return ParseError(reason);
}

// Draws the document on `surface`, scaled by `scale`.
Error Draw(const Lib& l, RsvgHandle* handle, cairo_surface_t* surface, double width,
           double height, double scale) {
  cairo_t* cr = l.create(surface);
  l.scale(cr, scale, scale);
  RsvgRectangle viewport{0, 0, width, height};
  GError* error = nullptr;
  const bool drawn = l.render_document(handle, cr, &viewport, &error);
  const bool fine = l.status(cr) == CAIRO_STATUS_SUCCESS;
  l.destroy(cr);
  if (!drawn) return Failure(l, "SVG not rendered", error);
  if (!fine) return ParseError("SVG not rendered");
  return {};
}

Result<std::string> Encode(const Lib& l, RsvgHandle* handle, RenderFormat format) {
  double width = 0, height = 0;
  if (!l.intrinsic_size(handle, &width, &height) || !(width > 0 && height > 0) || width > 1e5 ||
      height > 1e5) {
    return ParseError("SVG not rendered: it has no size");
  }
  std::string out;
  cairo_surface_t* surface = nullptr;
  double scale = 0.75;
  if (format == RenderFormat::kPng) {
    scale = kPngScale;
    surface = l.image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(width * scale)),
                                     static_cast<int>(std::ceil(height * scale)));
  } else {
    surface = l.pdf_surface_create_for_stream(Append, &out, width * scale, height * scale);
  }
  Error e = Draw(l, handle, surface, width, height, scale);
  if (e.ok() && format == RenderFormat::kPng &&
      l.write_to_png_stream(surface, Append, &out) != CAIRO_STATUS_SUCCESS) {
    e = ParseError("PNG not encoded");
  }
  l.surface_finish(surface);
  if (e.ok() && l.surface_status(surface) != CAIRO_STATUS_SUCCESS) e = ParseError("PDF not written");
  l.surface_destroy(surface);
  if (!e.ok()) return e;
  return out;
}

}  // namespace

Result<std::string> RenderSvg(const std::string& svg, RenderFormat format) {
  const Lib& l = Libs();
  if (!l.missing.empty()) return ParseError(l.missing);
  GError* error = nullptr;
  RsvgHandle* handle =
      l.new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) return Failure(l, "SVG not read", error);
  Result<std::string> out = Encode(l, handle, format);
  l.object_unref(handle);
  return out;
}

}  // namespace zeeman
