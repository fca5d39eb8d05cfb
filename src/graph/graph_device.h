// The one device interface of the graphics screen, and the surface drawn on.
//
// A device is a pixel screen with a line operation (origin top left, y grows
// downward, drawing clipped to the screen) and a layer of notes beside the
// lines (graph/graph_notes.h).  A Surface is one screen in use: the device
// that shows it and its size as it was when the screen was entered or last
// refreshed.  Whoever draws is handed the surface; nothing draws on a
// screen of the process at large.
//
// The operations that can fail return a GraphError: kOk, kFileNotFound when
// the terminal's description can be found neither in the driver directory
// nor in the usual places (the user may name another directory), anything
// else a failure that ends the display.  GraphErrorMsg (graph/graph.h) words
// each.
#pragma once

#include <string_view>

#include "graph/graph_notes.h"

namespace zeeman {

enum class GraphError {
  kOk,
  kNotInitialised,  // graphics mode has not been started
  // No screen of the device's kind (the kernel then falls back to the stream
  // device when detecting).
  kNotDetected,
  kFileNotFound,   // no description of the terminal
  kInvalidDriver,  // a driver selector the kernel does not know
  kIoError,        // the terminal cannot be written
};

// Close must be async-signal-safe: it can run from the termination hook
// inside a signal handler.  A device that changes the terminal reports it to
// the terminal's owner (terminal/terminal.h), whose restore puts it back at
// every end and at a stop of the process.
class GraphDevice {
 public:
  virtual ~GraphDevice() = default;
  // Enters graphics mode; `dir` is the driver directory ("" = usual search).
  virtual GraphError Open(std::string_view dir) = 0;
  virtual int MaxX() const = 0;
  virtual int MaxY() const = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Draws the notes of the picture beside its lines; the notes given last
  // stand until the next Open or Refresh.
  virtual void Annotate(const GraphNotes& notes) { (void)notes; }
  // Makes the drawing visible (called before every key wait).
  virtual void Flush() = 0;
  // Leaves graphics mode; does nothing when it is not active.
  virtual void Close() = 0;
  // The screen may have changed under the picture (a new size, a return from
  // a stop): re-enters graphics mode if a stop left it, takes the size
  // afresh and starts an empty picture.
  virtual GraphError Refresh() { return GraphError::kOk; }
};

// A screen in use: its device (nullptr while there is none: drawing on it
// does nothing) and its largest pixel x and y with their integer halves.
struct Surface {
  GraphDevice* device = nullptr;
  int MaxX = 0, MaxY = 0, MidX = 0, MidY = 0;
};

// A surface on `device` (which may be null) of the given size.
inline Surface SurfaceOfSize(GraphDevice* device, int max_x, int max_y) {
  return Surface{device, max_x, max_y, max_x >> 1, max_y >> 1};
}

}  // namespace zeeman
