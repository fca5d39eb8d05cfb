// The layout of a transition's figure: the x range fitted to the pattern,
// coincident components summed, heights in proportion to the strongest,
// labels as exact fractions where they fit and never on top of each other,
// the wavelength scale and table, the reason of a transition without a
// pattern, and nothing outside the box for any input.
#include "figure/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/irunge.h"
#include "core/term.h"
#include "figure/figure_out.h"
#include "core/report_runge.h"
#include "sources/line_builder.h"

namespace zeeman {
namespace {

// The lower level comes first in the text and in the Transition. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
Transition Pair(const char* text) {
  TermLevel lo, up;
  EXPECT_TRUE(ParseTermPair(text, lo, up).ok()) << text;
  return Transition{lo.J, lo.L, lo.S, up.J, up.L, up.S};
}

// The figure's input of a --line pair, unnamed.
FigureInput Input(const char* pair) {
  // A pair that reads well but has no pattern, such as 2S3/2 2P1/2, also passes: read tells only
  // that the text was understood.
  Line line;
  LineFromPair(1, pair, line);
  EXPECT_TRUE(line.read) << pair;
  return FigureInputOfLine(line, FigureNames{});
}

// Keeps the order in which the layout added the lines. The tests rely on it when they take the
// first axis line or the first two reference lines.
std::vector<FigLine> Lines(const Figure& f, FigStyle style) {
  std::vector<FigLine> out;
  for (const FigLine& l : f.lines) {
    if (l.style == style) out.push_back(l);
  }
  return out;
}

// Keeps the layout's order as well, so element 0 is the first caption or message line and wrapped
// parts can be joined again.
std::vector<FigText> Texts(const Figure& f, FigRole role) {
  std::vector<FigText> out;
  for (const FigText& t : f.texts) {
    if (t.role == role) out.push_back(t);
  }
  return out;
}

// Each text ends with a newline, so a search cannot match across the border of two texts.
std::string AllText(const Figure& f) {
  std::string s;
  for (const FigText& t : f.texts) s += PlainText(t) + "\n";
  return s;
}

// Inverts the layout's mapping from Lorentz units to x, so that tests can compare drawn positions
// with physical shifts.
double Shift(const Figure& f, double x) { return (x - f.scale.centre_x) / f.scale.per_unit; }

// Every line's ends and every text's extent inside the box, and no two
// texts on top of each other.
void ExpectInsideAndApart(const Figure& f, const std::string& what) {
  for (const FigLine& l : f.lines) {
    for (double x : {l.x1, l.x2}) EXPECT_TRUE(x >= 0 && x <= f.width) << what << " x " << x;
    for (double y : {l.y1, l.y2}) EXPECT_TRUE(y >= 0 && y <= f.height) << what << " y " << y;
  }
  // Filled in the order of f.texts, so that an index into the boxes also names the text in a
  // failure message.
  std::vector<FigBox> boxes;
  for (const FigText& t : f.texts) {
    FigBox b = TextExtent(t);
    EXPECT_TRUE(b.x0 >= 0 && b.x1 <= f.width && b.y0 >= 0 && b.y1 <= f.height)
        << what << ": " << PlainText(t) << " at " << b.x0 << "," << b.y0 << " - " << b.x1 << ","
        << b.y1;
    boxes.push_back(b);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t k = i + 1; k < boxes.size(); ++k) {
      const FigBox &a = boxes[i], &b = boxes[k];
      // Two boxes are apart if one ends before the other begins in x or in y. Touching edges are
      // allowed.
      bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
      EXPECT_TRUE(apart) << what << ": \"" << PlainText(f.texts[i]) << "\" and \""
                         << PlainText(f.texts[k]) << "\"";
    }
  }
}

TEST(LayoutFigure, RangeFittedToTheLargestShiftNeverInsideTheNormalTriplet) {
  // The outermost shift follows from the g factors. For 10L7/2 10S9/2 they are 0 and 2, so the
  // upper M = 9/2 gives 9. For 3P0 3D1 the largest is 1/2, which the lower limit of 1 replaces.
  struct Case {
    const char* pair;
    double largest;  // |shift| of the outermost component, or 1
  } cases[] = {
      {"5P1 5D0", 2.5},        // Fe I 6302
      {"2S1/2 2P1/2", 4.0 / 3},
      {"3P0 3D1", 1},          // g of 3D1 is 1/2: all within the triplet
      {"10L7/2 10S9/2", 9},
  };
  for (const Case& c : cases) {
    Figure f = LayoutFigure(Input(c.pair));
    // The range leaves 8 % of margin beyond the outermost component: 2.5 becomes 2.7 for 5P1 5D0.
    EXPECT_NEAR(f.scale.half_range, 1.08 * c.largest, 1e-9) << c.pair;
    std::vector<FigLine> axis = Lines(f, FigStyle::kAxis);
    ASSERT_FALSE(axis.empty());
    EXPECT_NEAR(Shift(f, axis[0].x1), -f.scale.half_range, 1e-9) << c.pair;
    EXPECT_NEAR(Shift(f, axis[0].x2), f.scale.half_range, 1e-9) << c.pair;
    std::vector<FigLine> refs = Lines(f, FigStyle::kReference);
    ASSERT_EQ(refs.size(), 3u) << c.pair;  // +-1 and the legend's sample
    EXPECT_NEAR(Shift(f, refs[0].x1), -1, 1e-9);
    EXPECT_NEAR(Shift(f, refs[1].x1), 1, 1e-9);
    std::vector<FigLine> centre = Lines(f, FigStyle::kCentre);
    ASSERT_FALSE(centre.empty());
    EXPECT_NEAR(Shift(f, centre[0].x1), 0, 1e-9);
    // The scale's numbers stand at their shifts.
    for (const FigText& t : Texts(f, FigRole::kTickNumber)) {
      std::string s = PlainText(t);
      // The minus sign U+2212 takes three bytes in UTF-8 and std::stod does not read it, so a
      // hyphen replaces it.
      if (s.rfind("\u2212", 0) == 0) s = "-" + s.substr(3);
      EXPECT_NEAR(Shift(f, t.x), std::stod(s), 1e-9) << c.pair << " " << s;
    }
  }
}

TEST(LayoutFigure, BarsSummedAtTheirShiftsAndScaledToTheStrongest) {
  for (const char* pair : {"2S1/2 2P3/2", "1P1 1D2", "3P2 3D3", "2D5/2 2P3/2", "5P1 5D0"}) {
    FigureInput in = Input(pair);
    // The input's strengths summed by kind and shift, independently.
    std::map<std::pair<bool, double>, double> sums;
    for (const ZeemanComponent& c : in.components) {
      // A new key starts at 0, so the strengths of components with equal kind and shift add up.
      // Equal fractions give equal doubles, which makes the shift usable as a key.
      sums[{c.dM == 0, RatToDouble(c.shift)}] += RatToDouble(c.strength);
    }
    double strongest = 0;
    for (auto& [key, s] : sums) strongest = std::max(strongest, s);
    Figure f = LayoutFigure(in);
    std::map<std::pair<bool, double>, double> drawn;
    for (FigStyle style : {FigStyle::kBarPi, FigStyle::kBarSigma}) {
      for (const FigLine& l : Lines(f, style)) {
        EXPECT_EQ(l.x1, l.x2);
        EXPECT_EQ(l.y1, f.scale.axis_y);
        bool pi = style == FigStyle::kBarPi;
        // y grows downwards, so a bar that goes up ends at the smaller y.
        EXPECT_EQ(l.y2 < l.y1, pi) << pair << ": pi up, sigma down";
        // The shift comes back from a drawn coordinate with rounding errors. Six decimals absorb
        // them, and the lookup below rounds its key in the same way.
        double shift = std::round(Shift(f, l.x1) * 1e6) / 1e6;
        // The insertion fails if the key exists, which reveals two bars of one kind at one place,
        // that is, components that were not summed.
        auto [it, fresh] = drawn.insert({{pi, shift}, std::fabs(l.y2 - l.y1)});
        EXPECT_TRUE(fresh) << pair << ": two bars at " << shift;
      }
    }
    ASSERT_EQ(drawn.size(), sums.size()) << pair;
    for (auto& [key, s] : sums) {
      auto it = drawn.find({key.first, std::round(key.second * 1e6) / 1e6});
      ASSERT_NE(it, drawn.end()) << pair << " " << key.second;
      // For 2S1/2 2P3/2 the sums are 1/4, 1/2 and 3/4, so the bars are 1/3, 2/3 and the whole of
      // kMaxBar long. kMinBar keeps very weak components visible.
      EXPECT_NEAR(it->second, std::max(kMinBar, kMaxBar * s / strongest), 1e-9) << pair;
    }
  }
  // The normal triplet: every pi at 0 and every sigma at +-1 in one bar each.
  Figure f = LayoutFigure(Input("1P1 1D2"));
  // Both g factors are 1, so the 3 pi and 6 sigma components fall on only three shifts.
  EXPECT_EQ(Lines(f, FigStyle::kBarPi).size(), 1u);
  EXPECT_EQ(Lines(f, FigStyle::kBarSigma).size(), 2u);
}

// The legend's polarisation holds for the pattern drawn: the dM = +1
// components' mean shift, weighted by strength, is g_eff, so for g > 0 they
// lie on the side of positive shift (drawn right of the centre).
TEST(LayoutFigure, TheLegendsSigmaPlusIsOnThePositiveSideForPositiveG) {
  for (const char* pair : {"1P1 1D2", "2S1/2 2P3/2", "3P2 3D3", "5P1 5D0", "2D5/2 2P3/2"}) {
    SCOPED_TRACE(pair);
    Line line;
    LineFromPair(1, pair, line);
    ASSERT_TRUE(line.g_eff && RatToDouble(*line.g_eff) > 0);
    double mean = 0;
    for (const ZeemanComponent& c : ComponentsOf(line)) {
      // No division by the total is needed, as the strengths in each dM group sum to 1. For 5P1
      // 5D0 the group has one component, of strength 1 at 5/2, which is g_eff itself.
      if (c.dM == 1) mean += RatToDouble(c.shift) * RatToDouble(c.strength);
    }
    EXPECT_NEAR(mean, RatToDouble(*line.g_eff), 1e-12);
    const Figure f = LayoutFigure(Input(pair));
    // A point just right of the centre must have a positive shift, so the scale is not mirrored.
    EXPECT_GT(Shift(f, f.scale.centre_x + 1), 0);
    std::string legend;
    for (const FigText& t : Texts(f, FigRole::kLegend)) legend += PlainText(t) + "\n";
    EXPECT_NE(legend.find("\u03c3\u207a = \u0394M +1, at \u0394E > 0 for g > 0"), std::string::npos)
        << legend;
  }
}

TEST(LayoutFigure, LabelsAreExactFractionsWhereThereIsRoom) {
  Figure f = LayoutFigure(Input("2S1/2 2P3/2"));  // Na D2
  // Multisets, since a strength occurs on both sides of the centre, and the order in which labels
  // are placed does not matter here.
  std::multiset<std::string> shifts, strengths;
  for (const FigText& t : Texts(f, FigRole::kLabelShift)) shifts.insert(PlainText(t));
  for (const FigText& t : Texts(f, FigRole::kLabelStrength)) strengths.insert(PlainText(t));
  // With gl = 2 and gu = 4/3 the shift is 4/3 Mu - 2 Ml. Ml = 1/2 gives -1/3 for Mu = 1/2 and 1
  // for Mu = 3/2; Ml = -1/2 with Mu = 1/2 gives 5/3.
  EXPECT_EQ(shifts, (std::multiset<std::string>{"\u22125/3", "\u22121", "\u22121/3", "1/3", "1",
                                                "5/3"}));
  EXPECT_EQ(strengths, (std::multiset<std::string>{"1/4", "3/4", "1/2", "1/2", "3/4", "1/4"}));
  // Each label above (pi) or below (sigma) its bar, at its x.
  for (const FigText& t : Texts(f, FigRole::kLabelShift)) {
    bool above = t.y < f.scale.axis_y;
    bool pi = PlainText(t) == "\u22121/3" || PlainText(t) == "1/3";
    EXPECT_EQ(above, pi) << PlainText(t);
  }
  std::string caption = AllText(f);
  EXPECT_NE(caption.find("2S1/2 \u2013 2P3/2"), std::string::npos) << caption;
  EXPECT_NE(caption.find("g" "l = 2"), std::string::npos) << caption;
  EXPECT_NE(caption.find("g" "u = 4/3"), std::string::npos) << caption;
  // The sigma components at 1 and 5/3 with strengths 3/4 and 1/4 have the mean 3/4 + 5/12 = 7/6.
  EXPECT_NE(caption.find("g" "eff = 7/6"), std::string::npos) << caption;
  EXPECT_NE(caption.find("G = 4/3"), std::string::npos) << caption;
  EXPECT_NE(caption.find("Runge notation (1) 3 5 / 3"), std::string::npos) << caption;
  EXPECT_NE(caption.find("\u0394E / \u03bcBB (Lorentz units)"), std::string::npos) << caption;
}

TEST(LayoutFigure, CrowdedLabelsTurnDecimalThenStaggerThenAreCounted) {
  // Components 1/4 apart: fractions; 1/97 apart: no room for them, at last
  // not for all.
  for (auto [n, den] : {std::pair{3, 4}, {12, 97}, {40, 97}}) {
    FigureInput in;
    in.lower = "A";
    in.upper = "B";
    for (int k = -n; k <= n; ++k) {
      ZeemanComponent c;
      // The remainder of a negative odd k is -1 in C++, so the test is for 0 and not for 1.
      // Neighbouring components thus alternate between pi and sigma.
      c.dM = k % 2 == 0 ? 0 : 1;
      const Result<Rat> shift = MakeRat(k, den);
      ASSERT_TRUE(shift.ok());
      c.shift = *shift;
      c.strength = RatInt(1);
      in.components.push_back(c);
    }
    Figure f = LayoutFigure(in);
    ExpectInsideAndApart(f, "crowded " + std::to_string(n));
    std::size_t labels = Texts(f, FigRole::kLabelShift).size();
    std::vector<FigText> notes = Texts(f, FigRole::kNote);
    if (labels < in.components.size()) {
      // However many labels are missing, one note gives their number. If all labels fit, there
      // must be no note.
      ASSERT_EQ(notes.size(), 1u) << n;
      std::size_t out = in.components.size() - labels;
      EXPECT_EQ(PlainText(notes[0]), std::to_string(out) + (out == 1 ? " label" : " labels") +
                                         " left out for room");
    } else {
      EXPECT_TRUE(notes.empty());
    }
    for (const FigText& t : Texts(f, FigRole::kLabelShift)) {
      bool fraction = PlainText(t).find('/') != std::string::npos;
      if (n == 3) {
        // Tests for the absence of a decimal point instead of the presence of a slash, because the
        // label of shift 0 has neither.
        EXPECT_EQ(PlainText(t).find('.'), std::string::npos) << PlainText(t);
      }
      if (n == 40) {
        EXPECT_FALSE(fraction) << PlainText(t);
      }
    }
  }
}

TEST(LayoutFigure, WavelengthScaleAndTable) {
  // e/(4 pi m_e c^2) from the Gaussian constants, in cm^-1 per gauss.
  const double e = 4.80320471e-10, me = 9.1093837015e-28, c = 2.99792458e10;
  EXPECT_NEAR(kLorentzWavenumber, e / (4 * M_PI * me * c * c), 1e-6 * kLorentzWavenumber);

  struct Case {
    double wavelength;
    const char* unit;
    double angstrom;  // 0: no scale
    // The cases that leave out the field get 3000 G; the last two set one that makes the scale
    // useless.
    double field = 3000;
  } cases[] = {
      {6302.4936, "\u00c5 air", 6302.4936},
      {630.24936, "nm air", 6302.4936},
      {15866.877, "cm\u207b\u00b9", 1e8 / 15866.877},
      {6302.4936, "furlongs", 0},
      {6302.4936, "\u00c5", 0, 1e-9},   // a scale of 10^-3 mA across: none
      {6302.4936, "\u00c5", 0, 1e12},   // of a thousand A: none
  };
  for (const Case& k : cases) {
    FigureInput in = Input("5P1 5D0");
    in.wavelength = k.wavelength;
    in.wavelength_unit = k.unit;
    in.field_gauss = k.field;
    Figure f = LayoutFigure(in);
    ExpectInsideAndApart(f, k.unit);
    std::string all = AllText(f);
    if (k.field == 3000) {
      // The field is named even when the unit is unknown and no scale can be drawn.
      EXPECT_NE(all.find("B = 3000 G"), std::string::npos) << all;
    }
    std::vector<FigText> table = Texts(f, FigRole::kTable);
    if (k.angstrom == 0) {
      EXPECT_TRUE(table.empty()) << k.unit;
      continue;
    }
    // mA per Lorentz unit: K n lambda^2 B, n the index of standard air at
    // the vacuum wavelength n lambda (Edlen's formula) for a wavelength in
    // air, 1 otherwise.
    double n = 1;
    if (std::string(k.unit).find("air") != std::string::npos) {
      // n depends on the vacuum wavelength, which itself depends on n. Starting from 1, the
      // repetition settles quickly because n differs from 1 by only about 3e-4.
      for (int i = 0; i < 5; ++i) {
        const double s2 = 1e8 / (n * k.angstrom * n * k.angstrom);
        n = 1 + 8.34254e-5 + 2.406147e-2 / (130 - s2) + 1.5998e-4 / (38.9 - s2);
      }
    }
    // The factor is kLorentzWavenumber times 1e-5: 1e-8 from the wavelengths in angstrom, 1e3 from
    // angstrom to mA. At 6302.4936 in air and 3000 G this is about 55.6 mA per Lorentz unit.
    double a = 4.6686447783e-10 * n * k.angstrom * k.angstrom * 3000;
    // The upper scale's numbers in mA at their shifts (red to the left).
    int numbers = 0;
    for (const FigText& t : Texts(f, FigRole::kTickNumber)) {
      // Numbers below the axis belong to the scale in Lorentz units and would not satisfy the
      // wavelength relation.
      if (t.y > f.scale.axis_y) continue;
      std::string s = PlainText(t);
      if (s.rfind("\u2212", 0) == 0) s = "-" + s.substr(3);
      // A higher transition energy means a shorter wavelength, hence the opposite sign.
      EXPECT_NEAR(Shift(f, t.x), -std::stod(s) / a, 1e-9) << s;
      ++numbers;
    }
    // Keeps the loop above from passing without having compared anything.
    EXPECT_GE(numbers, 3);
    // The table: sigma at -5/2, pi at 0, sigma at 5/2.
    std::vector<std::string> cells;
    for (const FigText& t : table) cells.push_back(PlainText(t));
    auto at = [&](const std::string& s) { return std::find(cells.begin(), cells.end(), s) != cells.end(); };
    char dl[32], lam[32];
    // The outermost components lie 2.5 units from the centre, about 139 mA for the first case. The
    // absolute wavelength is in angstrom, so the mA are divided by 1000.
    std::snprintf(dl, sizeof dl, "%.1f", 2.5 * a);
    std::snprintf(lam, sizeof lam, "%.4f", k.angstrom + 2.5 * a / 1000);
    EXPECT_TRUE(at("\u22125/2") && at(dl) && at(lam)) << dl << " " << lam << " " << k.unit;
    EXPECT_TRUE(at("\u2212" + std::string(dl))) << dl;
  }
}

TEST(LayoutFigure, WithoutAPatternTheReasonIsShown) {
  // Three different reasons: a lower level that cannot exist, an upper level that cannot exist (3D
  // has J = 1 to 3), and two valid levels whose J differ by 2.
  for (const char* pair : {"2S3/2 2P1/2", "3P0 3D0", "3P0 3F2"}) {
    FigureInput in = Input(pair);
    ASSERT_TRUE(in.components.empty());
    Figure f = LayoutFigure(in);
    EXPECT_TRUE(f.lines.empty()) << pair;
    std::vector<FigText> msg = Texts(f, FigRole::kMessage);
    ASSERT_GE(msg.size(), 2u) << pair;
    EXPECT_EQ(PlainText(msg[0]), "No Zeeman pattern");
    std::string reason;
    // A long reason is wrapped over several texts. Joining them with single spaces must restore
    // the input's problem exactly.
    for (std::size_t i = 1; i < msg.size(); ++i) reason += (i > 1 ? " " : "") + PlainText(msg[i]);
    EXPECT_EQ(reason, in.problem) << pair;
    ExpectInsideAndApart(f, pair);
  }
  // A record of a list without designations has nothing failed: its note says why.
  ListRecord short_record;
  short_record.format = ListFormat::kValdShort;
  short_record.listed_g_eff = 1.5;
  Line listed;
  LineFromList(short_record, ListOptions{}, listed);
  ASSERT_TRUE(listed.error.ok() && !listed.note.empty());
  EXPECT_EQ(FigureInputOfLine(listed, FigureNames{}).problem, listed.note);
  std::string all = AllText(LayoutFigure(Input("2S3/2 2P1/2")));
  // Only the factor of the impossible level is missing; the valid 2P1/2 still shows its own.
  EXPECT_NE(all.find("g" "l: none"), std::string::npos) << all;
  EXPECT_NE(all.find("g" "u = 2/3"), std::string::npos) << all;
}

// A line that gives no levels (the short format's: only the listed mean
// factor) shows no factor for them, not 0.
TEST(FigureInputOfLine, LevelsTheLineDoesNotGiveHaveNoFactor) {
  Line line;
  line.read = true;
  line.list.emplace();
  // The line has a mean factor and an error at the same time. The mean factor must not be taken
  // for that of either level.
  line.g_eff = Rat{39, 50};
  line.g_eff_source = "listed";
  line.error = ParseError("the short format gives no level designations");
  const FigureInput in = FigureInputOfLine(line, FigureNames{});
  EXPECT_FALSE(in.g_lower.has_value());
  EXPECT_FALSE(in.g_upper.has_value());
  const std::string all = AllText(LayoutFigure(in));
  EXPECT_NE(all.find("g" "l: none"), std::string::npos) << all;
  EXPECT_NE(all.find("g" "u: none"), std::string::npos) << all;
}

TEST(LayoutFigure, NothingOutsideTheBoxForAnyInput) {
  // An unbroken string has no space to wrap at, while the 780 characters of the next one have
  // many. The layout has to keep both inside the box.
  std::string long_text(255, 'W');
  std::string words;
  for (int i = 0; i < 60; ++i) words += "3d6.(3F2).4s ";
  struct Case {
    // An empty designation keeps the one of the pair, and a wavelength of 0 leaves the input
    // without wavelength and field.
    const char* pair;
    std::string lower, upper;
    double wavelength, field;
  } cases[] = {
      {"2S1/2 2P3/2", "", "", 0, 0},
      {"10L7/2 10S9/2", "", "", 0, 0},
      {"10L25/2 10K23/2", "", "", 5000, 1e4},
      {"3P2 3D3", long_text, long_text, 1e-3, 1e9},
      {"5P1 5D0", words, words, 1e7, 0.001},
      {"2S3/2 2P1/2", long_text, words, 0, 0},
  };
  for (const Case& c : cases) {
    FigureInput in = Input(c.pair);
    if (!c.lower.empty()) in.lower = c.lower;
    if (!c.upper.empty()) in.upper = c.upper;
    if (c.wavelength > 0) {
      in.wavelength = c.wavelength;
      in.wavelength_unit = "\u00c5";
      in.field_gauss = c.field;
    }
    ExpectInsideAndApart(LayoutFigure(in), c.pair);
  }
}

TEST(RungeNotation, AsThePatternIsWritten) {
  // The numerators of the shifts over their common denominator, pi in brackets. For 2S1/2 2P1/2
  // the pi components are at 2/3 and the sigma components at 4/3, each with both signs.
  struct Case {
    const char* pair;
    const char* notation;
  } cases[] = {
      {"2S1/2 2P3/2", "(1) 3 5 / 3"},
      {"2S1/2 2P1/2", "(2) 4 / 3"},
      {"5P1 5D0", "(0) 5 / 2"},
  };
  for (const Case& c : cases) {
    TIRunge p{};
    ASSERT_TRUE(ReportRunge(Pair(c.pair), p)) << c.pair;
    EXPECT_EQ(RungeNotation(p), c.notation) << c.pair;
  }
  TIRunge empty{};
  // A zeroed pattern gives an empty string, not a bracket without numbers.
  EXPECT_EQ(RungeNotation(empty), "");
}

}  // namespace
}  // namespace zeeman

