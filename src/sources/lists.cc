// The formats' detection, the parser's dispatch and the
// two simplest formats: term pairs written by hand and KAPTST.DAT's columns.
#include "sources/lists.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "sources/list_fields.h"
#include "sources/mask_list.h"
#include "text/visible.h"

namespace zeeman {

namespace {

// KAPTST.DAT's line: 20 characters or more, the orbital letters of both
// levels in columns 5 and 17, multiplicities right-aligned before them.
bool IsFixedLine(std::string_view line) {
  if (line.size() < 20) return false;
  const auto letter = [](char c) {
    return c != '\0' && std::string_view("SPDFGHIKL").find(c) != std::string_view::npos;
  };
  const auto mult = [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '$';
  };
  return letter(line[4]) && letter(line[16]) && mult(line[2]) && mult(line[3]) && mult(line[14]) &&
         mult(line[15]) && line[3] != ' ' && line[15] != ' ';
}

// A line of a gfall file: it reads in the columns.
bool IsGfallLine(std::string_view line) {
  ListParser p(ListFormat::kGfall);
  std::vector<ListRecord> out;
  p.Feed(line, 1, out);
  return out.size() == 1 && out[0].error.ok();
}

// The VALD format of a column line: the long format's columns name both
// levels (J lo, E_up), the short format's the lower level's energy alone.
ListFormat ValdColumnsFormat(std::string_view columns) {
  for (const std::string_view w : ListWords(columns)) {
    if (w == "J" || w.starts_with("J_") || w.starts_with("E_up") || w.starts_with("E_hi"))
      return ListFormat::kValdLong;
  }
  return ListFormat::kValdShort;
}

// A line of term pairs: two designations, each with a digit (a J or a
// multiplicity), so that a line of words is none.
bool IsTermPairLine(std::string_view line) {
  ListParser p(ListFormat::kTermPairs);
  std::vector<ListRecord> out;
  p.Feed(line, 1, out);
  const auto digit = [](const std::string& s) {
    return s.find_first_of("0123456789") != std::string::npos;
  };
  return out.size() == 1 && out[0].error.ok() && digit(out[0].lower.term) &&
         digit(out[0].upper.term);
}

// A word made of a number's characters ("-5000.0", "1e400", "60x" is not),
// or the words of the numbers that are none ("nan", "-inf", "Infinity").
bool WrittenAsNumber(std::string_view w) {
  if (w.empty()) return false;
  if (w.find_first_not_of("0123456789.+-eE") == std::string_view::npos) return true;
  if (w[0] == '+' || w[0] == '-') w.remove_prefix(1);
  std::string lower(w);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

bool StartsNoCase(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != head[i]) return false;
  }
  return true;
}

// What the first line with text of a file that is no text looks like
// (its magic bytes, control bytes, markup), or null for a line of text.
constexpr const char* kBinary = "binary data (control bytes such as NUL)";

const char* NotText(std::string_view line) {
  static const struct {
    std::string_view magic;
    const char* what;
  } kMagic[] = {{"%PDF-", "a PDF document"},
                {"\x89PNG", "a PNG image"},
                {"GIF8", "a GIF image"},
                {"\xFF\xD8\xFF", "a JPEG image"},
                {"PK\x03\x04", "a zip archive"},
                {"\x1F\x8B", "gzip-compressed data"},
                {"BZh", "bzip2-compressed data"},
                {"\xFD" "7zXZ", "xz-compressed data"},
                {"\x7F" "ELF", "a program (ELF)"}};
  for (const auto& m : kMagic) {
    if (line.starts_with(m.magic) && (m.magic != "BZh" || (line.size() > 3 && line[3] >= '1' &&
                                                           line[3] <= '9')))
      return m.what;
  }
  // Binary data: a NUL, or control bytes making a quarter of the line.  A
  // line of text with an escape sequence in it is text (its record is then
  // refused for the control character, with the byte quoted).
  std::size_t controls = 0;
  for (const char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0) return kBinary;
    if ((u < 0x20 && c != '\t' && c != '\f' && c != '\v' && c != '\r') || u == 0x7F) ++controls;
  }
  if (controls * 4 >= line.size() && controls > 0) return kBinary;
  const std::string_view t = TrimBlanks(line);
  if (StartsNoCase(t, "<!doctype html") || StartsNoCase(t, "<html")) return "an HTML page";
  if (StartsNoCase(t, "<?xml")) return "an XML document";
  if (t.starts_with("<")) return "markup such as HTML or XML";
  if (t.starts_with("{")) return "JSON (such as the output of --json)";
  return nullptr;
}

