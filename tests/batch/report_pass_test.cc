// The report pass end to end on small input files: golden reports byte for
// byte, the reading loop's stopping rules, the format-error ending; and the
// memo of transition blocks, which must change no byte of the report or the
// console.
#include "batch/report_pass.h"
#include "batch/report_memo.h"

#include <fcntl.h>
#include <sched.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "terminal/console.h"
#include "terminal/memory_console.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// The report lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& utf8_lines) {
  std::string out;
  for (const auto& l : utf8_lines) out += Cp866(l) + "\r\n";
  return out;
}

// One console line as the memory console holds it.
std::string ConsoleLineOf(const std::string& utf8) { return Cp866(utf8) + "\r\n"; }

class ReportPassTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // Runs the pass on `input` and returns the report's bytes.
  std::string Run(const std::string& input, bool expect_complete = true) {
    std::string in = dir_ / "in.dat", out = dir_ / "out.dat";
    WriteFile(in, input);
    result_ = ReportPass(console_, in.c_str(), out.c_str());
    EXPECT_EQ(result_.complete, expect_complete);
    return ReadFile(out).value_or("");
  }

  // Where and why the reading of the last Run stopped.
  void ExpectStop(StopReason stop, long line, long unread, const char* what) {
    EXPECT_EQ(result_.reading.stop, stop) << what;
    EXPECT_EQ(result_.reading.line, line) << what;
    EXPECT_EQ(result_.reading.unread, unread) << what;
  }

  ScratchDir dir_{"zeeman-report"};
  MemoryConsole console_;
  ReportResult result_;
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
  EXPECT_EQ(console_.out, ConsoleLineOf("SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: "
                                        "1.0000000000E+01 1.3333333333E+00"));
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

// Inputs that process no line at all, by the reading rules, and the reason
// the reading gives for its stop.
TEST_F(ReportPassTest, InputsWithoutProcessedLineGiveEmptyReport) {
  const std::string d2 = "   2S  1/2     2P  3/2";
  const struct {
    const char* what;
    std::string input;
    StopReason stop;
    long line, unread;
  } cases[] = {
      {"empty file", "", StopReason::kEnd, 1, 0},
      {"only line, no line end", d2, StopReason::kLastLine, 1, 0},
      {"only line with CR LF", d2 + "\r\n", StopReason::kLastLine, 1, 0},
      {"only line, then Ctrl-Z", d2 + "\r\n\x1a" + "more\r\n", StopReason::kLastLine, 1, 0},
      {"Ctrl-Z inside the line", "   2S  1/2  \x1a   2P  3/2\r\n\r\n", StopReason::kEnd, 1, 0},
      {"LF-only line ends", d2 + "\n" + d2 + "\n\n", StopReason::kLfOnly, 1, 0},
      {"LF-only, short", "ab\ncd\n", StopReason::kLfOnly, 1, 0},
      {"LF-only, then Ctrl-Z", d2 + "\n\n\x1a", StopReason::kLfOnly, 1, 0},
      {"short first line stops the pass", "short\r\n" + d2 + "\r\n\r\n",
       StopReason::kShortLine, 1, 1},
      {"blank line, then two lines with text", "\r\n" + d2 + "\r\n \r\nx\r\n",
       StopReason::kShortLine, 1, 2},
      {"19 characters", d2.substr(0, 19) + "\r\n\r\n", StopReason::kEnd, 1, 0},
      {"short line, then only blank lines", "x\r\n  \r\n\t\r\n\r\n", StopReason::kEnd, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.input), "") << c.what;
    ExpectStop(c.stop, c.line, c.unread, c.what);
  }
}

