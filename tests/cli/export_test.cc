// The export of lines from memory: skipped lines, line numbers, records of
// bad lines, the CSV's rows and the exit code.  The escaping and quoting
// are tested with their writers (tests/text/json_csv_test.cc).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/writer.h"
#include "cli/export_pass.h"
#include "sinks/csv_sink.h"
#include "sources/line_source.h"

namespace zeeman {
namespace {

std::string Export(const std::string& bytes, RunMode mode, int& code) {
  FileSource in;
  in.OpenMemory(bytes, "mem", ListFormat::kFixed, {});
  Writer out;
  OpenGrowingText(out);
  code = ExportLines(in, mode, out, false);
  return std::string(GrownText(out));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.push_back(text.substr(start, lf - start));
  }
  EXPECT_EQ(start, text.size()) << "output ends with a line end";
  return lines;
}

TEST(ExportLines, SkipsEmptyAndCommentLinesAndNumbersTheRest) {
  int code = -1;
  const std::string json = Export(
      "# lines\n\n   2S  1/2     2P  3/2\r\n   2S  1/2     2P  X/2\n   3P  0       3P  0", RunMode::kJson,
      code);
  const std::vector<std::string> lines = SplitLines(json);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("{\"line\":3,\"text\":\"   2S  1/2     2P  3/2\",\"lower\":", 0), 0u);
  EXPECT_EQ(lines[1],
            "{\"line\":4,\"text\":\"   2S  1/2     2P  X/2\","
            "\"error\":\"the J of the upper level (columns 19-20) is not a number\"}");
  EXPECT_NE(lines[2].find("\"components\":[],\"g_eff\":null,\"g_eff_value\":null,\"G\":null,"
                          "\"G_value\":null,\"runge\":null,\"error\":\"J = 0 to J = 0 has no line\"}"),
            std::string::npos);
  EXPECT_EQ(code, 1);  // a line did not parse
}

TEST(ExportLines, CsvRowsPerComponentAndOneForATransitionWithout) {
  int code = -1;
  const std::string csv =
      Export("   2S  1/2     2P  1/2\n   3P  0       3P  0\nshort, \"quoted\"\n", RunMode::kCsv, code);
  const std::vector<std::string> lines = SplitLines(csv);
  ASSERT_EQ(lines.size(), 1u + 4u + 1u + 1u);
  EXPECT_EQ(lines[0] + "\n", kCsvHeader);
  EXPECT_EQ(lines[1], "1,2S1/2,2P1/2,2,2/3,4/3,4/3,-1,1/2,-1/2,-4/3,-1.3333333333333333,1,1,");
  EXPECT_EQ(lines[5], "2,3P0,3P0,0,0,,,,,,,,,,J = 0 to J = 0 has no line");
  EXPECT_EQ(lines[6],
            "3,\"short, \"\"qu\",\"ed\"\"\",,,,,,,,,,,,"
            "the multiplicity of the lower level (columns 3-4) is not a number");
  EXPECT_EQ(code, 1);
}

// Fields of a CSV row, quotes respected.
int CsvFields(const std::string& row) {
  int fields = 1;
  bool quoted = false;
  for (char c : row) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  return fields;
}

TEST(ExportLines, EveryCsvRowHasTheHeadersColumns) {
  // Rows of components, of a transition without, of a level without g and
  // of lines that do not parse, one of them in code page 866 with a comma,
  // one too short to have an upper designation.
  int code = -1;
  const std::string csv = Export(
      "   2S  1/2     2P  3/2\n   3P  0       3P  0\n   2S  1/2     2P  5/2\n"
      "\x8f\x80 1/2 , \"2P 1/2\n  2X  1/2     2P  1/2\n   2S  1/2\n",
      RunMode::kCsv, code);
  const std::vector<std::string> lines = SplitLines(csv);
  ASSERT_EQ(lines.size(), 1u + 6u + 1u + 1u + 1u + 1u + 1u);
  for (const std::string& row : lines) EXPECT_EQ(CsvFields(row), CsvFields(lines[0])) << row;
  EXPECT_EQ(lines[8], "3,2S1/2,2P5/2,2,,,,,,,,,,,the upper level does not exist in LS coupling");
  EXPECT_EQ(lines[9],
            "4,\"\xd0\x9f\xd0\x90 1/2 , \"\"\", 1/2,,,,,,,,,,,,"
            "the letter of the lower level (column 5) is not one of S P D F G H I K L");
  EXPECT_EQ(lines[11],  // no upper designation at all
            "6,   2S  1/2,,,,,,,,,,,,,the upper level (columns 13-22) is shorter than 8 characters");
}

TEST(ExportLines, ExitCodeZeroWhenEveryLineParses) {
  int code = -1;
  Export("   2S  1/2     2P  5/2\n", RunMode::kJson, code);  // no level, but parsed
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace zeeman
