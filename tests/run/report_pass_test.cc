// The report pass end to end on small input files: golden reports byte for
// byte, the reading loop's stopping rules, the format-error ending.
#include "run/report_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// The report lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& utf8_lines) {
  std::string out;
  for (const auto& l : utf8_lines) out += Cp866(l) + "\r\n";
  return out;
}

class ReportPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    SetConsoleCapture(&console_);
  }
  void TearDown() override { SetConsoleCapture(nullptr); }

  // Runs the pass on `input` and returns the report's bytes.
  std::string Run(const std::string& input, bool expect_complete = true) {
    std::string in = dir_ / "in.dat", out = dir_ / "out.dat";
    WriteFile(in, input);
    EXPECT_EQ(ReportPass(in.c_str(), out.c_str()), expect_complete);
    return ReadFile(out).value_or("");
  }

  ScratchDir dir_{"zeeman-report"};
  std::string console_;
};

const std::vector<std::string> kSodiumD2Block = {
    "   2S  1/2     2P  3/2",
    "=======================================",
    "JL= 0.5 LL= 0.0 SL= 0.5 GL= 2/1",
    "JU= 1.5 LU= 1.0 SU= 0.5 GU= 4/3",
    "=======================================",
    "NCOMP=  3 NPI= 1",
    " ДРОБЬ РУНГЕ : ",
    "(    1,  )",
    "     3,    5, /     3",
    " ОТНОСИТЕЛЬНЫЕ ИНТЕНСИВНОСТИ :",
    "(    4,  )",
    "     3,    1, /    16",
    "   G_eff =  1.167",
    "═══════════════════════════════════════════",
    "",
};

TEST_F(ReportPassTest, WorkedExampleIsByteExact) {
  std::string report = Run(
      "   2S  1/2     2P  3/2\r\n   2S  3/2     2P  3/2\r\n\r\n");
  std::vector<std::string> expected = kSodiumD2Block;
  for (const char* l : {"   2S  3/2     2P  3/2",
                        "=======================================",
                        "JL= 1.5 LL= 0.0 SL= 0.5 GL НЕЛЬЗЯ ПОСЧИТАТЬ!",
                        "JU= 1.5 LU= 1.0 SU= 0.5 GU= 4/3",
                        "НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!", ""})
    expected.push_back(l);
  ASSERT_EQ(expected.size(), 21u);
  EXPECT_EQ(report, Lines(expected));
  EXPECT_NE(console_.find(Cp866("SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: "
                                "1.0000000000E+01 1.3333333333E+00")),
            std::string::npos)
      << console_;
}

TEST_F(ReportPassTest, FormatErrorEndsTheReport) {
  // The second line's upper J field " X" does not convert; the line after it
  // is never read.
  std::string report = Run(
      "   2S  1/2     2P  3/2\r\n   2S  1/2     2P  X/2\r\n"
      "   2S  1/2     2P  1/2\r\n\r\n",
      false);
  std::vector<std::string> expected = kSodiumD2Block;
  expected.push_back("   2S  1/2     2P  X/2");
  expected.push_back("- ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ");
  EXPECT_EQ(report, Lines(expected));
}

TEST_F(ReportPassTest, FormatErrorInFirstLineLeavesTwoLines) {
  EXPECT_EQ(Run("   2s  1/2     2P  3/2\r\n\r\n", false),
            Lines({"   2s  1/2     2P  3/2",
                   "- ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ"}));
}

// Inputs that process no line at all, by the reading rules.
TEST_F(ReportPassTest, InputsWithoutProcessedLineGiveEmptyReport) {
  const std::string d2 = "   2S  1/2     2P  3/2";
  const struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"empty file", ""},
      {"only line, no line end", d2},
      {"only line with CR LF", d2 + "\r\n"},
      {"only line, then Ctrl-Z", d2 + "\r\n\x1a" + "more\r\n"},
      {"Ctrl-Z inside the line", "   2S  1/2  \x1a   2P  3/2\r\n\r\n"},
      {"LF-only line ends", d2 + "\n" + d2 + "\n\n"},
      {"short first line stops the pass", "short\r\n" + d2 + "\r\n\r\n"},
      {"19 characters", d2.substr(0, 19) + "\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.input), "") << c.what;
}

TEST_F(ReportPassTest, LineLengthsDecideTheUpperDesignation) {
  // 20 characters: the upper designation "   3S  1" (8 characters).
  std::string r20 = Run("   3P  1       3S  1\r\n\r\n");
  EXPECT_EQ(r20.substr(0, r20.find("\r\n", 24)),
            "   3P  1       3S  1\r\n=======================================");
  EXPECT_NE(r20.find("JU= 1.0 LU= 0.0 SU= 1.0 GU= 2/1\r\n"), std::string::npos);
  // 21 characters: a slash in column 21 leaves J whole (J = 3, rejected).
  std::string r21 = Run("   2S  1/2     2P  3/\r\n\r\n");
  EXPECT_NE(r21.find("JU= 3.0 LU= 1.0 SU= 0.5" + Cp866(" GU НЕЛЬЗЯ ПОСЧИТАТЬ!")),
            std::string::npos);
  // A line longer than 255 characters is echoed with its first 255.
  std::string long_line = "   2S  1/2     2P  3/2" + std::string(300, 'x');
  std::string r = Run(long_line + "\r\n\r\n");
  EXPECT_EQ(r.substr(0, 257), long_line.substr(0, 255) + "\r\n");
}

TEST_F(ReportPassTest, ConsecutiveBlocksAreSeparatedByOneEmptyLine) {
  std::string report =
      Run("   2S  1/2     2P  3/2\r\n   2S  1/2     2P  3/2\r\n\r\n");
  EXPECT_EQ(report, Lines(kSodiumD2Block) + Lines(kSodiumD2Block));
}

}  // namespace
}  // namespace zeeman
