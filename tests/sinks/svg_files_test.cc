// --svg's sink: a directory made where missing, a file for each line with
// a pattern (by its number) or the one file named, the figure's document in
// it with mode 0644 before the umask, and the errors of a directory or file
// that cannot be made.
#include "sinks/svg_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "figure/figure_out.h"
#include "figure/svg.h"
#include "figure/svg_render.h"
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

// The expected document, rendered straight from the line with no style given, so the sink's file
// can be compared with it byte for byte.
std::string SvgOf(const Line& line) { return FigureSvg(LayoutFigure(FigureInputOfLine(line))); }

TEST(SvgFiles, ADirectoryOfTheLinesWithAPattern) {
  ScratchDir scratch("svg");
  const std::string dir = scratch / "figures";
  SvgFiles sink = SvgFiles::Directory(dir, true);
  ASSERT_TRUE(sink.Begin().ok());
  const Line pattern = Fixed(3, "   3P  2       3D  3");
  const Line none = Fixed(4, "   2S  3/2     2P  3/2");    // a level that cannot exist
  const Line unread = Fixed(5, "   2X  1/2     2P  3/2");  // does not parse
  // Put is ok for a line it passes over too; that nothing was written shows only in the missing
  // files below.
  for (const Line* l : {&pattern, &none, &unread}) ASSERT_TRUE(sink.Put(*l).ok());
  EXPECT_EQ(ReadFile(dir + "/line-3.svg"), SvgOf(pattern));
  EXPECT_FALSE(ReadFile(dir + "/line-4.svg").has_value());
  EXPECT_FALSE(ReadFile(dir + "/line-5.svg").has_value());
  struct stat st;
  ASSERT_EQ(stat((dir + "/line-3.svg").c_str(), &st), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 027 the file's mode is 0644 & ~027 = 0640.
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
  // mkdir reports EEXIST for a path already there, directory or not, so Begin has to tell the two
  // apart: a directory is ok, as in the first test, and a plain file is ENOTDIR.
  const Error not_dir = SvgFiles::Directory(file, true).Begin();
  EXPECT_EQ(not_dir.errnum, ENOTDIR);
  EXPECT_EQ(not_dir.op, "mkdir");
  EXPECT_EQ(not_dir.file, file);
  // A single file is opened by Put, so its missing parent shows up there, even without Begin, and
  // is not made.
  const Error no_dir = SvgFiles::File(scratch / "no/such.svg").Put(Fixed(1, "   3P  2       3D  3"));
  EXPECT_EQ(no_dir.errnum, ENOENT);
  EXPECT_EQ(no_dir.op, "open");
  EXPECT_EQ(no_dir.file, scratch / "no/such.svg");
}

}  // namespace
}  // namespace zeeman