// The start of a line, for a message: at most 40 bytes, whole UTF-8
// characters.
std::string Excerpt(std::string_view t) {
  std::size_t n = std::min<std::size_t>(t.size(), 40);
  while (n < t.size() && n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  std::string out(t.substr(0, n));
  ListTextAsUtf8(out);
  if (n < t.size()) out += "...";
  return out;
}

// Text from a file is data: a record whose text field holds a control
// character (text/visible.h: C0 but tab, DEL, C1 as a raw byte or as
// U+0080-U+009F) is refused, the field and the character quoted visibly.
// A reason that quotes the file's text (a field that is not a number) gets
// it quoted visibly too.
void RefuseControls(ListRecord& r) {
  MakeVisible(r.note);  // it quotes a column that does not read
  if (!r.error.ok()) {
    MakeVisible(r.error.reason);
    return;
  }
  const std::pair<const char*, const std::string*> fields[] = {
      {"the species", &r.species},
      {"the text", &r.text},
      {"the comment", &r.comment},
      {"the reference", &r.listed.reference},
      {"the lower level's J", &r.lower.j},
      {"the lower level's coupling", &r.lower.coupling},
      {"the lower level's configuration", &r.lower.configuration},
      {"the lower level's term", &r.lower.term},
      {"the lower level's label", &r.lower.label},
      {"the upper level's J", &r.upper.j},
      {"the upper level's coupling", &r.upper.coupling},
      {"the upper level's configuration", &r.upper.configuration},
      {"the upper level's term", &r.upper.term},
      {"the upper level's label", &r.upper.label},
  };
  bool printable = true;  // one pass of words over every field first
  for (const auto& f : fields) printable = IsPrintableAscii(*f.second) && printable;
  if (printable) return;
  for (const auto& [name, field] : fields) {
    const ControlFound c = FindControl(*field);
    if (!c.found) continue;
    r.error = ParseError(std::string(name) + " '" + VisibleText(*field) +
                             "' holds the control character " +
                             VisibleText(field->substr(c.at, c.size)) +
                             "; a list's text may hold no control characters",
                         {}, r.line);
    return;
  }
}

}  // namespace

const char kFormatsRead[] =
    "the formats read are VALD3 extractions in the long and the short format, Kurucz gfall "
    "lists, term pairs such as '2S1/2 2P3/2' and the columns of KAPTST.DAT (--format NAME "
    "forces one)";

bool FormatDetector::Decide(ListFormat format) {
  format_ = format;
  decided_ = true;
  refusal_.clear();
  return true;
}

bool FormatDetector::Refuse(std::string what) {
  format_ = ListFormat::kTermPairs;
  decided_ = true;
  refusal_ = std::move(what);
  return true;
}

