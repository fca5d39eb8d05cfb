#include "view/viewer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/memory_console.h"
#include "os/progend.h"
#include "support/recording_device.h"

namespace zeeman {
namespace {

// Keeps the status and the footer of every picture drawn.
class ShownDevice : public RecordingDevice {
 public:
  std::vector<std::string> status, footer;
  void Annotate(const GraphNotes& n) override {
    RecordingDevice::Annotate(n);
    std::string s;
    for (const NoteText& t : n.texts) {
      if (t.y == 0 && t.anchor == NoteAnchor::kEnd) s = t.text;
    }
    status.push_back(s);
    footer.push_back(n.footer);
  }
};

struct Source {
  std::vector<ViewItem> items;
  std::size_t pulled = 0;
  int entries = 0;

  ViewInput Input() {
    ViewInput in;
    in.next = [this](ViewItem& item, Error&) {
      if (pulled >= items.size()) return false;
      item = items[pulled++];
      return true;
    };
    in.entry = [this](const ViewItem& item) {
      ++entries;
      ViewEntry e;
      // A fixed-column line that does not parse: its columns name it.
      std::string text = "L" + std::to_string(item.line);
      text.resize(12, ' ');
      e.line.origin.number = item.line;
      e.line.origin.text = text + "U";
      e.line.error = ParseError("no pattern here");
      e.title = item.text;
      return e;
    };
    return in;
  }
};

class ViewerTest : public testing::Test {
 protected:
  void TearDown() override { SetExitProc(nullptr); }
  // Runs the viewer with the keys; the status after each flush.
  void Run(std::vector<std::string> keys) {
    for (std::string& k : keys) console_.keys.push_back(k);
    ViewInput in = source_.Input();
    result_ = RunViewer(console_, in, &device_);
  }
  Source source_{{{1, "Na I 3s-3p"}, {2, "Na I D2"}, {4, "Ca II 8542"}, {5, "Fe I 6302"},
                  {9, "Fe I 5250"}}};
  MemoryConsole console_;
  ShownDevice device_;
  ViewResult result_;
};

const char kKeys[] = "Right/Space next  Left prev  Home End  g line  / find  ? help  q quit";

TEST_F(ViewerTest, TheKeysMoveThroughTheList) {
  Run({"\x1b[C", "\x1b[D", "\x1b[D", "\x1b[F", " ", "\x1b[H", "g4\r", "g3\r", "g99\r",
       "/fe i\r", "n", "n", "/ca\r", "/xyz\r", "q"});
  const std::vector<std::string> status = {
      "line 1 | 1 of 2+", "line 2 | 2 of 3+", "line 1 | 1 of 3+", "line 1 | 1 of 3+",
      "line 9 | 5 of 5",  "line 9 | 5 of 5",  "line 1 | 1 of 5",
  };
  const std::vector<std::string> footer = {
      kKeys, kKeys, kKeys, "this is the first transition", kKeys, "this is the last transition",
      kKeys};
  ASSERT_GE(device_.status.size(), status.size());
  for (std::size_t i = 0; i < status.size(); ++i) {
    EXPECT_EQ(device_.status[i], status[i]) << i;
    EXPECT_EQ(device_.footer[i], footer[i]) << i;
  }
  // The prompts are shown as they are typed: take the pictures after Enter.
  std::vector<std::string> after;
  std::vector<std::string> said;
  for (std::size_t i = status.size(); i < device_.status.size(); ++i) {
    if (device_.footer[i].rfind("go to", 0) == 0 || device_.footer[i].rfind("find:", 0) == 0) {
      continue;
    }
    after.push_back(device_.status[i]);
    said.push_back(device_.footer[i]);
  }
  EXPECT_EQ(after, (std::vector<std::string>{"line 4 | 3 of 5", "line 4 | 3 of 5",
                                             "line 4 | 3 of 5", "line 5 | 4 of 5",
                                             "line 9 | 5 of 5", "line 5 | 4 of 5",
                                             "line 4 | 3 of 5", "line 4 | 3 of 5"}));
  EXPECT_EQ(said, (std::vector<std::string>{kKeys, "no transition at line 3",
                                            "no line 99 in the input", kKeys, kKeys, kKeys, kKeys,
                                            "not found: xyz"}));
  EXPECT_EQ(device_.opens, 1);  // one screen for the whole run
  EXPECT_EQ(device_.closes, 1);
  EXPECT_FALSE(device_.active);
  EXPECT_TRUE(result_.error.ok());
  EXPECT_EQ(result_.graphics, GraphError::kOk);
}

// A screen that cannot be entered is said and returned before anything is
// read or a key is taken.
TEST_F(ViewerTest, AScreenThatCannotBeEnteredIsReturned) {
  device_.open_results = {GraphError::kIoError};
  Run({"q"});
  EXPECT_EQ(result_.graphics, GraphError::kIoError);
  EXPECT_TRUE(result_.error.ok());
  EXPECT_EQ(console_.out, "Graphics error: Cannot write to the terminal\r\n");
  EXPECT_EQ(source_.pulled, 0u);
  EXPECT_EQ(console_.keys.size(), 1u);
  EXPECT_EQ(device_.opens, 0);
  EXPECT_EQ(ExitProc(), nullptr);
}

TEST_F(ViewerTest, AKeyWithoutAMeaningDrawsNothingButClearsAMessage) {
  Run({"\x1b[A", "x", "\x1b[D", "x", "x", "q"});
  EXPECT_EQ(device_.footer, (std::vector<std::string>{kKeys, "this is the first transition",
                                                      kKeys}));
}

TEST_F(ViewerTest, ItReadsOnlyAsFarAsTheKeysNeed) {
  Run({"q"});
  EXPECT_EQ(source_.pulled, 2u);  // the first and whether there is a next
  EXPECT_EQ(source_.entries, 1);
  EXPECT_EQ(device_.closes, 1);
}

TEST_F(ViewerTest, TheEndOfTheKeysEndsTheRunAndTheHelpIsShown) {
  Run({"?"});
  ASSERT_EQ(device_.footer.size(), 2u);
  EXPECT_EQ(device_.footer[1], "any key: back to the figure");
  EXPECT_EQ(device_.status[1], "");
  bool heading = false;
  for (const NoteText& t : device_.notes.back().texts) heading |= t.text == "Keys of the viewer";
  EXPECT_TRUE(heading);
  EXPECT_EQ(device_.closes, 1);
}

TEST_F(ViewerTest, AnEmptySourceSaysSo) {
  source_.items.clear();
  Run({"\x1b[C", "q"});
  ASSERT_FALSE(device_.notes.empty());
  bool said = false;
  for (const NoteText& t : device_.notes.back().texts) said |= t.text == "no transitions in the input";
  EXPECT_TRUE(said);
}

TEST_F(ViewerTest, AReadErrorEndsThePullsAndIsReturned) {
  ViewInput in;
  int calls = 0;
  in.next = [&calls](ViewItem& item, Error& e) {
    if (calls++ == 0) {
      item = ViewItem{1, "first"};
      return true;
    }
    e = SystemError(5, "read", "lines.dat");
    return false;
  };
  in.entry = [](const ViewItem&) { return ViewEntry{}; };
  console_.keys = {"\x1b[C", "\x1b[F", "q"};
  result_ = RunViewer(console_, in, &device_);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(result_.error.errnum, 5);
  EXPECT_EQ(result_.shown, 1);
}

}  // namespace
}  // namespace zeeman

