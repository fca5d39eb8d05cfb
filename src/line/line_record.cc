#include "line/line_record.h"

#include <array>
#include <charconv>
#include <cstring>

#include "core/level.h"
#include "core/term.h"
#include "files/reader.h"
#include "text/json_csv.h"

namespace zeeman {

namespace {

constexpr char kTooLarge[] = "the exact values leave the 64-bit range";

std::string TermText(const ExactLevel& l) {
  const Result<Rat> twice = RatMul(l.S, RatInt(2));
  const Result<Rat> mult = twice.ok() ? RatAdd(*twice, RatInt(1)) : twice;
  if (!mult.ok()) return "?";
  std::string term = RatText(*mult);
  term += l.L.den == 1 && l.L.num >= 0 && l.L.num <= 8 ? OrbitalLetter(static_cast<int>(l.L.num)) : '?';
  term += RatText(l.J);
  return term;
}

// The components, g_eff and G of the record's levels, each as far as the
// one before it was made.
Error ExactPattern(ExportRecord& r) {
  Result<std::vector<ZeemanComponent>> components = ZeemanComponents(r.lower.exact, r.upper.exact);
  if (!components.ok()) return std::move(components).error();
  r.components = std::move(*components);
  const Result<Rat> g_eff = EffectiveG(r.lower.exact, r.upper.exact);
  if (!g_eff.ok()) return g_eff.error();
  r.g_eff = *g_eff;
  const Result<Rat> G = SecondOrderG(r.lower.exact, r.upper.exact);
  if (!G.ok()) return G.error();
  r.G = *G;
  return {};
}

bool MakeLevel(Real J, Real L, Real S, ExportLevel& out) {
  Result<ExactLevel> exact = MakeExactLevel(J, L, S);
  if (!exact.ok()) return false;
  out.exact = std::move(*exact);
  out.term = TermText(out.exact);
  return true;
}

// The text of an exact value as RatText words it, without an allocation.
class RatChars {
 public:
  explicit RatChars(Rat v) {
    char* end = std::to_chars(buf_, buf_ + sizeof buf_, v.num).ptr;
    if (v.den != 1) {
      *end++ = '/';
      end = std::to_chars(end, buf_ + sizeof buf_, v.den).ptr;
    }
    len_ = static_cast<std::size_t>(end - buf_);
  }
  std::string_view view() const { return {buf_, len_}; }

