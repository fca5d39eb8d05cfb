// The notes of a pattern's picture: what a reader needs beside the bars.
//
// A caption (the transition's designations, its line number in the input
// and the input's number of lines, g_l and g_u as reduced fractions and the
// effective g), ticks -4 ... 4 at whole normal splittings, the labels of the
// pi and sigma halves, the components at the edges (exactly +-5, their bars
// partly under the edge marks) and the count and positions of those that lie
// beyond +-5 (off the screen), a footer hint, and on a screen of fewer than 200 pixel rows one pixel off the
// axis for every component of non-zero intensity whose bar would not leave
// the axis row.  Pixel places follow the plot's geometry (batch/geometry.h)
// on the surface given.
#pragma once

#include <string>
#include <string_view>

#include "batch/geometry.h"
#include "graph/graph_device.h"
#include "core/pattern.h"
#include "graph/graph_notes.h"

namespace zeeman {

// What the caption says of the line.
struct PatternCaption {
  std::string_view lower;  // the designations as in the input (code page 866)
  std::string_view upper;
  int line_number = 0;     // in the input file, from 1
  TFrac GL{0, 1};
  TFrac GU{0, 1};
  int line_count = 0;      // the number of the input's last line shown (0: not known)
};

// The caption in the report's notation:
// "2S 1/2 – 2P 3/2 · line 1 · GL=2/1 GU=4/3 · g=1.167"
// (with "-" for the dashes and dots where `utf8` is false).  Blanks of a
// designation are closed up to one, and a byte that is not printable ASCII
// shows as '?'.
std::string CaptionText(const PatternCaption& caption, Real geff, bool utf8);

// The caption of the picture, for people:
// "2S 1/2 – 2P 3/2 · line 1 of 2 · g_l = 2 · g_u = 4/3 · g_eff = 1.167"
// (" of N" only when the count is known; a whole g without "/1", a negative
// one with the minus sign; "-" for the dashes, dots and minus where `utf8`
// is false).  Designations as in CaptionText.
std::string CaptionLine(const PatternCaption& caption, Real geff, bool utf8);

// The effective g of the real pattern: 4 times the sum of position times
// intensity over the sigma entries.
Real SigmaMeanG(const TRunge& pattern);

// The notes of `pattern` on a surface of the size of `surface`.
GraphNotes PictureNotes(const TRunge& pattern, const PatternCaption& caption,
                        const Surface& surface, bool utf8);

// PictureNotes in the locale's charset, handed to the surface's device.
void AnnotatePattern(const TRunge& pattern, const PatternCaption& caption,
                     const Surface& surface);

}  // namespace zeeman
