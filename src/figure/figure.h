// The figure of one transition: the layout of a published stick diagram of
// its Zeeman pattern, as a device-neutral display list.
//
// LayoutFigure turns what is known of a transition (FigureInput) into a
// Figure: lines with a style and texts with an anchor and a size, in
// abstract units inside a fixed box of kFigureWidth x kFigureHeight, origin
// top left, y growing downward.  Renderers (the SVG writer, a terminal)
// scale the box to their device; nothing here knows one.
//
// The diagram:
//  - a horizontal axis; pi components as bars upward, sigma components as
//    bars downward, at their shifts (all components, both signs);
//  - components of one kind (pi, sigma+ or sigma-) at the same shift are
//    summed into one bar; sigma+ (dM = Mu - Ml = +1) bars are solid,
//    sigma- (dM = -1) bars open, as a legend under the scale says, with
//    the note that the strengths of each dM group sum to 1;
//  - heights in proportion to the strengths (components.h: each dM group
//    sums to 1), the strongest bar kMaxBar high or less where the box has
//    less room; a bar is at least kMinBar high so that a weak one shows;
//  - the x range symmetric about the line centre, fitted to the largest
//    shift and never narrower than the normal triplet's +-1, which is marked
//    by dashed reference lines; the line centre by a line of its own;
//  - under the bars a scale in Lorentz units (Delta E / muB B) with ticks
//    at a round step and their numbers, the unit named below it;
//  - every bar labelled above (pi) or below (sigma) with its shift and its
//    strength: exact fractions where they fit beside the neighbours' labels,
//    decimals where they do not, in up to kMaxLabelRows staggered rows; a
//    label that fits in no row is left out and a note says how many were;
//  - with a wavelength and a field B > 0: a second scale above the bars in
//    mA (Delta lambda, which falls to the right as the energy rises; its
//    unit says so), and a side table of the summed components' shifts,
//    Delta lambda and wavelengths (rows that do not fit are counted);
//  - a caption below: the spectrum, the transition with its levels as
//    physicists write them (LevelWords), where it comes from (not for a
//    --line), g_l, g_u, g_eff, G, the Runge
//    notation, and the wavelength and field when given; texts too long for
//    a line are wrapped.
// A transition without a pattern (a level that cannot exist, J that allow
// no line) gets the caption and its reason in place of the diagram.
//
// Contract: every line's ends and every text's estimated extent
// (TextExtent) lie inside the box, whatever the input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/components.h"
#include "core/constants.h"
#include "core/rational.h"

