// The viewer's sources: the lines of a file in the columns of KAPTST.DAT and
// the --line pairs, as items and their figure inputs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/view_pass.h"
#include "figure/figure_out.h"
#include "sources/line_source.h"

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
  FileSource r;
  r.OpenMemory(text, "mem", ListFormat::kFixed, {});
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
  const FigureInput na_figure = FigureInputOfLine(na.line);
  EXPECT_EQ(na_figure.lower, "3s 2S 1/2");
  EXPECT_EQ(na_figure.source, "line 1");
  EXPECT_EQ(na_figure.runge, "(1) 3 5 / 3");
  EXPECT_EQ(na_figure.components.size(), 6u);
  EXPECT_TRUE(na_figure.problem.empty());

  const FigureInput none = FigureInputOfLine(in.entry(items[1]).line);  // cannot exist
  EXPECT_TRUE(none.components.empty());
  EXPECT_EQ(none.problem, "the lower level does not exist in LS coupling");
  EXPECT_FALSE(none.g_lower.has_value());

  const FigureInput bad = FigureInputOfLine(in.entry(items[2]).line);  // does not parse
  EXPECT_TRUE(bad.components.empty());
  EXPECT_FALSE(bad.problem.empty());

  EXPECT_EQ(in.title(items[3]), "line 6: 5P 1 - 5D 0  Fe \xd0\x90");
}

// A list's titles: where it is, the wavelength, the levels as written, the
// comment; a record that cannot be read names itself by its text, a pair
// whose symbols do not parse by its terms.
TEST(ViewSource, ListTitles) {
  const std::string text =
      "3P2 3D3 5000.5  # first\n"
      "2S1/2\n"
      "3P2 3Q3\n";
  FileSource r;
  r.OpenMemory(text, "pairs.txt", ListFormat::kTermPairs, {});
  ViewInput in = FileViewInput(r);
  const std::vector<ViewItem> items = All(in);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(in.title(items[0]), "line 1: 5000.5 \u00c5: 3P2 - 3D3  # first");
  EXPECT_EQ(in.title(items[1]), "line 2: 2S1/2");
  EXPECT_EQ(in.title(items[2]), "line 3: 3P2 - 3Q3");
  for (const ViewItem& item : items) EXPECT_EQ(in.entry(item).title, in.title(item));
}

TEST(ViewSource, LinePairs) {
  const std::vector<std::string> lines = {"5P1 5D0", "2S1/2 2P1/2"};
  ViewInput in = PairsViewInput(lines);
  const std::vector<ViewItem> items = All(in);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].line, 2);
  const ViewEntry fe = in.entry(items[0]);
  const FigureInput figure = FigureInputOfLine(fe.line);
  EXPECT_EQ(figure.source, "--line 1");
  EXPECT_EQ(figure.lower, "5P1");
  EXPECT_EQ(figure.G, Rat(25, 4));
  EXPECT_NE(fe.title.find("5P1 5D0"), std::string::npos);
}

}  // namespace
}  // namespace zeeman
