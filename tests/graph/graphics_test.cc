#include "graph/graphics.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph.h"
#include "terminal/memory_console.h"
#include "os/progend.h"
#include "support/program_end.h"
#include "support/recording_device.h"

namespace zeeman {
namespace {

using Dirs = std::vector<std::string>;

const std::string kNotFound =
    "Graphics error: " + std::string(GraphErrorMsg(GraphError::kFileNotFound)) + "\r\n";
const std::string kPrompt =
    "Enter full path to BGI driver or type <Ctrl-Break> to quit:\r\n";

class OpenGraphicsTest : public testing::Test {
 protected:
  void TearDown() override {
    CloseGraphics(console_, graphics_);
    SetExitProc(nullptr);
  }
  // Runs OpenGraphics with `typed` as the lines the user enters.
  GraphError Open(std::deque<std::string> typed) {
    console_.keys = std::move(typed);
    const GraphError e = OpenGraphics(console_, graphics_);
    screen_ = graphics_.surface;
    return e;
  }

  RecordingDevice device_;
  MemoryConsole console_;
  GraphicsScreen graphics_{&device_};
  Surface screen_;
};

TEST_F(OpenGraphicsTest, FoundAtOnceSetsTheGeometryWithoutAPrompt) {
  device_.max_x = 101;
  device_.max_y = 50;
  EXPECT_EQ(Open({}), GraphError::kOk);
  EXPECT_EQ(console_.out, "");
  EXPECT_EQ(device_.open_dirs, Dirs{""});
  EXPECT_TRUE(device_.active);
  EXPECT_EQ(screen_.MaxX, 101);
  EXPECT_EQ(screen_.MaxY, 50);
  EXPECT_EQ(screen_.MidX, 50);
  EXPECT_EQ(screen_.MidY, 25);
  CloseGraphics(console_, graphics_);
  EXPECT_FALSE(device_.active);
}

TEST_F(OpenGraphicsTest, AsksForTheDirectoryUntilTheDescriptionIsFound) {
  device_.open_results = {GraphError::kFileNotFound, GraphError::kFileNotFound, GraphError::kFileNotFound, GraphError::kOk};
  EXPECT_EQ(Open({"wrong/dir", "", "/right/dir"}), GraphError::kOk);
  EXPECT_EQ(device_.open_dirs, (Dirs{"", "wrong/dir", "", "/right/dir"}));
  std::string round = kNotFound + kPrompt + "\r\n";
  EXPECT_EQ(console_.out, round + round + round);
  EXPECT_TRUE(device_.active);
  CloseGraphics(console_, graphics_);

  // The typed directory is forgotten: the next entry starts from the usual
  // search and asks again.
  console_.out.clear();
  device_.open_results = {GraphError::kFileNotFound, GraphError::kOk};
  Open({"/right/dir"});
  EXPECT_EQ(device_.open_dirs, (Dirs{"", "wrong/dir", "", "/right/dir", "", "/right/dir"}));
  EXPECT_EQ(console_.out, kNotFound + kPrompt + "\r\n");
}

TEST_F(OpenGraphicsTest, KeyWaitsFlushTheDrawingOnlyWhileGraphicsModeIsOn) {
  Open({});
  DrawLine(screen_, 1, 2, 3, 4);
  char key;
  EXPECT_FALSE(console_.ReadKey(key));
  EXPECT_EQ(device_.flushed, (std::vector<std::vector<DrawnLine>>{{{1, 2, 3, 4}}}));
  CloseGraphics(console_, graphics_);

  // Closed, the console no longer flushes: a screen the kernel opens by
  // itself is left alone at a key wait.
  int driver = kDetect, mode = 0;
  InitGraph(graphics_.kernel, graphics_.surface, driver, mode, "");
  ASSERT_TRUE(device_.active);
  EXPECT_FALSE(console_.ReadKey(key));
  EXPECT_EQ(device_.flushes, 1);
  CloseGraph(graphics_.surface);
}

const Hook kSentinel{[](void*) {}};

TEST_F(OpenGraphicsTest, HookChainIsPutBackAndTheHookLeavesGraphicsMode) {
  const Hook* const Sentinel = &kSentinel;
  SetExitProc(Sentinel);
  for (int entry = 0; entry < 3; ++entry) {
    Open({});
    const Hook* hook = ExitProc();
    ASSERT_NE(hook, nullptr);
    ASSERT_NE(hook, Sentinel);
    if (entry == 1) {
      hook->run(hook->context);  // the program ends while the pattern is shown
    } else {
      CloseGraphics(console_, graphics_);
    }
    EXPECT_EQ(ExitProc(), Sentinel) << entry;
    EXPECT_FALSE(device_.active) << entry;
  }
  EXPECT_EQ(device_.closes, 3);
  // Closing again does nothing.
  const Hook* hook_after_close = ExitProc();
  CloseGraphics(console_, graphics_);
  EXPECT_EQ(ExitProc(), hook_after_close);
  EXPECT_EQ(device_.closes, 3);
}

// Any other failure is said and returned, with graphics mode off and the
// hooks as they were: the caller ends the program.
TEST_F(OpenGraphicsTest, OtherFailureIsSaidAndReturned) {
  SetExitProc(&kSentinel);
  for (GraphError failure : {GraphError::kIoError, GraphError::kNotDetected,
                             GraphError::kInvalidDriver}) {
    console_.out.clear();
    device_.open_results = {failure};
    EXPECT_EQ(Open({"/never/read"}), failure);
    EXPECT_EQ(console_.out, "Graphics error: " + std::string(GraphErrorMsg(failure)) + "\r\n");
    EXPECT_EQ(console_.keys.size(), 1u);  // no directory asked for
    EXPECT_EQ(screen_.device, nullptr);
    EXPECT_EQ(ExitProc(), &kSentinel);
    char key;
    EXPECT_TRUE(console_.ReadKey(key));  // no flush before the wait
    EXPECT_EQ(device_.flushes, 0);
  }
  EXPECT_EQ(device_.opens, 0);
}

TEST_F(OpenGraphicsTest, EndOfInputAtThePromptEndsLikeTheBreakKey) {
  ProgramEnd end;
  device_.open_results = {GraphError::kFileNotFound};
  EXPECT_EXIT(
      {
        end.CaptureUntilEnd(console_);
        Open({});
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EQ(end.Read(), kNotFound + kPrompt + "\r\n|");
}

}  // namespace
}  // namespace zeeman
