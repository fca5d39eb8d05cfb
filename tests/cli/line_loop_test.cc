// The one loop: a source's lines into a sink in order, the lines that do
// not parse said where asked, the sink's text written out, and the run
// stopped at the first error of the sink or the output.
#include "cli/line_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "sinks/csv_sink.h"
#include "sinks/json_sink.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// Takes the lines' numbers, and fails at line `fail_at` (0: never).
class Numbers : public LineSink {
 public:
  explicit Numbers(long fail_at = 0) : fail_at_(fail_at) {}
  Error Begin() override {
    said += "begin ";
    return {};
  }
  Error Put(const Line& line) override {
    if (line.origin.number == fail_at_) return SystemError(EIO, "write", "out");
    said += std::to_string(line.origin.number) + (line.read ? " " : "! ");
    return {};
  }
  Error End() override {
    said += "end";
    return {};
  }
  std::string said;

 private:
  long fail_at_;
};

const char kFixed[] =
    "   3P  2       3D  3\n"
    "# a comment\n"
    "   2X  1/2     2P  3/2\n"
    "   2S  1/2     2P  3/2\n";

TEST(JoinLines, EveryLineInOrderTheUnreadOnesSaid) {
  FileSource in;
  in.OpenMemory(kFixed, "mem", ListFormat::kFixed, {});
  Numbers sink;
  std::string notes;
  JoinOptions o;
  o.notes = &notes;
  const JoinResult r = JoinLines(in, sink, o);
  EXPECT_TRUE(r.error.ok());
  EXPECT_TRUE(r.unread);
  EXPECT_EQ(sink.said, "begin 1 3! 4 end");
  EXPECT_EQ(notes,
            "zeeman: mem:3: the letter of the lower level (column 5) is not one of S P D F G H I K L\n");
}

TEST(JoinLines, StopsAtTheSinksErrorAndLeavesTheEndsOfAPart) {
  FileSource in;
  in.OpenMemory(kFixed, "mem", ListFormat::kFixed, {});
  Numbers sink(3);
  JoinOptions o;
  o.say_unread = false;
  o.whole = false;
  const JoinResult r = JoinLines(in, sink, o);
  EXPECT_EQ(r.error.errnum, EIO);
  EXPECT_EQ(sink.said, "1 ");
}

TEST(JoinLines, TheSinksTextGoesOutAfterEachLine) {
  FileSource in;
  in.OpenMemory(kFixed, "mem", ListFormat::kFixed, {});
  std::string text;
  CsvSink sink(text, false);
  Writer out;
  OpenGrowingText(out);
  JoinOptions o;
  o.say_unread = false;
  o.text = &text;
  o.out = &out;
  EXPECT_TRUE(JoinLines(in, sink, o).error.ok());
  EXPECT_TRUE(text.empty());
  // The header, then each line's rows in order.
  FileSource again;
  again.OpenMemory(kFixed, "mem", ListFormat::kFixed, {});
  std::string want = kCsvHeader;
  Line line;
  while (again.Next(line)) AppendCsv(line, want);
  EXPECT_EQ(GrownText(out), want);
}

// A sink around another that notes, at each line, where the output stands.
class Watched : public LineSink {
 public:
  Watched(LineSink& inner, const Writer& out) : inner_(inner), out_(out) {}
  Error Begin() override { return inner_.Begin(); }
  Error Put(const Line& line) override {
    sent.push_back(out_.sent);
    held.push_back(out_.pos);
    return inner_.Put(line);
  }
  Error End() override { return inner_.End(); }
  std::vector<std::uint64_t> sent;
  std::vector<std::size_t> held;

 private:
  LineSink& inner_;
  const Writer& out_;
};