 private:
  char buf_[48];  // two 64-bit integers with their signs and the slash
  std::size_t len_;
};

// The designations of a line as the parser cut them (columns 1-10 and
// 13-22 of its first kMaxLine characters); `held` keeps the bytes.
void Designations(std::string_view text, TextLine& held, std::string_view& lower,
                  std::string_view& upper) {
  held.len = text.size() < kMaxLine ? text.size() : kMaxLine;
  std::memcpy(held.text, text.data(), held.len);
  lower = LowerDesignation(held.view());
  upper = UpperDesignation(held.view());
}

// JSON.  An exact value is a string with its float twin `<key>_value`.
void JsonExact(JsonWriter& w, JsonName key, Rat v) {
  w.Key(key).String(RatChars(v).view());
  w.Key(key, "_value").Number(RatToDouble(v));
}

void JsonNoExact(JsonWriter& w, JsonName key) {
  w.Key(key).Null();
  w.Key(key, "_value").Null();
}

void JsonInts(JsonWriter& w, const std::int64_t* v, int from, int to) {
  w.BeginArray();
  for (int i = from; i < to; ++i) w.Int(v[i]);
  w.End();
}

void JsonLevel(JsonWriter& w, const ExportLevel& l) {
  w.BeginObject();
  w.Key("term").String(l.term);
  w.Key("J").String(RatChars(l.exact.J).view());
  w.Key("L").String(RatChars(l.exact.L).view());
  w.Key("S").String(RatChars(l.exact.S).view());
  if (l.exact.problem.ok()) {
    JsonExact(w, "g", l.exact.g);
  } else {
    JsonNoExact(w, "g");
    w.Key("error").String(l.exact.problem.reason);
  }
  w.End();
}

void JsonComponent(JsonWriter& w, const ZeemanComponent& c) {
  w.BeginObject();
  w.Key("Ml").String(RatChars(c.Ml).view());
  w.Key("Mu").String(RatChars(c.Mu).view());
  w.Key("dM").Int(c.dM);
  JsonExact(w, "shift", c.shift);
  JsonExact(w, "strength", c.strength);
  w.End();
}

void JsonRunge(JsonWriter& w, const TIRunge& p) {
  w.BeginObject();
  JsonInts(w.Key("pi"), p.Shift, 0, p.NPI);
  JsonInts(w.Key("sigma"), p.Shift, p.NPI, p.NCOMP);
  w.Key("denominator").Int(p.ShiftDen);
  JsonInts(w.Key("pi_intensity"), p.Inten, 0, p.NPI);
  JsonInts(w.Key("sigma_intensity"), p.Inten, p.NPI, p.NCOMP);
  w.Key("intensity_denominator").Int(p.IntenDen);
  w.End();
}

// A number or null.
void JsonMaybe(JsonWriter& w, JsonName key, const std::optional<double>& v) {
  if (v) {
    w.Key(key).Number(*v);
  } else {
    w.Key(key).Null();
  }
}

void JsonTextOrNull(JsonWriter& w, JsonName key, std::string_view text) {
  if (text.empty()) {
    w.Key(key).Null();
  } else {
    w.Key(key).Text(text);
  }
}

// A unit: null where its value is not given or it is empty, else its JSON
// as written before where there is that, else its text.
void JsonUnit(JsonWriter& w, JsonName key, bool given, std::string_view unit,
              std::string_view json) {
  if (!given || unit.empty()) {
    w.Key(key).Null();
  } else if (!json.empty()) {
    w.Key(key).Value(json);
  } else {
    w.Key(key).Text(unit);
  }
}

// The members of a level of a line list that its designation gives, in
// three parts: up to "S", the g members, from "coupling" to "parity".
void ListLevelHead(JsonWriter& w, const ExportLevel& l) {
  w.Key("term").Text(l.term);
  if (l.has_j) {
    w.Key("J").String(RatChars(l.exact.J).view());
  } else {
    w.Key("J").Null();
  }
  if (l.has_ls) {
    w.Key("L").String(RatChars(l.exact.L).view());
    w.Key("S").String(RatChars(l.exact.S).view());
  } else {
    w.Key("L").Null();
    w.Key("S").Null();
  }
}

void ListLevelG(JsonWriter& w, const ExportLevel& l) {
  if (l.g_source != nullptr) {
    JsonExact(w, "g", l.exact.g);
  } else {
    JsonNoExact(w, "g");
    w.Key("error").Text(l.reason);
  }
}

void ListLevelTail(JsonWriter& w, const ExportLevel& l) {
  w.Key("coupling").Text(l.coupling);
  w.Key("configuration").Text(l.configuration);
  w.Key("designation").Text(l.designation);
  w.Key("parity").String(l.parity);
}

// A level of a line list: today's members, then what the list gives.
void JsonListLevel(JsonWriter& w, const ExportLevel& l) {
  w.BeginObject();
  if (l.json == nullptr) {
    ListLevelHead(w, l);
    ListLevelG(w, l);
    ListLevelTail(w, l);
  } else if (!l.g_listed) {
    w.Members(l.json->text);
  } else {
    const std::string_view text = l.json->text;
    w.Members(text.substr(0, l.json->g_from));
    ListLevelG(w, l);
    w.Members(text.substr(l.json->g_to));
  }
  JsonMaybe(w, "energy", l.energy);
  JsonUnit(w, "energy_unit", l.energy.has_value(), l.energy_unit, l.energy_unit_json);
  JsonMaybe(w, "listed_g", l.listed_g);
  if (l.g_source != nullptr) {
    w.Key("g_source").String(l.g_source);
  } else {
    w.Key("g_source").Null();
  }
  w.End();
}

// The wavelength of a component in the list's unit: Å and nm shifted by
// delta (mÅ), a wavenumber as 1e8 / (lambda + delta).
double ComponentWavelength(const ListPart& p, double delta_mA) {
  const std::string_view unit = p.wavelength_unit;
  if (unit.rfind("nm", 0) == 0) return *p.wavelength + delta_mA * 1e-4;
  if (unit.rfind("cm", 0) == 0) return 1e8 / (*p.wavelength_A + delta_mA * 1e-3);
  return *p.wavelength + delta_mA * 1e-3;
}

void JsonListComponent(JsonWriter& w, const ZeemanComponent& c, const ListPart& p) {
  w.BeginObject();
  w.Key("Ml").String(RatChars(c.Ml).view());
  w.Key("Mu").String(RatChars(c.Mu).view());
  w.Key("dM").Int(c.dM);
  JsonExact(w, "shift", c.shift);
  JsonExact(w, "strength", c.strength);
  if (p.has_field) {
    if (p.wavelength_A) {
      const double delta = DeltaLambdaMilliA(*p.wavelength_A, p.field_G, RatToDouble(c.shift));
      w.Key("delta_lambda").Number(delta);
      w.Key("wavelength").Number(ComponentWavelength(p, delta));
    } else {
      w.Key("delta_lambda").Null();
      w.Key("wavelength").Null();
    }
  }
  w.End();
}

void PatternMembers(JsonWriter& w, const ExportRecord& r) {
  const ListPart& p = *r.list;
  w.Key("components").BeginArray();
  for (const ZeemanComponent& c : r.components) JsonListComponent(w, c, p);
  w.End();
  if (r.has_factors || p.g_eff_source != nullptr) {
    JsonExact(w, "g_eff", r.g_eff);
  } else {
    JsonNoExact(w, "g_eff");
  }
  if (p.has_G) {
    JsonExact(w, "G", r.G);
  } else {
    JsonNoExact(w, "G");
  }
}

void RungeMember(JsonWriter& w, const ExportRecord& r) {
  if (r.has_runge) {
    JsonRunge(w.Key("runge"), r.runge);
  } else {
    w.Key("runge").Null();
  }
}

// The members a function writes, without the braces around.
template <class Of, class Write>
void MembersText(const Of& of, std::string& out, Write write) {
  std::string text;
  {
    JsonWriter w(text);
    w.BeginObject();
    write(w, of);
    w.End();
  }
  out.assign(text, 1, text.size() - 2);
}

void AppendListJson(const ExportRecord& r, std::string& out) {
  const ListPart& p = *r.list;
  JsonWriter w(out);
  w.BeginObject();
  w.Key("line").Int(r.line);
  w.Key("format").String(p.format);
  w.Key("text").Text(r.text);
  if (r.parse_error != nullptr) {
    w.Key("error").Text(p.error);
    w.End();
    out += '\n';
    return;
  }
  JsonTextOrNull(w, "species", p.species);
  JsonMaybe(w, "wavelength", p.wavelength);
  JsonUnit(w, "wavelength_unit", p.wavelength.has_value(), p.wavelength_unit,
           p.wavelength_unit_json);
  JsonMaybe(w, "listed_g_eff", p.listed_g_eff);
  if (p.gfall) {
    JsonMaybe(w, "listed_g_even", p.listed_g_even);
    JsonMaybe(w, "listed_g_odd", p.listed_g_odd);
  }
  JsonListLevel(w.Key("lower"), r.lower);
  JsonListLevel(w.Key("upper"), r.upper);
  w.Key("transition").String(p.transition);
  if (p.pattern_json != nullptr) {
    w.Members(*p.pattern_json);
  } else {
    PatternMembers(w, r);
  }
  if (p.g_eff_source != nullptr) w.Key("g_eff_source").String(p.g_eff_source);
  JsonMaybe(w, "delta_lambda_per_kG", p.delta_lambda_per_kG);
  if (p.runge_json != nullptr) {
    w.Members(*p.runge_json);
  } else {
    RungeMember(w, r);
  }
  if (!p.comment.empty()) w.Key("comment").Text(p.comment);
  if (!p.error.empty()) w.Key("error").Text(p.error);
  w.End();
  out += '\n';
}

// CSV.  A row is made from its record, the texts of its term columns (the
// terms, or for a line that does not parse its two designations) and its
// component (null on the one row of a record without components).
struct CsvSource {
  const ExportRecord& r;
  std::string_view lower, upper;
  const ZeemanComponent* c = nullptr;
};

// Which rows have a column's value; on the others the field is empty.
enum class CsvNeeds {
  kLine,        // every row
  kTransition,  // the rows of a line that parsed
  kComponent,   // the rows of components
};

// A column: its name in the header, and how its field is written from a
// source that has what it needs (nothing written is an empty field).
struct CsvColumn {
  const char* name;
  CsvNeeds needs;
  void (*put)(const CsvSource& s, CsvRow& row);
  bool list = false;  // only the records of a line list have this column
};

void CsvExact(Rat v, CsvRow& row) { row.Field(RatChars(v).view()); }

void CsvLevelG(const ExportLevel& l, CsvRow& row) {
  if (l.exact.problem.ok()) CsvExact(l.exact.g, row);
}

void CsvMaybe(const std::optional<double>& v, CsvRow& row) {
  if (v) row.Number(*v);
}

// The component's delta_lambda (mÅ) at the field, where it has one.
bool CsvDelta(const CsvSource& s, double& delta) {
  const ListPart& p = *s.r.list;
  if (!p.has_field || !p.wavelength_A) return false;
  delta = DeltaLambdaMilliA(*p.wavelength_A, p.field_G, RatToDouble(s.c->shift));
  return true;
}

using Src = const CsvSource&;
constexpr CsvNeeds kLine = CsvNeeds::kLine, kTransition = CsvNeeds::kTransition,
                   kComponent = CsvNeeds::kComponent;

// The CSV's columns in their order: the header and every row come from here.
constexpr CsvColumn kCsvColumns[] = {
    {"line", kLine, [](Src s, CsvRow& row) { row.Int(s.r.line); }},
    {"lower", kLine, [](Src s, CsvRow& row) { row.Field(s.lower); }},
    {"upper", kLine, [](Src s, CsvRow& row) { row.Field(s.upper); }},
    {"gl", kTransition, [](Src s, CsvRow& row) { CsvLevelG(s.r.lower, row); }},
    {"gu", kTransition, [](Src s, CsvRow& row) { CsvLevelG(s.r.upper, row); }},
    {"g_eff", kTransition,
     [](Src s, CsvRow& row) {
       if (s.r.has_factors || (s.r.list && s.r.list->g_eff_source != nullptr)) {
         CsvExact(s.r.g_eff, row);
       }
     }},
    {"G", kTransition,
     [](Src s, CsvRow& row) {
       if (s.r.list ? s.r.list->has_G : s.r.has_factors) CsvExact(s.r.G, row);
     }},
    {"dM", kComponent, [](Src s, CsvRow& row) { row.Int(s.c->dM); }},
    {"Ml", kComponent, [](Src s, CsvRow& row) { CsvExact(s.c->Ml, row); }},
    {"Mu", kComponent, [](Src s, CsvRow& row) { CsvExact(s.c->Mu, row); }},
    {"shift", kComponent, [](Src s, CsvRow& row) { CsvExact(s.c->shift, row); }},
    {"shift_value", kComponent, [](Src s, CsvRow& row) { row.Number(RatToDouble(s.c->shift)); }},
    {"strength", kComponent, [](Src s, CsvRow& row) { CsvExact(s.c->strength, row); }},
    {"strength_value", kComponent,
     [](Src s, CsvRow& row) { row.Number(RatToDouble(s.c->strength)); }},
    {"error", kLine,
     [](Src s, CsvRow& row) {
       if (s.r.list) {
         row.Text(s.r.list->error);
         return;
       }
       if (s.r.parse_error != nullptr) {
         row.Field(s.r.parse_error);
       } else if (!s.r.error.ok()) {
         row.Field(s.r.error.reason);
       }
     }},
    // The line lists' columns.
    {"format", kLine, [](Src s, CsvRow& row) { row.Field(s.r.list->format); }, true},
    {"species", kTransition, [](Src s, CsvRow& row) { row.Text(s.r.list->species); }, true},
    {"wavelength", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.list->wavelength, row); },
     true},
    {"wavelength_unit", kTransition,
     [](Src s, CsvRow& row) {
       if (s.r.list->wavelength) row.Text(s.r.list->wavelength_unit);
     },
     true},
    {"listed_g_eff", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed_g_eff, row); },
     true},
    {"listed_g_even", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed_g_even, row); }, true},
    {"listed_g_odd", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed_g_odd, row); },
     true},
    {"transition", kTransition, [](Src s, CsvRow& row) { row.Field(s.r.list->transition); }, true},
    {"delta_lambda_per_kG", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->delta_lambda_per_kG, row); }, true},
