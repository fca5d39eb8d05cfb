// The graphics kernel: the devices a screen can be drawn with, the choice
// among them, and the operations on a surface (graph/graph_device.h).
//
// The devices:
//   - the terminal device: the terminal on standard output, described by its
//     terminfo entry (the "driver file"), drawn in real pixels where the
//     terminal shows images (kitty graphics or sixel), else with Unicode
//     braille (2 x 4 pixels per cell) in a UTF-8 locale, else one pixel per
//     cell (graph/graph_term.h);
//   - the stream device: a frame drawn in memory and written as plain text
//     lines when the program waits for a key or leaves graphics mode, 80 x 24
//     cells when standard output is not a terminal, the terminal's size when
//     TERM is unset or unable to address the cursor (graph/graph_stream.h);
//   - a device of the caller's (a recording device in tests, a canvas of its
//     own for a frame drawn as text), given in GraphKernel::given.
//
// The kernel holds no state of its own: a GraphKernel is the set of devices
// of one screen's owner, who keeps it for as long as it draws (the terminal
// device chooses its kind of picture at its first Open and keeps it).
#pragma once

#include <string_view>

#include "graph/graph_device.h"
#include "graph/graph_notes.h"
#include "graph/graph_stream.h"
#include "graph/graph_term.h"

namespace zeeman {

// Driver selectors: 0 detects; InitGraph sets the one it chose.
inline constexpr int kDetect = 0;
inline constexpr int kTerminalDriver = 1;
inline constexpr int kStreamDriver = 2;
inline constexpr int kUserDriver = 3;  // the device in GraphKernel::given

// Modes set by InitGraph: one pixel per cell, or 2 x 4 braille pixels.
inline constexpr int kPlainMode = 0;
inline constexpr int kBrailleMode = 1;

// The devices one owner draws with; they write to descriptor `fd`
// (standard output in the program).  Not copyable: surfaces point into it.
struct GraphKernel {
  explicit GraphKernel(int fd = 1) : terminal(fd), stream(fd) {}
  GraphKernel(const GraphKernel&) = delete;
  GraphKernel& operator=(const GraphKernel&) = delete;

  TermDevice terminal;
  StreamDevice stream;
  GraphDevice* given = nullptr;  // used instead of detecting (nullptr: detect)
  GraphError result = GraphError::kNotInitialised;  // of the last InitGraph
};

// Detects the device, sets `driver` and `mode` to what was chosen and enters
// graphics mode on `surface` using the driver directory `dir`; returns the
// outcome, which is also kept in kernel.result (GraphResult).  Detection
// (driver kDetect) takes the given device if there is one, else the terminal
// device when standard output is a terminal whose description can address
// the cursor, else the stream device; a description that cannot be found is
// kFileNotFound.  kTerminalDriver or kStreamDriver asks for that device only;
// any other selector is kInvalidDriver.  Graphics mode still active on
// `surface` is
// left first.  On success `surface` has the device and its size; on a
// failure it has no device.  The surface has its device from before the
// device's Open, so that a termination hook closing it (CloseGraph) also
// closes a device that ends half-way through.
GraphError InitGraph(GraphKernel& kernel, Surface& surface, int& driver, int& mode,
                     std::string_view dir);

// The outcome of the kernel's last InitGraph (kNotInitialised before the
// first).
inline GraphError GraphResult(const GraphKernel& kernel) { return kernel.result; }

// Short English message for an outcome.
std::string_view GraphErrorMsg(GraphError error);

// Draws a solid line one pixel wide in the drawing colour, clipped.  Does
// nothing on a surface without a device.
void DrawLine(const Surface& surface, int x1, int y1, int x2, int y2);

// Hands the notes of the picture to the surface's device.
void AnnotateGraph(const Surface& surface, const GraphNotes& notes);

// Makes the drawing so far visible (the display makes the console call it
// before every key wait).
void FlushGraph(const Surface& surface);

// After a change of the screen's size or a return from a stop: the device
// takes the size afresh (into `surface`) and starts an empty picture, to be
// drawn again.  kNotInitialised when the surface has no device, else the
// device's outcome (the surface keeps its size when it failed).
GraphError RefreshGraph(Surface& surface);

// Leaves graphics mode and returns to the text screen as it was; the surface
// has no device afterwards.  Does nothing on a surface without one.
// Async-signal-safe.
void CloseGraph(Surface& surface);

}  // namespace zeeman
