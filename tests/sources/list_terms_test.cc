// Term pairs written by hand: the pair as text, a wavelength after it, a
// comment, lines that hold no transition; and KAPTST.DAT's two columns.
#include <gtest/gtest.h>

#include <string>

#include "sources/list_testing.h"

namespace zeeman {

namespace {

// The text column is what remains of the line once the comment, the wavelength and the outer
// blanks are gone; blanks inside the pair stay. Where J stands apart from its term, as in "5D 4
// 5F 5", the record is still good, but lower and upper stay empty and only the text holds the
// pair.
TEST(TermPairs, PairWavelengthAndComment) {
  const struct {
    const char* line;
    const char* text;
    const char* lower;
    const char* upper;
    std::optional<double> wavelength;
    const char* comment;
  } kCases[] = {
      {"3P2 3D3", "3P2 3D3", "3P2", "3D3", std::nullopt, ""},
      {"  2S1/2   2P3/2   5889.951  # Na D2 ", "2S1/2   2P3/2", "2S1/2", "2P3/2", 5889.951,
       "Na D2"},
      {"2S1/2 2P3/2 5890", "2S1/2 2P3/2", "2S1/2", "2P3/2", 5890, ""},
      {"3P2-3D3 6302.5", "3P2-3D3", "3P2", "3D3", 6302.5, ""},
      // J is no wavelength: a whole number of one or two digits stays in the pair.
      {"5D 4  5F 5", "5D 4  5F 5", "", "", std::nullopt, ""},
      {"5D 4  5F 5 5324.18", "5D 4  5F 5", "", "", 5324.18, ""},
      {"3P2 3D3#no blank", "3P2 3D3", "3P2", "3D3", std::nullopt, "no blank"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const Parsed p = ParseList(ListFormat::kTermPairs, c.line);
    ASSERT_EQ(p.records.size(), 1u);
    const ListRecord& r = p.records[0];
    EXPECT_TRUE(r.error.ok()) << r.error.reason;
    EXPECT_EQ(r.format, ListFormat::kTermPairs);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.lower.term, c.lower);
    EXPECT_EQ(r.upper.term, c.upper);
    EXPECT_EQ(r.wavelength, c.wavelength);
    // The unit is set only together with a wavelength, so a bare pair has neither.
    EXPECT_EQ(r.wavelength_unit, c.wavelength ? "Å" : "");
    EXPECT_EQ(r.comment, c.comment);
  }
}

TEST(TermPairs, CommentsBlankLinesAndErrors) {
  const Parsed p = ParseList(ListFormat::kTermPairs,
                             "# Fe I lines\n"   // 1
                             "\n"               // 2
                             "5P1 5D0\n"        // 3
                             "   \t\n"          // 4
                             "3P2\n"            // 5: one designation
                             "  # aside\n"      // 6
                             "3P2 3D3 # x\n");  // 7
  EXPECT_EQ(RecordLines(p), (std::vector<long>{3, 7}));
  EXPECT_EQ(ErrorLines(p), (std::vector<long>{5}));
  EXPECT_EQ(p.records[1].error.reason,
            "a transition needs two designations, the lower and the upper level");
  EXPECT_EQ(p.records[1].error.line, 5);
  EXPECT_EQ(p.frame_lines, 4);
  EXPECT_EQ(AccountedLines(p), p.lines);
}

// Each field keeps its inner blanks, and the text after the second one stays out of both terms but
// in the record's text. The empty second line belongs to the frame. The third line fills only the
// first field, so it is an error record.
TEST(FixedColumns, TheTwoLevelFields) {
  const Parsed p =
      ParseList(ListFormat::kFixed, "3s 2S  1/2  3p 2P  3/2 note\r\n\r\n   2S  1/2\r\n");
  ASSERT_EQ(p.records.size(), 2u);
  EXPECT_EQ(p.records[0].lower.term, "3s 2S  1/2");
  EXPECT_EQ(p.records[0].upper.term, "3p 2P  3/2");
  EXPECT_EQ(p.records[0].text, "3s 2S  1/2  3p 2P  3/2 note");
  EXPECT_EQ(ErrorLines(p), (std::vector<long>{3}));
  EXPECT_EQ(AccountedLines(p), p.lines);
}

}  // namespace
}  // namespace zeeman
