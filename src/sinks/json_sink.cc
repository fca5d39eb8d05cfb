#include "sinks/json_sink.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "sinks/exact_chars.h"
#include "sinks/slots.h"
#include "text/json_csv.h"

namespace zeeman {

namespace {

// The helpers of members are inline, so that each member's name is a
// constant where it is copied (JsonWriter::Key).

// An exact value is a string with its float twin `<key>_value`.
[[gnu::always_inline]] inline void JsonExact(JsonWriter& w, JsonName key, const BigRat& v) {
  w.Key(key).String(RatChars(v).view());
  w.Key(key, "_value").Number(RatToDouble(v));
}

[[gnu::always_inline]] inline void JsonNoExact(JsonWriter& w, JsonName key) {
  w.Key(key).Null();
  w.Key(key, "_value").Null();
}

[[gnu::always_inline]] inline void JsonMaybeExact(JsonWriter& w, JsonName key, const std::optional<BigRat>& v) {
  if (v) {
    JsonExact(w, key, *v);
  } else {
    JsonNoExact(w, key);
  }
}

void JsonInts(JsonWriter& w, const std::vector<std::int64_t>& v, int from, int to) {
  w.BeginArray();
  for (int i = from; i < to; ++i) w.Int(v[static_cast<std::size_t>(i)]);
  w.End();
}

void JsonRunge(JsonWriter& w, const MergedPattern& p) {
  const int n = static_cast<int>(p.shift.size());
  w.BeginObject();
  JsonInts(w.Key("pi"), p.shift, 0, p.npi);
  JsonInts(w.Key("sigma"), p.shift, p.npi, n);
  w.Key("denominator").Int(p.shift_den);
  JsonInts(w.Key("pi_intensity"), p.inten, 0, p.npi);
  JsonInts(w.Key("sigma_intensity"), p.inten, p.npi, n);
  w.Key("intensity_denominator").Int(p.inten_den);
  w.End();
}

void RungeMember(JsonWriter& w, const Line& line) {
  if (line.pattern && line.pattern->runge) {
    JsonRunge(w.Key("runge"), *line.pattern->runge);
  } else {
    w.Key("runge").Null();
  }
}

// A number or null.
[[gnu::always_inline]] inline void JsonMaybe(JsonWriter& w, JsonName key, const std::optional<double>& v) {
  if (v) {
    w.Key(key).Number(*v);
  } else {
    w.Key(key).Null();
  }
}

[[gnu::always_inline]] inline void JsonTextOrNull(JsonWriter& w, JsonName key, std::string_view text) {
  if (text.empty()) {
    w.Key(key).Null();
  } else {
    w.Key(key).Text(text);
  }
}

// A unit: null where its value is not given or it is empty, else its JSON
// string (the memo's, where there is one).
[[gnu::always_inline]] inline void JsonUnit(JsonWriter& w, JsonName key, bool given, const std::string& unit, JsonMemo* memo,
              JsonMemo::Unit kind) {
  if (!given || unit.empty()) {
    w.Key(key).Null();
  } else if (memo != nullptr) {
    w.Key(key).Value(memo->UnitJson(unit, kind));
  } else {
    w.Key(key).Text(unit);
  }
}

// ---- the fixed columns and --line ------------------------------------------

void PlainLevel(JsonWriter& w, const LineLevel& l) {
  const LevelDesignation& d = DesignationOf(l);
  w.BeginObject();
  w.Key("term").String(d.term);
  w.Key("J").String(RatChars(d.J.value_or(Rat{0, 1})).view());
  w.Key("L").String(RatChars(d.L.value_or(Rat{0, 1})).view());
  w.Key("S").String(RatChars(d.S.value_or(Rat{0, 1})).view());
  if (l.g) {
    JsonExact(w, "g", *l.g);
  } else {
    JsonNoExact(w, "g");
    w.Key("error").String(NoFactorReason(l));
  }
  w.End();
}

void PlainComponent(JsonWriter& w, const ZeemanComponent& c) {
  w.BeginObject();
  w.Key("Ml").String(RatChars(c.Ml).view());
  w.Key("Mu").String(RatChars(c.Mu).view());
  w.Key("dM").Int(c.dM);
  JsonExact(w, "shift", c.shift);
  JsonExact(w, "strength", c.strength);
  w.End();
}

void AppendPlainJson(const Line& line, std::string& out) {
  JsonWriter w(out);
  w.BeginObject();
  w.Key("line").Int(line.origin.number);
  w.Key("text").Text(line.origin.text);
  if (!line.read) {
    w.Key("error").String(line.error.reason);
    w.End();
    out += '\n';
    return;
  }
  PlainLevel(w.Key("lower"), line.lower);
  PlainLevel(w.Key("upper"), line.upper);
  w.Key("components").BeginArray();
  for (const ZeemanComponent& c : ComponentsOf(line)) PlainComponent(w, c);
  w.End();
  JsonMaybeExact(w, "g_eff", line.g_eff);
  JsonMaybeExact(w, "G", line.G);
  RungeMember(w, line);
  if (!line.error.ok()) w.Key("error").String(line.error.reason);
  w.End();
  out += '\n';
}

// ---- line lists --------------------------------------------------------------

// The members of a list's level that its designation gives, in three
// parts: up to "S", the g members, from "coupling" to "parity".
void ListLevelHead(JsonWriter& w, const LevelDesignation& d) {
  w.Key("term").Text(d.term);
  if (d.J) {
    w.Key("J").String(RatChars(*d.J).view());
  } else {
    w.Key("J").Null();
  }
  if (d.L && d.S) {
    w.Key("L").String(RatChars(*d.L).view());
    w.Key("S").String(RatChars(*d.S).view());
  } else {
    w.Key("L").Null();
    w.Key("S").Null();
  }
}

// The g members; a level without a factor says why, except one the line
// does not give (the short format's), which has nothing to say.
void ListLevelG(JsonWriter& w, const std::optional<BigRat>& g, const std::string& reason) {
  if (g) {
    JsonExact(w, "g", *g);
  } else {
    JsonNoExact(w, "g");
    if (!reason.empty()) w.Key("error").Text(reason);
  }
}

void ListLevelTail(JsonWriter& w, const LevelDesignation& d, const char* parity) {
  w.Key("coupling").Text(d.coupling);
  w.Key("configuration").Text(d.configuration);
  w.Key("designation").Text(d.designation);
  w.Key("parity").String(parity);
}

// Appends the members a function writes, without the braces around,
// written first into `scratch`.
template <class Write>
void AppendMembers(std::string& out, std::string& scratch, Write write) {
  scratch.clear();
  {
    JsonWriter w(scratch);
    w.BeginObject();
    write(w);
    w.End();
  }
  out.append(scratch, 1, scratch.size() - 2);
}

// `text` as a kept part's text, in the room `kept` has where that is
// enough and not more than twice what it needs (so that a slot that held a
// long text once does not keep its room), else in room of its own.
void KeepText(std::string& kept, std::string_view text) {
  if (kept.capacity() < text.size() || kept.capacity() / 2 > text.size() + 16) {
    std::string(text).swap(kept);
  } else {
    kept.assign(text);
  }
}

// The memo's text of a designation, written into its slot where it has
// none.
const JsonMemo::Level& MemoLevel(const LineLevel& l, JsonMemo& memo) {
  if (const JsonMemo::Level* got = memo.FindLevel(l.designation.get())) return *got;
  const LevelDesignation& d = *l.designation;
  JsonMemo::Level& kept = memo.LevelSlot(&d);
  std::string& scratch = memo.MembersScratch();
  std::string& text = memo.JoinScratch();
  text.clear();
  AppendMembers(text, scratch, [&d](JsonWriter& w) { ListLevelHead(w, d); });
  kept.g_from = text.size();
  text += ',';
  AppendMembers(text, scratch, [&d](JsonWriter& w) { ListLevelG(w, d.g, d.reason); });
  kept.g_to = text.size() + 1;
  text += ',';
  AppendMembers(text, scratch, [&d](JsonWriter& w) { ListLevelTail(w, d, ParityName(d.parity)); });
  kept.held = l.designation;
  KeepText(kept.text, text);
  return kept;
}

// A level of a list: the members of its designation, then what the list
// gives (gfall: also the hyperfine shift and the non-LTE index; with a
// field part, the levels file's observed factor).
void ListLevel(JsonWriter& w, const LineLevel& l, JsonMemo* memo, bool gfall,
               const FieldPattern* field = nullptr, bool upper = false) {
  const LevelDesignation& d = DesignationOf(l);
  w.BeginObject();
  if (memo == nullptr || !l.designation) {
    ListLevelHead(w, d);
    ListLevelG(w, l.g, NoFactorReason(l));
    ListLevelTail(w, d, ParityText(l));
  } else {
    const JsonMemo::Level& m = MemoLevel(l, *memo);
    if (l.g == d.g && l.g_source == d.g_source) {
      w.Members(m.text);
    } else {  // the list's own factor
      const std::string_view text = m.text;
      w.Members(text.substr(0, m.g_from));
      ListLevelG(w, l.g, NoFactorReason(l));
      w.Members(text.substr(m.g_to));
    }
  }
  JsonMaybe(w, "energy", l.energy);
  JsonUnit(w, "energy_unit", l.energy.has_value(), l.energy_unit, memo, JsonMemo::Unit::kEnergy);
  JsonMaybe(w, "listed_g", l.listed_g);
  if (const char* check = ListedCheckName(l.listed_g_check)) {
    w.Key("listed_g_check").String(check);
  } else {
    w.Key("listed_g_check").Null();
  }
  if (l.g_source != nullptr) {
    w.Key("g_source").String(l.g_source);
  } else {
    w.Key("g_source").Null();
  }
  if (gfall) {
    JsonMaybe(w, "hyperfine_shift", l.hyperfine_shift_mK);
    if (l.nlte_index) {
      w.Key("nlte_index").Int(*l.nlte_index);
    } else {
      w.Key("nlte_index").Null();
    }
  }
  if (field != nullptr) JsonMaybe(w, "observed_g", upper ? field->upper_observed_g : field->lower_observed_g);
  w.End();
}

// A component's shift in mÅ at the field and its wavelength, or null for
// both where the line has no wavelength (or no field).
void ShiftedMembers(JsonWriter& w, const ListData& p, std::optional<double> delta) {
  if (delta) {
    w.Key("delta_lambda").Number(*delta);
    w.Key("wavelength").Number(ComponentWavelength(p, *delta));
  } else {
    w.Key("delta_lambda").Null();
    w.Key("wavelength").Null();
  }
}

// ---- the field part (--regime) ---------------------------------------------

void FieldComponentJson(JsonWriter& w, const FieldComponent& c, const ListData& p, bool blend) {
  w.BeginObject();
  w.Key("Ml").String(RatChars(c.Ml).view());
  w.Key("Mu").String(RatChars(c.Mu).view());
  w.Key("dM").Int(c.dM);
  w.Key("Jl").String(RatChars(c.Jl).view());
  w.Key("Ju").String(RatChars(c.Ju).view());
  if (blend) {
    w.Key("ll").Int(c.ll);
    w.Key("lu").Int(c.lu);
    w.Key("offset").Number(c.offset);
  }
  w.Key("shift").Number(c.shift);
  w.Key("strength").Number(c.strength);
  ShiftedMembers(w, p, p.wavelength_A && p.field_G ? std::optional<double>(FieldDeltaMilliA(p, c))
                                                     : std::nullopt);
  w.End();
}

void FieldMember(JsonWriter& w, const Line& line) {
  const FieldPattern& f = *line.field;
  w.Key("regime").BeginObject();
  w.Key("used").String(RegimeName(f.regime));
  if (f.verdict) {
    w.Key("verdict").String(FieldRegimeName(f.verdict->regime));
    JsonMaybe(w, "ratio", std::isfinite(f.verdict->ratio) ? std::optional<double>(f.verdict->ratio)
                                                          : std::nullopt);
  } else {
    w.Key("verdict").Null();
    w.Key("ratio").Null();
  }
  if (f.energies != nullptr) {
    w.Key("energies").String(f.energies);
  } else {
    w.Key("energies").Null();
  }
  JsonTextOrNull(w, "reason", f.reason);
  const bool given = !f.line.components.empty();
  if (f.hydrogenic) JsonMaybe(w, "blend_g_eff", f.blend_g_eff);
  if (given) {
    w.Key("g_eff").Number(f.line.g_eff);
    w.Key("group_sums").BeginArray();
    for (double v : f.line.group_sum) w.Number(v);
    w.End();
    w.Key("sums_differ").Bool(f.sums_differ);
  }
  w.Key("components").BeginArray();
  for (const FieldComponent& c : f.line.components) FieldComponentJson(w, c, *line.list, f.hydrogenic);
  w.End();
  w.End();
}

[[gnu::always_inline]] inline void JsonMaybeInt(JsonWriter& w, JsonName key, const std::optional<int>& v) {
  if (v) {
    w.Key(key).Int(*v);
  } else {
    w.Key(key).Null();
  }
}

// What a VALD or gfall list gives of the line besides its factors: log gf,
// the damping constants, VALD's central depth, the references, gfall's
// isotope columns.
void ListedMembers(JsonWriter& w, const Line& line) {
  const ListFormat format = line.origin.format;
  const bool vald = format == ListFormat::kValdLong || format == ListFormat::kValdShort;
  const bool gfall = format == ListFormat::kGfall;
  if (format == ListFormat::kMask) {
    JsonMaybe(w, "depth", line.list->listed.depth);
    w.Key("use").Int(line.list->used.value_or(true) ? 1 : 0);
    return;
  }
  if (!vald && !gfall) return;
  const ListData& p = *line.list;
  const ListedFields& f = p.listed;
  JsonMaybe(w, "log_gf", p.log_gf);
  JsonMaybe(w, "damping_rad", f.damping_rad);
  JsonMaybe(w, "damping_stark", f.damping_stark);
  JsonMaybe(w, "damping_waals", f.damping_waals);
  if (vald) JsonMaybe(w, "depth", f.depth);
  JsonTextOrNull(w, "reference", f.reference);
  if (gfall) {
    JsonMaybeInt(w, "isotope", f.isotope);
    JsonMaybe(w, "log_isotope_fraction", f.log_isotope_fraction);
    JsonMaybe(w, "log_hyperfine_fraction", f.log_hyperfine_fraction);
    JsonMaybeInt(w, "isotope2", f.isotope2);
    JsonMaybe(w, "isotope_shift", f.isotope_shift_mA);
  }
}

void ListComponent(JsonWriter& w, const ZeemanComponent& c, const ListData& p) {
  w.BeginObject();
  w.Key("Ml").String(RatChars(c.Ml).view());
  w.Key("Mu").String(RatChars(c.Mu).view());
  w.Key("dM").Int(c.dM);
  JsonExact(w, "shift", c.shift);
  JsonExact(w, "strength", c.strength);
  if (p.field_G) {
    ShiftedMembers(w, p, p.wavelength_A ? std::optional<double>(DeltaLambdaMilliA(
                                              p, RatToDouble(c.shift)))
                                        : std::nullopt);
  }
  w.End();
}

// A component of a line without a field from the memo's pieces, or in
// full where it has none: the kept head, the shift's string and double
// (with their signs), the kept tail, each piece copied whole in its room
// and the end moved past its bytes.
void MemoComponent(JsonWriter& w, const ZeemanComponent& c, JsonMemo& memo) {
  const JsonMemo::ComponentText* t = memo.Component(c);
  const JsonMemo::ShiftText* s = t != nullptr ? memo.Shift(c.shift) : nullptr;
  if (s == nullptr) return PlainComponent(w, c);
  static constexpr std::string_view kValue = "\",\"shift_value\":";
  constexpr std::size_t kRoom = sizeof t->head + sizeof s->exact + sizeof s->double_text +
                                sizeof t->tail + kValue.size() + 3;
  const bool minus = c.shift.small().num < 0;
  w.Written(kRoom, [t, s, minus](char* to) {
    std::memcpy(to, t->head, sizeof t->head);
    to += t->head_size;
    to[0] = '"';
    to[1] = '-';
    to += minus ? 2 : 1;
    std::memcpy(to, s->exact, sizeof s->exact);
    to += s->exact_size;
    std::memcpy(to, kValue.data(), kValue.size());
    to += kValue.size();
    *to = '-';
    to += minus ? 1 : 0;
    std::memcpy(to, s->double_text, sizeof s->double_text);
    to += s->double_size;
    std::memcpy(to, t->tail, sizeof t->tail);
    return to + t->tail_size;
  });
}

void PatternMembers(JsonWriter& w, const Line& line, JsonMemo* memo) {
  w.Key("components").BeginArray();
  if (memo != nullptr && !line.list->field_G) {
    for (const ZeemanComponent& c : ComponentsOf(line)) MemoComponent(w, c, *memo);
  } else {
    for (const ZeemanComponent& c : ComponentsOf(line)) ListComponent(w, c, *line.list);
  }
  w.End();
  JsonMaybeExact(w, "g_eff", line.g_eff);
  JsonMaybeExact(w, "G", line.G);
}

// The memo's text of the line's pattern, or null where it is not used:
// without a pattern, with a field, or with factors other than those kept.
const JsonMemo::PatternText* MemoPattern(const Line& line, JsonMemo* memo) {
  if (memo == nullptr || !line.pattern || line.list->field_G) return nullptr;
  if (const JsonMemo::PatternText* got = memo->FindPattern(line.pattern.get())) {
    return got->g_eff == line.g_eff && got->G == line.G ? got : nullptr;
  }
  JsonMemo::PatternText& kept = memo->PatternSlot(line.pattern.get());
  std::string& scratch = memo->MembersScratch();
  kept.held = line.pattern;
  kept.g_eff = line.g_eff;
  kept.G = line.G;
  std::string& text = memo->JoinScratch();
  text.clear();
  AppendMembers(text, scratch, [&line, memo](JsonWriter& w) { PatternMembers(w, line, memo); });
  KeepText(kept.members, text);
  text.clear();
  AppendMembers(text, scratch, [&line](JsonWriter& w) { RungeMember(w, line); });
  KeepText(kept.runge, text);
  return &kept;
}

void AppendListJson(const Line& line, std::string& out, JsonMemo* memo) {
  const ListData& p = *line.list;
  JsonWriter w(out);
  w.BeginObject();
  w.Key("line").Int(line.origin.number);
  w.Key("format").String(FormatName(line.origin.format));
  w.Key("text").Text(line.origin.text);
  if (!line.read) {
    w.Key("error").Text(line.error.reason);
    w.End();
    out += '\n';
    return;
  }
  JsonTextOrNull(w, "species", p.species);
  JsonMaybe(w, "wavelength", p.wavelength);
  JsonUnit(w, "wavelength_unit", p.wavelength.has_value(), p.wavelength_unit, memo,
           JsonMemo::Unit::kWavelength);
  JsonMaybe(w, "listed_g_eff", p.listed_g_eff);
  if (p.gfall) {
    JsonMaybe(w, "listed_g_even", p.listed_g_even);
    JsonMaybe(w, "listed_g_odd", p.listed_g_odd);
  }
  ListedMembers(w, line);
  ListLevel(w.Key("lower"), line.lower, memo, p.gfall, line.field.get(), false);
  ListLevel(w.Key("upper"), line.upper, memo, p.gfall,
            line.field.get(), true);
  w.Key("transition").String(LineKindName(p.kind));
  w.Key("listed_g_swapped").Bool(p.listed_g_swapped);
  const JsonMemo::PatternText* kept = MemoPattern(line, memo);
  if (kept != nullptr) {
    w.Members(kept->members);
  } else {
    PatternMembers(w, line, memo);
  }
  if (line.g_eff_source != nullptr) w.Key("g_eff_source").String(line.g_eff_source);
  JsonMaybe(w, "delta_lambda_per_kG", p.delta_lambda_per_kG);
  if (kept != nullptr) {
    w.Members(kept->runge);
  } else {
    RungeMember(w, line);
  }
  if (!p.comment.empty()) w.Key("comment").Text(p.comment);
  if (!line.note.empty()) w.Key("note").Text(line.note);
  if (line.field) FieldMember(w, line);
  if (!line.error.ok()) w.Key("error").Text(line.error.reason);
  w.End();
  out += '\n';
}

}  // namespace

namespace {

std::uint64_t Mix(std::uint64_t h, std::int64_t v) {
  return (h ^ static_cast<std::uint64_t>(v)) * 0x9e3779b97f4a7c15u;
}

// The piece tables are sets of kWays slots, a set told by the value's hash:
// a value is looked for in its set's slots, and a new one takes an empty
// slot there or, in turn, a taken one.
constexpr std::size_t kWays = 4;

template <class Entry, class Same>
Entry& PieceSlot(std::vector<Entry>& table, std::uint64_t h, unsigned& turn, Same same, bool& kept) {
  Entry* set = table.data() + ((h >> 32) & (JsonMemo::kPieceSlots - 1) & ~(kWays - 1));
  for (std::size_t i = 0; i < kWays; ++i) {
    if (set[i].Empty()) {
      kept = false;
      return set[i];
    }
    if (same(set[i])) {
      kept = true;
      return set[i];
    }
  }
  kept = false;
  return set[turn++ % kWays];
}

}  // namespace

const JsonMemo::ComponentText* JsonMemo::Component(const ZeemanComponent& c) {
  if (components_.empty()) components_.resize(kPieceSlots);
  const std::uint64_t h = Mix(Mix(Mix(Mix(Mix(c.dM, c.Ml.num), c.Ml.den), c.Mu.num), c.strength.num),
                              c.strength.den);
  bool kept = false;
  ComponentText& t = PieceSlot(components_, h, turn_, [&c](const ComponentText& e) {
    return e.Ml == c.Ml && e.Mu == c.Mu && e.dM == c.dM && e.strength == c.strength;
  }, kept);
  if (kept) return &t;
  // The component in full, cut after "shift": and before ,"strength".
  scratch_.clear();
  {
    JsonWriter w(scratch_);
    PlainComponent(w, c);
  }
  const std::string_view text = scratch_;
  const std::size_t head = text.find("\"shift\":") + 8;
  const std::string_view tail = text.substr(text.find(",\"strength\":", head));
  if (head > sizeof t.head || tail.size() > sizeof t.tail) return nullptr;
  t.Ml = c.Ml;
  t.Mu = c.Mu;
  t.dM = c.dM;
  t.strength = c.strength;
  t.head_size = static_cast<std::uint8_t>(head);
  t.tail_size = static_cast<std::uint8_t>(tail.size());
  text.copy(t.head, head);
  tail.copy(t.tail, tail.size());
  return &t;
}

const JsonMemo::ShiftText* JsonMemo::Shift(const BigRat& shift) {
  if (!shift.fits() || shift.small().num == INT64_MIN) return nullptr;
  if (shifts_.empty()) shifts_.resize(kPieceSlots);
  const Rat size_of{shift.small().num < 0 ? -shift.small().num : shift.small().num, shift.small().den};
  bool kept = false;
  ShiftText& s = PieceSlot(shifts_, Mix(Mix(0, size_of.num), size_of.den), turn_,
                           [size_of](const ShiftText& e) { return e.size_of == size_of; }, kept);
  if (kept) return &s;
  const BigRat v(size_of);
  const RatChars exact(v);
  scratch_.clear();
  AppendShortest(RatToDouble(v), scratch_);
  if (exact.view().size() > sizeof s.exact || scratch_.size() > sizeof s.double_text) return nullptr;
  s.size_of = size_of;
  s.exact_size = static_cast<std::uint8_t>(exact.view().size());
  s.double_size = static_cast<std::uint8_t>(scratch_.size());
  exact.view().copy(s.exact, s.exact_size);
  scratch_.copy(s.double_text, s.double_size);
  return &s;
}

void JsonMemo::BeginLine() {
  if (texts_.size() < kSlots) return;
  texts_.clear();
  last_[0] = last_[1] = nullptr;
}

const JsonMemo::Level* JsonMemo::FindLevel(const LevelDesignation* d) const {
  return FindInSlot(levels_, d, kSlots);
}

const JsonMemo::PatternText* JsonMemo::FindPattern(const Pattern* p) const {
  return FindInSlot(patterns_, p, kSlots);
}

JsonMemo::Level& JsonMemo::LevelSlot(const LevelDesignation* d) { return SlotEntry(levels_, d, kSlots); }

JsonMemo::PatternText& JsonMemo::PatternSlot(const Pattern* p) { return SlotEntry(patterns_, p, kSlots); }

const std::string& JsonMemo::UnitJson(const std::string& text, Unit unit) {
  const auto*& last = last_[static_cast<int>(unit)];
  if (last != nullptr && last->first == text) return last->second;
  auto it = texts_.find(text);
  if (it == texts_.end()) {
    std::string json;
    {
      JsonWriter w(json);
      w.Text(text);
    }
    it = texts_.emplace(text, std::move(json)).first;
  }
  last = &*it;
  return it->second;
}

void AppendJson(const Line& line, std::string& out, JsonMemo* memo) {
  if (!line.list) return AppendPlainJson(line, out);
  if (memo != nullptr) memo->BeginLine();
  AppendListJson(line, out, memo);
}

}  // namespace zeeman