// The stop after processed lines, and at a format error.
TEST_F(ReportPassTest, StopAfterProcessedLines) {
  const std::string d2 = "   2S  1/2     2P  3/2\r\n";
  Run(d2 + d2 + "\r\n");
  ExpectStop(StopReason::kEnd, 3, 0, "ends with an empty line");
  Run(d2 + d2);
  ExpectStop(StopReason::kLastLine, 2, 0, "last data line alone");
  Run(d2 + "\r\n" + d2 + d2 + "\r\n");
  ExpectStop(StopReason::kShortLine, 2, 2, "blank line in the middle");
  Run(d2 + "   2S  1/2     2P  X/2\r\n" + d2 + "\r\n", false);
  ExpectStop(StopReason::kFormatError, 2, 0, "format error");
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

// A repeated line gets its warning again, from the memo or computed anew.
TEST_F(ReportPassTest, RepeatedLinesWarnEachTime) {
  const std::string bad = "   2S  3/2     2P  3/2\r\n";
  Run(bad + bad + "   2S  1/2     2P  3/2\r\n" + bad + "\r\n");
  EXPECT_EQ(result_.memo.replayed + result_.memo.computed, 4);
  const std::string warning = ConsoleLineOf(
      "SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 1.0000000000E+01 1.3333333333E+00");
  EXPECT_EQ(console_.out, warning + warning + warning);
}

TEST_F(ReportPassTest, ConsecutiveBlocksAreSeparatedByOneEmptyLine) {
  std::string report =
      Run("   2S  1/2     2P  3/2\r\n   2S  1/2     2P  3/2\r\n\r\n");
  EXPECT_EQ(report, Lines(kSodiumD2Block) + Lines(kSodiumD2Block));
}

// What one pass gives: the report, the console text, the result and the
// memo's counts.
struct PassOutput {
  std::string report, console;
  bool complete = false;
  ReportMemoCounts counts;
};

// With the memo the texts are also computed by helper threads; without it
// on the main thread alone, line by line: the simplest way through.
PassOutput RunPass(const ScratchDir& dir, const std::string& input, bool memo,
                   std::uint32_t memo_slots = kMemoSlots, int helpers = 4) {
  const std::string in = dir / "in.dat", out = dir / "out.dat";
  WriteFile(in, input);
  MemoryConsole console;
  const ReportResult result = ReportPass(console, in.c_str(), out.c_str(),
                                         {memo ? memo_slots : 0, memo ? helpers : 0});
  PassOutput r;
  r.complete = result.complete;
  r.counts = result.memo;
  r.report = ReadFile(out).value_or("");
  r.console = console.out;
  return r;
}

// Runs `input` with the memo and helper threads, with the memo alone (texts
// computed straight into the report and kept from there) and with neither:
// the same bytes, the same result.  Returns the run with the memo and
// helpers.
PassOutput ExpectMemoChangesNothing(const std::string& input, const char* what,
                                    std::uint32_t memo_slots = kMemoSlots) {
  ScratchDir dir("zeeman-memo");
  const PassOutput plain = RunPass(dir, input, false);
  const PassOutput alone = RunPass(dir, input, true, memo_slots, 0);
  EXPECT_TRUE(alone.report == plain.report) << what << ": reports differ without helpers";
  EXPECT_TRUE(alone.console == plain.console) << what << ": consoles differ without helpers";
  const PassOutput memo = RunPass(dir, input, true, memo_slots);
  EXPECT_EQ(alone.counts.replayed + alone.counts.computed,
            memo.counts.replayed + memo.counts.computed) << what;
  EXPECT_EQ(plain.counts.replayed, 0) << what;
  EXPECT_EQ(memo.complete, plain.complete) << what;
  EXPECT_TRUE(memo.report == plain.report)
      << what << ": reports differ (" << memo.report.size() << " and "
      << plain.report.size() << " bytes)";
  EXPECT_TRUE(memo.console == plain.console)
      << what << ": console texts differ (" << memo.console.size() << " and "
      << plain.console.size() << " bytes)";
  return memo;
}

// A level in its 10 columns; J given as 2J.
std::string LevelColumns(int mult, int l, int twice_j) {
  char buf[48];
  if (twice_j % 2 != 0) {
    std::snprintf(buf, sizeof buf, "  %2d%c %2d/2", mult, "SPDFGHIKL"[l], twice_j);
  } else {
    std::snprintf(buf, sizeof buf, "  %2d%c %2d  ", mult, "SPDFGHIKL"[l], twice_j / 2);
  }
  return buf;
}

// `n` lines like the benchmark's: every LS-allowed transition with
// 2S+1 <= 10 and L <= 8 in turn (2761 of them), and every 20th line one
// whose factor or pattern cannot be computed; an empty line at the end.
std::string CyclingInput(int n) {
  struct Level {
    int mult, l, twice_j;
  };
  std::vector<Level> levels;
  for (int mult = 1; mult <= 10; ++mult) {
    for (int l = 0; l <= 8; ++l) {
      for (int j = std::abs(2 * l - (mult - 1)); j <= 2 * l + mult - 1; j += 2)
        levels.push_back({mult, l, j});
    }
  }
  std::vector<std::string> good;
  for (const Level& lo : levels) {
    for (const Level& up : levels) {
      if (lo.mult != up.mult || std::abs(lo.l - up.l) > 1) continue;
      if (std::abs(lo.twice_j - up.twice_j) > 2 || (lo.twice_j == 0 && up.twice_j == 0))
        continue;
      good.push_back(LevelColumns(lo.mult, lo.l, lo.twice_j) + "  " +
                     LevelColumns(up.mult, up.l, up.twice_j));
    }
  }
  const std::string bad[] = {
      LevelColumns(2, 0, 3) + "  " + LevelColumns(2, 1, 3),  // 2S J = 3/2
      LevelColumns(3, 1, 0) + "  " + LevelColumns(3, 2, 4),  // dJ = 2
      LevelColumns(3, 1, 0) + "  " + LevelColumns(3, 1, 0),  // J = 0 -> 0
  };
  EXPECT_EQ(good.size(), 2761u);
  std::string input;
  std::size_t g = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    input += i % 20 == 0 ? bad[b++ % std::size(bad)] : good[g++ % good.size()];
    input += "\r\n";
  }
  return input + "\r\n";
}

