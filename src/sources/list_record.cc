#include "sources/list_record.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/designation.h"
#include "core/level.h"
#include "core/term.h"
#include "core/report_runge.h"
#include "text/json_csv.h"

namespace zeeman {

namespace {

// exact.problem of a level without a factor: its words are in `reason`.
constexpr char kNoFactor[] = "the level has no Lande factor";
// parse_error and error of a list record: the words are in list->error.
constexpr char kSeeListError[] = "see the record's error";
constexpr char kTooLarge[] = "the exact values leave the 64-bit range";

// The wavelength in Å from the list's value and unit; none for a unit it
// does not know or a value that is not positive.
std::optional<double> WavelengthInA(const ListRecord& in) {
  if (!in.wavelength || !(*in.wavelength > 0)) return std::nullopt;
  const std::string_view unit = in.wavelength_unit;
  if (unit.rfind("Å", 0) == 0) return *in.wavelength;
  if (unit.rfind("nm", 0) == 0) return *in.wavelength * 10;
  if (unit.rfind("cm", 0) == 0) return 1e8 / *in.wavelength;
  return std::nullopt;
}

using ReadLevel = PatternMemo::Level;

Parity UnmarkedParity(EvenLevel even, bool upper) {
  if (even == EvenLevel::kUnknown) return Parity::kUnknown;
  return (even == EvenLevel::kUpper) == upper ? Parity::kEven : Parity::kOdd;
}

ReadLevel ParseListLevel(const ListRecord& in, const ListLevel& level, Parity unmarked, Rat gs) {
  ReadLevel out;
  DesignationOptions options;
  options.gs = gs;
  options.unmarked = unmarked;
  Error e;
  if (in.format == ListFormat::kGfall) {
    e = ParseGfallLabel(level.label, level.j, options, out.d);
  } else {
    e = ParseDesignation(level.coupling, level.configuration, level.term, level.j, options,
                         out.d);
  }
  out.read = e.ok();
  if (!out.read) out.why = e.reason;
  return out;
}

// The exported level from its designation and what was read of it: all
// but the list's energy and factor.
void FillDesignated(const ListLevel& level, const ReadLevel& got, bool gfall, ExportLevel& out) {
  out.configuration = got.read ? got.d.configuration : level.configuration;
  out.designation = gfall ? level.label : got.read ? got.d.term : level.term;
  out.coupling = got.read ? CouplingName(got.d.coupling) : level.coupling;
  out.parity = ParityName(got.read ? got.d.parity : Parity::kUnknown);
  out.j = level.j;
  if (got.read) {
    out.has_j = true;
    out.exact.J = got.d.J;
    if (got.d.L && got.d.S) {
      out.has_ls = true;
      out.exact.L = *got.d.L;
      out.exact.S = *got.d.S;
    }
    if (got.d.g) {
      out.exact.g = *got.d.g;
      out.g_source = CouplingName(got.d.coupling);
    } else {
      out.reason = got.d.reason;
    }
  } else {
    out.has_j = ParseJ(level.j, out.exact.J).ok();
    out.reason = got.why;
  }
  if (out.g_source == nullptr && out.reason.empty()) out.reason = "no Lande factor";
  out.exact.problem = out.g_source == nullptr ? ParseError(kNoFactor) : Error{};
  if (out.has_ls) {
    const Result<Rat> twice = RatMul(out.exact.S, RatInt(2));
    const Result<Rat> mult = twice.ok() ? RatAdd(*twice, RatInt(1)) : twice;
    if (mult.ok() && out.exact.L.den == 1 && out.exact.L.num >= 0 && out.exact.L.num <= 8) {
      out.term = RatText(*mult) + OrbitalLetter(static_cast<int>(out.exact.L.num)) +
                 RatText(out.exact.J);
    }
  }
  if (out.term.empty()) out.term = out.designation;
}

// What the list gives of a level besides its designation: the energy, the
// listed factor, and that factor as g with --g listed.
void FillListed(const ListLevel& level, const ListOptions& options, ExportLevel& out) {
  out.energy = level.energy;
  out.energy_unit = level.energy_unit;
  out.listed_g = level.listed_g;
  Rat listed;
  if (options.listed_g && level.listed_g && ListedRat(*level.listed_g, listed)) {
    out.exact.g = listed;
    out.exact.problem = Error{};
    out.g_source = "listed";
    out.g_listed = true;
    out.reason.clear();
  }
}

// The exported level from what the list gives and what was read of it.
void FillLevel(const ListLevel& level, const ReadLevel& got, const ListOptions& options,
               bool gfall, ExportLevel& out) {
  FillDesignated(level, got, gfall, out);
  FillListed(level, options, out);
}

// The same through the memo's level: its JSON and what the record's
// pattern needs, without the texts.
void FillMemoLevel(const ListLevel& level, const ReadLevel& got, const ListOptions& options,
                   PatternMemo& memo, ExportLevel& out) {
  out.exact = got.exact;
  out.has_j = got.has_j;
  out.has_ls = got.has_ls;
  out.g_source = got.g_source;
  if (got.g_source == nullptr) out.reason = got.reason;
  out.json = &got.json;
  FillListed(level, options, out);
  out.energy_unit_json = memo.TextJson(level.energy_unit);
}

// The parity a level's term takes where it has no odd mark: the long
// format marks every odd term; gfall's labels by their letter.
Parity Unmarked(const ListRecord& in, bool upper) {
  return in.format == ListFormat::kGfall ? UnmarkedParity(in.even_level, upper) : Parity::kEven;
}

// The memo's key of a level, built in the memo's buffer: the format, the
// unmarked parity and the use (a byte each), gs (its two integers' bytes),
// then the designation's texts, each ended by a NUL.
const std::string& LevelKey(const ListRecord& in, const ListLevel& level, Parity unmarked, Rat gs,
                            MemoUse use, PatternMemo& memo) {
  const bool gfall = in.format == ListFormat::kGfall;
  const std::string_view texts[] = {gfall ? level.label : level.coupling,
                                    gfall ? std::string_view() : level.configuration,
                                    gfall ? std::string_view() : level.term, level.j};
  std::size_t size = 3 + sizeof gs.num + sizeof gs.den;
  for (std::string_view t : texts) size += t.size() + 1;
  std::string& key = memo.key_buffer();
  key.resize(size);
  char* to = key.data();
  *to++ = static_cast<char>('0' + static_cast<int>(in.format));
  *to++ = static_cast<char>('0' + static_cast<int>(unmarked));
  *to++ = static_cast<char>('0' + static_cast<int>(use));
  std::memcpy(to, &gs.num, sizeof gs.num);
  to += sizeof gs.num;
  std::memcpy(to, &gs.den, sizeof gs.den);
  to += sizeof gs.den;
  for (std::string_view t : texts) {
    if (!t.empty()) std::memcpy(to, t.data(), t.size());
    to += t.size();
    *to++ = '\0';
  }
  return key;
}

// The level read from its designation, through the memo: the memo's entry,
// valid until its next BeginRecord.
const ReadLevel& MemoListLevel(const ListRecord& in, const ListLevel& level, bool upper, Rat gs,
                               MemoUse use, PatternMemo& memo) {
  const Parity unmarked = Unmarked(in, upper);
  const std::string& key = LevelKey(in, level, unmarked, gs, use, memo);
  if (const ReadLevel* got = memo.FindLevel(key)) return *got;
  ReadLevel read = ParseListLevel(in, level, unmarked, gs);
  if (use == MemoUse::kCsv) {
    read.level = std::make_unique<ExportLevel>();
    FillDesignated(level, read, in.format == ListFormat::kGfall, *read.level);
    return memo.KeepLevel(key, std::move(read));
  }
  ExportLevel filled;
  FillDesignated(level, read, in.format == ListFormat::kGfall, filled);
  ListLevelMembers(filled, read.json);
  read.exact = filled.exact;
  read.has_j = filled.has_j;
  read.has_ls = filled.has_ls;
  read.g_source = filled.g_source;
  read.reason = std::move(filled.reason);
  return memo.KeepLevel(key, std::move(read));
}

// The level of a term pair, as --line reads it.
void FillTermLevel(const DesignatedLevel& d, std::string_view written, ExportLevel& out) {
  ListLevel level;
  level.term = std::string(written);
  level.coupling = "LS";
  ReadLevel got;
  got.read = true;
  got.d = d;
  FillLevel(level, got, ListOptions{}, false, out);
  out.j = RatText(d.J);
}

// The levels of a record of the long format or gfall, and the kind of its
// line where both are read: through the memo, or read afresh.
void MemoLevels(const ListRecord& in, const ListOptions& options, MemoUse use, PatternMemo& memo,
                ExportRecord& r) {
  const ReadLevel& lo = MemoListLevel(in, in.lower, false, options.gs, use, memo);
  const ReadLevel& up = MemoListLevel(in, in.upper, true, options.gs, use, memo);
  if (use == MemoUse::kCsv) {
    r.lower = *lo.level;
    r.upper = *up.level;
    FillListed(in.lower, options, r.lower);
    FillListed(in.upper, options, r.upper);
  } else {
    FillMemoLevel(in.lower, lo, options, memo, r.lower);
    FillMemoLevel(in.upper, up, options, memo, r.upper);
    r.list->wavelength_unit_json = memo.TextJson(in.wavelength_unit);
  }
  if (lo.read && up.read) r.list->transition = LineKindName(ClassifyLine(lo.d, up.d));
}

void ReadLevels(const ListRecord& in, const ListOptions& options, ExportRecord& r) {
  const ReadLevel lo = ParseListLevel(in, in.lower, Unmarked(in, false), options.gs);
  const ReadLevel up = ParseListLevel(in, in.upper, Unmarked(in, true), options.gs);
  const bool gfall = in.format == ListFormat::kGfall;
  FillLevel(in.lower, lo, options, gfall, r.lower);
  FillLevel(in.upper, up, options, gfall, r.upper);
  if (lo.read && up.read) r.list->transition = LineKindName(ClassifyLine(lo.d, up.d));
}

void NoPattern(ExportRecord& r, std::string why) {
  r.error = ParseError(kSeeListError);
  r.list->error = std::move(why);
}

// Components, g_eff and G of two levels that both have J and g, each on its
// own: a value that leaves the 64-bit range (G with a long gs, whose square
// of g_eff has twice the digits) is null, and the error says which.
void Compute(ExportRecord& r) {
  if (Error problem = TransitionProblem(r.lower.exact, r.upper.exact); !problem.ok()) {
    return NoPattern(r, std::move(problem.reason));
  }
  std::string lost;
  const auto add = [&lost](const char* what) {
    lost += lost.empty() ? "" : ", ";
    lost += what;
  };
  if (Result<std::vector<ZeemanComponent>> c = ZeemanComponents(r.lower.exact, r.upper.exact);
      c.ok()) {
    r.components = std::move(*c);
  } else {
    r.components.clear();
    add("the components");
  }
  const Result<Rat> g_eff = EffectiveG(r.lower.exact, r.upper.exact);
  r.has_factors = g_eff.ok();
  r.g_eff = g_eff.value_or(r.g_eff);
  if (!r.has_factors) add("g_eff");
  const Result<Rat> G = SecondOrderG(r.lower.exact, r.upper.exact);
  r.list->has_G = G.ok();
  r.G = G.value_or(r.G);
  if (!r.list->has_G) add("G");
  if (!lost.empty()) NoPattern(r, std::string(kTooLarge) + ": " + lost + " not given");
}

bool IsLsFactor(const ExportLevel& l) {
  return l.has_ls && l.g_source != nullptr && std::string_view(l.g_source) == "LS";
}

// Whether the report's merged pattern is given for the record's levels.
bool WantsRunge(const ExportRecord& r, const ListOptions& options) {
  return IsLsFactor(r.lower) && IsLsFactor(r.upper) && options.gs == Rat{2, 1};
}

// Components, factors and the report's pattern of two levels with J and g.
void ComputePattern(ExportRecord& r, const ListOptions& options) {
  Compute(r);
  if (r.has_factors && WantsRunge(r, options)) {
    const Transition t{RatToDouble(r.lower.exact.J), RatToDouble(r.lower.exact.L),
                       RatToDouble(r.lower.exact.S), RatToDouble(r.upper.exact.J),
                       RatToDouble(r.upper.exact.L), RatToDouble(r.upper.exact.S)};
    r.has_runge = ReportRunge(t, r.runge);
  }
}

PatternMemo::Key MemoKey(const ExportRecord& r, bool runge) {
  const ExactLevel& lo = r.lower.exact;
  const ExactLevel& up = r.upper.exact;
  PatternMemo::Key k{lo.J.num, lo.J.den, lo.g.num, lo.g.den, up.J.num, up.J.den, up.g.num,
                     up.g.den, runge ? 1 : 0};
  if (runge) {
    const Rat more[] = {lo.L, lo.S, up.L, up.S};
    for (int i = 0; i < 4; ++i) {
      k[9 + 2 * i] = more[i].num;
      k[10 + 2 * i] = more[i].den;
    }
  }
  return k;
}

void FromMemo(const PatternMemo::Entry& e, ExportRecord& r) {
  r.g_eff = e.g_eff;
  r.has_factors = e.has_factors;
  r.list->has_G = e.has_G;
  if (!e.error.empty()) NoPattern(r, e.error);
  r.list->pattern_json = &e.pattern;
  r.list->runge_json = &e.runge;
}

// The pattern of the record through the memo.
void MemoPattern(ExportRecord& r, const ListOptions& options, PatternMemo& memo) {
  const PatternMemo::Key key = MemoKey(r, WantsRunge(r, options));
  if (const PatternMemo::Entry* e = memo.Find(key)) return FromMemo(*e, r);
  ComputePattern(r, options);
  PatternMemo::Entry e;
  e.g_eff = r.g_eff;
  e.has_factors = r.has_factors;
  e.has_G = r.list->has_G;
  e.error = r.list->error;
  ListPatternMembers(r, e.pattern);
  ListRungeMember(r, e.runge);
  FromMemo(memo.Keep(key, std::move(e)), r);
}

// The CSV's pattern of the record through the memo: its components,
// factors and the components' fields, by the levels' J and g.
void CsvMemoPattern(ExportRecord& r, PatternMemo& memo) {
  PatternMemo::Key key = MemoKey(r, false);
  key[8] = 2;  // apart from the JSON's entries
  if (const PatternMemo::Entry* e = memo.Find(key)) {
    r.g_eff = e->g_eff;
    r.G = e->G;
    r.has_factors = e->has_factors;
    r.list->has_G = e->has_G;
    r.components = e->components;
    if (!e->error.empty()) NoPattern(r, e->error);
    r.list->components_csv = &e->csv;
    return;
  }
  Compute(r);
  PatternMemo::Entry e;
  e.g_eff = r.g_eff;
  e.G = r.G;
  e.has_factors = r.has_factors;
  e.has_G = r.list->has_G;
  e.error = r.list->error;
  e.components = r.components;
  ListComponentsCsv(r, e.csv);
  r.list->components_csv = &memo.Keep(key, std::move(e)).csv;
}

}  // namespace

const PatternMemo::Entry* PatternMemo::Find(const Key& key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void PatternMemo::BeginRecord() {
  if (entries_.size() >= kMaxEntries) entries_.clear();
  if (levels_.size() >= kMaxEntries) levels_.clear();
  if (texts_.size() >= kMaxEntries) texts_.clear();
}

const std::string& PatternMemo::TextJson(const std::string& text) {
  const auto it = texts_.find(text);
  if (it != texts_.end()) return it->second;
  std::string json;
  {
    JsonWriter w(json);
    w.Text(text);
  }
  return texts_.emplace(text, std::move(json)).first->second;
}

const PatternMemo::Entry& PatternMemo::Keep(const Key& key, Entry entry) {
  return entries_.emplace(key, std::move(entry)).first->second;
}

const PatternMemo::Level* PatternMemo::FindLevel(const std::string& key) const {
  const auto it = levels_.find(key);
  return it == levels_.end() ? nullptr : &it->second;
}

const PatternMemo::Level& PatternMemo::KeepLevel(const std::string& key, Level level) {
  return levels_.emplace(key, std::move(level)).first->second;
}

std::size_t PatternMemo::Hash::operator()(const Key& k) const {
  std::uint64_t h = 0x9e3779b97f4a7c15u;
  for (std::int64_t v : k) {
    h ^= static_cast<std::uint64_t>(v);
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 32;
  }
  return static_cast<std::size_t>(h);
}

bool ListedRat(double g, Rat& out) {
  if (!std::isfinite(g) || std::fabs(g) > 1e6) return false;
  for (std::int64_t scale = 1; scale <= 1000000; scale *= 10) {
    const double scaled = g * static_cast<double>(scale);
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) <= 1e-6) {
      const Result<Rat> r = MakeRat(static_cast<__int128>(whole), scale);
      out = r.value_or(out);
      return r.ok();
    }
  }
  return false;
}