namespace zeeman {
namespace {

// The spans as text, a script in braces: "^{5}P_{1}".
std::string Marked(const std::vector<std::vector<FigSpan>>& words) {
  // Words are joined by one space, while the spans of a word follow each other directly. A space
  // in the result therefore marks a place between two words.
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ' ';
    for (const FigSpan& s : w) {
      if (s.script == FigScript::kSup) out += "^{" + s.text + "}";
      if (s.script == FigScript::kSub) out += "_{" + s.text + "}";
      if (s.script == FigScript::kNormal) out += s.text;
    }
  }
  return out;
}

TEST(LevelWords, TermsAndConfigurationsAsPhysicistsWriteThem) {
  // A decimal J becomes the subscript of the term as a whole number or a fraction: 2.0 gives 2 and
  // 2.5 gives 5/2. A closing o or * of a term turns into a raised o. With the bracket notation
  // 2[3/2]* the J stays a word of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"5P1", "^{5}P_{1}"},
      {"2S1/2", "^{2}S_{1/2}"},
      {"3d8 c3F J=2.0", "3d^{8} c^{3}F_{2}"},
      {"3d6.4s2 a5D J=2.5", "3d^{6}.4s^{2} a^{5}D_{5/2}"},
      {"3p6.3d.4p z3Fo J=4.0", "3p^{6}.3d.4p z^{3}F^{o}_{4}"},
      {"3d6.4s.4p z7D*", "3d^{6}.4s.4p z^{7}D^{o}"},
      {"3d7(4F)4s", "3d^{7}(^{4}F)4s"},
      {"3s 2S 1/2", "3s ^{2}S_{1/2}"},          // the fixed columns' J apart
      {"n=2 J=3/2", "n=2 J=3/2"},               // no term: the J stays a word
      {"2s2.2p5.(2P*<3/2>).3s 2[3/2]* J=2.0", "2s^{2}.2p^{5}.(^{2}P*<3/2>).3s 2[3/2]* J=2.0"},
      {"(7/2,3/2)", "(7/2,3/2)"},
      {"  ", ""},
  };
  for (const auto& [level, want] : cases) EXPECT_EQ(Marked(LevelWords(level)), want) << level;
}