TEST(ReportMemo, BenchInputIsReplayedExactly) {
  // Every LS-allowed transition up to 2S+1 = 10 and L = 8 in turn (2761 of
  // them), lines that warn on the console and lines that fail among them.
  const std::string input = CyclingInput(12000);
  const PassOutput r = ExpectMemoChangesNothing(input, "bench input");
  EXPECT_FALSE(r.console.empty());
  const ReportMemoCounts& c = r.counts;
  EXPECT_EQ(c.replayed + c.computed, 12000);
  // 2761 good and 3 bad transitions, each kept once; a text is computed
  // again only for lines read before the first one was kept, at most the
  // two batches of lines that the pass holds at a time.
  EXPECT_EQ(c.kept, 2764);
  EXPECT_GE(c.computed, 2764);
  EXPECT_LE(c.computed, 2764 + 2 * 256);
  EXPECT_EQ(c.emptied, 0);
}

// A report that cannot be written stops the pass at a write, with the write
// error (the program's exit code 28): the console lines shown until then
// are the same with the memo and helper threads and without them.  Each
// line below warns on the console, and most repeat.
TEST(ReportMemo, FullDiskEndsAtTheSamePointWithAndWithoutIt) {
  ScratchDir dir("zeeman-full");
  const std::string in = dir / "in.dat";
  std::string input;
  for (int i = 0; i < 2000; ++i) input += (i % 3 ? "   2S  3/2     2P  3/2\r\n" : "   2S  3/2     2P  1/2\r\n");
  WriteFile(in, input + "\r\n");
  auto run = [&](bool memo) {
    const std::string shown = dir / (memo ? "memo.txt" : "plain.txt");
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(99);
      TerminalConsole console(-1, fd);
      const ReportResult r =
          ReportPass(console, in.c_str(), "/dev/full", {memo ? kMemoSlots : 0, memo ? 4 : 0});
      CHILD_CHECK(!r.error.fatal);
      CHILD_CHECK(ErrorText(r.error.file) == "/dev/full: write: No space left on device");
      _exit(r.error.file.errnum);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 28);
    return ReadFile(shown).value_or("<missing>");
  };
  const std::string plain = run(false), memo = run(true);
  EXPECT_FALSE(plain.empty());
  EXPECT_TRUE(plain == memo) << plain.size() << " and " << memo.size() << " bytes";
}

// A pass that cannot go on stops with what stopped it, for the program's
// end: the fatal message of an open (shown, nothing more), or the error of
// a read or a write (nothing shown).
TEST_F(ReportPassTest, StopsWithTheFatalMessageOrTheFileError) {
  const std::string in = dir_ / "in.dat", out = dir_ / "out.dat";
  const std::string missing = dir_ / "none.dat", folder = dir_ / "folder";
  WriteFile(in, "   2S  1/2     2P  3/2\r\n\r\n");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string input, report;
    bool fatal;
    std::string shown;  // UTF-8
    std::string error;
  } cases[] = {
      {"no input", missing, out, true, "ОШИБКА 2 ПРИ ОТКРЫТИИ ФАЙЛА " + missing + "\r\n", ""},
      {"report a folder", in, folder, true, "ОШИБКА 21 ПРИ СОЗДАНИИ ФАЙЛА " + folder + "\r\n",
       ""},
      {"report its input", in, in, true, "ОШИБКА 16 ПРИ СОЗДАНИИ ФАЙЛА " + in + "\r\n", ""},
      {"input a folder", folder, out, false, "", folder + ": read: Is a directory"},
      {"full disk", in, "/dev/full", false, "", "/dev/full: write: No space left on device"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    const ReportResult r = ReportPass(console, c.input.c_str(), c.report.c_str());
    EXPECT_EQ(r.error.fatal, c.fatal) << c.what;
    EXPECT_EQ(ErrorText(r.error.file), c.error) << c.what;
    EXPECT_EQ(console.out, Cp866(c.shown)) << c.what;
  }
  // A pass that stopped leaves the report that was there before: none, and
  // no temporary beside it.
  EXPECT_EQ(ReadFile(out).value_or("<missing>"), "<missing>");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".dat") << entry.path();
  }
  EXPECT_EQ(ReadFile(in).value_or(""), "   2S  1/2     2P  3/2\r\n\r\n");
}

