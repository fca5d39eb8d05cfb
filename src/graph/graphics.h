// The graphics screen of the display: the devices it can be drawn with, the
// surface of the picture shown, and the hook that ends the picture when the
// program ends.  What the terminal device changed on the terminal is put
// back by the terminal's owner (terminal/terminal.h), at every end and at a
// stop; the hook at the end is for the picture itself: it closes the device,
// so that a frame still owed (the stream device's) is written.
#pragma once

#include "terminal/console.h"
#include "graph/graph.h"
#include "os/progend.h"

namespace zeeman {

// One per owner (the display pass), kept for as long as it shows pictures:
// the terminal device chooses its kind of picture once, at its first
// entry.  Not copyable: the hooks point into it.
struct GraphicsScreen {
  // `given`: drawn on instead of the detected device (tests); the devices
  // write to descriptor `fd`.
  explicit GraphicsScreen(GraphDevice* given = nullptr, int fd = 1) : kernel(fd) {
    kernel.given = given;
  }
  GraphicsScreen(const GraphicsScreen&) = delete;
  GraphicsScreen& operator=(const GraphicsScreen&) = delete;

  GraphKernel kernel;
  Surface surface;  // no device while graphics mode is off
  // Installed by OpenGraphics, taken out by CloseGraphics.
  Hook exit_hook;
  const Hook* saved_exit = nullptr;
};

// Enters graphics mode on `screen`, whose surface is then drawn on.  While
// the terminal's description is not found it shows the kernel's message on
// `console` and asks for the directory that holds it (the end of the input
// there ends the program like the break key).  Any other failure is shown
// on `console` ("Graphics error: " and the kernel's message) and returned,
// graphics mode off and no hook left in place: the caller ends its display,
// and the program ends with exit code 1.  On success the termination hook
// that closes the device is in place (from before the device's first byte),
// and the console flushes the surface before every key wait.
GraphError OpenGraphics(Console& console, GraphicsScreen& screen);

// After a change of the screen (its size, a return from a stop): the device
// takes its size afresh into the surface, and the screen is empty for the
// picture to be drawn again.  kNotInitialised when graphics mode is off,
// else the device's outcome.
GraphError RefreshGraphics(GraphicsScreen& screen);

// Leaves graphics mode, then takes the hooks out (the termination hook that
// was there before is put back).  Nothing more when graphics mode is off.
void CloseGraphics(Console& console, GraphicsScreen& screen);

}  // namespace zeeman
