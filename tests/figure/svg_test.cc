// The SVG of a figure: texts escaped so that any bytes make well-formed
// XML, every coordinate inside the viewBox, scripts as tspans; and the
// figure files of a few transitions, written where ZEEMAN_FIGURE_DIR says
// (the end-to-end test renders them) or into a scratch directory.
#include "figure/svg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "core/term.h"
#include "figure/figure_out.h"
#include "sinks/svg_files.h"
#include "sources/line_builder.h"
#include "support/testing.h"

namespace zeeman {
namespace {

std::string Escaped(std::string_view s) {
  std::string out;
  AppendXmlText(s, out);
  return out;
}

TEST(AppendXmlText, MarkupAndBadBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a<b & c>\"d\" 'e'", "a&lt;b &amp; c&gt;&quot;d&quot; &apos;e&apos;"},
      {"\u03c0 \u00c5 \u2212", "\u03c0 \u00c5 \u2212"},   // UTF-8 passes
      {"x\x01y\x7f", "x\uFFFDy\x7f"},                     // C0 control
      {"tab\tnl\ncr\r", "tab&#9;nl&#10;cr&#13;"},         // kept, as references
      {"\x8f\xa0", "\uFFFD\uFFFD"},                       // code page 866 bytes
      {"\xc3", "\uFFFD"},                                 // cut sequence
      {"\xc0\xaf", "\uFFFD\uFFFD"},                       // overlong
      {"\xed\xa0\x80", "\uFFFD"},                         // a surrogate
      {"\xef\xbf\xbe", "\uFFFD"},                         // U+FFFE
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},   // beyond U+10FFFF
      {std::string("a\0b", 3), "a\uFFFDb"},
  };
  for (const Case& c : cases) EXPECT_EQ(Escaped(c.in), c.out) << c.in;
}

// Every number after x=, y=, x1= ... in the document.
std::vector<std::pair<std::string, double>> Coordinates(const std::string& svg) {
  std::vector<std::pair<std::string, double>> out;
  std::regex attr(R"re(\s(x|y|x1|y1|x2|y2)="(-?[0-9.]+)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attr); it != std::sregex_iterator();
       ++it) {
    out.push_back({(*it)[1].str(), std::stod((*it)[2].str())});
  }
  return out;
}

TEST(FigureSvg, EveryCoordinateInTheBoxAndTextsEscaped) {
  Figure f;
  f.lines = {{-5, 10, 900, 20, FigStyle::kAxis},
             {10, -1, 20, 600, FigStyle::kBarPi},
             {0.0 / 0.0, 1e300, 400, 250, FigStyle::kTick}};
  FigText t;
  t.x = 1000;
  t.y = -3;
  t.spans = {{"<&>", FigScript::kNormal}, {"l", FigScript::kSub}, {"2", FigScript::kSup},
             {" \x01", FigScript::kNormal}};
  f.texts = {t};
  std::string svg = FigureSvg(f);
  for (auto& [name, v] : Coordinates(svg)) {
    double limit = name[0] == 'x' ? f.width : f.height;
    EXPECT_GE(v, 0) << name;
    EXPECT_LE(v, limit) << name;
  }
  EXPECT_NE(svg.find("viewBox=\"0 0 800 500\""), std::string::npos);
  EXPECT_NE(svg.find(">&lt;&amp;&gt;<tspan dy=\"3.6\" font-size=\"8.4\">l</tspan>"
                     "<tspan dy=\"-8.4\" font-size=\"8.4\">2</tspan><tspan dy=\"4.8\"> \uFFFD"
                     "</tspan></text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
}

TEST(FigureSvg, BlackOnWhiteInTheFontFamily) {
  Line line;
  LineFromPair(1, "5P1 5D0", line);
  Figure f = LayoutFigure(FigureInputOfLine(line, FigureNames{}));
  std::string svg = FigureSvg(f);
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(svg.find("font-family=\"&apos;DejaVu Sans&apos;, Arial, Helvetica, sans-serif\""),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"800\" height=\"500\" fill=\"#ffffff\"/>"),
            std::string::npos);
  std::regex colour(R"re((fill|stroke)="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour); it != std::sregex_iterator();
       ++it) {
    std::string c = (*it)[2].str();
    EXPECT_TRUE(c == "#000000" || c == "#ffffff" || c == "none") << c;
  }
  // One element per line of the figure and per text, each with its class.
  std::size_t lines = 0, texts = 0;
  for (std::size_t at = 0; (at = svg.find("<line class=", at)) != std::string::npos; ++at) {
    lines += svg.compare(at, 18, "<line class=\"open\"") != 0;
  }
  for (std::size_t at = 0; (at = svg.find("<text xml:space=\"preserve\" class=", at)) != std::string::npos; ++at) ++texts;
  EXPECT_EQ(lines, f.lines.size());
  EXPECT_EQ(texts, f.texts.size());
  EXPECT_NE(svg.find("<title>5P1 \u2013 5D0</title>"), std::string::npos);
}