TEST(SpectrumName, TheSpectrumNumberInRomanNumerals) {
  // Only a whole number from 1 upwards is converted, at least as far as 92. Zero, three digits, a
  // trailing letter or a missing number leave the name unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Fe 1", "Fe I"},  {"Ca 2", "Ca II"}, {"Eu 2", "Eu II"}, {"Fe 14", "Fe XIV"},
      {"U 92", "U XCII"}, {"Fe 0", "Fe 0"},  {"Fe", "Fe"},      {"Fe 1a", "Fe 1a"},
      {"TiO 1", "TiO I"}, {"Fe 123", "Fe 123"}, {"", ""},
  };
  for (const auto& [species, want] : cases) EXPECT_EQ(SpectrumName(species), want) << species;
}

TEST(LayoutFigure, SigmaPlusAndMinusToldApartWithTheirConvention) {
  // 5P1 - 5D0: Ml = +1 -> Mu = 0 (dM = -1) at -5/2, Ml = -1 -> 0 (dM = +1) at +5/2.
  const Figure f = LayoutFigure(Input("5P1 5D0"));
  for (const FigLine& l : Lines(f, FigStyle::kBarSigma)) {
    // In this pattern the sign of the shift tells the two sigma kinds apart, so it can stand in
    // for dM, which a drawn line does not carry.
    EXPECT_EQ(l.open, Shift(f, l.x1) < 0) << Shift(f, l.x1);
  }
  for (const FigLine& l : Lines(f, FigStyle::kBarPi)) EXPECT_FALSE(l.open);
  const std::string all = AllText(f);
  EXPECT_NE(all.find("\u03c3\u207a = \u0394M +1, at \u0394E > 0 for g > 0, solid (\u0394M = M\u1d64 \u2212 M\u2097);"),
            std::string::npos) << all;
  EXPECT_NE(all.find("\u03c3\u207b (\u0394M = \u22121) open"), std::string::npos) << all;
  EXPECT_NE(all.find("strengths sum to 1 in each \u0394M group"), std::string::npos) << all;
  // With a field and a wavelength: the table names the kinds, the mA scale its direction.
  FigureInput in = Input("5P1 5D0");
  in.wavelength = 6302.4936;
  in.wavelength_unit = "\u00c5";
  in.field_gauss = 3000;
  const Figure w = LayoutFigure(in);
  // Row 0 is the head; the components follow by rising shift, from -5/2 to 5/2.
  ASSERT_EQ(w.table.rows.size(), 4u);
  EXPECT_EQ(w.table.rows[1][0], "\u03c3\u207b");
  EXPECT_EQ(w.table.rows[2][0], "\u03c0");
  EXPECT_EQ(w.table.rows[3][0], "\u03c3\u207a");
  EXPECT_NE(AllText(w).find("\u03bb decreases to the right"), std::string::npos);
}

