#include "sources/line_builder.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/constants.h"
#include "core/level.h"
#include "core/report_runge.h"
#include "core/splitting.h"
#include "files/fileio.h"
#include "sources/list_fields.h"

namespace zeeman {

namespace {

// Empties a level of what the line gives of it.
void ResetLevel(LineLevel& l) {
  l.designation.reset();
  l.g.reset();
  l.g_source = nullptr;
  l.energy.reset();
  l.energy_unit.clear();
  l.listed_g.reset();
  l.hyperfine_shift_mK.reset();
  l.nlte_index.reset();
  l.listed_g_check = ListedCheck::kNone;
}

// Empties the line for the next one, its texts' room kept.  With `list`, a
// list's line that sets its list data and its levels (FillListed) follows:
// those are left for it to fill.
void Reset(Line& out, bool list = false) {
  out.origin.number = 0;
  out.origin.format = ListFormat::kFixed;
  out.origin.text.clear();
  out.read = false;
  if (!list) {
    ResetLevel(out.lower);
    ResetLevel(out.upper);
    out.list.reset();
  }
  out.pattern.reset();
  out.field.reset();
  out.g_eff.reset();
  out.G.reset();
  out.g_eff_source = nullptr;
  out.note.clear();
  if (!out.error.ok() || !out.error.file.empty() || !out.error.op.empty()) out.error = Error{};
}

// The wavelength in Å from the list's value and unit; none for a unit it
// does not know or a value that is not positive.
std::optional<double> WavelengthInA(const ListRecord& in) {
  if (!in.wavelength || !(*in.wavelength > 0)) return std::nullopt;
  const std::string_view unit = in.wavelength_unit;
  if (unit.rfind("Å", 0) == 0) return *in.wavelength;
  if (unit.rfind("nm", 0) == 0) return *in.wavelength * 10;
  if (unit.rfind("cm", 0) == 0) return kAngstromCm / *in.wavelength;
  return std::nullopt;
}

WrittenLevel WrittenOf(const ListLevel& level) {
  return {level.coupling, level.configuration, level.term, level.label, level.j};
}

// A level that was not read: its designation as written alone.
std::shared_ptr<const LevelDesignation> WrittenOnly(WrittenLevel written) {
  auto d = std::make_shared<LevelDesignation>();
  d->written = std::move(written);
  return d;
}

Parity UnmarkedParity(EvenLevel even, bool upper) {
  if (even == EvenLevel::kUnknown) return Parity::kUnknown;
  if (even == EvenLevel::kBoth) return Parity::kEven;
  if (even == EvenLevel::kNeither) return Parity::kOdd;
  return (even == EvenLevel::kUpper) == upper ? Parity::kEven : Parity::kOdd;
}

// The parity a level's term takes where it has no odd mark: the long
// format marks every odd term; gfall's labels by their letter.
Parity Unmarked(const ListRecord& in, bool upper) {
  return in.format == ListFormat::kGfall ? UnmarkedParity(in.even_level, upper) : Parity::kEven;
}

// Reads a list level's designation into `read`; the reason where it cannot
// be read.
Error ReadListLevel(const ListRecord& in, const ListLevel& level, Parity unmarked, Rat gs,
                    DesignatedLevel& read) {
  DesignationOptions options;
  options.gs = gs;
  options.unmarked = unmarked;
  if (in.format == ListFormat::kGfall) return ParseGfallLabel(level.label, level.j, options, read);
  return ParseDesignation(level.coupling, level.configuration, level.term, level.j, options, read);
}

// A designation with nothing in it, as LevelDesignation{} but its texts
// keeping their room: a memo's designation that no line holds any more is
// filled again in place.  Every member is set here: one added to
// LevelDesignation must be added here too (the size below says so).
void ClearDesignation(LevelDesignation& d) {
  static_assert(sizeof(LevelDesignation) == 616 || sizeof(void*) != 8,
                "a member added to LevelDesignation must be cleared in ClearDesignation");
  for (std::string* t : {&d.written.coupling, &d.written.configuration, &d.written.term,
                         &d.written.label, &d.written.j, &d.coupling, &d.configuration,
                         &d.designation, &d.term, &d.reason})
    t->clear();
  d.read = false;
  d.momenta = CoupledLevel{};
  d.parity = Parity::kUnknown;
  d.J.reset();
  d.L.reset();
  d.S.reset();
  d.g.reset();
  d.g_source = nullptr;
  d.g_span.reset();
}

// What a list level's designation gives, into `out` (cleared first):
// `read` where it was read, else the reason `why`.
void Designated(const ListLevel& level, const DesignatedLevel* read, const std::string& why,
                bool gfall, LevelDesignation& out) {
  ClearDesignation(out);
  SetText(out.written.coupling, level.coupling);
  SetText(out.written.configuration, level.configuration);
  SetText(out.written.term, level.term);
  SetText(out.written.label, level.label);
  SetText(out.written.j, level.j);
  out.read = read != nullptr;
  SetText(out.configuration, read ? read->configuration : level.configuration);
  SetText(out.designation, gfall ? level.label : read ? read->term : level.term);
  SetText(out.coupling, read ? std::string_view(CouplingName(read->coupling)) : level.coupling);
  if (read) {
    out.parity = read->parity;
    out.momenta = read->momenta;
    out.J = read->J;
    if (read->L && read->S) {
      out.L = *read->L;
      out.S = *read->S;
    }
    if (read->g) {
      out.g = *read->g;
      out.g_source = CouplingName(read->coupling);
      GParts parts;
      if (read->parts) {
        out.g_span = SpanOf(*read->parts);
      } else if (LevelParts(read->momenta, parts).ok()) {
        out.g_span = SpanOf(parts);
      }
    } else {
      out.reason = read->reason;
    }
  } else {
    Rat j;
    if (ParseJ(level.j, j).ok()) out.J = j;
    SetText(out.reason, why);
  }
  if (!out.g && out.reason.empty()) out.reason = "no Lande factor";
  if (out.L && out.S) {
    const Result<Rat> twice = RatMul(*out.S, RatInt(2));
    const Result<Rat> mult = twice.ok() ? RatAdd(*twice, RatInt(1)) : twice;
    if (mult.ok() && out.L->den == 1 && out.L->num >= 0 && out.L->num <= 8) {
      out.term = RatText(*mult) + OrbitalLetter(static_cast<int>(out.L->num)) + RatText(*out.J);
    }
  }
  if (out.term.empty()) SetText(out.term, out.designation);
}

LevelDesignation Designated(const ListLevel& level, const DesignatedLevel* read,
                            const std::string& why, bool gfall) {
  LevelDesignation out;
  Designated(level, read, why, gfall, out);
  return out;
}

// What the list gives of a level besides its designation: the energy, the
// listed factor, and that factor as g with --g listed.
void FillListed(const ListLevel& level, const ListOptions& options, LineLevel& out) {
  const LevelDesignation& d = *out.designation;
  out.g = d.g;
  out.g_source = d.g_source;
  out.energy = level.energy;
  out.energy_unit.assign(level.energy_unit);
  out.listed_g = level.listed_g;
  out.hyperfine_shift_mK = level.hyperfine_shift_mK;
  out.nlte_index = level.nlte_index;
  out.listed_g_check = CheckListed(level.listed_g, d.g_span);
  Rat listed;
  if (options.listed_g && level.listed_g && ListedRat(*level.listed_g, listed)) {
    out.g = listed;
    out.g_source = "listed";
  }
}

// The memo's key of a level, built in the memo's buffer: the format and the
// unmarked parity (a byte each), gs (its two integers' bytes), then the
// designation's texts, each ended by a NUL.
const std::string& LevelKey(const ListRecord& in, const ListLevel& level, Parity unmarked, Rat gs,
                            LineMemo& memo) {
  const bool gfall = in.format == ListFormat::kGfall;
  const std::string_view texts[] = {gfall ? level.label : level.coupling,
                                    gfall ? std::string_view() : level.configuration,
                                    gfall ? std::string_view() : level.term, level.j};
  std::size_t size = 2 + sizeof gs.num + sizeof gs.den;
  for (std::string_view t : texts) size += t.size() + 1;
  std::string& key = memo.key_buffer();
  key.resize(size);
  char* to = key.data();
  *to++ = static_cast<char>('0' + static_cast<int>(in.format));
  *to++ = static_cast<char>('0' + static_cast<int>(unmarked));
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

// A list level read afresh, its designation filled into `room` (a fresh
// one where null).
LineMemo::Level ReadLevel(const ListRecord& in, const ListLevel& level, bool upper, Rat gs,
                          std::shared_ptr<LevelDesignation> room = nullptr) {
  LineMemo::Level got;
  const Error e = ReadListLevel(in, level, Unmarked(in, upper), gs, got.read);
  if (!room) room = std::make_shared<LevelDesignation>();
  Designated(level, e.ok() ? &got.read : nullptr, e.reason, in.format == ListFormat::kGfall,
             *room);
  got.designation = std::move(room);
  return got;
}

// The level through the memo: the memo's entry, valid until its next
// BeginLine.
const LineMemo::Level& MemoLevel(const ListRecord& in, const ListLevel& level, bool upper, Rat gs,
                                 LineMemo& memo) {
  const std::string& key = LevelKey(in, level, Unmarked(in, upper), gs, memo);
  if (const LineMemo::Level* got = memo.FindLevel(key)) return *got;
  return memo.KeepLevel(key, ReadLevel(in, level, upper, gs, memo.SpareDesignation()));
}

// The levels of a record of the long format or gfall, and the kind of its
// line where both are read.
void ListLevels(const ListRecord& in, const ListOptions& options, LineMemo* memo, Line& out) {
  LineMemo::Level lo_fresh, up_fresh;
  const LineMemo::Level* lo = &lo_fresh;
  const LineMemo::Level* up = &up_fresh;
  if (memo != nullptr) {
    lo = &MemoLevel(in, in.lower, false, options.gs, *memo);
    up = &MemoLevel(in, in.upper, true, options.gs, *memo);
  } else {
    lo_fresh = ReadLevel(in, in.lower, false, options.gs);
    up_fresh = ReadLevel(in, in.upper, true, options.gs);
  }
  out.lower.designation = lo->designation;
  out.upper.designation = up->designation;
  FillListed(in.lower, options, out.lower);
  FillListed(in.upper, options, out.upper);
  const LevelDesignation &ld = *lo->designation, &ud = *up->designation;
  out.list->listed_g_swapped = out.lower.listed_g_check == ListedCheck::kDiffers &&
                               out.upper.listed_g_check == ListedCheck::kDiffers &&
                               ListedSwapped(*in.lower.listed_g, *ld.g_span, *in.upper.listed_g,
                                             *ud.g_span);
  if (lo->designation->read && up->designation->read) {
    out.list->kind = ClassifyLine(lo->read, up->read);
  }
}

// The level of a term pair, as --line reads it.
void TermPairLevel(const DesignatedLevel& d, const ListLevel& level, LineLevel& out) {
  out.designation = std::make_shared<const LevelDesignation>(Designated(level, &d, {}, false));
  FillListed(level, ListOptions{}, out);
}

void NoPattern(Line& out, std::string_view why) { out.error = ErrorAt(out.origin, why); }

bool HasFactor(const LineLevel& l) { return DesignationOf(l).J && l.g; }

// Components, g_eff and G of two levels that both have J and g, each on its
// own: the factors are exact at any size, so only components of a J beyond
// the 64-bit range are none, and the error says so.
void Compute(Line& out, Pattern& pattern) {
  const ExactLevel lo = ExactOf(out.lower), up = ExactOf(out.upper);
  if (const Error problem = TransitionProblem(lo, up); !problem.ok()) {
    return NoPattern(out, problem.reason);
  }
  std::string lost;
  const auto add = [&lost](const char* what) {
    lost += lost.empty() ? "" : ", ";
    lost += what;
  };
  if (Result<std::vector<ZeemanComponent>> components = ZeemanComponents(lo, up);
      components.ok()) {
    pattern.components = std::move(*components);
  } else {
    add("the components");
  }
  if (const Result<BigRat> g_eff = EffectiveG(lo, up); g_eff.ok()) {
    out.g_eff = *g_eff;
  } else {
    add("g_eff");
  }
  if (const Result<BigRat> G = SecondOrderG(lo, up); G.ok()) {
    out.G = *G;
  } else {
    add("G");
  }
  if (!lost.empty()) NoPattern(out, std::string(kBeyond64Bits) + ": " + lost + " not given");
}

bool IsLsFactor(const LineLevel& l) {
  const LevelDesignation& d = DesignationOf(l);
  const char* ls = CouplingName(Coupling::kLS);
  return d.L && d.S && l.g_source != nullptr &&
         (l.g_source == ls || std::string_view(l.g_source) == ls);
}

// Whether the report's merged pattern is given for the line's levels.
bool WantsRunge(const Line& line, const ListOptions& options) {
  return IsLsFactor(line.lower) && IsLsFactor(line.upper) && options.gs == Rat{2, 1};
}

// Components, factors and the report's pattern of two levels with J and g.
void ComputePattern(Line& out, bool runge) {
  auto pattern = std::make_shared<Pattern>();
  Compute(out, *pattern);
  if (out.g_eff && runge) {
    TIRunge merged;
    if (ReportRunge(TransitionOf(out), merged)) pattern->runge = MergedOf(merged);
  }
  if (!pattern->components.empty() || pattern->runge) out.pattern = std::move(pattern);
}

// Whether both levels' factors fit the memo's key.
bool Keyable(const Line& line) { return line.lower.g->fits() && line.upper.g->fits(); }

// The key of two levels that both have J and g, each within 64 bits.
LineMemo::Key MemoKey(const Line& line, bool runge) {
  const LevelDesignation& lo = *line.lower.designation;
  const LevelDesignation& up = *line.upper.designation;
  const Rat lg = line.lower.g->small(), ug = line.upper.g->small();
  LineMemo::Key k{lo.J->num, lo.J->den, lg.num, lg.den, up.J->num, up.J->den, ug.num,
                  ug.den, runge ? 1 : 0};
  if (runge) {  // LS levels: L and S are set
    const Rat more[] = {*lo.L, *lo.S, *up.L, *up.S};
    for (int i = 0; i < 4; ++i) {
      k[9 + 2 * i] = more[i].num;
      k[10 + 2 * i] = more[i].den;
    }
  }
  return k;
}

void FromMemo(const LineMemo::Entry& e, Line& out) {
  out.pattern = e.pattern;
  out.g_eff = e.g_eff;
  out.G = e.G;
  if (!e.error.empty()) NoPattern(out, e.error);
}

// The pattern of the line through the memo.
void MemoPattern(Line& out, bool runge, LineMemo& memo) {
  const LineMemo::Key key = MemoKey(out, runge);
  if (const LineMemo::Entry* e = memo.Find(key)) return FromMemo(*e, out);
  ComputePattern(out, runge);
  LineMemo::Entry e;
  e.pattern = out.pattern;
  e.g_eff = out.g_eff;
  e.G = out.G;
  e.error = out.error.reason;
  memo.Keep(key, std::move(e));
}

// The pattern of a list's line whose levels are set, or why it has none.
void ListPattern(Line& out, const ListOptions& options, LineMemo* memo) {
  const bool lo_ok = HasFactor(out.lower), up_ok = HasFactor(out.upper);
  if (lo_ok && up_ok) {
    const bool runge = WantsRunge(out, options);
    return memo != nullptr && Keyable(out) ? MemoPattern(out, runge, *memo)
                                           : ComputePattern(out, runge);
  }
  if (!lo_ok && !up_ok) {
    return NoPattern(out, "neither level has a Lande factor: " + NoFactorReason(out.lower) + "; " +
                              NoFactorReason(out.upper));
  }
  NoPattern(out, std::string(lo_ok ? "the upper" : "the lower") +
                     " level has no Lande factor: " + NoFactorReason(lo_ok ? out.upper : out.lower));
}

// The list's data of the line, into the room of the line's last ones.
ListData& FillListData(const ListRecord& in, const ListOptions& options,
                       std::optional<ListData>& list) {
  ListData& p = list ? *list : list.emplace();
  p.species.assign(in.species);
  p.wavelength = in.wavelength;
  p.wavelength_unit.assign(in.wavelength_unit);
  p.wavelength_A = WavelengthInA(in);
  p.listed_g_eff = in.listed_g_eff;
  p.gfall = in.format == ListFormat::kGfall;
  p.listed_g_even = in.listed_g_even;
  p.listed_g_odd = in.listed_g_odd;
  p.log_gf = in.log_gf;
  p.listed = in.listed;
  p.kind = LineKind::kUnknown;
  p.listed_g_swapped = false;
  p.delta_lambda_per_kG.reset();
  p.field_G = options.field_G;
  p.comment.assign(in.comment);
  p.used = in.used;
  return p;
}

// The columns of a fixed line as the parser cut them (columns 1-10 and
// 13-22 of its first kMaxLine characters).
void Columns(std::string_view text, std::string_view& lower, std::string_view& upper) {
  const std::string_view kept = text.substr(0, kMaxLine);
  lower = LowerDesignation(kept);
  upper = UpperDesignation(kept);
}

}  // namespace

void LineMemo::BeginLine() {
  if (entries_.size() >= kMaxEntries) entries_.clear();
  if (levels_.size() >= kMaxEntries) {
    // The designations only the memo holds (made by ReadLevel, not const)
    // are kept to be filled again; one a line or a sink's memo still holds
    // is left to them.
    for (auto& [key, level] : levels_) {
      if (level.designation.use_count() == 1 && spare_.size() < kMaxEntries)
        spare_.push_back(std::const_pointer_cast<LevelDesignation>(std::move(level.designation)));
    }
    levels_.clear();
  }
}

std::shared_ptr<LevelDesignation> LineMemo::SpareDesignation() {
  if (spare_.empty()) return nullptr;
  std::shared_ptr<LevelDesignation> d = std::move(spare_.back());
  spare_.pop_back();
  return d;
}

const LineMemo::Entry* LineMemo::Find(const Key& key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

const LineMemo::Entry& LineMemo::Keep(const Key& key, Entry entry) {
  return entries_.emplace(key, std::move(entry)).first->second;
}

const LineMemo::Level* LineMemo::FindLevel(const std::string& key) const {
  const auto it = levels_.find(key);
  return it == levels_.end() ? nullptr : &it->second;
}

const LineMemo::Level& LineMemo::KeepLevel(const std::string& key, Level level) {
  return levels_.emplace(key, std::move(level)).first->second;
}

std::size_t LineMemo::Hash::operator()(const Key& k) const {
  std::uint64_t h = 0x9e3779b97f4a7c15u;
  for (std::int64_t v : k) {
    h ^= static_cast<std::uint64_t>(v);
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 32;
  }
  return static_cast<std::size_t>(h);
}

std::size_t LineMemo::KeyHash::operator()(const std::string& k) const {
  std::uint64_t h = 0x9e3779b97f4a7c15u ^ k.size();
  const char* p = k.data();
  std::size_t n = k.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdu;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53u;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

bool ListedRat(double g, Rat& out) {
  if (!std::isfinite(g) || std::fabs(g) > 1e6) return false;
  for (std::int64_t scale = 1; scale <= 1000000; scale *= 10) {
    const double scaled = g * static_cast<double>(scale);
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) <= 1e-6) {
      const Result<Rat> exact = MakeRat(static_cast<__int128>(whole), scale);
      if (!exact.ok()) return false;
      out = *exact;
      return true;
    }
  }
  return false;
}

bool PlainLevel(Real J, Real L, Real S, WrittenLevel written, LineLevel& out) {
  Result<ExactLevel> made = MakeExactLevel(J, L, S);
  if (!made.ok()) return false;
  const ExactLevel& e = *made;
  auto d = std::make_shared<LevelDesignation>();
  d->written = std::move(written);
  d->read = true;
  d->momenta.coupling = Coupling::kLS;
  d->momenta.J = e.J;
  d->momenta.L1 = e.L;
  d->momenta.S1 = e.S;
  d->coupling = CouplingName(Coupling::kLS);
  d->J = e.J;
  d->L = e.L;
  d->S = e.S;
  d->term = TermText(e.J, e.L, e.S);
  d->designation = d->term;
  if (e.problem.ok()) {
    d->g = e.g;
    d->g_source = CouplingName(Coupling::kLS);
  } else {
    d->reason = e.problem.reason;
  }
  out.g = d->g;
  out.g_source = d->g_source;
  out.designation = std::move(d);
  return true;
}

void LineFromList(const ListRecord& in, const ListOptions& options, Line& out, LineMemo* memo) {
  if (memo != nullptr) memo->BeginLine();
  Reset(out, true);
  out.origin.number = in.line;
  out.origin.format = in.format;
  out.origin.text.assign(in.text);
  ListData& p = FillListData(in, options, out.list);
  if (!in.error.ok()) {
    ResetLevel(out.lower);
    ResetLevel(out.upper);
    out.lower.designation = WrittenOnly(WrittenOf(in.lower));
    out.upper.designation = WrittenOnly(WrittenOf(in.upper));
    out.error = ErrorAt(out.origin, in.error.reason);
    return;
  }
  out.note.assign(in.note);
  switch (in.format) {
    case ListFormat::kValdShort:
    case ListFormat::kMask: {
      out.read = true;  // no designations: the format gives the lower energy alone
      ResetLevel(out.lower);
      ResetLevel(out.upper);
      out.lower.energy = in.lower.energy;
      out.lower.energy_unit.assign(in.lower.energy_unit);
      Rat g;
      if (in.listed_g_eff && ListedRat(*in.listed_g_eff, g)) {
        out.g_eff = g;
        out.g_eff_source = "listed";
      }
      out.note.insert(0, in.note.empty() ? "" : "; ");
      out.note.insert(0, in.format == ListFormat::kMask
                             ? "a mask gives no level designations, so the line has no pattern;"
                               " g_eff is the mask's"
                             : "the short format gives no level designations, so the line has "
                               "no pattern; g_eff is the listed mean factor");
      break;
    }
    case ListFormat::kTermPairs: {
      TermLevel lo, up;
      if (const Error e = ParseTermPair(in.text, lo, up); !e.ok()) {
        ResetLevel(out.lower);
        ResetLevel(out.upper);
        out.lower.designation = WrittenOnly(WrittenOf(in.lower));
        out.upper.designation = WrittenOnly(WrittenOf(in.upper));
        out.error = ErrorAt(out.origin, e.reason);
        return;
      }
      out.read = true;
      const DesignatedLevel dl = LevelOfTerm(lo, in.lower.term, options.gs);
      const DesignatedLevel du = LevelOfTerm(up, in.upper.term, options.gs);
      TermPairLevel(dl, in.lower, out.lower);
      TermPairLevel(du, in.upper, out.upper);
      p.kind = ClassifyLine(dl, du);
      ListPattern(out, options, memo);
      break;
    }
    default:
      out.read = true;
      ListLevels(in, options, memo, out);
      ListPattern(out, options, memo);
      break;
  }
  if (p.wavelength_A && out.g_eff) {
    p.delta_lambda_per_kG = 1e3 * MilliAPerGauss(*p.wavelength_A, InAir(p)) *
                            RatToDouble(*out.g_eff);
  }
  if (options.regime && options.field_G) ApplyRegime(*options.regime, *options.field_G, options.gs, out);
}

void LineFromFixed(long number, std::string_view text, Line& out) {
  Reset(out);
  out.origin.number = number;
  out.origin.format = ListFormat::kFixed;
  out.origin.text.assign(text);
  std::string_view lower, upper;
  Columns(text, lower, upper);
  WrittenLevel lo_written, up_written;
  lo_written.term.assign(lower);
  up_written.term.assign(upper);
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
  const char* problem = nullptr;
  if (!ParseLevel(lower, JL, LL, SL)) {
    problem = DesignationProblem(lower, false);
  } else if (!ParseLevel(upper, JU, LU, SU)) {
    problem = DesignationProblem(upper, true);
  } else if (!PlainLevel(JL, LL, SL, lo_written, out.lower) ||
             !PlainLevel(JU, LU, SU, up_written, out.upper)) {
    problem = "the quantum numbers are not whole or half-whole";
  }
  if (problem != nullptr) {
    out.lower.designation = WrittenOnly(std::move(lo_written));
    out.upper.designation = WrittenOnly(std::move(up_written));
    out.lower.g.reset();
    out.upper.g.reset();
    out.lower.g_source = out.upper.g_source = nullptr;
    out.error = ErrorAt(out.origin, problem);
    return;
  }
  out.read = true;
  PlainPattern(out, true);
}

void LineFromPair(long number, std::string_view text, Line& out) {
  Reset(out);
  out.origin.number = number;
  out.origin.format = ListFormat::kTermPairs;
  out.origin.text.assign(text);
  TermLevel lo, up;
  if (const Error e = ParseTermPair(text, lo, up); !e.ok()) {
    out.lower.designation = WrittenOnly({});
    out.upper.designation = WrittenOnly({});
    out.error = ErrorAt(out.origin, e.reason);
    return;
  }
  if (!PlainLevel(lo.J, lo.L, lo.S, {}, out.lower) || !PlainLevel(up.J, up.L, up.S, {}, out.upper)) {
    out.lower.designation = WrittenOnly({});
    out.upper.designation = WrittenOnly({});
    out.error = ErrorAt(out.origin, "the quantum numbers are not whole or half-whole");
    return;
  }
  out.read = true;
  PlainPattern(out, true);
}

}  // namespace zeeman