#define ZEEMAN_CSV_LEVEL(side, member)                                                          \
  {#side "_coupling", kTransition, [](Src s, CsvRow& row) { row.Text(s.r.member.coupling); },  \
   true},                                                                                       \
      {#side "_configuration", kTransition,                                                     \
       [](Src s, CsvRow& row) { row.Text(s.r.member.configuration); }, true},                   \
      {#side "_designation", kTransition,                                                       \
       [](Src s, CsvRow& row) { row.Text(s.r.member.designation); }, true},                     \
      {#side "_parity", kTransition, [](Src s, CsvRow& row) { row.Field(s.r.member.parity); },  \
       true},                                                                                   \
      {#side "_energy", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.member.energy, row); }, \
       true},                                                                                   \
      {#side "_energy_unit", kTransition,                                                       \
       [](Src s, CsvRow& row) {                                                                 \
         if (s.r.member.energy) row.Text(s.r.member.energy_unit);                               \
       },                                                                                       \
       true},                                                                                   \
      {#side "_J", kTransition,                                                                 \
       [](Src s, CsvRow& row) {                                                                 \
         if (s.r.member.has_j) CsvExact(s.r.member.exact.J, row);                               \
       },                                                                                       \
       true},                                                                                   \
      {#side "_L", kTransition,                                                                 \
       [](Src s, CsvRow& row) {                                                                 \
         if (s.r.member.has_ls) CsvExact(s.r.member.exact.L, row);                              \
       },                                                                                       \
       true},                                                                                   \
      {#side "_S", kTransition,                                                                 \
       [](Src s, CsvRow& row) {                                                                 \
         if (s.r.member.has_ls) CsvExact(s.r.member.exact.S, row);                              \
       },                                                                                       \
       true},                                                                                   \
      {#side "_listed_g", kTransition,                                                          \
       [](Src s, CsvRow& row) { CsvMaybe(s.r.member.listed_g, row); }, true},                   \
      {#side "_g_source", kTransition,                                                          \
       [](Src s, CsvRow& row) {                                                                 \
         if (s.r.member.g_source != nullptr) row.Field(s.r.member.g_source);                    \
       },                                                                                       \
       true}
    ZEEMAN_CSV_LEVEL(lower, lower),
    ZEEMAN_CSV_LEVEL(upper, upper),
