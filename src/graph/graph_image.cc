#include "graph/graph_image.h"

#include <cstdint>

namespace zeeman {

namespace {

constexpr char kBase64[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The colour of a pixel: 0 black, 1 white (lit), 2 grey (dim only).
int ColourOf(const Canvas& bitmap, int x, int y) {
  std::uint8_t dots = CellDots(bitmap, x, y);
  return (dots & 1) != 0 ? 1 : (dots & 2) != 0 ? 2 : 0;
}

// Appends `count` sixels `c`, run-length coded from four on.
void PutRun(std::string& out, char c, int count) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(count), c);
  }
}

// One band of six rows from `y0` in colour `colour` (ColourOf).  False when the band has no pixel of that colour.
bool SixelBand(const Canvas& bitmap, int y0, int colour, std::string& out) {
  std::string row;
  char run = 0;
  int count = 0;
  bool any = false;
  for (int x = 0; x < bitmap.cols; ++x) {
    int bits = 0;
    for (int k = 0; k < 6 && y0 + k < bitmap.rows; ++k) {
      if (ColourOf(bitmap, x, y0 + k) == colour) bits |= 1 << k;
    }
    any = any || bits != 0;
    char c = static_cast<char>(63 + bits);
    if (c == run) {
      ++count;
      continue;
    }
    if (count > 0) PutRun(row, run, count);
    run = c;
    count = 1;
  }
  if (!any) return false;
  if (run != '?') PutRun(row, run, count);  // trailing empty sixels are left out
  out += '#';
  out += static_cast<char>('0' + colour);
  out += row;
  return true;
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                 static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  std::size_t left = bytes.size() - i;
  if (left > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += left == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string KittyImage(const Canvas& bitmap, int id) {
  std::string rgb;
  rgb.reserve(static_cast<std::size_t>(bitmap.cols) * bitmap.rows * 3);
  for (int y = 0; y < bitmap.rows; ++y) {
    for (int x = 0; x < bitmap.cols; ++x) {
      static constexpr char kLevel[3] = {'\0', '\xff', '\x80'};
      rgb.append(3, kLevel[ColourOf(bitmap, x, y)]);
    }
  }
  std::string data = Base64(rgb);
  std::string out;
  out.reserve(data.size() + data.size() / kKittyChunk * 16 + 96);
  std::size_t at = 0;
  bool first = true;
  do {
    std::size_t n = std::min(kKittyChunk, data.size() - at);
    bool more = at + n < data.size();
    out += "\x1b_G";
    if (first) {
      out += "a=T,f=24,s=" + std::to_string(bitmap.cols) + ",v=" + std::to_string(bitmap.rows) +
             ",i=" + std::to_string(id) + ",q=2,C=1,z=-1,";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, n);
    out += "\x1b\\";
    at += n;
    first = false;
  } while (at < data.size());
  return out;
}

std::string KittyDelete(int id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

std::string SixelImage(const Canvas& bitmap) {
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(bitmap.cols) + ";" +
                    std::to_string(bitmap.rows) + "#0;2;0;0;0#1;2;100;100;100";
  bool dim = false;
  for (std::uint8_t d : bitmap.dots) dim = dim || d == 2;
  if (dim) out += "#2;2;50;50;50";
  for (int y0 = 0; y0 < bitmap.rows; y0 += 6) {
    bool painted = SixelBand(bitmap, y0, 0, out);
    for (int colour = 1; colour <= (dim ? 2 : 1); ++colour) {
      std::string band;
      if (!SixelBand(bitmap, y0, colour, band)) continue;
      if (painted) out += '$';
      out += band;
      painted = true;
    }
    if (y0 + 6 < bitmap.rows) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace zeeman
