// The viewer: the figures of a list of transitions on the graphics screen,
// one at a time, moved through with the keys of view/view_keys.h.
//
// Input: a ViewInput, functions over the transitions of one source (a file
// of fixed columns or a line list, --line pairs; cli/view_pass.h makes
// them of a source of lines).  `next` yields the transitions in order as
// small items (the record's text and where it stands), `entry` gives an
// item's line (line/line.h) and its title (what `/` searches) when it is
// shown or searched.  The viewer pulls items only as far as a key needs
// them (the first two at the start, all of them for End, a line number or a
// search that fails), and keeps the items (not the figures): going back or
// to a line already seen reads nothing again, and a list of a million lines
// starts at once.
//
// The loop owns its GraphicsScreen (graph/graphics.h): it enters graphics
// mode once, draws the figure with the status (its source or line, its place
// and the count, "+" while the end is not known yet) and the keys' footer, and waits for a key; the console
// flushes the screen before the wait and the screen hook draws the same
// picture again after a new size or a return from a stop.  A transition
// without a pattern shows its caption and reason (the figure's own), it is
// not skipped.  A line number that no transition has, or a search that
// finds nothing, is said in the footer until the next key.  `q`, Esc or the
// end of the keyboard's input leave graphics mode and return; Ctrl-C ends
// the program through the console (exit code 255, screen restored).
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "terminal/console.h"
#include "figure/figure.h"
#include "line/line.h"
#include "graph/graph_device.h"

namespace zeeman {

// One transition as its source read it: enough to make its figure again.
struct ViewItem {
  long line = 0;     // its line in the file (from 1), or its place in the list
  std::string text;  // the record (a file's line, a --line text)
};

// What the viewer shows of an item: the line, whose figure it draws
// (FigureInputOfLine), and its title.
struct ViewEntry {
  Line line;
  std::string title;  // UTF-8; searched by `/`
};

struct ViewInput {
  // The next item; false at the end of the source, and with `error` set
  // when reading failed (the viewer then stops pulling and says it).
  std::function<bool(ViewItem& item, Error& error)> next;
  std::function<ViewEntry(const ViewItem& item)> entry;
  // The item's title alone, as `entry` gives it, without the pattern's
  // computation (a search reads many); none: entry(item).title.
  std::function<std::string(const ViewItem& item)> title;
  // The line at `factor` times its field (its field part made again, the
  // keys `+` and `-`); none: the field stays.
  std::function<Line(const Line& line, double factor)> at_field;
};

// What the run ended with: an Error of the source (op/errnum as the source
// gave it) or none.
struct ViewResult {
  Error error;
  long shown = 0;  // transitions read from the source
  // The graphics screen could not be entered (said on the console; nothing
  // was shown): the program ends with exit code 1.
  GraphError graphics = GraphError::kOk;
};

// Runs the viewer on `console` until quit.  `device`: drawn on instead of the
// detected screen (tests).  An empty source shows a message and waits for a
// key.
ViewResult RunViewer(Console& console, ViewInput& input, GraphDevice* device = nullptr);

}  // namespace zeeman
