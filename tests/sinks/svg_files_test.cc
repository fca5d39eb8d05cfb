// --svg's sink: a directory made where missing, a file for each line with
// a pattern (by its number) or the one file named, the figure's document in
// it with mode 0644 before the umask, and the errors of a directory or file
// that cannot be made.
#include "sinks/svg_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "figure/figure_out.h"
#include "figure/svg.h"
#include "sources/line_builder.h"
#include "support/testing.h"

namespace zeeman {
namespace {

Line Fixed(long number, const char* text) {
  Line line;
  line.origin.file = "mem";
  LineFromFixed(number, text, line);
  return line;
}

std::string SvgOf(const Line& line) { return FigureSvg(LayoutFigure(FigureInputOfLine(line))); }

TEST(SvgFiles, ADirectoryOfTheLinesWithAPattern) {
  ScratchDir scratch("svg");
  const std::string dir = scratch / "figures";
  SvgFiles sink = SvgFiles::Directory(dir, true);
  ASSERT_TRUE(sink.Begin().ok());
  const Line pattern = Fixed(3, "   3P  2       3D  3");
  const Line none = Fixed(4, "   2S  3/2     2P  3/2");    // a level that cannot exist
  const Line unread = Fixed(5, "   2X  1/2     2P  3/2");  // does not parse
  for (const Line* l : {&pattern, &none, &unread}) ASSERT_TRUE(sink.Put(*l).ok());
  EXPECT_EQ(ReadFile(dir + "/line-3.svg"), SvgOf(pattern));
  EXPECT_FALSE(ReadFile(dir + "/line-4.svg").has_value());
  EXPECT_FALSE(ReadFile(dir + "/line-5.svg").has_value());
  struct stat st;
  ASSERT_EQ(stat((dir + "/line-3.svg").c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
  EXPECT_TRUE(SvgFiles::Directory(dir, true).Begin().ok()) << "a directory there already";
}

TEST(SvgFiles, OneFileOfEveryLine) {
  ScratchDir scratch("svg");
  const std::string path = scratch / "one.svg";
  SvgFiles sink = SvgFiles::File(path);
  const Line none = Fixed(1, "   2S  3/2     2P  3/2");
  ASSERT_TRUE(sink.Begin().ok());
  ASSERT_TRUE(sink.Put(none).ok());
  EXPECT_EQ(ReadFile(path), SvgOf(none)) << "a line without a pattern has its figure too";
}

TEST(SvgFiles, WhatCannotBeMadeIsTheError) {
  ScratchDir scratch("svg");
  const std::string file = scratch / "plain";
  ASSERT_TRUE(WriteTextFile(file, "x").ok());
  const Error not_dir = SvgFiles::Directory(file, true).Begin();
  EXPECT_EQ(not_dir.errnum, ENOTDIR);
  EXPECT_EQ(not_dir.op, "mkdir");
  EXPECT_EQ(not_dir.file, file);
  const Error no_dir = SvgFiles::File(scratch / "no/such.svg").Put(Fixed(1, "   3P  2       3D  3"));
  EXPECT_EQ(no_dir.errnum, ENOENT);
  EXPECT_EQ(no_dir.op, "open");
  EXPECT_EQ(no_dir.file, scratch / "no/such.svg");
}

}  // namespace
}  // namespace zeeman
