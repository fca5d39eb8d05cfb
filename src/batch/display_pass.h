// The display pass: every transition's pattern on the graphics screen, one
// per key press (all of them without waiting when the frames go to a file or
// a pipe); the first line that cannot be shown ends the run with a fatal
// message quoting it.  The caption counts the lines: "line 3 of 12".  The pass owns its graphics screen
// (graph/graphics.h): it flushes it before each key wait and draws the
// picture again when the screen changes under it.  A graphics screen that
// cannot be entered (but for a description that cannot be found, which is
// asked for) ends the pass: its failure is returned, said on the console,
// and the program ends with exit code 1.
#pragma once

#include "terminal/console.h"
#include "graph/graph_device.h"

namespace zeeman {

// `device`: drawn on instead of the detected screen (nullptr: detect; tests
// give a recording device).
GraphError DisplayPass(Console& console, const char* input_name, GraphDevice* device = nullptr);

}  // namespace zeeman
