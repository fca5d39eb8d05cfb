#include "batch/display_pass.h"

#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph.h"
#include "terminal/memory_console.h"
#include "os/progend.h"
#include "support/recording_device.h"
#include "support/testing.h"

namespace zeeman {
namespace {

using Lines = std::vector<DrawnLine>;

// Input lines, each ended by CR LF, and the empty last line.
std::string Input(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out + "\r\n";
}

const char kD2[] = "   2S  1/2     2P  3/2";
const char kD1[] = "   2S  1/2     2P  1/2";
const Lines kD2Lines = {{64, 239, 574, 239},  {340, 239, 340, 179}, {298, 239, 298, 179},
                        {425, 239, 425, 254}, {213, 239, 213, 254}, {383, 239, 383, 284},
                        {255, 239, 255, 284}};

class DisplayPassTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    input_ = dir_ / "KAPTST.DAT";
  }
  void TearDown() override { SetExitProc(nullptr); }
  void WriteInput(const std::string& bytes) { WriteFile(input_, bytes); }

  ScratchDir dir_{"zeeman-display"};
  std::string input_;
  RecordingDevice device_;
  MemoryConsole console_;  // no keys: every key wait meets the end of input
};

TEST_F(DisplayPassTest, EveryTransitionIsShownOnItsOwnScreen) {
  WriteInput(Input({kD2, kD1, kD2}));
  EXPECT_TRUE(DisplayPass(console_, input_.c_str(), &device_).ok());
  EXPECT_EQ(console_.out, "");
  EXPECT_EQ(device_.opens, 3);
  EXPECT_EQ(device_.closes, 3);
  EXPECT_FALSE(device_.active);
  ASSERT_EQ(device_.screens.size(), 3u);
  EXPECT_EQ(device_.screens[0], kD2Lines);
  EXPECT_EQ(device_.screens[2], kD2Lines);
  // 2S1/2 - 2P1/2: pi at 2/3, sigma at 4/3.
  EXPECT_EQ(device_.screens[1].size(), 5u);
  EXPECT_EQ(device_.screens[1][1], (DrawnLine{362, 239, 362, 179}));
  // Each pattern was made visible, whole, at its key wait.
  EXPECT_EQ(device_.flushed, device_.screens);
}

// A screen that cannot be entered ends the pass as a fatal message does,
// said on the console, with no hook left behind; the lines after it are not
// shown.
TEST_F(DisplayPassTest, AScreenThatCannotBeEnteredEndsThePass) {
  WriteInput(Input({kD2, kD1, kD2}));
  device_.open_results = {GraphError::kOk, GraphError::kIoError};
  const PassError e = DisplayPass(console_, input_.c_str(), &device_);
  EXPECT_TRUE(e.fatal && e.file.ok());
  EXPECT_EQ(console_.out, "Graphics error: Cannot write to the terminal\r\n");
  EXPECT_EQ(device_.screens, std::vector<Lines>{kD2Lines});
  EXPECT_EQ(device_.open_dirs.size(), 2u);
  EXPECT_EQ(ExitProc(), nullptr);
}

TEST_F(DisplayPassTest, EachScreenWaitsForOneKey) {
  WriteInput(Input({kD2, kD1, kD2}));
  // The rest of a cursor key's sequence goes with it.
  console_.keys = {"\x1b[A", " ", "\r", "left over"};
  EXPECT_TRUE(DisplayPass(console_, input_.c_str(), &device_).ok());
  EXPECT_EQ(console_.keys, std::deque<std::string>{"left over"});
  EXPECT_EQ(device_.screens.size(), 3u);
  EXPECT_EQ(device_.screens[0], kD2Lines);
}

// A console without keys whose first key wait finds the screen changed to
// `max_x` pixels across, as after SIGWINCH.
class ResizingConsole final : public Console {
 public:
  ResizingConsole(RecordingDevice& device, int max_x) : device_(&device), max_x_(max_x) {}
  void Write(std::string_view) override {}
  void WriteLine(std::string_view) override {}
  void WriteRaw(std::string_view) override {}
  bool IsTerminal() const override { return false; }
  bool ReadKey(char&) override {
    if (device_ != nullptr) {
      device_->max_x = max_x_;
      device_ = nullptr;
      RunScreenHook();
    }
    RunKeyWaitHook();
    return false;
  }
  bool KeyPressed() override { return false; }
  std::size_t ReadLine(char*, std::size_t) override { return 0; }
  void CheckBreak() override {}

 private:
  RecordingDevice* device_;
  int max_x_;
};

// The picture is drawn again on the changed screen, lines and notes as a
// pass on a screen of that size draws them, and that is what the key wait
// shows.
TEST_F(DisplayPassTest, ChangedScreenGetsThePictureDrawnAgainForItsSize) {
  WriteInput(Input({kD2}));
  RecordingDevice narrow;
  narrow.max_x = 319;
  EXPECT_TRUE(DisplayPass(console_, input_.c_str(), &narrow).ok());
  ASSERT_EQ(narrow.screens.size(), 1u);
  ASSERT_NE(narrow.screens[0], kD2Lines);

  ResizingConsole resizing(device_, 319);
  EXPECT_TRUE(DisplayPass(resizing, input_.c_str(), &device_).ok());
  EXPECT_EQ(device_.refreshes, 1);
  EXPECT_EQ(device_.flushed, std::vector<Lines>{narrow.screens[0]});
  EXPECT_EQ(device_.screens, narrow.screens);
  ASSERT_EQ(device_.notes.size(), 1u);
  ASSERT_EQ(narrow.notes.size(), 1u);
  EXPECT_EQ(device_.notes[0].ticks, narrow.notes[0].ticks);
  EXPECT_EQ(device_.notes[0].caption, narrow.notes[0].caption);
}

