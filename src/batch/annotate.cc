/*
 * Turns a computed pattern and the facts of its line into the text and pixel places shown round
 * the plot. The small helpers make plain strings, PictureNotes gathers these with the geometry of
 * the given surface into one GraphNotes, and AnnotatePattern hands that record to AnnotateGraph. A
 * pattern keeps its pi entries in [0, NPI) and its sigma entries in [NPI, NCOMP); each entry
 * stands for a mirrored pair at plus and minus its Shift. No state is kept between calls.
 */
#include "batch/annotate.h"

#include <cmath>
#include <cstdint>

#include "graph/graph.h"
#include "graph/graph_canvas.h"
#include "text/numfmt.h"

namespace zeeman {

namespace {

// Leading blanks are dropped because `out` is still empty, inner runs shrink to one, and the last
// loop trims the end: "  2S   1/2 " gives "2S 1/2".
std::string Designation(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Bytes from 0x80 up fail this test whether char is signed (negative) or unsigned (above
    // 0x7E), so each becomes one '?'.
    bool printable = c >= 0x21 && c <= 0x7E;
    if (c == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += printable ? c : '?';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Keeps the denominator even when it is 1, as the report's notation wants: 2/1, not 2.
std::string Fraction(const TFrac& f) {
  char buf[kNumTextMax];
  std::string out(buf, FormatInt(buf, f.Num, 0));
  out += '/';
  out.append(buf, FormatInt(buf, f.Den, 0));
  return out;
}

// A position with at most three decimals, trailing zeros left out.
std::string Position(Real x) {
  char buf[kNumTextMax];
  std::string out(buf, FormatFixed(buf, x, 0, 3));
  while (!out.empty() && out.back() == '0') out.pop_back();
  // The zeros stop at the point, so 10.000 becomes "10" and not "1".
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// " π ±7, σ ±7 ±9": the entries whose |position| passes `keep`, in the
// pattern's order; `count` gets their number.
template <typename Keep>
std::string Listed(const TRunge& pattern, bool utf8, int& count, Keep keep) {
  std::string pm = utf8 ? "\u00b1" : "+-";
  std::string text;
  count = 0;
  for (int half = 0; half < 2; ++half) {
    int from = half == 0 ? 0 : pattern.NPI;
    int to = half == 0 ? pattern.NPI : pattern.NCOMP;
    std::string list;
    for (int i = from; i < to; ++i) {
      if (!keep(std::fabs(pattern.Shift[i]))) continue;
      // Counts entries, not drawn lines: "±7 ±9" counts as 2.
      ++count;
      list += " " + pm + Position(std::fabs(pattern.Shift[i]));
    }
    // A half without a kept entry gets neither label nor comma, so Listed returns an empty string
    // when nothing passes, which Beyond relies on.
    if (list.empty()) continue;
    if (!text.empty()) text += ",";
    text += half == 0 ? (utf8 ? " \u03c0" : " pi") : (utf8 ? " \u03c3" : " sigma");
    text += list;
  }
  return text;
}

// "off screen: σ ±7 ±9", the entries beyond the edge in the pattern's order;
// `count` gets their number.
std::string Beyond(const TRunge& pattern, bool utf8, int& count) {
  // Strictly greater: a component exactly on the edge is not counted as off screen.
  std::string off = Listed(pattern, utf8, count, [](Real x) { return x > kScreenEdge; });
  return off.empty() ? off : "off screen:" + off;
}

// A reduced fraction for people: "2", "4/3", "−1/2".
std::string PeopleFraction(const TFrac& f, bool utf8) {
  std::int64_t num = f.Num, den = f.Den;
  // Moves the sign to the numerator, so 1/-2 reads as −1/2. Nothing is reduced here; the fraction
  // must arrive in lowest terms.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  std::string out = num < 0 ? (utf8 ? "\u2212" : "-") : "";
  char buf[kNumTextMax];
  out.append(buf, FormatInt(buf, num < 0 ? -num : num, 0));
  if (den != 1) {
    out += '/';
    out.append(buf, FormatInt(buf, den, 0));
  }
  return out;
}

}  // namespace

std::string CaptionText(const PatternCaption& caption, Real geff, bool utf8) {
  std::string dash = utf8 ? " \u2013 " : " - ";
  std::string sep = utf8 ? " \u00b7 " : " - ";
  char buf[kNumTextMax];
  std::string g(buf, FormatFixed(buf, geff, 0, 3));
  return Designation(caption.lower) + dash + Designation(caption.upper) + sep + "line " +
         std::to_string(caption.line_number) + sep + "GL=" + Fraction(caption.GL) +
         " GU=" + Fraction(caption.GU) + sep + "g=" + g;
}

std::string CaptionLine(const PatternCaption& caption, Real geff, bool utf8) {
  std::string dash = utf8 ? " \u2013 " : " - ";
  std::string sep = utf8 ? " \u00b7 " : " - ";
  char buf[kNumTextMax];
  std::string g(buf, FormatFixed(buf, geff, 0, 3));
  // Only the one-byte ASCII sign is swapped, to match the minus that PeopleFraction writes.
  if (utf8 && !g.empty() && g[0] == '-') g.replace(0, 1, "\u2212");
  std::string line = "line " + std::to_string(caption.line_number);
  if (caption.line_count > 0) line += " of " + std::to_string(caption.line_count);
  return Designation(caption.lower) + dash + Designation(caption.upper) + sep + line + sep +
         "g_l = " + PeopleFraction(caption.GL, utf8) + sep + "g_u = " +
         PeopleFraction(caption.GU, utf8) + sep + "g_eff = " + g;
}

Real SigmaMeanG(const TRunge& pattern) {
  Real g = 0;
  // Where the sigma intensities add up to 1/4, the factor 4 makes this a weighted mean: positions
  // 1 and 1.5 at 0.125 each sum to 0.3125 and give 1.25. Without sigma entries the result is 0.
  for (int i = pattern.NPI; i < pattern.NCOMP; ++i) g = pattern.Shift[i] * pattern.Inten[i] + g;
  return g * 4.0;
}

GraphNotes PictureNotes(const TRunge& pattern, const PatternCaption& caption,
                        const Surface& surface, bool utf8) {
  GraphNotes notes;
  notes.caption = CaptionLine(caption, SigmaMeanG(pattern), utf8);
  notes.beyond = Beyond(pattern, utf8, notes.beyond_count);
  notes.axis_y = PlotY(surface, 0.0);
  notes.ticks = AxisTicks(surface);
  notes.tick_len = TickLength(surface);
  int height = surface.MaxY + 1;
  notes.pi_label = utf8 ? "\u03c0" : "pi";
  notes.sigma_label = utf8 ? "\u03c3" : "sigma";
  notes.footer = utf8 ? "any key: next \u00b7 Ctrl-C: quit" : "any key: next - Ctrl-C: quit";
  if (height < kSmallScreenRows) {
    for (int i = 0; i < pattern.NCOMP; ++i) {
      // Pi bars are taken as positive and sigma bars as negative, so the sign also picks the side
      // of the axis for the dot.
      Real inten = i < pattern.NPI ? pattern.Inten[i] : -pattern.Inten[i];
      // Compares rounded pixel rows, not intensities: with the axis on row 50, a pi bar also
      // ending on row 50 gets its dots on row 49.
      if (inten == 0 || PlotY(surface, inten) != notes.axis_y) continue;
      int y = notes.axis_y + (inten > 0 ? -1 : 1);
      notes.dots.push_back({PlotX(surface, pattern.Shift[i]), y});
      notes.dots.push_back({PlotX(surface, -pattern.Shift[i]), y});
    }
  }
  return notes;
}

void AnnotatePattern(const TRunge& pattern, const PatternCaption& caption,
                     const Surface& surface) {
  AnnotateGraph(surface, PictureNotes(pattern, caption, surface, LocaleIsUtf8()));
}

}  // namespace zeeman