bool FormatDetector::Feed(std::string_view line) {
  if (decided_) return true;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view t = TrimBlanks(line);
  if (t.empty() || t[0] == '#') return false;
  if (!seen_text_) {
    seen_text_ = true;
    // What the first line with text shows of a file that is no text.
    // (The columns of KAPTST.DAT may carry NUL filler.)
    if (const char* kind = NotText(line); kind != nullptr) {
      if (kind != kBinary || !IsFixedLine(line)) return Refuse(kind);
    }
  }
  if (IsValdColumnLine(t)) return Decide(ValdColumnsFormat(t));
  if (t[0] == '\'' && t.find("',") != std::string_view::npos) {
    // A record line: the short format's ends with its quoted references.
    const std::size_t close = t.find('\'', 1);
    return Decide(t.find('\'', close + 1) != std::string_view::npos ? ListFormat::kValdShort
                                                                   : ListFormat::kValdLong);
  }
  if (t.find("WARNING") == 0 || t.find("Wavelength region") != std::string_view::npos ||
      t.find("Lande factor") != std::string_view::npos ||
      t.find("Damping parameters") != std::string_view::npos) {
    vald_header_ = true;
    format_ = ListFormat::kValdLong;
    refusal_.clear();
    return false;
  }
  if (vald_header_) return Decide(ListFormat::kValdLong);
  if (IsMaskCount(t) || IsMaskLine(t)) return Decide(ListFormat::kMask);
  if (IsGfallLine(line)) return Decide(ListFormat::kGfall);
  if (IsFixedLine(line)) return Decide(ListFormat::kFixed);
  if (IsTermPairLine(line)) return Decide(ListFormat::kTermPairs);
  // Text in none of the formats: a later line of the head may still be a
  // term pair.
  if (refusal_.empty()) {
    refusal_ = "text in none of the formats (its first line with text begins '" +
               Excerpt(t) + "')";
  }
  return false;
}

ListFormat DetectFormat(std::string_view bytes) {
  // Whole lines only: the last one may be cut where the sample ends.
  const std::size_t last_lf = bytes.rfind('\n');
  if (last_lf != std::string_view::npos) bytes = bytes.substr(0, last_lf);
  FormatDetector detector;
  while (!bytes.empty() && !detector.decided()) {
    const std::size_t lf = bytes.find('\n');
    detector.Feed(bytes.substr(0, lf));
    bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
  }
  return detector.format();
}

ListParser::ListParser(ListFormat format) : format_(format) {
  if (format == ListFormat::kValdShort) {
    notice_ = "the VALD short format has no level designations; extract the long format";
  }
}

// `r`, a record with nothing read, becomes the record of the line `number`:
// the format and the header's units.
void ListParser::StartRecord(ListRecord& r, long number) const {
  r.format = format_;
  r.line = number;
  r.wavelength_unit = wavelength_unit_;
  if (format_ == ListFormat::kGfall) {
    r.lower.energy_unit.assign("cm⁻¹");
  } else {
    r.lower.energy_unit = energy_unit_;
  }
  r.upper.energy_unit = r.lower.energy_unit;
}

void ListParser::FailPending(std::string_view reason, std::vector<ListRecord>& out) {
  if (pending_.error.ok()) pending_.error = ParseError(reason, {}, pending_.line);
  pending_lines_ = 0;
  out.push_back(std::move(pending_));
}

void ListParser::Feed(std::string_view line, long number, std::vector<ListRecord>& out) {
  const std::size_t before = out.size();
  switch (format_) {
    case ListFormat::kValdLong:
    case ListFormat::kValdShort:
      FeedVald(line, number, out);
      break;
    case ListFormat::kGfall:
      FeedGfall(line, number, out);
      break;
    case ListFormat::kTermPairs:
      FeedTermPair(line, number, out);
      break;
    case ListFormat::kFixed:
      FeedFixed(line, number, out);
      return;  // the columns of KAPTST.DAT are read as the report reads them
    case ListFormat::kMask:
      FeedMask(line, number, out);
      break;
  }
  for (std::size_t i = before; i < out.size(); ++i) RefuseControls(out[i]);
}

