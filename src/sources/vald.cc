// The two VALD3 formats: the header's units, the long format's records of
// four lines, the short format's records of one, and the trailer.
#include <cctype>
#include <string>

#include "sources/list_fields.h"
#include "sources/lists.h"

namespace zeeman {

namespace {

bool StartsWith(std::string_view s, std::string_view head) {
  return s.substr(0, head.size()) == head;
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The start of a record line: a quoted species (its closing quote within
// the first 17 characters), a comma, then a number (or a field meant as one).
struct RecordStart {
  std::string_view species;  // trimmed
  std::string_view first;    // the first field after the species, trimmed
  double first_value = 0;    // its number (0 where it reads as none)
  bool more = false;         // a comma follows it
  std::string_view rest;     // the text after that comma
};

bool ReadRecordStart(std::string_view line, RecordStart& r) {
  if (line.size() < 4 || line[0] != '\'') return false;
  const std::size_t quote = line.substr(1, 16).find('\'');
  if (quote == std::string_view::npos) return false;
  const std::size_t close = quote + 1;
  std::string_view after = TrimLeadingBlanks(line.substr(close + 1));
  if (after.empty() || after[0] != ',') return false;
  after.remove_prefix(1);
  const std::size_t comma = after.find(',');
  r.first = TrimBlanks(after.substr(0, comma));
  const std::optional<double> first = TrimmedListNumber(r.first);
  if (!first && !MeantAsNumber(r.first)) return false;
  r.first_value = first.value_or(0);  // one that does not read: WavelengthProblem says why
  r.more = comma != std::string_view::npos;
  r.rest = r.more ? after.substr(comma + 1) : std::string_view();
  r.species = TrimBlanks(line.substr(1, close - 1));
  return !r.species.empty();
}

// A record line's fields, the first `want` of them (trimmed) into `f`;
// how many it has, counted up to `want`.  Fields are separated by commas;
// a last empty one (after a final comma) is none.
std::size_t RecordFields(const RecordStart& start, std::string_view* f, std::size_t want) {
  std::size_t n = 0;
  f[n++] = start.first;
  if (!start.more) return n;
  std::string_view s = start.rest;
  while (n < want) {
    const std::size_t comma = s.find(',');
    const std::string_view field = TrimBlanks(s.substr(0, comma));
    if (comma == std::string_view::npos) {
      if (!field.empty()) f[n++] = field;
      break;
    }
    f[n++] = field;
    s.remove_prefix(comma + 1);
  }
  return n;
}

// The lines of a header before its column line.
bool IsHeaderLine(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  return StartsWith(Lower(t), "warning") || Contains(t, "Wavelength region") ||
         Contains(t, "Lande factor") || Contains(t, "Damping parameters");
}

// The first line of the trailer: the model's name, the abundances, the
// note on scaled oscillator strengths, the references (each with blanks
// before it or not); of a line that is not a record line.
bool IsTrailerStart(std::string_view line) {
  const std::string_view t = TrimLeadingBlanks(line);  // as trimmed, for its start
  if (StartsWith(t, "*") || StartsWith(t, "References")) return true;
  // The model's name and the abundances, also written a blank in.
  if (t.size() >= 4 && t[0] == '\'' && t[3] == ':') return true;  // 'Fe: -4.54'
  if (t.size() >= 3 && t[0] == '\'') {
    if (t[1] == ' ') return false;  // a quoted level line: the name has a blank
    const std::size_t close = t.find('\'', 1);
    if (close == std::string_view::npos) return false;
    const std::string_view name = t.substr(1, close - 1);
    const std::string_view after = TrimBlanks(t.substr(close + 1));
    return !name.empty() && name.find(' ') == std::string_view::npos &&
           (after.empty() || after == ",");
  }
  return false;
}

// The unit of the wavelength column ("WL_air(A)", "WL_vac(nm)", a
// wavenumber in cm^-1); empty when it is none of those.
std::string WavelengthUnit(std::string_view word) {
  const std::string w = Lower(word);
  if (!StartsWith(w, "wl") && !StartsWith(w, "wn")) return {};
  if (Contains(w, "cm^-1") || Contains(w, "cm-1") || Contains(w, "(cm") || Contains(w, "1/cm"))
    return "cm⁻¹";
  const char* medium = Contains(w, "air") ? " air" : Contains(w, "vac") ? " vacuum" : nullptr;
  if (medium == nullptr) return {};
  if (Contains(w, "(a)") || Contains(w, "(\xc3\xa5)")) return std::string("Å") + medium;
  if (Contains(w, "(nm)")) return std::string("nm") + medium;
  return {};
}

// Whether a column heading is that of the lower level's energy, as the
// extractions head it: "E_low(eV)", "Excit(eV)", "Ex(cm^-1)".
bool IsEnergyColumn(std::string_view word) {
  return StartsWith(word, "E_low") || StartsWith(word, "Excit") || StartsWith(word, "Ex(") ||
         StartsWith(word, "Ex_") || StartsWith(word, "E(");
}

std::string EnergyUnit(std::string_view word) {
  const std::string w = Lower(word);
  if (Contains(w, "(ev)")) return "eV";
  if (Contains(w, "cm^-1") || Contains(w, "cm-1") || Contains(w, "1/cm")) return "cm⁻¹";
  return {};
}

// Why a short-format record line cannot be taken whole: its numbers end
// at its quoted references, so a line without them (cut off, or missing
// its last fields) is not complete; empty for one that has them.
std::string ShortLineProblem(const RecordStart& start) {
  const std::size_t open = start.rest.find('\'');
  if (open != std::string_view::npos && start.rest.find('\'', open + 1) != std::string_view::npos)
    return {};
  return "the record line ends before its quoted references, so its last fields may be cut "
         "off; a short-format record line ends with them";
}

// A level line: the coupling, then the configuration and the term, which
// is the last word.  Quotes around the line are dropped.
void ReadLevelLine(std::string_view line, ListLevel& level) {
  std::string_view s = TrimBlanks(line);
  if (!s.empty() && s.front() == '\'') {
    s.remove_prefix(1);
    if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    s = TrimBlanks(s);
  }
  // s is trimmed (so the two cuts below need trimming at one end only): a
  // first word of two letters with more after it.
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  if (s.size() > 3 && !is_blank(s[0]) && !is_blank(s[1]) && is_blank(s[2]) &&
      std::isalpha(static_cast<unsigned char>(s[0])) &&
      std::isalpha(static_cast<unsigned char>(s[1]))) {
    SetText(level.coupling, s.substr(0, 2));
    s = TrimLeadingBlanks(s.substr(2));
  }
  std::size_t blank = s.size();
  while (blank > 0 && s[blank - 1] != ' ' && s[blank - 1] != '\t') --blank;
  blank = blank == 0 ? std::string_view::npos : blank - 1;
  if (blank == std::string_view::npos) {
    SetText(level.term, s);
  } else {
    SetText(level.term, s.substr(blank + 1));
    SetText(level.configuration, TrimTrailingBlanks(s.substr(0, blank)));
  }
}

// `level` as it was before anything was read into it; its strings keep
// their room.
void ClearLevel(ListLevel& level) {
  level.energy.reset();
  level.energy_unit.clear();
  level.j.clear();
  level.j_value.reset();
  level.coupling.clear();
  level.configuration.clear();
  level.term.clear();
  level.label.clear();
  level.listed_g.reset();
  level.hyperfine_shift_mK.reset();
  level.nlte_index.reset();
}

// `r` as a record before anything was read into it (ListRecord()), its
// strings keeping what room they have: the long format's record being read
// is used again for the next one.
void ClearRecord(ListRecord& r) {
  r.format = ListFormat::kTermPairs;
  r.line = 0;
  r.lines = 0;
  r.error.file.clear();
  r.error.line = 0;
  r.error.op.clear();
  r.error.errnum = 0;
  r.error.reason.clear();
  r.species.clear();
  r.wavelength.reset();
  r.wavelength_unit.clear();
  r.log_gf.reset();
  r.listed_g_eff.reset();
  ClearLevel(r.lower);
  ClearLevel(r.upper);
  r.listed_g_even.reset();
  r.listed_g_odd.reset();
  r.even_level = EvenLevel::kUnknown;
  std::string reference = std::move(r.listed.reference);  // its room kept
  reference.clear();
  r.listed = ListedFields{};
  r.listed.reference = std::move(reference);
  r.text.clear();
  r.comment.clear();
  r.used.reset();
  r.note.clear();
}

bool SetNumber(std::string_view field, std::optional<double>& to) {
  to = TrimmedListNumber(field);
  return to.has_value();
}

// The damping constants (Rad., Stark, Waals) from f[at] on and the depth
// at f[depth] where the line has them (n fields); one that is there but is
// not a number is left out, and the record's note says so.
void ReadDampingAndDepth(const std::string_view* f, std::size_t n, std::size_t at,
                         std::size_t depth, ListRecord& r) {
  const struct {
    std::size_t index;
    const char* name;
    std::optional<double>* to;
  } kFields[] = {{at, "radiative damping", &r.listed.damping_rad},
                 {at + 1, "Stark damping", &r.listed.damping_stark},
                 {at + 2, "van der Waals damping", &r.listed.damping_waals},
                 {depth, "central depth", &r.listed.depth}};
  for (const auto& k : kFields) {
    if (k.index < n && !SetNumber(f[k.index], *k.to)) NoteLeftOut(k.name, f[k.index], r.note);
  }
}

// A reference line or field as written: trimmed, without its quotes.
std::string_view Unquoted(std::string_view s) {
  s = TrimBlanks(s);
  if (!s.empty() && s.front() == '\'') s.remove_prefix(1);
  if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
  return TrimBlanks(s);
}

// The record line of the long format: species, wavelength, log gf, lower
// energy and J, upper energy and J, the Landé factors lower, upper and
// mean, then the damping constants and ("extract stellar") the central
// depth.
std::string ReadLongRecordLine(const RecordStart& start, ListRecord& r) {
  SetText(r.species, start.species);
  std::string_view f[13];
  const std::size_t n = RecordFields(start, f, 13);
  if (n < 9) {
    return "the record line has " + std::to_string(n) +
           " numbers after the species; a long-format record line has 12 or more";
  }
  static const char* const kNames[] = {
      "wavelength",       "log gf",  "lower energy",       "lower J",
      "upper energy",     "upper J", "lower Lande factor", "upper Lande factor",
      "mean Lande factor"};
  std::optional<double> v[9];
  v[0] = start.first_value;
  for (int i = 1; i < 9; ++i) {
    if (!SetNumber(f[i], v[i]))
      return std::string("the ") + kNames[i] + " '" + std::string(f[i]) + "' is not a number";
  }
  r.wavelength = v[0];
  r.log_gf = v[1];
  r.lower.energy = v[2];
  SetText(r.lower.j, f[3]);
  r.lower.j_value = v[3];
  r.upper.energy = v[4];
  SetText(r.upper.j, f[5]);
  r.upper.j_value = v[5];
  r.lower.listed_g = ValdLande(v[6]);
  r.upper.listed_g = ValdLande(v[7]);
  r.listed_g_eff = ValdLande(v[8]);
  ReadDampingAndDepth(f, n, 9, 12, r);
  return {};
}

// The short format's line: species, wavelength, lower energy, [Vmic,]
// log gf, three damping constants, the mean Landé factor, [depth,] the
// quoted references.
std::string ReadShortRecordLine(RecordStart start, bool has_vmic, ListRecord& r) {
  SetText(r.species, start.species);
  const std::size_t quote = start.rest.find('\'');
  if (quote != std::string_view::npos) r.listed.reference.assign(Unquoted(start.rest.substr(quote)));
  start.rest = start.rest.substr(0, quote);  // the numbers end at the references
  std::string_view f[9];
  const std::size_t lande = has_vmic ? 7 : 6;
  const std::size_t log_gf = has_vmic ? 3 : 2;
  const std::size_t n = RecordFields(start, f, lande + 2);
  if (n < lande + 1) {
    return "the line has " + std::to_string(n) +
           " numbers after the species; the header's columns ask for " + std::to_string(lande + 1) +
           " or more";
  }
  const struct {
    std::size_t index;
    const char* name;
    std::optional<double>* to;
  } kFields[] = {{0, "wavelength", &r.wavelength},
                 {1, "lower energy", &r.lower.energy},
                 {log_gf, "log gf", &r.log_gf},
                 {lande, "Lande factor", &r.listed_g_eff}};
  for (const auto& k : kFields) {
    if (!SetNumber(f[k.index], *k.to))
      return std::string("the ") + k.name + " '" + std::string(f[k.index]) + "' is not a number";
  }
  r.listed_g_eff = ValdLande(r.listed_g_eff);
  ReadDampingAndDepth(f, n, log_gf + 1, lande + 1, r);
  return {};
}

}  // namespace

void ListParser::FeedVald(std::string_view line, long number, std::vector<ListRecord>& out) {
  if (IsBlankText(line)) {
    ++frame_lines_;
    return;
  }
  if (format_ == ListFormat::kValdLong) {
    FeedValdLong(line, number, out);
  } else {
    FeedValdShort(line, number, out);
  }
}

// What is not a record line: the header (with the units), the trailer, or
// a line that fits nowhere, which becomes an error record of its own.
void ListParser::ValdFrame(std::string_view line, long number, std::vector<ListRecord>& out) {
  const auto fail = [&](const char* reason) {
    ListRecord& r = out.emplace_back();
    StartRecord(r, number);
    r.lines = 1;
    r.error = ParseError(reason, {}, number);
  };
  if (stage_ == Stage::kTrailer || TrimLeadingBlanks(line).starts_with('#')) {
    // The trailer, and '#' comments outside the records, such as the echo of
    // the request that an extraction may begin with.
    ++frame_lines_;
  } else if (IsValdColumnLine(line)) {
    // The units as the headings write them, wherever the columns stand.
    const std::vector<std::string_view> words = ListWords(line);
    wavelength_unit_.clear();
    energy_unit_.clear();
    short_has_vmic_ = false;
    for (std::string_view w : words) {
      if (wavelength_unit_.empty()) wavelength_unit_ = WavelengthUnit(w);
      if (energy_unit_.empty() && IsEnergyColumn(w)) energy_unit_ = EnergyUnit(w);
      if (w == "Vmic") short_has_vmic_ = true;
    }
    have_units_ = !wavelength_unit_.empty() && !energy_unit_.empty();
    if (have_units_) {
      ++frame_lines_;
    } else if (wavelength_unit_.empty()) {
      fail(
          "the column line of the header names no wavelength unit (such as WL_air(A), "
          "WL_vac(nm) or WN(cm^-1))");
    } else {
      fail(
          "the column line of the header names no energy unit (such as E_low(eV), "
          "Excit(eV) or Ex(cm^-1))");
    }
  } else if (IsHeaderLine(line)) {
    ++frame_lines_;
  } else if (IsTrailerStart(line)) {
    stage_ = Stage::kTrailer;
    ++frame_lines_;
  } else {
    fail("the line is not part of a VALD header, record or trailer");
  }
}

void ListParser::FeedValdLong(std::string_view line, long number, std::vector<ListRecord>& out) {
  // The line is read once as a record line; a record line, or the trailer
  // where a level line belongs, cuts the record being read short; the
  // reference line may hold anything else.
  RecordStart start;
  const bool record = ReadRecordStart(line, start);
  if (pending_lines_ > 0 && (record || (pending_lines_ < 3 && IsTrailerStart(line)))) {
    FailPending("the record ends after " + std::to_string(pending_lines_) +
                    (pending_lines_ == 1 ? " line" : " lines") +
                    "; a long-format record has four: the record line, the lower and the upper "
                    "level, the reference",
                out);
  }
  if (pending_lines_ > 0) {
    ++pending_.lines;
    if (pending_lines_ < 3) {
      ReadLevelLine(line, pending_lines_ == 1 ? pending_.lower : pending_.upper);
      ++pending_lines_;
      return;
    }
    pending_lines_ = 0;  // the reference line completes it
    SetText(pending_.listed.reference, Unquoted(line));
    if (pending_.error.ok() && !have_units_) {
      pending_.error =
          ParseError("the record comes before the header's column line, which gives the units", {},
                     pending_.line);
    }
    out.push_back(std::move(pending_));
    return;
  }
  if (!record) return ValdFrame(line, number, out);
  stage_ = Stage::kRecords;
  ClearRecord(pending_);
  StartRecord(pending_, number);
  pending_.lines = 1;
  pending_lines_ = 1;
  std::string reason = start.first_value > 0 ? std::string() : WavelengthProblem(start.first);
  if (reason.empty()) reason = ReadLongRecordLine(start, pending_);
  if (!reason.empty()) pending_.error = ParseError(reason, {}, number);
}

void ListParser::FeedValdShort(std::string_view line, long number, std::vector<ListRecord>& out) {
  RecordStart start;
  if (!ReadRecordStart(line, start)) return ValdFrame(line, number, out);
  stage_ = Stage::kRecords;
  ListRecord& r = out.emplace_back();
  StartRecord(r, number);
  r.lines = 1;
  std::string reason = start.first_value > 0 ? std::string() : WavelengthProblem(start.first);
  if (reason.empty()) reason = ReadShortRecordLine(start, short_has_vmic_, r);
  if (reason.empty()) reason = ShortLineProblem(start);
  if (reason.empty() && !have_units_)
    reason = "the record comes before the header's column line, which gives the units";
  if (!reason.empty()) r.error = ParseError(reason, {}, number);
}

}  // namespace zeeman
