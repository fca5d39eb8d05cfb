// The graphics kernel: a pixel screen with a line operation.
//
// The kernel drives one device at a time through the GraphDevice interface:
//   - the terminal device: the terminal on standard output, described by its
//     terminfo entry (the "driver file"), drawn with Unicode braille (2 x 4
//     pixels per cell) in a UTF-8 locale, otherwise one pixel per cell;
//   - the stream device: a fixed 80 x 24-cell frame drawn in memory and
//     written as plain text lines when the program waits for a key or leaves
//     graphics mode (standard output not a terminal, TERM unset or unable to
//     address the cursor);
//   - a recording device in tests (tests/support), chosen with UseGraphDevice.
//
// Result codes: 0 success, kGrFileNotFound when the terminal's description
// cannot be found in the driver directory or the usual places, any other
// non-zero code another failure.  Pixel origin is top left, y grows downward;
// drawing is clipped to the screen.
#pragma once

#include <string_view>

namespace zeeman {

inline constexpr int kGrOk = 0;
inline constexpr int kGrNotInitialised = -1;
inline constexpr int kGrFileNotFound = -3;
inline constexpr int kGrInvalidDriver = -4;
inline constexpr int kGrIoError = -12;

// The one device interface.  Close must be async-signal-safe: it can run from
// the termination hook inside a signal handler.
class GraphDevice {
 public:
  virtual ~GraphDevice() = default;
  // Enters graphics mode; `dir` is the driver directory ("" = usual search).
  // Returns a result code.
  virtual int Open(std::string_view dir) = 0;
  virtual int MaxX() const = 0;
  virtual int MaxY() const = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Makes the drawing visible (called before every key wait).
  virtual void Flush() = 0;
  // Leaves graphics mode; does nothing when it is not active.
  virtual void Close() = 0;
};

// Tests: use `dev` instead of detecting a device (nullptr: detect again).
void UseGraphDevice(GraphDevice* dev);

// Detects the device, sets `driver` and `mode` to what was chosen and enters
// graphics mode using the driver directory `dir`.  GraphResult tells the
// outcome.
void InitGraph(int& driver, int& mode, std::string_view dir);

// Result code of the last InitGraph (kGrNotInitialised before the first).
int GraphResult();

// Short English message for a result code.
std::string_view GraphErrorMsg(int code);

// Largest pixel x and y of the active screen.
int GetMaxX();
int GetMaxY();

// Draws a solid line one pixel wide in the drawing colour, clipped.
void Line(int x1, int y1, int x2, int y2);

// Leaves graphics mode and returns to the text screen as it was.  Does nothing
// when graphics mode is not active.  Async-signal-safe.
void CloseGraph();

}  // namespace zeeman