TEST_F(DisplayPassTest, InputWithoutProcessedLinesShowsNothing) {
  WriteInput(Input({"   too short"}));
  EXPECT_TRUE(DisplayPass(console_, input_.c_str(), &device_).ok());
  EXPECT_EQ(console_.out, "");
  EXPECT_EQ(device_.opens, 0);
}

// The pass stops there: its fatal message, after the key wait, with
// graphics mode left.
TEST_F(DisplayPassTest, FirstLineThatCannotBeShownStopsThePass) {
  const std::string pad(255, ' ');
  struct Case {
    const char* name;
    std::string line;
    std::string message;  // UTF-8
  } cases[] = {
      {"upper designation", "   2S  1/2     2X  3/2",
       "   2S  1/2     2X  3/2 - ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ"},
      {"lower designation", "   2Q  1/2     2P  3/2",
       "   2Q  1/2     2P  3/2 - ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ"},
      {"lower level", "   2S  3/2     2P  3/2", "   2S  3/2     2P  3/2 - GL НЕЛЬЗЯ ПОСЧИТАТЬ!"},
      {"upper level", "   2P  3/2     2S  3/2", "   2P  3/2     2S  3/2 - GU НЕЛЬЗЯ ПОСЧИТАТЬ!"},
      {"lower level before upper", "   2S  3/2     2S  3/2",
       "   2S  3/2     2S  3/2 - GL НЕЛЬЗЯ ПОСЧИТАТЬ!"},
      {"pattern", "   2S  1/2     2D  5/2", "   2S  1/2     2D  5/2 - НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!"},
      {"255 characters: no suffix", "   2S  3/2     2P  3/2" + pad.substr(22),
       "   2S  3/2     2P  3/2" + pad.substr(22)},
      {"250 characters: cut suffix", "   2S  3/2     2P  3/2" + pad.substr(27),
       "   2S  3/2     2P  3/2" + pad.substr(27) + " - GL"},
  };
  for (const Case& c : cases) {
    WriteInput(Input({kD2, c.line, kD1}));
    MemoryConsole console;
    RecordingDevice device;
    const PassError e = DisplayPass(console, input_.c_str(), &device);
    EXPECT_TRUE(e.fatal) << c.name;
    EXPECT_TRUE(e.file.ok()) << c.name;
    // The message line, after one screen: the transition before it was shown.
    std::string message = Cp866(c.message);
    EXPECT_LE(message.size(), 255u) << c.name;
    EXPECT_EQ(console.out, message + "\r\n") << c.name;
    EXPECT_EQ(device.screens.size(), 1u) << c.name;
    EXPECT_FALSE(device.active) << c.name;
    EXPECT_EQ(ExitProc(), nullptr) << c.name;  // no hook of the screen left behind
  }
}

// 12I 1/2 has the factor -8/3, outside the range the pattern takes: the
// pattern's note comes on the console before the line's message.
TEST_F(DisplayPassTest, NotesOfThePatternAreShownBeforeTheMessage) {
  const std::string line = "  12I  1/2    12I  3/2";
  WriteInput(Input({line, kD2}));
  EXPECT_TRUE(DisplayPass(console_, input_.c_str(), &device_).fatal);
  EXPECT_EQ(console_.out,
            Cp866("SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU:-2.6666666667E+00 6.6666666667E-01\r\n" +
                  line + " - НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!\r\n"));
  EXPECT_EQ(device_.screens.size(), 0u);
}

TEST_F(DisplayPassTest, MissingInputIsAFatalMessage) {
  std::string missing = dir_ / "NONE.DAT";
  EXPECT_TRUE(DisplayPass(console_, missing.c_str(), &device_).fatal);
  EXPECT_EQ(console_.out, Cp866("ОШИБКА 2 ПРИ ОТКРЫТИИ ФАЙЛА " + missing) + "\r\n");
  EXPECT_EQ(device_.opens, 0);
}

// An input that opens but cannot be read (a directory): the read error comes
// back for the program's end, and nothing is shown.
TEST_F(DisplayPassTest, ReadErrorStopsThePassWithIt) {
  const std::string input = dir_ / "DIR.DAT";
  ASSERT_EQ(mkdir(input.c_str(), 0755), 0);
  const PassError e = DisplayPass(console_, input.c_str(), &device_);
  EXPECT_FALSE(e.fatal);
  EXPECT_EQ(ErrorText(e.file), input + ": read: Is a directory");
  EXPECT_EQ(console_.out, "");
  EXPECT_EQ(device_.opens, 0);
}

}  // namespace
}  // namespace zeeman