void RecordFromList(const ListRecord& in, const ListOptions& options, ExportRecord& r,
                    PatternMemo* memo, MemoUse use) {
  if (memo != nullptr) memo->BeginRecord();
  r.line = in.line;
  r.text = in.text;
  ListPart& p = r.list.emplace();
  p.format = FormatName(in.format);
  p.species = in.species;
  p.wavelength = in.wavelength;
  p.wavelength_unit = in.wavelength_unit;
  p.wavelength_A = WavelengthInA(in);
  p.listed_g_eff = in.listed_g_eff;
  p.gfall = in.format == ListFormat::kGfall;
  p.listed_g_even = in.listed_g_even;
  p.listed_g_odd = in.listed_g_odd;
  p.comment = in.comment;
  p.has_field = options.field_G.has_value();
  p.field_G = options.field_G.value_or(0);
  if (!in.error.ok()) {
    r.parse_error = kSeeListError;
    p.error = in.error.reason;
    return;
  }
  switch (in.format) {
    case ListFormat::kValdShort: {
      Rat g;
      p.transition = LineKindName(LineKind::kUnknown);
      if (in.listed_g_eff && ListedRat(*in.listed_g_eff, g)) {
        r.g_eff = g;
        p.g_eff_source = "listed";
      }
      NoPattern(r, "the short format gives no level designations, so the line has no pattern;"
                   " g_eff is the listed mean factor");
      break;
    }
    case ListFormat::kTermPairs: {
      TermLevel lo, up;
      if (const Error e = ParseTermPair(in.text, lo, up); !e.ok()) {
        r.parse_error = kSeeListError;
        p.error = e.reason;
        return;
      }
      const DesignatedLevel dl = LevelOfTerm(lo, in.lower.term, options.gs);
      const DesignatedLevel du = LevelOfTerm(up, in.upper.term, options.gs);
      FillTermLevel(dl, in.lower.term, r.lower);
      FillTermLevel(du, in.upper.term, r.upper);
      p.transition = LineKindName(ClassifyLine(dl, du));
      break;
    }
    default:
      if (memo != nullptr) {
        MemoLevels(in, options, use, *memo, r);
      } else {
        ReadLevels(in, options, r);
      }
      break;
  }
  if (in.format != ListFormat::kValdShort) {
    const bool lo_ok = r.lower.has_j && r.lower.g_source != nullptr;
    const bool up_ok = r.upper.has_j && r.upper.g_source != nullptr;
    if (lo_ok && up_ok) {
      if (memo != nullptr && use == MemoUse::kCsv) {
        CsvMemoPattern(r, *memo);
      } else if (memo != nullptr && !options.field_G) {
        MemoPattern(r, options, *memo);
      } else {
        ComputePattern(r, options);
      }
    } else if (!lo_ok && !up_ok) {
      NoPattern(r, "neither level has a Lande factor: " + r.lower.reason + "; " + r.upper.reason);
    } else {
      const ExportLevel& l = lo_ok ? r.upper : r.lower;
      NoPattern(r, std::string(lo_ok ? "the upper" : "the lower") + " level has no Lande factor: " +
                       l.reason);
    }
  }
  if (p.wavelength_A && (r.has_factors || p.g_eff_source != nullptr)) {
    p.delta_lambda_per_kG =
        kLorentzMilliAPerKG * *p.wavelength_A * *p.wavelength_A * RatToDouble(r.g_eff);
  }
}

}  // namespace zeeman
