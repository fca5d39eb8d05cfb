// A figure (figure/figure.h) on a graphics surface: the viewer's picture.
//
// The figure's box is scaled to the whole width of the surface and to its
// height but a strip at the bottom that the footer row keeps (x and y
// scaled apart: a cell screen is not square).  Its lines go through the
// kernel's Line (dashed styles as dashes); its texts, without their scripts,
// go into the device's note layer as placed texts (graph/graph_notes.h), so
// that a terminal writes them into its cells: the caption and a message
// first (moved down a row or two where an earlier one took the row), then
// the names of the halves, the scales' numbers and units, the legend, the
// table and the bars' labels, each left out where an earlier text took its
// cells.  The texts are placed in the picture's cells, which an image
// scaled and centred on a larger screen moves (graph/graph_notes.h).  The
// side table is set in rows of cells of its own, as many as find room, the
// last saying how many more there are; a bar's shift and strength are one
// label, shown together or not at all; the labels the figure left out and
// those that find no cell are counted in one note.  On a screen of character cells the lines are the cells' dots
// (braille or one pixel per cell), the texts the same.
#pragma once

#include <string>
#include <vector>

#include "figure/figure.h"
#include "graph/graph_device.h"

namespace zeeman {

// What the screen shows beside the figure.
struct FigureScreen {
  std::string status;               // the top row's right end ("3 of 12")
  std::string footer;               // the bottom row
  std::vector<std::string> overlay; // shown instead of the figure (the help)
};

// The part of the surface's height the figure takes.
inline constexpr double kFigureScreenPart = 0.92;

// The notes of `figure` and `screen` on `surface` (lines not included).
GraphNotes FigureNotes(const Figure& figure, const FigureScreen& screen, const Surface& surface);

// The figure's subscripts and superscripts as the characters of UTF-8
// that stand for them ("5P1" with scripts: "⁵P₁"), for a screen that has
// no smaller type: a span whose every character has such a form becomes
// normal text in it (a slash stays a slash); any other stays as it is.
void ScriptsAsCharacters(Figure& figure);

// Draws the figure (or the overlay) and its notes on `surface`.
void DrawFigure(const Figure& figure, const FigureScreen& screen, const Surface& surface);

}  // namespace zeeman