// One designation in its columns: 2S+1 in 3-4, the letter in 5, J's
// numerator in 7-8, "/2" or anything else in 9-10; columns 1-2 and 6 are not
// read.
std::string Designation(std::mt19937& rng, const std::string& mult, char letter,
                        const std::string& j, bool half) {
  static const char kNoise[] = "  x.  ";
  std::string d = "  " + mult + letter + " " + j + (half ? "/2" : "  ");
  if (rng() % 8 == 0) d[0] = kNoise[rng() % 6];
  if (rng() % 8 == 0) d[5] = kNoise[rng() % 6];
  return d;
}

std::string Field(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", v);
  return buf;
}

// A random line: usually a level pair of LS coupling, sometimes another
// multiplicity above or far-fetched numbers (negative or hexadecimal fields,
// large multiplicities and J; an unknown letter is left out: it ends the
// pass); the columns that are not read and the text after column 22 vary.
std::string RandomLine(std::mt19937& rng, int max_mult, int max_twoJ) {
  static const char kLetters[] = "SPDFGHIKL";
  static const char* kOdd[] = {"-1", " 0", "$A", "$F", "-0", "99", " 1"};
  const int mult = 1 + static_cast<int>(rng() % max_mult);
  const int l = static_cast<int>(rng() % 9);
  const int twoJ = static_cast<int>(rng() % (max_twoJ + 1));
  const int l_up = std::max(0, std::min(8, l + static_cast<int>(rng() % 3) - 1));
  const int twoJ_up = std::max(0, twoJ + 2 * static_cast<int>(rng() % 3) - 2);
  auto j_field = [&](int two) {
    return two % 2 ? Field(two) : Field(two / 2);
  };
  std::string m = Field(mult);
  if (rng() % 16 == 0) m = kOdd[rng() % 7];
  // Mostly the same multiplicity, sometimes a neighbouring one.
  std::string m_up = m;
  if (rng() % 8 == 0) m_up = Field(std::min(99, mult + 1 + static_cast<int>(rng() % 2)));
  std::string line = Designation(rng, m, kLetters[l], j_field(twoJ), twoJ % 2);
  line += rng() % 4 == 0 ? "ab" : "  ";
  line += Designation(rng, m_up, kLetters[l_up], j_field(twoJ_up), twoJ_up % 2);
  if (rng() % 4 == 0) line += " comment " + std::to_string(rng() % 1000);
  return line;
}

TEST(ReportMemo, RandomAndEdgeInputsAreReplayedExactly) {
  std::mt19937 rng(20240613);
  // A small set of lines repeated, mixed with fresh ones over a wide range
  // of levels: hits, misses, blocks too long for a slot, and more distinct
  // transitions than the table holds, so that it is emptied.
  std::vector<std::string> pool;
  for (int i = 0; i < 400; ++i) pool.push_back(RandomLine(rng, 12, 24));
  std::string input;
  for (int i = 0; i < 30000; ++i) {
    input += (rng() % 2 ? pool[rng() % pool.size()] : RandomLine(rng, 99, 40));
    input += "\r\n";
  }
  const std::string complete = input + "\r\n";
  PassOutput r = ExpectMemoChangesNothing(complete, "random input");
  EXPECT_FALSE(r.console.empty());
  ReportMemoCounts c = r.counts;
  EXPECT_EQ(c.replayed + c.computed, 30000);
  EXPECT_GT(c.replayed, 0);
  EXPECT_GE(c.emptied, 1);
  EXPECT_LT(c.kept, c.computed);  // some texts are longer than a slot

  // The same numbers with other echoes; repeats right after a warning and
  // after a failure; a format error after hits ends both the same way.
  const std::string d2 = "   2S  1/2     2P  3/2";
  const std::string edge =
      d2 + "\r\n" + "xx 2Sy 1/2zz   2P  3/2 and more text\r\n" + d2 + "\r\n" +
      "   2S  3/2     2P  3/2\r\n" + "   2S  3/2     2P  3/2\r\n" +
      "  99L 99/2    99L 99/2\r\n" + "  99L 99/2    99L 99/2\r\n" +
      "   3P  1       3S  1\r\n" + "   3P  1       3S  1\r\n";
  // Repeated over more lines than the pass holds at a time, so that the
  // later ones come from the memo.
  std::string edges;
  for (int i = 0; i < 100; ++i) edges += edge;
  r = ExpectMemoChangesNothing(edges + "\r\n", "edge lines");
  EXPECT_GT(r.counts.replayed, 0);
  EXPECT_EQ(r.counts.replayed + r.counts.computed, 900);
  EXPECT_FALSE(r.console.empty());
  ExpectMemoChangesNothing(edge + "   2S  1/2     2P  X/2\r\n" + d2 + "\r\n\r\n",
                           "format error");
  ExpectMemoChangesNothing(input + "   2S  1/2     2Q  1/2\r\n\r\n",
                           "random input, then a format error");
}

