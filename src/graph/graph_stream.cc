#include "graph/graph_stream.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "os/writeall.h"

namespace zeeman {

FrameNotes MakeFrameNotes(const GraphNotes& notes, const Canvas& canvas, bool inline_rows) {
  FrameNotes frame;
  NoteLayout layout{canvas.cols, canvas.rows, CellWidth(canvas.mode), CellHeight(canvas.mode),
                    inline_rows};
  layout.wrap = true;
  layout.ticks_under_axis = true;
  layout.marks_inside = true;
  layout.picture = [&canvas](int col, int row) {
    return col < canvas.cols && row < canvas.rows && CellDots(canvas, col, row) != 0;
  };
  frame.cells = NoteCells(notes, layout);
  frame.inline_rows = inline_rows;
  if (inline_rows) return frame;
  frame.head = notes.caption + "\r\n";
  if (!notes.beyond.empty()) frame.head += notes.beyond + "\r\n";
  return frame;
}

std::size_t RenderFrame(const Canvas& canvas, char* out, std::size_t cap,
                        const FrameNotes* notes) {
  std::size_t len = 0;
  auto put = [&](const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n && len < cap; ++i) out[len++] = bytes[i];
  };
  auto note = [&](int col, int row) -> const std::string* {
    if (notes == nullptr) return nullptr;
    std::size_t cell = static_cast<std::size_t>(row) * canvas.cols + col;
    if (cell >= notes->cells.size() || notes->cells[cell].empty()) return nullptr;
    return &notes->cells[cell];
  };
  if (notes != nullptr) put(notes->head.data(), notes->head.size());
  for (int row = 0; row < canvas.rows; ++row) {
    int used = canvas.cols;  // cells up to the last shown one
    while (used > 0 && CellDots(canvas, used - 1, row) == 0 && note(used - 1, row) == nullptr) {
      --used;
    }
    for (int col = 0; col < used; ++col) {
      if (const std::string* text = note(col, row)) {
        put(text->data(), text->size());
        continue;
      }
      char cell[kMaxCellBytes];
      put(cell, CellText(canvas.mode, CellDots(canvas, col, row), cell));
    }
    put("\r\n", 2);
  }
  if (notes != nullptr) put(notes->tail.data(), notes->tail.size());
  if (notes == nullptr || !notes->inline_rows) put("\r\n", 2);
  return len;
}

GraphError StreamDevice::Open(std::string_view) {
  PixelMode mode = LocaleIsUtf8() ? PixelMode::kBraille : PixelMode::kPlain;
  winsize ws{};
  if (isatty(fd_) == 1 && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return OpenTerminalMode(mode, ws.ws_col, ws.ws_row - 1);
  }
  return OpenMode(mode);
}

GraphError StreamDevice::OpenMode(PixelMode mode) {
  on_terminal_ = false;
  ResetCanvas(canvas_, mode, kStreamCols, kStreamRows);
  frame_.resize(kStreamFrameBytes + 4096);
  active_ = true;
  shown_ = false;
  has_notes_ = false;
  return GraphError::kOk;
}

GraphError StreamDevice::OpenTerminalMode(PixelMode mode, int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  on_terminal_ = true;
  ResetCanvas(canvas_, mode, cols, rows);
  frame_.resize(static_cast<std::size_t>(rows + 1) * (cols * kMaxCellBytes + 2) + 4096);
  active_ = true;
  shown_ = false;
  has_notes_ = false;
  return GraphError::kOk;
}

void StreamDevice::Annotate(const GraphNotes& notes) {
  if (!active_ || shown_) return;
  DrawNoteDots(notes, [this](int x, int y) { SetPixel(canvas_, x, y); });
  notes_ = MakeFrameNotes(notes, canvas_, on_terminal_);
  has_notes_ = true;
}

void StreamDevice::Line(int x1, int y1, int x2, int y2) {
  if (active_) DrawLine(canvas_, x1, y1, x2, y2);
}

void StreamDevice::Show() {
  if (shown_) return;
  shown_ = true;
  // A failed write (output closed, disk full) loses only the picture.
  WriteAll(fd_, frame_.data(),
           RenderFrame(canvas_, frame_.data(), frame_.size(), has_notes_ ? &notes_ : nullptr));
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