TEST(LayoutFigure, TheCaptionNamesTheSpectrumAndNoCommandLineNumber) {
  FigureInput in = Input("5P1 5D0");
  in.source = "--line 1";
  EXPECT_EQ(AllText(LayoutFigure(in)).find("--line"), std::string::npos);
  in.source = "line 4";
  in.species = "Fe I";
  const std::vector<FigText> caption = Texts(LayoutFigure(in), FigRole::kCaption);
  ASSERT_FALSE(caption.empty());
  EXPECT_EQ(PlainText(caption[0]), "Fe I 5P1 \u2013 5D0 \u00b7 line 4");
  const auto sup = std::find_if(caption[0].spans.begin(), caption[0].spans.end(),
                                [](const FigSpan& span) { return span.script == FigScript::kSup; });
  ASSERT_NE(sup, caption[0].spans.end());
  EXPECT_EQ(sup->text, "5");  // the multiplicity of 5P1 raised
}

// The smallest type of a text, its scripts too, in points when the box is
// printed 8.5 cm wide.
double SmallestPoints(const Figure& f) {
  // 8.5 cm are about 241 points, so size 12 in a box 480 wide prints at about 6 points. A figure
  // without texts returns the large start value.
  double smallest = 1e9;
  for (const FigText& t : f.texts) {
    for (const FigSpan& s : t.spans) {
      double size = t.size * (s.script == FigScript::kNormal ? 1 : kScriptScale);
      smallest = std::min(smallest, size * (8.5 / 2.54 * 72) / f.width);
    }
  }
  return smallest;
}