void ListParser::FeedOverlong(long number, std::vector<ListRecord>& out) {
  const std::string reason = "the line is longer than " + std::to_string(kMaxListLine) +
                             " characters, the most a line of a list may hold";
  if (pending_lines_ > 0) {
    FailPending("the record is cut off by line " + std::to_string(number) +
                    ", which is longer than " + std::to_string(kMaxListLine) + " characters",
                out);
    RefuseControls(out.back());  // its reason may quote a field of its record line
  }
  ListRecord& r = out.emplace_back();
  StartRecord(r, number);
  r.lines = 1;
  r.error = ParseError(reason, {}, number);
}

void ListParser::Finish(std::vector<ListRecord>& out) {
  if (pending_lines_ > 0) {
    FailPending("the file ends inside the record, after " + std::to_string(pending_lines_) +
                    " of its four lines",
                out);
    RefuseControls(out.back());
  }
}

// "LOWER UPPER [WAVELENGTH] [# comment]": the pair stays text for the
// designation parser; a last word that is a number with a decimal point
// or of three digits or more is the wavelength in Å (J is neither).
void ListParser::FeedTermPair(std::string_view line, long number, std::vector<ListRecord>& out) {
  const std::size_t hash = line.find('#');
  const std::string_view body = TrimBlanks(line.substr(0, hash));
  if (body.empty()) {
    ++frame_lines_;
    return;
  }
  ListRecord& r = out.emplace_back();
  StartRecord(r, number);
  r.lines = 1;
  if (hash != std::string_view::npos) r.comment = std::string(TrimBlanks(line.substr(hash + 1)));
  std::vector<std::string_view> words = ListWords(body);
  std::string_view pair = body;
  if (words.size() >= 3 || (words.size() == 2 && words[0].find('-', 1) != std::string_view::npos)) {
    const std::string_view last = words.back();
    const std::optional<double> wl = ListNumber(last);
    const std::size_t digits = last.find_first_not_of("0123456789");
    if (wl && *wl > 0 &&
        (last.find('.') != std::string_view::npos || digits == std::string_view::npos) &&
        (last.find('.') != std::string_view::npos || last.size() >= 3)) {
      r.wavelength = wl;
      r.wavelength_unit = "Å";
      words.pop_back();
      pair = TrimBlanks(body.substr(0, last.data() - body.data()));
    }
  }
  // A last word written as a wavelength that is none: said by its name.
  const std::string_view last = words.empty() ? std::string_view() : words.back();
  if (!r.wavelength && words.size() >= 3 && WrittenAsNumber(last) &&
      (last.find_first_of(".eE") != std::string_view::npos || last.size() >= 3 ||
       !ListNumber(last))) {
    if (std::string problem = WavelengthProblem(words.back()); !problem.empty())
      r.error = ParseError(problem, {}, number);
  }
  r.text = std::string(pair);
  const std::size_t dash = words.size() == 1 ? pair.find('-', 1) : std::string_view::npos;
  if (words.size() == 2) {
    r.lower.term = std::string(words[0]);
    r.upper.term = std::string(words[1]);
  } else if (dash != std::string_view::npos && pair.find('-', dash + 1) == std::string_view::npos) {
    r.lower.term = std::string(pair.substr(0, dash));
    r.upper.term = std::string(pair.substr(dash + 1));
  } else if (words.size() < 2) {
    r.error = ParseError("a transition needs two designations, the lower and the upper level", {},
                         number);
  }
}

// KAPTST.DAT: the two levels' columns 1-10 and 13-22 as text.
void ListParser::FeedFixed(std::string_view line, long number, std::vector<ListRecord>& out) {
  if (TrimBlanks(line).empty() || line[0] == '#') {
    ++frame_lines_;
    return;
  }
  ListRecord& r = out.emplace_back();
  StartRecord(r, number);
  r.lines = 1;
  r.text = std::string(line);
  r.lower.term = std::string(line.substr(0, 10));
  if (line.size() > 12) r.upper.term = std::string(line.substr(12, 10));
  if (line.size() < 20)
    r.error = ParseError("the line is shorter than the 20 columns of two levels", {}, number);
}

}  // namespace zeeman
