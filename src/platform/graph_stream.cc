#include "platform/graph_stream.h"

#include "platform/writeall.h"

namespace zeeman {

std::size_t RenderFrame(const Canvas& canvas, char* out, std::size_t cap) {
  std::size_t len = 0;
  auto put = [&](const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n && len < cap; ++i) out[len++] = bytes[i];
  };
  for (int row = 0; row < canvas.rows; ++row) {
    int used = canvas.cols;  // cells up to the last lit one
    while (used > 0 && CellDots(canvas, used - 1, row) == 0) --used;
    for (int col = 0; col < used; ++col) {
      char cell[kMaxCellBytes];
      put(cell, CellText(canvas.mode, CellDots(canvas, col, row), cell));
    }
    put("\r\n", 2);
  }
  put("\r\n", 2);
  return len;
}

int StreamDevice::Open(std::string_view) {
  return OpenMode(LocaleIsUtf8() ? PixelMode::kBraille : PixelMode::kPlain);
}

int StreamDevice::OpenMode(PixelMode mode) {
  ResetCanvas(canvas_, mode, kStreamCols, kStreamRows);
  active_ = true;
  shown_ = false;
  return kGrOk;
}

void StreamDevice::Line(int x1, int y1, int x2, int y2) {
  if (active_) DrawLine(canvas_, x1, y1, x2, y2);
}

void StreamDevice::Show() {
  if (shown_) return;
  shown_ = true;
  // A failed write (output closed, disk full) loses only the picture.
  WriteAll(fd_, frame_, RenderFrame(canvas_, frame_, sizeof frame_));
}

void StreamDevice::Flush() {
  if (active_) Show();
}

void StreamDevice::Close() {
  if (!active_) return;
  Show();
  active_ = false;
}

}  // namespace zeeman
