/*
 * Checks PlotPattern by the exact lines it draws, on patterns put together by hand. PlotTest::Plot
 * opens a recording device of the wanted size, plots, closes it and returns the lines of that
 * screen. The axis comes first, then for each component a bar at +shift and one at -shift. A bar
 * stands at MidX +- shift * MidX / 5 and is intensity * MidY long, upwards for pi and downwards
 * for sigma. The last test repeats the plot on a stream device, where the dots that remain on its
 * canvas count.
 */
#include "batch/plot.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graphics.h"
#include "graph/graph.h"
#include "graph/graph_stream.h"
#include "terminal/memory_console.h"
#include "support/recording_device.h"

namespace zeeman {
namespace {

using Lines = std::vector<DrawnLine>;

// The order of the components matters: the first npi are pi, the rest sigma. Fields not set here
// stay zero.
TRunge Pattern(int npi, std::vector<std::pair<Real, Real>> components) {
  TRunge p{};
  p.NPI = npi;
  p.NCOMP = static_cast<int>(components.size());
  for (std::size_t i = 0; i < components.size(); ++i) {
    p.Shift[i] = components[i].first;
    p.Inten[i] = components[i].second;
  }
  return p;
}

class PlotTest : public testing::Test {
 protected:
  // Plots `pattern` on the recording device of the given size; the surface
  // OpenedSurface gave stays in screen_.
  Lines Plot(const TRunge& pattern, int max_x = 639, int max_y = 479) {
    // The size has to be set before OpenedSurface, which derives the surface from it.
    device_.max_x = max_x;
    device_.max_y = max_y;
    GraphicsScreen graphics(&device_);
    screen_ = OpenedSurface(console_, graphics);
    PlotPattern(pattern, screen_);
    CloseGraphics(console_, graphics);
    // device_ gathers the screens of repeated calls within one test, so the latest is at the back.
    return device_.screens.back();
  }
  RecordingDevice device_;
  MemoryConsole console_;
  Surface screen_;
};

// 2S 1/2 - 2P 3/2: pi at 1/3 (0.25); sigma at 5/3 (0.0625) and 1 (0.1875).
TEST_F(PlotTest, WorkedExampleOn640x480) {
  Lines lines = Plot(Pattern(1, {{1.0 / 3, 0.25}, {5.0 / 3, 0.0625}, {1.0, 0.1875}}));
  EXPECT_EQ(screen_.MaxX, 639);
  EXPECT_EQ(screen_.MaxY, 479);
  EXPECT_EQ(screen_.MidX, 319);
  EXPECT_EQ(screen_.MidY, 239);
  // Pi at 1/3: column 319 + 21.3 = 340, top at 239 - 59.75 = 179. Sigma at 5/3: column 319 + 106.3
  // = 425, end at 239 + 14.9 = 254.
  EXPECT_EQ(lines, (Lines{{64, 239, 574, 239},
                          {340, 239, 340, 179},
                          {298, 239, 298, 179},
                          {425, 239, 425, 254},
                          {213, 239, 213, 254},
                          {383, 239, 383, 284},
                          {255, 239, 255, 284}}));
}

TEST_F(PlotTest, PiOnlyAndSigmaOnlyPatterns) {
  struct Case {
    const char* name;
    TRunge pattern;
    Lines lines;
  } cases[] = {
      {"no pi (NPI = 0)", Pattern(0, {{1.0, 0.5}}),
       {{64, 239, 574, 239}, {383, 239, 383, 359}, {255, 239, 255, 359}}},
      {"no sigma (NCOMP = NPI)", Pattern(2, {{0.0, 0.5}, {2.5, 0.25}}),
       {{64, 239, 574, 239},
        {319, 239, 319, 120},
        {319, 239, 319, 120},  // position 0: both bars on one column
        {479, 239, 479, 179},
        {160, 239, 160, 179}}},
      {"nothing but the axis", Pattern(0, {}), {{64, 239, 574, 239}}},
      {"intensity 0: one pixel on the axis", Pattern(1, {{1.0, 0.0}}),
       {{64, 239, 574, 239}, {383, 239, 383, 239}, {255, 239, 255, 239}}},
      {"between 4 and 5: beyond the axis", Pattern(0, {{4.5, 1.0}}),
       {{64, 239, 574, 239}, {606, 239, 606, 478}, {32, 239, 32, 478}}},
  };
  // The halves among these cases round up: intensity 0.5 ends at 119.5, so 120, above the axis and
  // at 358.5, so 359, below it.
  for (const Case& c : cases) EXPECT_EQ(Plot(c.pattern), c.lines) << c.name;
}

TEST_F(PlotTest, OddSizesUseIntegerHalvesAndRoundHalvesAwayFromZero) {
  // MaxX 101 -> MidX 50; MaxY 51 -> MidY 25.
  EXPECT_EQ(Plot(Pattern(1, {{1.0, 0.25}}), 101, 51),
            (Lines{{10, 25, 90, 25}, {60, 25, 60, 19}, {40, 25, 40, 19}}));
  // Read before the next Plot call, which overwrites screen_.
  EXPECT_EQ(screen_.MidX, 50);
  EXPECT_EQ(screen_.MidY, 25);
  // MidX = MidY = 1: position 7.5 lands on 2.5 and -0.5, intensity 1.5 on -0.5.
  EXPECT_EQ(Plot(Pattern(1, {{7.5, 1.5}}), 3, 3),
            (Lines{{0, 1, 2, 1}, {3, 1, 3, -1}, {-1, 1, -1, -1}}));
}

// A component beyond +-5 is off the screen: the kernel clips it away.
TEST_F(PlotTest, PositionBeyondFiveDrawsNothingOnScreen) {
  // PlotPattern itself does not clip: 319 +- 350.9 is passed on as 670 and -32.
  EXPECT_EQ(Plot(Pattern(1, {{5.5, 0.5}})),
            (Lines{{64, 239, 574, 239}, {670, 239, 670, 120}, {-32, 239, -32, 120}}));

  // Nobody reads the pipe, so what the two devices write must fit into its buffer, or a write
  // would block the test.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StreamDevice stream(fds[1]), axis_only(fds[1]);
  GraphicsScreen axis_screen(&axis_only), stream_screen(&stream);
  // The same axis as PlotPattern draws, as the reference picture.
  HLine(OpenedSurface(console_, axis_screen), -4.0, 4.0, 0.0);
  CloseGraphics(console_, axis_screen);
  PlotPattern(Pattern(1, {{5.5, 0.5}, {-6.0, 0.25}}), OpenedSurface(console_, stream_screen));
  const std::vector<std::uint8_t>& axis = axis_only.canvas().dots;
  // Makes sure that the reference holds the axis, 63 cells long; otherwise two blank canvases
  // would pass the comparison below.
  EXPECT_EQ(std::count(axis.begin(), axis.end(), 0), static_cast<long>(axis.size()) - 63);
  EXPECT_EQ(stream.canvas().dots, axis);
  CloseGraphics(console_, stream_screen);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zeeman