#undef ZEEMAN_CSV_LEVEL
    {"delta_lambda", kComponent,
     [](Src s, CsvRow& row) {
       double delta;
       if (CsvDelta(s, delta)) row.Number(delta);
     },
     true},
    {"component_wavelength", kComponent,
     [](Src s, CsvRow& row) {
       double delta;
       if (CsvDelta(s, delta)) row.Number(ComponentWavelength(*s.r.list, delta));
     },
     true},
};
constexpr int kCsvColumnCount = static_cast<int>(std::size(kCsvColumns));

// The columns of records that are not of a list: those before the first
// list column (the list's columns are the last ones).
constexpr int CsvBaseCount() {
  int n = 0;
  while (n < kCsvColumnCount && !kCsvColumns[n].list) ++n;
  for (int i = n; i < kCsvColumnCount; ++i) {
    if (!kCsvColumns[i].list) throw "the list's columns come last";
  }
  return n;
}
constexpr int kCsvBaseCount = CsvBaseCount();

// The header of the first `count` columns: the names joined by commas, with
// its LF and a NUL.
constexpr std::size_t CsvHeaderSize(int count) {
  std::size_t size = 1;
  for (int i = 0; i < count; ++i) size += std::string_view(kCsvColumns[i].name).size() + 1;
  return size;
}

