// The stream device: graphics for an output that is not a screen.
//
// A frame of 80 x 24 cells (braille in a UTF-8 locale, otherwise one pixel
// per cell) is drawn in memory.  At the first Flush (the program is about to
// wait for a key) or at Close, whichever comes first, the frame is written
// as 24 plain text lines, each ended by CR LF and without trailing blanks,
// followed by an empty line; no escape sequence is ever written.  Drawing
// after that is not shown.  With notes (Annotate) the caption line (and the
// line of positions off the screen) comes before the 24 lines; the labels,
// the edge marks and the tick numbers (under the axis) are in the frame's
// cells, and no tick marks are drawn (a dot of one would look like a weak
// component).
//
// When the output is a terminal that cannot address the cursor (TERM=dumb)
// the frame has the terminal's size instead (TIOCGWINSZ), one row less for
// the cursor, and the notes are in its rows as on the terminal device:
// caption (wrapped) and positions off the screen on top, the hint of the key
// in the last row; no empty line follows.  Each frame so fills the screen
// and none scrolls a part of itself away.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph_device.h"
#include "graph/graph_canvas.h"
#include "graph/graph_notes.h"

namespace zeeman {

inline constexpr int kStreamCols = 80;
inline constexpr int kStreamRows = 24;
// Room for the longest frame text of the fixed size.
inline constexpr std::size_t kStreamFrameBytes =
    (kStreamRows + 3) * (kStreamCols * kMaxCellBytes + 2) + 2;

// The notes of a frame, made ready for RenderFrame.
struct FrameNotes {
  std::vector<std::string> cells;  // kStreamCols * kStreamRows, "" = the picture
  std::string head;                // lines before the frame, each with CR LF
  std::string tail;                // lines after it
  bool inline_rows = false;        // all in the frame's rows: no empty line after it
};

// The frame notes of `notes` for `canvas`; `inline_rows`: all of them in its
// rows (a frame on a terminal), else caption lines before it.
FrameNotes MakeFrameNotes(const GraphNotes& notes, const Canvas& canvas, bool inline_rows);

// Writes the text of `canvas` as described above into `out` (room for `cap`
// bytes; a frame that does not fit is cut), with `notes` when not null (the
// empty line after the frame is left out for notes in its rows).
// Returns its length.  Async-signal-safe.
std::size_t RenderFrame(const Canvas& canvas, char* out, std::size_t cap,
                        const FrameNotes* notes = nullptr);

class StreamDevice : public GraphDevice {
 public:
  // Writes to file descriptor `fd` (standard output in the program).
  explicit StreamDevice(int fd = 1) : fd_(fd) {}

  // Starts an empty frame in the locale's pixel mode; `dir` is not used.
  GraphError Open(std::string_view dir) override;
  // Starts an empty frame in `mode` of 80 x 24 cells, or of `cols` x `rows`
  // for a terminal.
  GraphError OpenMode(PixelMode mode);
  GraphError OpenTerminalMode(PixelMode mode, int cols, int rows);
  // True when the frames go to a terminal (Open found one).
  bool OnTerminal() const { return on_terminal_; }

  int MaxX() const override { return CanvasMaxX(canvas_); }
  int MaxY() const override { return CanvasMaxY(canvas_); }
  void Line(int x1, int y1, int x2, int y2) override;
  void Annotate(const GraphNotes& notes) override;
  void Flush() override;
  void Close() override;

  PixelMode mode() const { return canvas_.mode; }
  const Canvas& canvas() const { return canvas_; }

 private:
  void Show();

  int fd_;
  std::atomic<bool> active_{false};  // read by Close from signal handlers
  bool shown_ = false;
  Canvas canvas_;
  FrameNotes notes_;
  bool has_notes_ = false;
  bool on_terminal_ = false;
  std::vector<char> frame_;  // sized at Open: Close only writes
};

}  // namespace zeeman