// The figures the end-to-end test renders: term pairs with the wavelength
// and field of some, each into <name>.svg.
struct Sample {
  const char* name;
  const char* pair;
  const char* lower = "";  // as a list writes it; empty: the term symbols
  const char* upper = "";
  double wavelength = 0;   // 0: none
  const char* unit = "";
  double field = 0;
  const char* source = nullptr;  // the caption's; null: the name
  FigureStyle style = {};
};

const Sample kSamples[] = {
    {"fe6302", "5P1 5D0", "3d6.4s.4p z5P1", "3d6.4s.5s e5D0", 6302.4936, "\u00c5 air", 3000,
     "Fe I"},
    {"na-d2", "2S1/2 2P3/2"},
    {"ca8542", "2D5/2 2P3/2", "", "", 854.2091, "nm air", 1000},
    {"big", "10L7/2 10S9/2"},
    {"weak", "3P2 3D3"},
    {"no-pattern", "2S3/2 2P1/2"},
    {"markup", "2S1/2 2P1/2", "<a & \"b\">", "x\x01y\x8f"},
    {"paper-ca6439", "3D3 3F4", "3p6.3d.4s a3D J=3.0", "3p6.3d.4p z3Fo J=4.0", 6439.075, "\u00c5 air",
     3000, "line 144", {FigureLook::kPaper, false}},
    {"table-weak", "3P2 3D3", "", "", 5000, "\u00c5", 3000, "line 5", {FigureLook::kScreen, true}},
};

TEST(FigureFiles, SamplesAreWritten) {
  const char* env = std::getenv("ZEEMAN_FIGURE_DIR");
  ScratchDir scratch("figures");
  std::string dir = env != nullptr && *env != '\0' ? env : scratch.path();
  ASSERT_FALSE(dir.empty());
  for (const Sample& s : kSamples) {
    Line line;
    LineFromPair(1, s.pair, line);
    ASSERT_TRUE(line.read) << s.pair;
    FigureNames names;
    names.lower = s.lower;
    names.upper = s.upper;
    names.source = s.source != nullptr ? s.source : s.name;
    FigureInput in = FigureInputOfLine(line, names);
    if (s.wavelength > 0) {
      in.wavelength = s.wavelength;
      in.wavelength_unit = s.unit;
    }
    if (s.field > 0) in.field_gauss = s.field;
    const std::string svg = FigureSvg(LayoutFigure(in, s.style));
    std::string path = dir + "/" + s.name + ".svg";
    Error e = WriteTextFile(path, svg);
    ASSERT_TRUE(e.ok()) << ErrorText(e);
    std::optional<std::string> text = ReadFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, svg);
    EXPECT_EQ(!ComponentsOf(line).empty(), std::string(s.name) != "no-pattern");
  }
  Error e = WriteTextFile(dir + "/no/such/dir.svg", "<svg/>");
  EXPECT_EQ(e.op, "open");
  EXPECT_NE(e.errnum, 0);
  EXPECT_EQ(FigureFileName(12), "line-12.svg");
}

}  // namespace
}  // namespace zeeman
