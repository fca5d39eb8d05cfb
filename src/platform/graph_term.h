// The terminal device: graphics on the terminal on standard output.
//
// The "driver file" is the terminal's terminfo description (TERM), read with
// libtinfo; a driver directory is searched before the usual places, as the
// TERMINFO variable does.  The screen is the whole terminal: braille cells of
// 2 x 4 pixels in a UTF-8 locale, one pixel per cell otherwise, its size taken
// from the terminal (TIOCGWINSZ, else the description) at every Open.
//
// Open enters the alternate screen where the description has one, hides the
// cursor and clears the screen; Close shows the cursor and leaves the
// alternate screen, so the text screen returns as it was (without an
// alternate screen the screen is cleared on entry and on exit).  Lines go into
// a cell buffer; Flush writes only the cells that changed since the last
// Flush, with cursor addressing.  Writing the bottom-right cell never scrolls:
// auto margins are switched off while graphics mode is active when the
// terminal would wrap there, and where that cannot be done the cell is left
// unwritten.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_canvas.h"

namespace zeeman {

// What the device uses of a terminal description.  Absent strings are empty.
struct TermCaps {
  std::string cup;    // cursor address (row, column)
  std::string smcup;  // enter / leave the alternate screen
  std::string rmcup;
  std::string civis;  // hide / show the cursor
  std::string cnorm;
  std::string clear;  // clear the screen, cursor home
  std::string sgr0;   // default attributes
  std::string rmam;   // auto margins off / on
  std::string smam;
  bool am = false;    // wraps at the right margin
  bool xenl = false;  // ... but only at the next character
  int cols = 0;       // size in the description (0 = none)
  int rows = 0;
};

// Reads the description of terminal `term`, searching `dir` first when it is
// not empty, with `fd` as the terminal.  Returns kGrOk, kGrFileNotFound when
// no description is found, or kGrNotDetected when one is found that cannot
// address the cursor (or is for a hardcopy terminal).
int LoadTermCaps(const char* term, std::string_view dir, int fd, TermCaps& caps);

class TermDevice : public GraphDevice {
 public:
  // Draws on the terminal open on file descriptor `fd` (standard output).
  explicit TermDevice(int fd = 1) : fd_(fd) {}

  // kGrNotDetected when `fd` is not a terminal, TERM is unset or empty, or
  // its description cannot address the cursor; otherwise as LoadTermCaps,
  // or kGrIoError when the terminal cannot be written.
  int Open(std::string_view dir) override;
  // Enters graphics mode with the given description and size in cells.
  int OpenWith(const TermCaps& caps, PixelMode mode, int cols, int rows);

  int MaxX() const override { return CanvasMaxX(canvas_); }
  int MaxY() const override { return CanvasMaxY(canvas_); }
  void Line(int x1, int y1, int x2, int y2) override;
  void Flush() override;
  void Close() override;

  PixelMode mode() const { return canvas_.mode; }
  const Canvas& canvas() const { return canvas_; }

 private:
  void MoveTo(int row, int col);
  void PrepareClose(bool margins_off);

  int fd_;
  std::atomic<bool> active_{false};  // read by Close from signal handlers
  TermCaps caps_;
  Canvas canvas_;
  std::vector<std::uint8_t> shown_;  // dots on the screen per cell
  bool skip_last_cell_ = false;
  int cursor_row_ = -1;  // -1: position unknown
  int cursor_col_ = -1;
  std::string out_;
  // The bytes of Close, made at Open so that Close only writes.
  char close_[512];
  std::size_t close_len_ = 0;
};

}  // namespace zeeman
