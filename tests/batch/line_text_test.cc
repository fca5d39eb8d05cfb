#include "batch/line_text.h"

#include <string>

#include <gtest/gtest.h>

#include "terminal/memory_console.h"
#include "graph/graphics.h"
#include "batch/plot.h"
#include "support/recording_device.h"

namespace zeeman {
namespace {

// 2S 1/2 - 2P 3/2: pi at 1/3 (0.25); sigma at 5/3 (0.0625) and 1 (0.1875).
TRunge D2() {
  TRunge p{};
  p.NPI = 1;
  p.NCOMP = 3;
  p.Shift[0] = 1.0 / 3;
  p.Inten[0] = 0.25;
  p.Shift[1] = 5.0 / 3;
  p.Inten[1] = 0.0625;
  p.Shift[2] = 1.0;
  p.Inten[2] = 0.1875;
  return p;
}

// The frame is drawn on a surface of its own: a screen shown meanwhile
// keeps its picture, and the frame is the same with or without it.
TEST(FrameTextTest, DrawsOnItsOwnSurface) {
  const std::string alone = FrameText(D2());
  // The tests run in the C locale: one pixel per cell, 24 rows and an
  // empty line, the axis on row 11 from -4 to 4 (columns 8 ... 70).
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = alone.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  EXPECT_EQ(rows, 25u);
  EXPECT_NE(alone.find(std::string(8, ' ') + std::string(63, '#') + "\r\n"), std::string::npos);

  RecordingDevice device;
  MemoryConsole console;
  GraphicsScreen screen(&device);
  HLine(OpenedSurface(console, screen), -1.0, 1.0, 0.5);
  EXPECT_EQ(FrameText(D2()), alone);
  EXPECT_EQ(device.lines.size(), 1u);
  EXPECT_TRUE(device.active);
  CloseGraphics(console, screen);
}

}  // namespace
}  // namespace zeeman
