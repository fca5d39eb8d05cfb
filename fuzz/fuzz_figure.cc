// Fuzz target: the figure of a transition and its SVG.
//
// The input chooses the two levels (2J, L and 2S+1, levels that cannot
// exist included; the line made of them as --line makes it), a wavelength and a field as raw doubles (NaN, infinities,
// huge and tiny ones) with one of the units the lists write, and the
// designations and the source as raw bytes (not UTF-8, controls, markup).
// The designations and the source also stand for a list's species (its
// spectrum number in Roman numerals) and the text a figure's file is named
// after.  A flag picks the look (screen or paper) and the table of every
// component.  The layout must keep every line and every text's extent
// inside its box; the SVG must be UTF-8 without the characters XML forbids,
// with as many closed as opened text elements and every coordinate inside
// the viewBox; the levels' words are no more than the text's, with no
// empty span and no blank inside one; a file name made of the text is a
// safe path component (no '/', no "..", no leading '.' or '-', ASCII).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.h"
#include "check.h"
#include "figure/figure.h"
#include "figure/svg.h"
#include "figure/figure_out.h"
#include "sources/line_builder.h"

namespace zeeman {
namespace {

const char* const kUnits[] = {"\u00c5 air", "\u00c5 vacuum", "nm air", "cm\u207b\u00b9", "A", "", "x"};

void CheckUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    FUZZ_CHECK(n != 0 && i + n <= s.size());
    FUZZ_CHECK(n != 1 || b >= 0x20 || b == '\n');
    for (std::size_t k = 1; k < n; ++k) FUZZ_CHECK((static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80);
    i += n;
  }
}

std::size_t Count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Every x=, y=, x1= ... value within the box.
void CheckCoordinates(const std::string& svg, double w, double h) {
  for (std::size_t at = 0; (at = svg.find("=\"", at)) != std::string::npos; ++at) {
    std::size_t name = svg.rfind(' ', at);
    std::string key = svg.substr(name + 1, at - name - 1);
    if (key != "x" && key != "y" && key != "x1" && key != "y1" && key != "x2" && key != "y2") continue;
    double v = std::strtod(svg.c_str() + at + 2, nullptr);
    FUZZ_CHECK(v >= 0 && v <= (key[0] == 'x' ? w : h));
  }
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  ByteReader in(data, size);
  // A term symbol: 2S+1, the letter of L, J.
  auto level = [&]() {
    const int twice_j = in.Range(0, 30);
    const int l = in.Range(0, 8);
    const int mult = in.Range(1, 12);
    return std::to_string(mult) + "SPDFGHIKL"[l] +
           (twice_j % 2 == 0 ? std::to_string(twice_j / 2) : std::to_string(twice_j) + "/2");
  };
  const std::string lower = level();
  const std::string pair = lower + " " + level();
  Line line;
  LineFromPair(1, pair, line);
  FUZZ_CHECK(line.read);
  const std::uint8_t flags = in.Byte();
  FigureNames names;
  std::optional<double> wavelength, field;
  if (flags & 1) wavelength = in.RawDouble();
  if (flags & 2) field = in.RawDouble();
  std::string* texts[] = {&names.lower, &names.upper, &names.source};
  int which = 0;
  for (std::uint8_t b = in.Byte(); which < 3; b = in.Byte()) {
    if (b == 0) {
      ++which;
      continue;
    }
    texts[which]->push_back(static_cast<char>(b));
  }

  // The levels' words: no more than the text's words, none empty, no blank
  // inside one.
  for (const std::string* text : {&names.lower, &names.upper}) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < text->size(); ++i) {
      const bool blank = (*text)[i] == ' ' || (*text)[i] == '\t';
      const bool prev = i > 0 && ((*text)[i - 1] == ' ' || (*text)[i - 1] == '\t');
      if (!blank && (i == 0 || prev)) ++words;
    }
    const auto level_words = LevelWords(*text);
    FUZZ_CHECK(level_words.size() <= words);
    for (const auto& word : level_words) {
      FUZZ_CHECK(!word.empty());
      for (const FigSpan& span : word) {
        FUZZ_CHECK(!span.text.empty());
        FUZZ_CHECK(span.text.find(' ') == std::string::npos && span.text.find('\t') == std::string::npos);
      }
    }
  }
  names.species = SpectrumName(names.source);
  const std::string safe = SafeFileName(names.source);
  FUZZ_CHECK(safe.size() <= 120 && safe.size() == std::min<std::size_t>(names.source.size(), 120));
  FUZZ_CHECK(safe.find('/') == std::string::npos && safe.find("..") == std::string::npos);
  FUZZ_CHECK(safe.empty() || (safe[0] != '.' && safe[0] != '-'));
  for (char c : safe) FUZZ_CHECK(c > 0x20 && c < 0x7f);

  FigureInput input = FigureInputOfLine(line, names);
  input.wavelength = wavelength;
  input.field_gauss = field;
  input.wavelength_unit = kUnits[(flags >> 2) % (sizeof kUnits / sizeof kUnits[0])];
  FigureStyle style;
  style.look = (flags & 0x40) ? FigureLook::kPaper : FigureLook::kScreen;
  style.full_table = (flags & 0x80) != 0;
  Figure f = LayoutFigure(input, style);
  for (const FigLine& l : f.lines) {
    FUZZ_CHECK(l.x1 >= 0 && l.x1 <= f.width && l.x2 >= 0 && l.x2 <= f.width);
    FUZZ_CHECK(l.y1 >= 0 && l.y1 <= f.height && l.y2 >= 0 && l.y2 <= f.height);
  }
  for (const FigText& x : f.texts) {
    FigBox b = TextExtent(x);
    FUZZ_CHECK(b.x0 >= 0 && b.x1 <= f.width && b.y0 >= 0 && b.y1 <= f.height);
  }
  std::string svg = FigureSvg(f);
  CheckUtf8(svg);
  FUZZ_CHECK(Count(svg, "<text ") == Count(svg, "</text>"));
  FUZZ_CHECK(Count(svg, "<tspan") == Count(svg, "</tspan>"));
  FUZZ_CHECK(svg.size() >= 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0);
  CheckCoordinates(svg, f.width, f.height);
  return 0;
}
