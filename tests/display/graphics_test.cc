#include "display/graphics.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/progend.h"
#include "support/program_end.h"
#include "support/recording_device.h"
#include "support/stdin_file.h"

namespace zeeman {
namespace {

using Dirs = std::vector<std::string>;

const std::string kNotFound =
    "Graphics error: " + std::string(GraphErrorMsg(kGrFileNotFound)) + "\r\n";
const std::string kPrompt =
    "Enter full path to BGI driver or type <Ctrl-Break> to quit:\r\n";

class OpenGraphicsTest : public testing::Test {
 protected:
  void SetUp() override {
    UseGraphDevice(&device_);
    SetConsoleCapture(&console_);
  }
  void TearDown() override {
    CloseGraphics();
    SetConsoleCapture(nullptr);
    UseGraphDevice(nullptr);
    SetExitProc(nullptr);
  }
  // Runs OpenGraphics with `typed` as the keyboard.
  void Open(const std::string& typed) {
    StdinFrom keys(typed);
    OpenGraphics();
  }

  RecordingDevice device_;
  std::string console_;
};

TEST_F(OpenGraphicsTest, FoundAtOnceSetsTheGeometryWithoutAPrompt) {
  device_.max_x = 101;
  device_.max_y = 50;
  Open("");
  EXPECT_EQ(console_, "");
  EXPECT_EQ(device_.open_dirs, Dirs{""});
  EXPECT_TRUE(device_.active);
  EXPECT_EQ(MaxX, 101);
  EXPECT_EQ(MaxY, 50);
  EXPECT_EQ(MidX, 50);
  EXPECT_EQ(MidY, 25);
  CloseGraphics();
  EXPECT_FALSE(device_.active);
}

TEST_F(OpenGraphicsTest, AsksForTheDirectoryUntilTheDescriptionIsFound) {
  device_.open_results = {kGrFileNotFound, kGrFileNotFound, kGrFileNotFound, kGrOk};
  Open("wrong/dir\n\n/right/dir\n");
  EXPECT_EQ(device_.open_dirs, (Dirs{"", "wrong/dir", "", "/right/dir"}));
  std::string round = kNotFound + kPrompt + "\r\n";
  EXPECT_EQ(console_, round + round + round);
  EXPECT_TRUE(device_.active);
  CloseGraphics();

  // The typed directory is forgotten: the next entry starts from the usual
  // search and asks again.
  console_.clear();
  device_.open_results = {kGrFileNotFound, kGrOk};
  Open("/right/dir\n");
  EXPECT_EQ(device_.open_dirs, (Dirs{"", "wrong/dir", "", "/right/dir", "", "/right/dir"}));
  EXPECT_EQ(console_, kNotFound + kPrompt + "\r\n");
}

void Sentinel() {}

TEST_F(OpenGraphicsTest, HookChainIsPutBackAndTheHookLeavesGraphicsMode) {
  SetExitProc(&Sentinel);
  for (int entry = 0; entry < 3; ++entry) {
    Open("");
    ExitHook hook = ExitProc();
    ASSERT_NE(hook, nullptr);
    ASSERT_NE(hook, &Sentinel);
    if (entry == 1) {
      hook();  // the program ends while the pattern is shown
    } else {
      CloseGraphics();
    }
    EXPECT_EQ(ExitProc(), &Sentinel) << entry;
    EXPECT_FALSE(device_.active) << entry;
  }
  EXPECT_EQ(device_.closes, 3);
  // Closing again does nothing.
  ExitHook hook_after_close = ExitProc();
  CloseGraphics();
  EXPECT_EQ(ExitProc(), hook_after_close);
  EXPECT_EQ(device_.closes, 3);
}

TEST_F(OpenGraphicsTest, OtherFailureEndsTheProgramWithCode1) {
  ProgramEnd end;
  device_.open_results = {kGrIoError};
  EXPECT_EXIT(
      {
        end.CaptureUntilEnd();
        Open("/never/read\n");
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(end.Read(), "Graphics error: " + std::string(GraphErrorMsg(kGrIoError)) + "\r\n|");
}

TEST_F(OpenGraphicsTest, EndOfInputAtThePromptEndsLikeTheBreakKey) {
  ProgramEnd end;
  device_.open_results = {kGrFileNotFound};
  EXPECT_EXIT(
      {
        end.CaptureUntilEnd();
        Open("");
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EQ(end.Read().substr(0, kNotFound.size() + kPrompt.size()), kNotFound + kPrompt);
}

}  // namespace
}  // namespace zeeman