TEST(LayoutFigure, ThePaperLookKeepsSixPointsInAJournalColumn) {
  for (const char* pair : {"5P1 5D0", "3D3 3F4", "10L7/2 10S9/2", "2S3/2 2P1/2"}) {
    FigureInput in = Input(pair);
    // A long designation, a species, a source and a wavelength scale fill the figure, so the size
    // is checked with many texts present. The last pair covers the message shown without a
    // pattern.
    in.lower = "3p6.3d.4s a3D J=3.0";
    in.species = "Ca I";
    in.source = "line 144";
    in.wavelength = 6439.075;
    in.wavelength_unit = "\u00c5 air";
    in.field_gauss = 3000;
    const Figure paper = LayoutFigure(in, {FigureLook::kPaper, false});
    EXPECT_EQ(paper.width, kPaperWidth);
    EXPECT_GE(SmallestPoints(paper), 6.0) << pair;
    ExpectInsideAndApart(paper, pair);
    EXPECT_LT(SmallestPoints(LayoutFigure(in)), 6.0) << "the screen's look is not for print";
  }
}

TEST(LayoutFigure, TheFullTableHoldsEveryBar) {
  for (bool lambda : {false, true}) {
    FigureInput in = Input("10L25/2 10K23/2");  // dense: labels left out
    if (lambda) {
      in.wavelength = 5000;
      in.wavelength_unit = "\u00c5";
      in.field_gauss = 3000;
    }
    const Figure plain = LayoutFigure(in);
    const Figure f = LayoutFigure(in, {FigureLook::kScreen, true});
    // Confirms that the pattern is dense enough for the test to mean something: labels are missing
    // from the plain figure, so the table has to supply them.
    EXPECT_GT(plain.labels_left_out, 0);
    // The table gets room of its own: the box becomes wider than the normal figure.
    EXPECT_GT(f.width, kFigureWidth);
    ExpectInsideAndApart(f, lambda ? "with lambda" : "without");
    std::multiset<std::string> cells;
    for (const FigText& t : Texts(f, FigRole::kTable)) cells.insert(PlainText(t));
    EXPECT_TRUE(Texts(f, FigRole::kTableNote).empty()) << "no row left out";
    // Every summed bar: its exact shift and strength.
    std::map<std::pair<int, std::string>, Rat> bars;
    for (const ZeemanComponent& c : in.components) {
      auto key = std::make_pair(c.dM, RatText(c.shift));
      // Since C++17 the right side of an assignment is evaluated first, so count runs before the
      // left bars[key] inserts the key. In the other order a new key would seem to exist already.
      bars[key] = bars.count(key) ? *RatAdd(bars[key], c.strength) : c.strength;
    }
    auto text = [](std::string s) { return s[0] == '-' ? "\u2212" + s.substr(1) : s; };
    for (const auto& [key, strength] : bars) {
      EXPECT_TRUE(cells.count(text(key.second))) << key.second;
      EXPECT_TRUE(cells.count(text(RatText(strength)))) << RatText(strength);
    }
    // Each row names its kind in one cell, so the three counts together give the number of rows.
    // Equality rules out both missing bars and coincident ones listed twice.
    EXPECT_EQ(cells.count("\u03c3\u207a") + cells.count("\u03c3\u207b") + cells.count("\u03c0"),
              bars.size());
  }
}

}  // namespace
}  // namespace zeeman
