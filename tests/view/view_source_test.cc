// The viewer's sources: the lines of a file in the columns of KAPTST.DAT and
// the --line pairs, as items and their figure inputs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/reader.h"
#include "cli/view_pass.h"

namespace zeeman {
namespace {

std::vector<ViewItem> All(ViewInput& in) {
  std::vector<ViewItem> items;
  ViewItem item;
  Error e;
  while (in.next(item, e)) items.push_back(item);
  EXPECT_TRUE(e.ok());
  return items;
}

TEST(ViewSource, FileLinesWithTheirNumbersAndTitles) {
  const std::string text =
      "3s 2S  1/2  3p 2P  3/2  Na I\r\n"
      "# a comment\n"
      "\n"
      "   2S  3/2     2P  3/2\n"
      "   2X  1/2     2P  3/2\n"
      "   5P  1       5D  0    Fe \x80";  // the last line without LF; cp866 А
  Reader r;
  r.OpenMemory(text);
  ViewInput in = FileViewInput(r);
  const std::vector<ViewItem> items = All(in);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].line, 1);
  EXPECT_EQ(items[1].line, 4);
  EXPECT_EQ(items[2].line, 5);
  EXPECT_EQ(items[3].line, 6);

  const ViewEntry na = in.entry(items[0]);
  EXPECT_EQ(na.title, "line 1: 3s 2S 1/2 - 3p 2P 3/2  Na I");
  EXPECT_EQ(in.title(items[0]), na.title);
  EXPECT_EQ(na.input.lower, "3s 2S 1/2");
  EXPECT_EQ(na.input.source, "line 1");
  EXPECT_EQ(na.input.runge, "(1) 3 5 / 3");
  EXPECT_EQ(na.input.components.size(), 6u);
  EXPECT_TRUE(na.input.problem.empty());

  const ViewEntry none = in.entry(items[1]);  // a level that cannot exist
  EXPECT_TRUE(none.input.components.empty());
  EXPECT_EQ(none.input.problem, "the lower level does not exist in LS coupling");
  EXPECT_FALSE(none.input.g_lower.has_value());

  const ViewEntry bad = in.entry(items[2]);  // does not parse
  EXPECT_TRUE(bad.input.components.empty());
  EXPECT_FALSE(bad.input.problem.empty());

  EXPECT_EQ(in.title(items[3]), "line 6: 5P 1 - 5D 0  Fe \xd0\x90");
}

TEST(ViewSource, LinePairs) {
  const std::vector<std::string> lines = {"5P1 5D0", "2S1/2 2P1/2"};
  ViewInput in = PairsViewInput(lines);
  const std::vector<ViewItem> items = All(in);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].line, 2);
  const ViewEntry fe = in.entry(items[0]);
  EXPECT_EQ(fe.input.source, "--line 1");
  EXPECT_EQ(fe.input.lower, "5P1");
  EXPECT_EQ(fe.input.G, Rat(25, 4));
  EXPECT_NE(fe.title.find("5P1 5D0"), std::string::npos);
}

}  // namespace
}  // namespace zeeman