template <int count>
constexpr std::array<char, CsvHeaderSize(count)> CsvHeaderText() {
  std::array<char, CsvHeaderSize(count)> text{};
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const CsvColumn& col = kCsvColumns[i];
    if (at > 0) text[at++] = ',';
    for (const char* c = col.name; *c != '\0'; ++c) {
      if (*c == ',' || *c == '"' || *c == '\n' || *c == '\r') throw "a column name needs quoting";
      text[at++] = *c;
    }
  }
  text[at++] = '\n';
  return text;
}

constexpr auto kCsvHeaderText = CsvHeaderText<kCsvBaseCount>();
constexpr auto kCsvListHeaderText = CsvHeaderText<kCsvColumnCount>();

bool Has(const CsvSource& s, CsvNeeds needs) {
  switch (needs) {
    case CsvNeeds::kLine:
      return true;
    case CsvNeeds::kTransition:
      return s.r.parse_error == nullptr;
    case CsvNeeds::kComponent:
      return s.c != nullptr;
  }
  return false;
}

void CsvPut(const CsvColumn& col, const CsvSource& s, CsvRow& row) {
  const int before = row.fields();
  if (Has(s, col.needs)) col.put(s, row);
  if (row.fields() == before) row.Empty();
}

// Columns [from, to) of one row.
void CsvPutColumns(const CsvSource& s, int from, int to, CsvRow& row) {
  for (int i = from; i < to; ++i) CsvPut(kCsvColumns[i], s, row);
}

