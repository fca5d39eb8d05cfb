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

// Enters graphics mode on `screen` and returns its surface.  While the
// terminal's description is not found it shows the kernel's message on
// `console` and asks for the directory that holds it; any other failure ends
// the program with exit code 1.  Installs the termination hook that closes
// the device (before the device's first byte), and makes the console flush
// the surface before every key wait.
const Surface& OpenGraphics(Console& console, GraphicsScreen& screen);

// After a change of the screen (its size, a return from a stop): the device
// takes its size afresh into the surface, and the screen is empty for the
// picture to be drawn again.  False when graphics mode is not active.
bool RefreshGraphics(GraphicsScreen& screen);

// Leaves graphics mode, then takes the hooks out (the termination hook that
// was there before is put back).  Nothing more when graphics mode is off.
void CloseGraphics(Console& console, GraphicsScreen& screen);

}  // namespace zeeman
