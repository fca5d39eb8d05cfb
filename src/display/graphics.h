// Graphics mode for one pattern, and the screen geometry the plot uses.
#pragma once

namespace zeeman {

// Largest pixel x and y of the graphics screen and their integer halves;
// written by OpenGraphics at every entry into graphics mode.
extern int MaxX, MaxY, MidX, MidY;

// Enters graphics mode.  While the terminal's description is not found it
// shows the kernel's message and asks for the directory that holds it; any
// other failure ends the program with exit code 1.  Registers the termination
// hook that returns the screen to text mode.
void OpenGraphics();

// After a change of the screen (its size, a return from a stop): the device
// takes its size afresh, the four geometry values follow, and the screen is
// empty for the picture to be drawn again.  False when graphics mode is not
// active.
bool RefreshGraphics();

// Puts the saved termination hook back and leaves graphics mode.
void CloseGraphics();

}  // namespace zeeman