// The end of the run of columns from `from` (before `end`) that are alike
// in being per component or not.
constexpr int CsvRunEnd(int from, int end) {
  const bool per_component = kCsvColumns[from].needs == CsvNeeds::kComponent;
  int to = from + 1;
  while (to < end &&
         (kCsvColumns[to].needs == CsvNeeds::kComponent) == per_component) {
    ++to;
  }
  return to;
}

// The first run of columns per component: those that depend on the
// component alone (ComponentsCsv).
constexpr int CsvFirstComponent() {
  int n = 0;
  while (kCsvColumns[n].needs != CsvNeeds::kComponent) ++n;
  return n;
}
constexpr int kCsvOwnFrom = CsvFirstComponent();
constexpr int kCsvOwnTo = CsvRunEnd(kCsvOwnFrom, kCsvBaseCount);

// A row's pieces: columns [from, to) of one kind.
enum class CsvPiece {
  kFixed,  // alike on every row, written once
  kOwn,    // the components' own fields, written before (ComponentsCsv)
  kEach,   // written on each row
};
struct CsvSpan {
  CsvPiece kind;
  int from, to;
  std::size_t text_to;  // kFixed: the end of its text in the record's fixed text
};

// The rows of a record whose pieces are all copied (none kEach), written in
// place at the end of `out`: row i's pieces joined by commas, then its LF.
void CopiedRows(const CsvSpan* spans, int count, std::string_view fixed, const ComponentsCsv* own,
                std::size_t rows, std::string& out) {
  std::size_t row_size = static_cast<std::size_t>(count);  // the commas and the LF
  bool has_own = false;
  std::size_t fixed_from = 0;
  for (int k = 0; k < count; ++k) {
    if (spans[k].kind != CsvPiece::kFixed) {
      has_own = true;
      continue;
    }
    row_size += spans[k].text_to - fixed_from;
    fixed_from = spans[k].text_to;
  }
  const std::size_t at = out.size();
  out.resize(at + rows * row_size + (has_own ? own->text.size() : 0));
  char* to = out.data() + at;
  std::size_t own_start = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    std::size_t fixed_start = 0;
    for (int k = 0; k < count; ++k) {
      if (k > 0) *to++ = ',';
      std::string_view piece;
      if (spans[k].kind == CsvPiece::kFixed) {
        piece = fixed.substr(fixed_start, spans[k].text_to - fixed_start);
        fixed_start = spans[k].text_to;
      } else {
        piece = std::string_view(own->text).substr(own_start, own->ends[i] - own_start);
        own_start = own->ends[i];
      }
      std::memcpy(to, piece.data(), piece.size());
      to += piece.size();
    }
    *to++ = '\n';
  }
}

}  // namespace

