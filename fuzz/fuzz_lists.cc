// Fuzz target: the line-list parsers and the format detection.
//
// The first byte picks the format (or detection from the text); the rest is
// the file, fed line by line from a buffer that is overwritten after every
// line.  Every line fed must end up in exactly one record or in the frame
// (for gfall, term pairs and fixed columns the frame is only their blank and
// comment lines), also where one line is fed as a line the reader cut,
// records come in file order with their errors at their own first line, a
// record read has no control character in its text (one with it is
// refused, and no reason holds one raw), and a parser copied halfway gives
// the same records as one that read everything.  The detection fed line by
// line decides once, at one line, as DetectFormat of the whole text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "sources/lists.h"

namespace zeeman {
namespace {

std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string line(bytes.substr(0, lf));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

std::string Number(const std::optional<double>& v) { return v ? std::to_string(*v) : "-"; }

std::string LevelText(const ListLevel& l) {
  return Number(l.energy) + "|" + l.energy_unit + "|" + l.j + "|" + Number(l.j_value) + "|" +
         l.coupling + "|" + l.configuration + "|" + l.term + "|" + l.label + "|" +
         Number(l.listed_g);
}

// Everything a record holds, as one text to compare.
std::string RecordText(const ListRecord& r) {
  return std::to_string(r.line) + "|" + std::to_string(r.lines) + "|" +
         std::to_string(r.error.line) + "|" + r.error.reason + "|" + r.species + "|" +
         Number(r.wavelength) + "|" + r.wavelength_unit + "|" + Number(r.log_gf) + "|" +
         Number(r.listed_g_eff) + "|" + LevelText(r.lower) + "|" + LevelText(r.upper) + "|" +
         Number(r.listed_g_even) + "|" + Number(r.listed_g_odd) + "|" +
         std::to_string(static_cast<int>(r.even_level)) + "|" + r.text + "|" + r.comment;
}

// True when `s` holds a C0 control other than tab, DEL, or U+0080-U+009F
// written in UTF-8: what a read record's text must not hold.
bool HoldsControl(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(s[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

bool TextsHoldControl(const ListRecord& r) {
  for (const ListLevel* l : {&r.lower, &r.upper}) {
    if (HoldsControl(l->j) || HoldsControl(l->coupling) || HoldsControl(l->configuration) ||
        HoldsControl(l->term) || HoldsControl(l->label))
      return true;
  }
  return HoldsControl(r.species) || HoldsControl(r.text) || HoldsControl(r.comment) ||
         HoldsControl(r.listed.reference);
}

bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// Feeds lines [from, to) through a buffer that is scribbled over after each;
// the line `overlong` (if any) as one the reader cut.
void FeedRange(ListParser& p, const std::vector<std::string>& lines, std::size_t from,
               std::size_t to, std::vector<ListRecord>& out, std::size_t overlong) {
  std::string buf;
  for (std::size_t i = from; i < to; ++i) {
    if (i == overlong) {
      p.FeedOverlong(static_cast<long>(i + 1), out);
      continue;
    }
    buf = lines[i];
    p.Feed(buf, static_cast<long>(i + 1), out);
    buf.assign(buf.size(), '\x7f');
  }
}

// The detection line by line: it decides at one line and no later line
// changes it; it is DetectFormat's; a refused input is no format's.
void CheckDetector(std::string_view text, ListFormat detected) {
  const std::size_t last_lf = text.rfind('\n');
  if (last_lf != std::string_view::npos) text = text.substr(0, last_lf);
  std::vector<std::string_view> lines;  // as DetectFormat cuts them
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  FormatDetector d;
  std::size_t i = 0;
  while (i < lines.size() && !d.Feed(lines[i])) ++i;
  FUZZ_CHECK(d.format() == detected);
  FUZZ_CHECK(d.refusal().empty() || d.format() == ListFormat::kTermPairs);
  if (!d.decided()) return;
  const ListFormat format = d.format();
  const std::string refusal = d.refusal();
  for (++i; i < lines.size(); ++i) FUZZ_CHECK(d.Feed(lines[i]));
  FUZZ_CHECK(d.format() == format && d.refusal() == refusal);
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  if (size < 2) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const ListFormat detected = DetectFormat(text);
  const ListFormat format = data[0] % 6 == 5 ? detected : static_cast<ListFormat>(data[0] % 6);
  FUZZ_CHECK(ParseFormatName(FormatName(format)) == format);
  const std::vector<std::string> lines = Lines(text);
  CheckDetector(text, detected);
  const std::size_t overlong = data[0] / 6 == 0 ? lines.size() : data[0] / 6 - 1u;

  ListParser whole(format);
  std::vector<ListRecord> records;
  FeedRange(whole, lines, 0, lines.size(), records, overlong);
  whole.Finish(records);

  long accounted = whole.frame_lines();
  long last = 0;
  for (const ListRecord& r : records) {
    FUZZ_CHECK(r.format == format);
    FUZZ_CHECK(r.line > last && r.line <= static_cast<long>(lines.size()));
    FUZZ_CHECK(r.lines >= 1);
    FUZZ_CHECK(r.error.ok() || r.error.line == r.line);
    // Text from the file is data: a record with a control character in a
    // text field is refused, and a reason quotes it visibly.
    if (format != ListFormat::kFixed) FUZZ_CHECK(!r.error.ok() || !TextsHoldControl(r));
    FUZZ_CHECK(!HoldsControl(r.error.reason) && !HoldsControl(r.note));
    last = r.line;
    accounted += r.lines;
  }
  FUZZ_CHECK(accounted == static_cast<long>(lines.size()));
  if (format == ListFormat::kGfall || format == ListFormat::kTermPairs ||
      format == ListFormat::kFixed) {
    long frame = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == overlong) continue;  // a record of its own
      const std::string& line = lines[i];
      const bool comment = format != ListFormat::kGfall && Blank(line.substr(0, line.find('#')));
      const bool fixed_comment = format == ListFormat::kFixed && !line.empty() && line[0] == '#';
      frame += Blank(line) || (format == ListFormat::kTermPairs && comment) || fixed_comment;
    }
    FUZZ_CHECK(frame == whole.frame_lines());
  }

  // Halfway through, the parser is copied and the copy goes on.
  const std::size_t half = lines.empty() ? 0 : data[1] % (lines.size() + 1);
  std::vector<ListRecord> split;
  ListParser first(format);
  FeedRange(first, lines, 0, half, split, overlong);
  ListParser second = first;
  first = ListParser(ListFormat::kTermPairs);
  FeedRange(second, lines, half, lines.size(), split, overlong);
  second.Finish(split);
  FUZZ_CHECK(split.size() == records.size());
  for (std::size_t i = 0; i < split.size(); ++i)
    FUZZ_CHECK(RecordText(split[i]) == RecordText(records[i]));
  FUZZ_CHECK(second.frame_lines() == whole.frame_lines());
  return 0;
}