// In a table of eight slots (six in use before it is full) a lookup passes
// the other kept keys on its way to its own or to a free slot: only the
// whole key may match.  Each run of lines holds five variants of one
// transition that differ from each other in one or two quantum numbers,
// over more lines than the pass holds at a time, so that the table holds
// these near twins when they are looked up.
TEST(ReportMemo, OnlyTheWholeKeyMatches) {
  std::mt19937 rng(5);
  auto j = [](int two) { return two % 2 ? Field(two) : Field(two / 2); };
  std::string input;
  for (int mult = 2; mult <= 5; mult += 3) {
    for (int l = 1; l <= 3; l += 2) {
      for (int twoJ = 2 + mult % 2; twoJ <= 6; twoJ += 2) {
        std::vector<std::string> variants;
        for (int up : {0, 1, 2, 3, 5}) {
          const int mult_up = up == 5 ? mult + 2 : mult;
          const int l_up = l + (up % 3 == 0 ? 0 : (up % 3 == 1 ? 1 : -1));
          const int twoJ_up = twoJ + (up / 3 == 0 ? 0 : 2);
          variants.push_back(
              Designation(rng, Field(mult), "SPDFG"[l], j(twoJ), twoJ % 2) + "  " +
              Designation(rng, Field(mult_up), "SPDFG"[l_up], j(twoJ_up), twoJ_up % 2));
        }
        for (int i = 0; i < 700; ++i) input += variants[rng() % variants.size()] + "\r\n";
      }
    }
  }
  const PassOutput r = ExpectMemoChangesNothing(input + "\r\n", "eight slots", 8);
  EXPECT_GT(r.counts.replayed, 0);
  EXPECT_GT(r.counts.emptied, 0);
}

// The table is emptied while lines read ahead of the writing still hold
// texts found in it, and the lines written before them keep other texts
// in its slots at once.  Each run: lines of one small transition, more
// than the pass holds at a time, so that the later ones find it in the
// table; then that one every other line between seven large ones, whose
// slow patterns keep the helpers busy while the reading goes on and which
// fill the table of eight slots (six in use before it is full) whenever it
// was emptied.
TEST(ReportMemo, EmptyingSparesTheTextsOfLinesInHand) {
  const std::string small = LevelColumns(2, 0, 1) + "  " + LevelColumns(2, 1, 3);
  std::string input;
  for (int run = 0; run < 6; ++run) {
    for (int i = 0; i < 600; ++i) input += small + "\r\n";
    for (int i = 0; i < 300; ++i) {
      const int twice_j = 11 + 2 * (i / 2 % 7);
      input += (i % 2 ? LevelColumns(10, 7, twice_j) + "  " + LevelColumns(10, 8, twice_j + 2)
                      : small) +
               "\r\n";
    }
  }
  const PassOutput r = ExpectMemoChangesNothing(input + "\r\n", "lines in hand", 8);
  EXPECT_GT(r.counts.replayed, 0);
  EXPECT_GT(r.counts.emptied, 0);
}

// The helpers follow the processors the process may run on: none on one.
// Run in a child, whose processor set can be narrowed.
TEST(ReportPass, OneProcessorMeansNoHelpers) {
  ScratchDir dir("zeeman-cpus");
  const std::string in = dir / "in.dat", out = dir / "out.dat";
  WriteFile(in, CyclingInput(3000));
  const pid_t pid = fork();
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(99);
    MemoryConsole console;
    _exit(ReportPass(console, in.c_str(), out.c_str()).helpers);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Asked for, they start (up to the most the pass takes).
  MemoryConsole console;
  EXPECT_EQ(ReportPass(console, in.c_str(), out.c_str(), {kMemoSlots, 2}).helpers, 2);
  EXPECT_EQ(ReportPass(console, in.c_str(), out.c_str(), {kMemoSlots, 99}).helpers,
            kMaxReportHelpers);
}

}  // namespace
}  // namespace zeeman