void ListLevelMembers(const ExportLevel& l, LevelJson& out) {
  std::string g, tail;
  MembersText(l, out.text, ListLevelHead);
  MembersText(l, g, ListLevelG);
  MembersText(l, tail, ListLevelTail);
  out.g_from = out.text.size();
  out.text += ',';
  out.text += g;
  out.g_to = out.text.size() + 1;
  out.text += ',';
  out.text += tail;
}

void ListPatternMembers(const ExportRecord& r, std::string& out) {
  MembersText(r, out, PatternMembers);
}

void ListRungeMember(const ExportRecord& r, std::string& out) {
  MembersText(r, out, RungeMember);
}

void ListComponentsCsv(const ExportRecord& r, ComponentsCsv& out) {
  out.text.clear();
  out.ends.clear();
  out.ends.reserve(r.components.size());
  CsvSource s{r, {}, {}};
  for (const ZeemanComponent& c : r.components) {
    s.c = &c;
    {
      CsvRow run(out.text);  // its text is in out.text once it is gone
      CsvPutColumns(s, kCsvOwnFrom, kCsvOwnTo, run);
    }
    out.ends.push_back(out.text.size());
  }
}

const char* const kCsvHeader = kCsvHeaderText.data();
const char* const kCsvListHeader = kCsvListHeaderText.data();

double DeltaLambdaMilliA(double lambda_A, double field_G, double shift) {
  return -kLorentzMilliAPerKG * 1e-3 * lambda_A * lambda_A * field_G * shift + 0.0;  // no -0
}

void RecordFromLevels(const Transition& t, ExportRecord& r) {
  if (!MakeLevel(t.JL, t.LL, t.SL, r.lower) || !MakeLevel(t.JU, t.LU, t.SU, r.upper)) {
    r.parse_error = "the quantum numbers are not whole or half-whole";
    return;
  }
  r.error = TransitionProblem(r.lower.exact, r.upper.exact);
  PatternOfLevels(r);
  r.has_runge = ReportRunge(t, r.runge);
}

void PatternOfLevels(ExportRecord& r) {
  if (r.error.ok() && !ExactPattern(r).ok()) {
    r.components.clear();
    r.error = ParseError(kTooLarge);
  }
  r.has_factors = r.error.ok();
}

void RecordFromLine(long line, std::string_view text, ExportRecord& r) {
  r.line = line;
  r.text.assign(text);
  TextLine held;
  std::string_view lower, upper;
  Designations(text, held, lower, upper);
  Transition t;
  if (!ParseLevel(lower, t.JL, t.LL, t.SL)) {
    r.parse_error = DesignationProblem(lower, false);
    return;
  }
  if (!ParseLevel(upper, t.JU, t.LU, t.SU)) {
    r.parse_error = DesignationProblem(upper, true);
    return;
  }
  RecordFromLevels(t, r);
}