namespace zeeman {
namespace {

// `+` and `-` double and halve the field of the line shown, where the input
// can make its lines at another field; elsewhere the footer says why not.
TEST_F(ViewerTest, PlusAndMinusStepTheField) {
  ViewInput in = source_.Input();
  const auto entry = in.entry;
  in.entry = [entry](const ViewItem& item) {
    ViewEntry e = entry(item);
    e.line.list.emplace().field_G = 30000;
    return e;
  };
  std::vector<double> asked;
  in.at_field = [&asked](const Line& line, double factor) {
    asked.push_back(factor);
    Line out = line;
    out.list->field_G = *out.list->field_G * factor;
    return out;
  };
  for (const char* k : {"+", "-", "-", "\x1b[C", "q"}) console_.keys.push_back(k);
  result_ = RunViewer(console_, in, &device_);
  EXPECT_EQ(device_.status, (std::vector<std::string>{
                                "line 1 | 1 of 2+ | B = 30 kG", "line 1 | 1 of 2+ | B = 60 kG",
                                "line 1 | 1 of 2+ | B = 30 kG", "line 1 | 1 of 2+ | B = 15 kG",
                                "line 2 | 2 of 3+ | B = 15 kG"}));
  EXPECT_EQ(asked, (std::vector<double>{2, 0.5, 0.5}));
}

TEST_F(ViewerTest, TheFieldStepsOnlyWithARegime) {
  Run({"+", "q"});
  EXPECT_EQ(device_.footer, (std::vector<std::string>{kKeys, "the field steps with --field and --regime"}));
}

}  // namespace
}  // namespace zeeman