namespace zeeman {
namespace {

Line ListLine(long number, const char* species, double wavelength) {
  Line line;
  LineFromPair(number, "5P1 5D0", line);
  line.list.emplace();
  line.list->species = species;
  line.list->wavelength = wavelength;
  line.list->wavelength_unit = "\u00c5 air";
  return line;
}

TEST(FigureNames, AfterTheLineAndSafe) {
  // An element's number becomes a Roman numeral, so Ca 2 gives Ca_II, but etc 1 keeps its 1. A
  // byte that is replaced gives one underscore, so the two bytes \xc3\xa9 give two. Of two dots in
  // a row the second is replaced, and the first too where it would start the name.
  const struct {
    const char* species;
    double wavelength;
    const char* stem;
  } cases[] = {
      {"Fe 1", 6302.4936, "Fe_I_6302.4936"},
      {"Ca 2", 8542.091, "Ca_II_8542.091"},
      {"../../etc 1", 5000, "___.__etc_1_5000"},  // no slash, no "..", no leading dot
      {"a/b", 1e22, "a_b_1e+22"},
      {"-x\x01\xc3\xa9 1", 1.5, "_x____1_1.5"},
      {"", 5000, ""},  // no species: by number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FigureStem(ListLine(1, c.species, c.wavelength)), c.stem) << c.species;
  }
  for (const char* text : {".", "..", "...", "/", "a/../b", "-rf"}) {
    const std::string safe = SafeFileName(text);
    EXPECT_EQ(safe.find('/'), std::string::npos) << text;
    EXPECT_NE(safe[0], '.') << text;
    EXPECT_NE(safe[0], '-') << text;
    EXPECT_EQ(safe.find(".."), std::string::npos) << text;
  }
  // A name is cut at 120 bytes, well below the 255 that common file systems allow, so a suffix
  // such as _line-9 and .svg still fit.
  EXPECT_EQ(SafeFileName(std::string(300, 'a')).size(), 120u);
}

TEST(SvgFiles, ADirectorysFilesAreNamedAfterTheLinesAndMadeAfresh) {
  ScratchDir scratch("svg");
  const std::string dir = scratch / "figures";
  {
    SvgFiles sink = SvgFiles::Directory(dir, true);
    ASSERT_TRUE(sink.Begin().ok());
    // Two lines of one name: the second by its number too.
    for (long n : {4, 9}) ASSERT_TRUE(sink.Put(ListLine(n, "Fe 1", 6302.4936)).ok());
    ASSERT_TRUE(sink.Put(Fixed(3, "   3P  2       3D  3")).ok());
  }
  EXPECT_TRUE(ReadFile(dir + "/Fe_I_6302.4936.svg").has_value());
  EXPECT_TRUE(ReadFile(dir + "/Fe_I_6302.4936_line-9.svg").has_value());
  EXPECT_TRUE(ReadFile(dir + "/line-3.svg").has_value());
  // Another run: the files there are not replaced, a planted link not followed.
  const std::string victim = scratch / "victim";
  ASSERT_TRUE(WriteTextFile(victim, "keep").ok());
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/line-5.svg").c_str()), 0);
  {
    SvgFiles again = SvgFiles::Directory(dir, true);
    ASSERT_TRUE(again.Begin().ok());
    const Error there = again.Put(Fixed(3, "   3P  2       3D  3"));
    EXPECT_EQ(there.errnum, EEXIST);
    EXPECT_EQ(there.file, dir + "/line-3.svg");
    // An open that follows links would reach victim and write over its text, so the link itself
    // has to count as a file already there.
    EXPECT_EQ(again.Put(Fixed(5, "   3P  2       3D  3")).errnum, EEXIST);
  }
  EXPECT_EQ(ReadFile(victim), "keep");
  {
    FigureFiles files;
    files.force = true;
    SvgFiles forced = SvgFiles::Directory(dir, true, files);
    ASSERT_TRUE(forced.Begin().ok());
    ASSERT_TRUE(forced.Put(Fixed(5, "   3P  2       3D  3")).ok());
  }
  EXPECT_EQ(ReadFile(victim), "keep") << "the link is replaced, not what it points to";
  struct stat st;
  // lstat looks at the entry itself. stat would follow a link left in place to victim, a regular
  // file, and the check below would pass wrongly.
  ASSERT_EQ(lstat((dir + "/line-5.svg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(SvgFiles, PngAndPdfBesideTheSvg) {
  ScratchDir scratch("svg");
  FigureFiles files;
  files.png = files.pdf = true;
  files.style.look = FigureLook::kPaper;
  SvgFiles sink = SvgFiles::File(scratch / "fe.svg", files);
  ASSERT_TRUE(sink.Put(ListLine(1, "Fe 1", 6302.4936)).ok());
  const std::optional<std::string> png = ReadFile(scratch / "fe.png");
  const std::optional<std::string> pdf = ReadFile(scratch / "fe.pdf");
  ASSERT_TRUE(png && pdf);
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The PNG's size: kPngScale pixels per unit of the paper's box.
  auto be32 = [&](std::size_t at) {
    unsigned v = 0;
    // PNG stores its numbers with the high byte first: 00 00 02 d0 is 2 * 256 + 208 = 720. The
    // cast keeps a byte of 0x80 or more from being sign-extended where char is signed.
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>((*png)[at + k]);
    return v;
  };
  // The width follows the 8-byte signature, the 4-byte chunk length and the letters IHDR, at 8 + 4
  // + 4 = 16; the height is the next 4 bytes.
  EXPECT_EQ(be32(16), static_cast<unsigned>(kPaperWidth * kPngScale));
  EXPECT_EQ(be32(20), static_cast<unsigned>(kPaperHeight * kPngScale));
  EXPECT_EQ(pdf->substr(0, 5), "%PDF-");
  // 270 / 0.75 = 360 and 360 / 0.75 = 480, so this text holds for a paper box of 360 by 480 units
  // and has to change with kPaperWidth and kPaperHeight.
  EXPECT_NE(pdf->find("/MediaBox [ 0 0 270 360 ]"), std::string::npos) << "0.75 pt per unit";
}

}  // namespace
}  // namespace zeeman