void AppendJson(const ExportRecord& r, std::string& out) {
  if (r.list) return AppendListJson(r, out);
  JsonWriter w(out);
  w.BeginObject();
  w.Key("line").Int(r.line);
  w.Key("text").Text(r.text);
  if (r.parse_error != nullptr) {
    w.Key("error").String(r.parse_error);
    w.End();
    out += '\n';
    return;
  }
  JsonLevel(w.Key("lower"), r.lower);
  JsonLevel(w.Key("upper"), r.upper);
  w.Key("components").BeginArray();
  for (const ZeemanComponent& c : r.components) JsonComponent(w, c);
  w.End();
  if (r.has_factors) {
    JsonExact(w, "g_eff", r.g_eff);
    JsonExact(w, "G", r.G);
  } else {
    JsonNoExact(w, "g_eff");
    JsonNoExact(w, "G");
  }
  if (r.has_runge) {
    JsonRunge(w.Key("runge"), r.runge);
  } else {
    w.Key("runge").Null();
  }
  if (!r.error.ok()) w.Key("error").String(r.error.reason);
  w.End();
  out += '\n';
}

void AppendCsv(const ExportRecord& r, std::string& out) {
  TextLine held;
  CsvSource s{r, r.lower.term, r.upper.term};
  if (r.parse_error != nullptr) {
    if (r.list) {
      s.lower = s.upper = {};
    } else {
      Designations(r.text, held, s.lower, s.upper);
    }
  }
  const int end = r.list ? kCsvColumnCount : kCsvBaseCount;
  if (r.components.empty()) {
    CsvRow row(out);
    CsvPutColumns(s, 0, end, row);
    row.End();
    return;
  }
  // The fields that are alike on every row are written once, then copied
  // into the rows: those not per component, and those per component of the
  // columns after the components' own (the field's), which are empty where
  // the record has no field or no wavelength.  Adjacent runs of them are one
  // piece.  The components' own fields come from the memo's text where they
  // were written before; anything else is written on each row.
  const ComponentsCsv* own = r.list ? r.list->components_csv : nullptr;
  const bool field_empty = !r.list || !r.list->has_field || !r.list->wavelength_A;
  std::array<CsvSpan, kCsvColumnCount> spans;
  int count = 0;
  std::string fixed;
  fixed.reserve(1024);
  s.c = &r.components.front();  // where a run per component is fixed, it is empty
  for (int from = 0, to; from < end; from = to) {
    to = CsvRunEnd(from, end);
    CsvPiece kind = CsvPiece::kFixed;
    if (kCsvColumns[from].needs == CsvNeeds::kComponent) {
      if (from == kCsvOwnFrom) {
        kind = own != nullptr ? CsvPiece::kOwn : CsvPiece::kEach;
      } else if (!field_empty) {
        kind = CsvPiece::kEach;
      }
    }
    if (kind != CsvPiece::kFixed) {
      spans[count++] = {kind, from, to, 0};
      continue;
    }
    const bool join = count > 0 && spans[count - 1].kind == CsvPiece::kFixed;
    if (join) fixed += ',';
    {
      CsvRow run(fixed);  // its text is in `fixed` once it is gone
      CsvPutColumns(s, from, to, run);
    }
    if (join) {
      spans[count - 1].to = to;
      spans[count - 1].text_to = fixed.size();
    } else {
      spans[count++] = {kind, from, to, fixed.size()};
    }
  }
  bool copied = true;  // every piece is copied: the rows are written in place
  for (int k = 0; k < count; ++k) copied = copied && spans[k].kind != CsvPiece::kEach;
  if (copied) return CopiedRows(spans.data(), count, fixed, own, r.components.size(), out);
  std::size_t own_start = 0;
  for (std::size_t i = 0; i < r.components.size(); ++i) {
    s.c = &r.components[i];
    CsvRow row(out);
    std::size_t fixed_start = 0;
    for (int k = 0; k < count; ++k) {
      const CsvSpan& span = spans[k];
      switch (span.kind) {
        case CsvPiece::kFixed:
          row.Written(std::string_view(fixed).substr(fixed_start, span.text_to - fixed_start),
                      span.to - span.from);
          fixed_start = span.text_to;
          break;
        case CsvPiece::kOwn:
          row.Written(std::string_view(own->text).substr(own_start, own->ends[i] - own_start),
                      span.to - span.from);
          own_start = own->ends[i];
          break;
        case CsvPiece::kEach:
          CsvPutColumns(s, span.from, span.to, row);
          break;
      }
    }
    row.End();
  }
}

}  // namespace zeeman