namespace zeeman {

inline constexpr double kFigureWidth = 800;
inline constexpr double kFigureHeight = 500;
inline constexpr double kMaxBar = 120;
inline constexpr double kMinBar = 1;
inline constexpr int kMaxLabelRows = 3;

// The mÅ scale uses the normal splitting kLorentzWavenumber of
// core/constants.h through core/splitting.h: Delta lambda = -n * lambda^2 *
// kLorentzWavenumber * B * shift, n the index of air for a wavelength "in
// air" and 1 otherwise (a positive shift is a photon of higher energy, a
// shorter wavelength).

// What the figure shows of one transition.  Texts are UTF-8.
struct FigureInput {
  std::string lower, upper;  // the levels as written ("5P1", "3d6.4s a5D")
  std::string source;        // where it comes from ("line 3"); may be empty
  std::string species;       // the spectrum ("Fe I"); may be empty
  // Empty components and a non-empty `problem`: no pattern, and why.
  std::vector<ZeemanComponent> components;
  std::string problem;
  std::optional<BigRat> g_lower, g_upper, g_eff, G;
  std::string runge;  // "(1) 3 5 / 3"; empty where there is none
  // The line's wavelength as listed, with its unit: "A", "A air",
  // "A vacuum", "nm ...", or "cm^-1" for a wavenumber (the list's texts,
  // with the real A and superscripts).  Other units are shown but give no
  // mA scale.
  std::optional<double> wavelength;
  std::string wavelength_unit;
  std::optional<double> field_gauss;
  // The components are those at the field (Paschen-Back), their values
  // rounded to rationals: shown as decimals.
  bool rounded = false;
};

enum class FigStyle {
  kBarPi,      // a pi bar
  kBarSigma,   // a sigma bar
  kAxis,       // the axis the bars stand on, the scales' lines
  kTick,       // a scale's tick mark
  kReference,  // the normal triplet's +-1 (dashed)
  kCentre,     // the line centre (dash-dotted)
};

struct FigLine {
  double x1, y1, x2, y2;
  FigStyle style;
  bool open = false;  // a sigma-minus bar: drawn open (an outline)
};

enum class FigAnchor { kStart, kMiddle, kEnd };
enum class FigScript { kNormal, kSub, kSup };

// A piece of a text in one script: subscripts and superscripts are set
// smaller (kScriptScale) and off the baseline.
struct FigSpan {
  std::string text;
  FigScript script = FigScript::kNormal;
};
inline constexpr double kScriptScale = 0.7;

enum class FigRole {
  kCaption,        // the caption's lines
  kMessage,        // no pattern: the heading and the reason
  kLabelShift,     // a bar's shift
  kLabelStrength,  // a bar's strength
  kHalf,           // "π" and "σ" beside the halves
  kTickNumber,     // a scale's numbers
  kUnit,           // a scale's unit
  kLegend,         // the reference lines' legend
  kNote,           // labels left out
  kTable,          // the side table
  kTableNote,      // the side table's rows left out
};

// A text at (x, y): y is its baseline, x its start, middle or end.
struct FigText {
  double x = 0, y = 0;
  double size = 12;
  FigAnchor anchor = FigAnchor::kStart;
  FigRole role = FigRole::kCaption;
  std::vector<FigSpan> spans;
};

// Where the diagram's shifts lie: x = centre_x + shift * per_unit; the
// axis at axis_y.  Unset (per_unit 0) without a pattern.
struct FigScale {
  double centre_x = 0, per_unit = 0, axis_y = 0;
  double half_range = 0;  // the axis runs from -half_range to +half_range
};

// The side table as rows of cells (kind, shift, delta lambda, lambda; the
// head first), all of them, for a device that sets it in rows of its own
// (a terminal's cells): its right edge at x1, its first baseline at top,
// no baseline below bottom.  Empty rows: no table.
struct FigTable {
  double x1 = 0, top = 0, bottom = 0, size = 10;
  std::vector<std::vector<std::string>> rows;
};

struct Figure {
  double width = kFigureWidth, height = kFigureHeight;
  std::vector<FigLine> lines;
  std::vector<FigText> texts;
  FigScale scale;
  FigTable table;
  // The bars' labels left out for room, and where the note that counts
  // them stands (its end); a device that leaves out more says its own sum.
  int labels_left_out = 0;
  double note_x = 0, note_y = 0;
};

// How the figure is laid out.  The screen's look is the box of
// kFigureWidth x kFigureHeight; the paper's a narrower box of kPaperWidth x
// kPaperHeight whose every text, its scripts too, stays at least 6 pt when
// the figure is printed 8.5 cm wide (a journal's column): the smallest
// script is 13 * kScriptScale units, 6.1 pt at 8.5 cm; the paper's box
// gives up the side table where it would leave the plot narrower than 200
// units.  With `full_table` the box is widened by a table right of the
// figure that holds every bar (its kind, exact shift and strength, and
// delta lambda and lambda where there is a wavelength scale), and is made
// taller where the table needs it; the side table is then left out.
enum class FigureLook { kScreen, kPaper };
struct FigureStyle {
  FigureLook look = FigureLook::kScreen;
  bool full_table = false;
};
inline constexpr double kPaperWidth = 360;
inline constexpr double kPaperHeight = 480;

Figure LayoutFigure(const FigureInput& in, const FigureStyle& style = {});

// The text's spans joined, without their scripts.
std::string PlainText(const FigText& t);

// An upper bound of a text's width and its extent above and below the
// baseline, for the widest of the font families the renderers name: per
// character class widths of the font's advances, in units of the size.
double TextWidth(const std::vector<FigSpan>& spans, double size);
struct FigBox {
  double x0, y0, x1, y1;
};
FigBox TextExtent(const FigText& t);

// A level's text as words in the figure's scripts: a term's multiplicity
// raised and its J lowered ("5P1": 5 up, P, 1 down; "c3F J=2.0": c, 3 up,
// F, 2 down, a J of a list in halves as a fraction), a configuration's
// occupation numbers raised ("3d6.4s2": 3d, 6 up, .4s, 2 up), the parity
// mark of an odd term ("*") raised as "o"; any other word as it stands.
std::vector<std::vector<FigSpan>> LevelWords(const std::string& level);

// A species with its spectrum number ("Fe 1", "Ca 2") in Roman numerals
// ("Fe I", "Ca II"); any other text as it stands.
std::string SpectrumName(const std::string& species);

// The Runge notation of an exact pattern record: "(1) 3 5 / 3", the pi
// numerators in parentheses, then the sigma numerators, over the common
// denominator.  Empty for a record without entries.
std::string RungeNotation(const TIRunge& p);

}  // namespace zeeman