// An export of many buffers' worth into a file: every write but the last
// ends at a whole buffer's worth of the file, as the writer's own buffer
// would write it, none goes through that buffer, and the file holds the
// lines' text in order.
TEST(JoinLines, ALongTextGoesOutInWholeBuffersPastTheBuffer) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += kFixed;
  FileSource in;
  in.OpenMemory(many, "mem", ListFormat::kFixed, {});
  const std::string path = testing::TempDir() + "/line_loop_pages.json";
  Writer out;
  ASSERT_TRUE(OpenWriter(out, path.c_str()).ok());
  std::string text;
  JsonSink json(text);
  Watched sink(json, out);
  JoinOptions o;
  o.say_unread = false;
  o.text = &text;
  o.out = &out;
  ASSERT_TRUE(JoinLines(in, sink, o).error.ok());
  ASSERT_TRUE(CloseText(out).ok());
  std::uint64_t before = 0;
  int writes = 0;
  for (std::size_t i = 0; i < sink.sent.size(); ++i) {
    ASSERT_EQ(sink.sent[i] % kTextBufSize, 0u) << "line " << i;
    ASSERT_EQ(sink.held[i], 0u) << "line " << i;
    if (sink.sent[i] != before) ++writes;
    before = sink.sent[i];
  }
  EXPECT_GT(writes, 3);
  FileSource again;
  again.OpenMemory(many, "mem", ListFormat::kFixed, {});
  std::string want;
  Line line;
  while (again.Next(line)) AppendJson(line, want);
  EXPECT_EQ(ReadFile(path).value_or(""), want);
}

TEST(JoinLines, AFailedWriteStopsTheRun) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += kFixed;  // far more than a memory text holds
  FileSource in;
  in.OpenMemory(many, "mem", ListFormat::kFixed, {});
  std::string text;
  JsonSink sink(text);
  std::string buf(kTextBufSize, '\0');
  Writer out;
  OpenTextMemory(out, buf.data());
  JoinOptions o;
  o.say_unread = false;
  o.text = &text;
  o.out = &out;
  EXPECT_EQ(JoinLines(in, sink, o).error.errnum, ENOSPC);
  Line line;
  EXPECT_TRUE(in.Next(line)) << "the source is left where the run stopped";
}

// A list's records through FileSource: the format told from the head, the
// lines named by the file, a record that cannot be read among them.
TEST(FileSource, AListsLinesNamedByTheirFile) {
  const std::string pairs =
      "3P2 3D3 5000.5  # first\n"
      "\n"
      "2S1/2\n"
      "1S0 1P1\n";
  FileSource in;
  in.OpenMemory(pairs, "pairs.txt", std::nullopt, {});
  EXPECT_EQ(in.format(), ListFormat::kTermPairs);
  std::vector<Line> lines;
  Line line;
  while (in.Next(line)) lines.push_back(line);
  EXPECT_TRUE(in.read_error().ok());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].origin.file, "pairs.txt");
  EXPECT_EQ(lines[0].origin.number, 1);
  ASSERT_TRUE(lines[0].list.has_value());
  EXPECT_EQ(lines[0].list->comment, "first");
  EXPECT_EQ(*lines[0].list->wavelength, 5000.5);
  EXPECT_FALSE(lines[1].read);
  EXPECT_EQ(ErrorText(lines[1].error),
            "pairs.txt:3: a transition needs two designations, the lower and the upper level");
  EXPECT_EQ(lines[2].origin.number, 4);
  EXPECT_EQ(lines[2].list->kind, LineKind::kUnknown) << "term pairs mark no parity";
}

TEST(PairSource, PlainOrAsAList) {
  const std::vector<std::string> texts = {"3P2 3D3", "1S0 1P1"};
  ListOptions options;
  options.field_G = 1000;
  const ListOptions* const kEach[] = {nullptr, &options};
  for (const ListOptions* o : kEach) {
    PairSource source(texts, o);
    std::vector<Line> lines;
    Line line;
    while (source.Next(line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].read);
      EXPECT_TRUE(lines[i].origin.command_line);
      EXPECT_EQ(lines[i].origin.number, static_cast<long>(i + 1));
      EXPECT_EQ(lines[i].list.has_value(), o != nullptr);
    }
    if (o != nullptr) {
      EXPECT_EQ(*lines[0].list->field_G, 1000);
    }
  }
}

}  // namespace
}  // namespace zeeman
