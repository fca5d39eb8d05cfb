/*
 * Checks the notes laid over a plotted pattern: ticks, caption, the list of components off the
 * screen, and extra pixels for bars too short to see. A fixed-column text line is cut twice at the
 * same places, once into a computed TRunge and once into a PatternCaption. Both then go either to
 * AnnotatePattern on a recording device, after PlotPattern, or straight to PictureNotes with a
 * Surface made from a size alone. Expected positions follow from the surface: one unit of shift is
 * a fifth of its middle column.
 */
#include "batch/annotate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graphics.h"
#include "batch/plot.h"
#include "core/lande.h"
#include "core/level.h"
#include "core/notes.h"
#include "core/runge.h"
#include "graph/graph.h"
#include "terminal/memory_console.h"
#include "support/recording_device.h"

namespace zeeman {
namespace {

// The real pattern of a line of the input.
TRunge PatternOf(const char* line) {
  // Columns 0-9 hold the lower level, 12-21 the upper; the two between are skipped. A line shorter
  // than 12 characters would make the second substr throw.
  std::string_view text(line);
  Real JL, LL, SL, JU, LU, SU;
  EXPECT_TRUE(ParseLevel(text.substr(0, 10), JL, LL, SL));
  EXPECT_TRUE(ParseLevel(text.substr(12, 10), JU, LU, SU));
  const Result<Real> GL = LandeG(JL, LL, SL), GU = LandeG(JU, LU, SU);
  EXPECT_TRUE(GL.ok());
  EXPECT_TRUE(GU.ok());
  TRunge p{};
  PatternNotes notes;
  // A factor that failed has already been reported above; value_or(0) only lets the function reach
  // its return, as the ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(SetRUNGE(p, JL, GL.value_or(0), JU, GU.value_or(0), notes));
  return p;
}

Surface Screen(int max_x, int max_y) { return SurfaceOfSize(nullptr, max_x, max_y); }

// The fractions are given by hand and not computed from the line, so a test can pass a negative
// denominator or a factor that does not belong to the levels.
PatternCaption Caption(const char* line, int number, TFrac gl, TFrac gu) {
  std::string_view text(line);
  return PatternCaption{text.substr(0, 10), text.substr(12, 10), number, gl, gu};
}

// Factors 2 below and 4/3 above: pi at |1/2 * 4/3 - 1/2 * 2| = 1/3, sigma at 3/2 * 4/3 - 1 = 1 and
// 1/2 * 4/3 + 1 = 5/3.
constexpr const char* kD2 = "   2S  1/2     2P  3/2";
constexpr const char* kFar = "  10L  7/2    10S  9/2";  // sigma at +-7 and +-9, pi at +-7
constexpr const char* kWeak = "   3P  2       3D  3  ";  // sigma of 1/140 at 10/6

class AnnotateTest : public testing::Test {
 protected:
  void TearDown() override { CloseGraphics(console_, screen_); }
  RecordingDevice device_;
  MemoryConsole console_;
  // Declared after device_, whose address it takes: members are destroyed in reverse order, so the
  // device outlives the screen.
  GraphicsScreen screen_{&device_};
};

// The notes are a layer of their own: the lines stay the plot's seven.
TEST_F(AnnotateTest, WorkedExampleKeepsItsLinesAndGetsItsNotes) {
  const Surface& screen = OpenedSurface(console_, screen_);
  TRunge p = PatternOf(kD2);
  PlotPattern(p, screen);
  AnnotatePattern(p, Caption(kD2, 1, {2, 1}, {4, 3}), screen);
  // Compared after both calls, so a tick or dot that AnnotatePattern drew as a line would show up
  // here as an eighth entry.
  EXPECT_EQ(device_.lines, (std::vector<DrawnLine>{{64, 239, 574, 239},
                                                   {340, 239, 340, 179},
                                                   {298, 239, 298, 179},
                                                   {425, 239, 425, 254},
                                                   {213, 239, 213, 254},
                                                   {383, 239, 383, 284},
                                                   {255, 239, 255, 284}}));
  ASSERT_EQ(device_.notes.size(), 1u);
  const GraphNotes& n = device_.notes[0];
  EXPECT_EQ(n.axis_y, 239);
  std::vector<int> tick_x;
  std::vector<std::string> tick_text;
  for (const NoteTick& t : n.ticks) {
    tick_x.push_back(t.x);
    tick_text.push_back(t.text);
  }
  // Ticks stand at 319 + k * 63.8, rounded: k = -3 gives 127.6, so 128, and k = 2 gives 446.6, so
  // 447.
  EXPECT_EQ(tick_x, (std::vector<int>{64, 128, 191, 255, 319, 383, 447, 510, 574}));
  EXPECT_EQ(tick_text, (std::vector<std::string>{"-4", "-3", "-2", "-1", "0", "1", "2", "3", "4"}));
  EXPECT_EQ(n.tick_len, 4);
  EXPECT_TRUE(n.dots.empty());
  EXPECT_EQ(n.beyond, "");
  EXPECT_EQ(n.beyond_count, 0);
}

TEST_F(AnnotateTest, CaptionInBothCharsets) {
  // CaptionText prints the fraction as it stands, sign in the denominator included (4/-3). It does
  // trim the level columns: leading blanks go and inner runs shrink to one.
  PatternCaption c = Caption(kD2, 7, {2, 1}, {4, -3});
  EXPECT_EQ(CaptionText(c, 7.0 / 6, true),
            "2S 1/2 \u2013 2P 3/2 \u00b7 line 7 \u00b7 GL=2/1 GU=4/-3 \u00b7 g=1.167");
  EXPECT_EQ(CaptionText(c, 7.0 / 6, false), "2S 1/2 - 2P 3/2 - line 7 - GL=2/1 GU=4/-3 - g=1.167");
  // The blank after \xe1 also ends the hex escape; a hex digit there would be taken into it.
  // Without UTF-8 the byte comes out as a question mark.
  c.lower = "3\xe1 2S  1/2";  // a Cyrillic letter of code page 866
  EXPECT_EQ(CaptionText(c, 0, false).substr(0, 9), "3? 2S 1/2");
  // The sigma components weighted by intensity: (5/3 * 0.0625 + 1 * 0.1875) / 0.25 = 7/6.
  EXPECT_DOUBLE_EQ(SigmaMeanG(PatternOf(kD2)), 7.0 / 6);
}

TEST_F(AnnotateTest, CaptionForPeople) {
  PatternCaption c = Caption(kD2, 1, {2, 1}, {4, 3});
  c.line_count = 12;
  EXPECT_EQ(CaptionLine(c, 7.0 / 6, true),
            "2S 1/2 \u2013 2P 3/2 \u00b7 line 1 of 12 \u00b7 g_l = 2 \u00b7 g_u = 4/3 \u00b7 "
            "g_eff = 1.167");
  // Unlike CaptionText, CaptionLine moves the sign to the front (1/-2 becomes -1/2) and drops a
  // denominator of 1. With line_count left alone there is no "of" part.
  PatternCaption n = Caption(kD2, 3, {0, 1}, {1, -2});
  EXPECT_EQ(CaptionLine(n, -0.5, false),
            "2S 1/2 - 2P 3/2 - line 3 - g_l = 0 - g_u = -1/2 - g_eff = -0.500");
  EXPECT_NE(CaptionLine(n, -0.5, true).find("g_u = \u22121/2 \u00b7 g_eff = \u22120.500"),
            std::string::npos);
}

TEST_F(AnnotateTest, ComponentsBeyondTheEdgesAreCountedAndListed) {
  TRunge p = PatternOf(kFar);
  PatternCaption c = Caption(kFar, 1, {0, 1}, {2, 1});
  GraphNotes utf8 = PictureNotes(p, c, Screen(639, 479), true);
  // Each distance counts once for both its signs: pi 7, sigma 7 and 9. The components at 5 are not
  // among them, as they land on columns 638 and 0, still on the screen.
  EXPECT_EQ(utf8.beyond_count, 3);
  EXPECT_EQ(utf8.beyond, "off screen: \u03c0 \u00b17, \u03c3 \u00b17 \u00b19");
  GraphNotes ascii = PictureNotes(p, c, Screen(639, 479), false);
  EXPECT_EQ(ascii.beyond, "off screen: pi +-7, sigma +-7 +-9");
  EXPECT_EQ(ascii.pi_label, "pi");
}

// A component whose bar would stay on the axis row gets one pixel off it, on
// small screens only.
TEST_F(AnnotateTest, WeakComponentsStayVisibleOnSmallScreens) {
  TRunge p = PatternOf(kWeak);
  PatternCaption c = Caption(kWeak, 1, {3, 2}, {4, 3});
  Surface small = Screen(159, 95);  // 80 x 24 braille cells
  GraphNotes n = PictureNotes(p, c, small, true);
  const Real shift = 10.0 / 6;
  // The bar would be 1/140 * 47 = 0.34 pixels long and round to nothing. Sigma bars hang below the
  // axis, so the substitute pixel lies on row 48; one for pi lies on row 46.
  std::vector<NotePixel> want = {{PlotX(small, shift), 48}, {PlotX(small, -shift), 48}};
  int found = 0;
  for (const NotePixel& d : n.dots) {
    found += d == want[0] || d == want[1];
    EXPECT_TRUE(d.y == 46 || d.y == 48);  // one pixel off the axis row 47
  }
  EXPECT_EQ(found, 2);
  // NPI stays 0, so the single component is sigma. Rows 0-198 and 0-199 both have their middle at
  // 99, where 0.001 * 99 rounds to 0: the bar is equally invisible on both screens, and only the
  // number of rows decides about the dots.
  TRunge faint{};
  faint.NCOMP = 1;
  faint.Shift[0] = 1;
  faint.Inten[0] = 0.001;
  EXPECT_EQ(PictureNotes(faint, c, Screen(639, 198), true).dots.size(), 2u);
  EXPECT_TRUE(PictureNotes(faint, c, Screen(639, 199), true).dots.empty());  // 200 rows
  faint.Inten[0] = 0;  // nothing to show
  EXPECT_TRUE(PictureNotes(faint, c, Screen(639, 198), true).dots.empty());
}

}  // namespace
}  // namespace zeeman
