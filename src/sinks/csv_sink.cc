#include "sinks/csv_sink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "sinks/exact_chars.h"
#include "sinks/slots.h"
#include "text/json_csv.h"

namespace zeeman {

namespace {

// A row is made from its line, the texts of its term columns (the terms,
// or for a line that does not parse its two designations) and its
// component (null on the one row of a line without components).
struct CsvSource {
  const Line& r;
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

void CsvExact(const BigRat& v, CsvRow& row) { row.Field(RatChars(v).view()); }

void CsvLevelG(const LineLevel& l, CsvRow& row) {
  if (const std::optional<BigRat> g = ShownFactor(l)) CsvExact(*g, row);
}

void CsvMaybeExact(const std::optional<BigRat>& v, CsvRow& row) {
  if (v) CsvExact(*v, row);
}

void CsvMaybe(const std::optional<double>& v, CsvRow& row) {
  if (v) row.Number(*v);
}

void CsvMaybeInt(const std::optional<int>& v, CsvRow& row) {
  if (v) row.Int(*v);
}

void CsvTwin(const std::optional<BigRat>& v, CsvRow& row) {
  if (v) row.Number(RatToDouble(*v));
}

// The component's delta_lambda (mÅ) at the field, where it has one.
bool CsvDelta(const CsvSource& s, double& delta) {
  const ListData& p = *s.r.list;
  if (!p.field_G || !p.wavelength_A) return false;
  delta = DeltaLambdaMilliA(p, RatToDouble(s.c->shift));
  return true;
}

// The level's designation, and whether it has L and S.
const LevelDesignation& D(const LineLevel& l) { return DesignationOf(l); }
bool HasLs(const LineLevel& l) { return D(l).L && D(l).S; }

using Src = const CsvSource&;
constexpr CsvNeeds kLine = CsvNeeds::kLine, kTransition = CsvNeeds::kTransition,
                   kComponent = CsvNeeds::kComponent;

// The CSV's columns in their order: the header and every row come from here.
constexpr CsvColumn kCsvColumns[] = {
    {"line", kLine, [](Src s, CsvRow& row) { row.Int(s.r.origin.number); }},
    {"lower", kLine, [](Src s, CsvRow& row) { row.Field(s.lower); }},
    {"upper", kLine, [](Src s, CsvRow& row) { row.Field(s.upper); }},
    {"gl", kTransition, [](Src s, CsvRow& row) { CsvLevelG(s.r.lower, row); }},
    {"gu", kTransition, [](Src s, CsvRow& row) { CsvLevelG(s.r.upper, row); }},
    {"g_eff", kTransition, [](Src s, CsvRow& row) { CsvMaybeExact(s.r.g_eff, row); }},
    {"G", kTransition, [](Src s, CsvRow& row) { CsvMaybeExact(s.r.G, row); }},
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
         row.Text(s.r.error.reason);
       } else if (!s.r.error.ok()) {
         row.Field(s.r.error.reason);
       }
     }},
    // The line lists' columns.
    {"format", kLine, [](Src s, CsvRow& row) { row.Field(FormatName(s.r.origin.format)); }, true},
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
    {"transition", kTransition, [](Src s, CsvRow& row) { row.Field(LineKindName(s.r.list->kind)); },
     true},
    {"delta_lambda_per_kG", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->delta_lambda_per_kG, row); }, true},
#define ZEEMAN_CSV_LEVEL(side, member)                                                          \
  {#side "_coupling", kTransition, [](Src s, CsvRow& row) { row.Text(D(s.r.member).coupling); }, \
   true},                                                                                       \
      {#side "_configuration", kTransition,                                                     \
       [](Src s, CsvRow& row) { row.Text(D(s.r.member).configuration); }, true},                \
      {#side "_designation", kTransition,                                                       \
       [](Src s, CsvRow& row) { row.Text(D(s.r.member).designation); }, true},                  \
      {#side "_parity", kTransition,                                                            \
       [](Src s, CsvRow& row) { row.Field(ParityText(s.r.member)); }, true},                   \
      {#side "_energy", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.member.energy, row); }, \
       true},                                                                                   \
      {#side "_energy_unit", kTransition,                                                       \
       [](Src s, CsvRow& row) {                                                                 \
         if (s.r.member.energy) row.Text(s.r.member.energy_unit);                               \
       },                                                                                       \
       true},                                                                                   \
      {#side "_J", kTransition,                                                                 \
       [](Src s, CsvRow& row) { CsvMaybeExact(D(s.r.member).J, row); }, true},                  \
      {#side "_L", kTransition,                                                                 \
       [](Src s, CsvRow& row) {                                                                 \
         if (HasLs(s.r.member)) CsvExact(*D(s.r.member).L, row);                                \
       },                                                                                       \
       true},                                                                                   \
      {#side "_S", kTransition,                                                                 \
       [](Src s, CsvRow& row) {                                                                 \
         if (HasLs(s.r.member)) CsvExact(*D(s.r.member).S, row);                                \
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
    // The float twins of the exact factors, for a spreadsheet (which reads
    // "3/4" as text), and the rest of what a list gives.
    {"gl_value", kTransition, [](Src s, CsvRow& row) { CsvTwin(ShownFactor(s.r.lower), row); },
     true},
    {"gu_value", kTransition, [](Src s, CsvRow& row) { CsvTwin(ShownFactor(s.r.upper), row); },
     true},
    {"g_eff_value", kTransition, [](Src s, CsvRow& row) { CsvTwin(s.r.g_eff, row); }, true},
    {"G_value", kTransition, [](Src s, CsvRow& row) { CsvTwin(s.r.G, row); }, true},
    {"log_gf", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.list->log_gf, row); }, true},
    {"damping_rad", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.damping_rad, row); }, true},
    {"damping_stark", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.damping_stark, row); }, true},
    {"damping_waals", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.damping_waals, row); }, true},
    {"depth", kTransition, [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.depth, row); },
     true},
    {"reference", kTransition, [](Src s, CsvRow& row) { row.Text(s.r.list->listed.reference); },
     true},
    {"isotope", kTransition, [](Src s, CsvRow& row) { CsvMaybeInt(s.r.list->listed.isotope, row); },
     true},
    {"log_isotope_fraction", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.log_isotope_fraction, row); }, true},
    {"log_hyperfine_fraction", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.log_hyperfine_fraction, row); }, true},
    {"isotope2", kTransition,
     [](Src s, CsvRow& row) { CsvMaybeInt(s.r.list->listed.isotope2, row); }, true},
    {"isotope_shift", kTransition,
     [](Src s, CsvRow& row) { CsvMaybe(s.r.list->listed.isotope_shift_mA, row); }, true},
#define ZEEMAN_CSV_HYPERFINE(side, member)                                          \
  {#side "_hyperfine_shift", kTransition,                                           \
   [](Src s, CsvRow& row) { CsvMaybe(s.r.member.hyperfine_shift_mK, row); }, true}, \
      {#side "_nlte_index", kTransition,                                            \
       [](Src s, CsvRow& row) { CsvMaybeInt(s.r.member.nlte_index, row); }, true}
    ZEEMAN_CSV_HYPERFINE(lower, lower),
    ZEEMAN_CSV_HYPERFINE(upper, upper),
#undef ZEEMAN_CSV_HYPERFINE
    {"note", kLine, [](Src s, CsvRow& row) { row.Text(s.r.note); }, true},
    // The listed factors against the coupling's.
    {"lower_listed_g_check", kTransition,
     [](Src s, CsvRow& row) {
       if (const char* check = ListedCheckName(s.r.lower.listed_g_check)) row.Field(check);
     },
     true},
    {"upper_listed_g_check", kTransition,
     [](Src s, CsvRow& row) {
       if (const char* check = ListedCheckName(s.r.upper.listed_g_check)) row.Field(check);
     },
     true},
    {"listed_g_swapped", kTransition,
     [](Src s, CsvRow& row) { row.Field(s.r.list->listed_g_swapped ? "true" : "false"); }, true},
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

// Whether the header of the rows per line (`lines`) has column i: those
// not per component.
constexpr bool InHeader(int i, bool lines) {
  return !lines || kCsvColumns[i].needs != CsvNeeds::kComponent;
}

// The header of the first `count` columns (of a row per line: those of
// them not per component): the names joined by commas, with its LF and a
// NUL.
constexpr std::size_t CsvHeaderSize(int count, bool lines) {
  std::size_t size = 1;
  for (int i = 0; i < count; ++i) {
    if (InHeader(i, lines)) size += std::string_view(kCsvColumns[i].name).size() + 1;
  }
  return size;
}

template <int count, bool lines = false>
constexpr std::array<char, CsvHeaderSize(count, lines)> CsvHeaderText() {
  std::array<char, CsvHeaderSize(count, lines)> text{};
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const CsvColumn& col = kCsvColumns[i];
    if (!InHeader(i, lines)) continue;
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
constexpr auto kCsvLinesHeaderText = CsvHeaderText<kCsvBaseCount, true>();
constexpr auto kCsvListLinesHeaderText = CsvHeaderText<kCsvColumnCount, true>();

bool Has(const CsvSource& s, CsvNeeds needs) {
  switch (needs) {
    case CsvNeeds::kLine:
      return true;
    case CsvNeeds::kTransition:
      return s.r.read;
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
// component alone (CsvMemo::Components).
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
  kOwn,    // the components' own fields, written before (CsvMemo)
  kEach,   // written on each row
};
struct CsvSpan {
  CsvPiece kind;
  int from, to;
  std::size_t text_to;  // kFixed: the end of its text in the record's fixed text
};

// The rows of a record whose pieces are all copied (none kEach), written in
// place at the end of `out`: row i's pieces joined by commas, then its LF.
void CopiedRows(const CsvSpan* spans, int count, std::string_view fixed,
                const CsvMemo::Components* own,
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


// The memo's fields of the line's components, written where it has none;
// null where the memo is not used (a line not of a list).
const CsvMemo::Components* MemoComponents(const Line& line, CsvMemo* memo) {
  if (memo == nullptr || !line.list || !line.pattern) return nullptr;
  if (const CsvMemo::Components* got = memo->Find(line.pattern.get())) return got;
  CsvMemo::Components out;
  out.held = line.pattern;
  const std::vector<ZeemanComponent>& components = line.pattern->components;
  out.ends.reserve(components.size());
  CsvSource s{line, {}, {}};
  for (const ZeemanComponent& c : components) {
    s.c = &c;
    {
      CsvRow run(out.text);  // its text is in out.text once it is gone
      CsvPutColumns(s, kCsvOwnFrom, kCsvOwnTo, run);
    }
    out.ends.push_back(out.text.size());
  }
  return &memo->Keep(std::move(out));
}

// The term columns' texts: the terms, or the designations of a fixed line
// that does not parse (a list's: empty).
CsvSource SourceOf(const Line& line) {
  CsvSource s{line, DesignationOf(line.lower).term, DesignationOf(line.upper).term};
  if (!line.read) {
    if (line.list) {
      s.lower = s.upper = {};
    } else {
      s.lower = DesignationOf(line.lower).written.term;
      s.upper = DesignationOf(line.upper).written.term;
    }
  }
  return s;
}

// ---- the field part's columns (--regime) -----------------------------------

// The columns after the list's, in the header of a list with --regime.
constexpr const char* kRegimeColumns[] = {
    "regime", "verdict", "regime_ratio", "energies", "regime_reason", "Jl", "Ju", "ll", "lu",
    "offset", "group_sums_differ", "field_g_eff", "blend_g_eff", "lower_observed_g",
    "upper_observed_g"};

void CsvMaybeFinite(const std::optional<double>& v, CsvRow& row) {
  if (v && std::isfinite(*v)) {
    row.Number(*v);
  } else {
    row.Empty();
  }
}

// A component column of the CSV from a component at the field.
void FieldColumn(std::string_view name, const Line& line, const FieldComponent& c, CsvRow& row) {
  const ListData& p = *line.list;
  const bool delta = p.wavelength_A && p.field_G;
  if (name == "dM") return row.Int(c.dM);
  if (name == "Ml") return CsvExact(c.Ml, row);
  if (name == "Mu") return CsvExact(c.Mu, row);
  if (name == "shift_value") return row.Number(c.shift);
  if (name == "strength_value") return row.Number(c.strength);
  if (name == "delta_lambda" && delta) {
    return row.Number(FieldDeltaMilliA(p, c));
  }
  if (name == "component_wavelength" && delta) {
    return row.Number(ComponentWavelength(p, FieldDeltaMilliA(p, c)));
  }
  row.Empty();  // the exact shift and strength: not rational here
}

// The field part's columns of a row (all empty for a line without one).
void RegimeFields(const Line& line, const FieldComponent* c, CsvRow& row) {
  if (!line.field) {
    for (std::size_t i = 0; i < std::size(kRegimeColumns); ++i) row.Empty();
    return;
  }
  const FieldPattern& f = *line.field;
  row.Field(RegimeName(f.regime));
  if (f.verdict) {
    row.Field(FieldRegimeName(f.verdict->regime));
    CsvMaybeFinite(f.verdict->ratio, row);
  } else {
    row.Empty();
    row.Empty();
  }
  if (f.energies != nullptr) {
    row.Field(f.energies);
  } else {
    row.Empty();
  }
  if (f.reason.empty()) {
    row.Empty();
  } else {
    row.Text(f.reason);
  }
  if (c != nullptr) {
    CsvExact(c->Jl, row);
    CsvExact(c->Ju, row);
    if (f.hydrogenic) {
      row.Int(c->ll);
      row.Int(c->lu);
      row.Number(c->offset);
    } else {
      row.Empty();
      row.Empty();
      row.Empty();
    }
  } else {
    for (int i = 0; i < 5; ++i) row.Empty();
  }
  const bool given = !f.line.components.empty();
  if (given) {
    row.Field(f.sums_differ ? "true" : "false");
    row.Number(f.line.g_eff);
  } else {
    row.Empty();
    row.Empty();
  }
  CsvMaybeFinite(f.blend_g_eff, row);
  CsvMaybeFinite(f.lower_observed_g, row);
  CsvMaybeFinite(f.upper_observed_g, row);
}

// The rows of a list's line with the field part's columns: one per
// component of the pattern used (those at the field where it has them).
void AppendRegimeCsv(const Line& line, std::string& out) {
  const LevelDesignation& lower = DesignationOf(line.lower);
  const LevelDesignation& upper = DesignationOf(line.upper);
  CsvSource s{line, line.read ? std::string_view(lower.term) : std::string_view(),
              line.read ? std::string_view(upper.term) : std::string_view()};
  const std::vector<FieldComponent>* field =
      line.field && !line.field->line.components.empty() ? &line.field->line.components : nullptr;
  const std::vector<ZeemanComponent>& weak = ComponentsOf(line);
  const std::size_t rows = field ? field->size() : std::max<std::size_t>(weak.size(), 1);
  for (std::size_t i = 0; i < rows; ++i) {
    const FieldComponent* fc = field ? &(*field)[i] : nullptr;
    s.c = !field && i < weak.size() ? &weak[i] : nullptr;
    CsvRow row(out);
    for (const CsvColumn& col : kCsvColumns) {
      if (fc != nullptr && col.needs == CsvNeeds::kComponent) {
        FieldColumn(col.name, line, *fc, row);
      } else {
        CsvPut(col, s, row);
      }
    }
    RegimeFields(line, fc, row);
    row.End();
  }
}

std::string RegimeHeader() {
  std::string h(kCsvListHeaderText.data());
  h.pop_back();  // its LF
  for (const char* name : kRegimeColumns) {
    h += ',';
    h += name;
  }
  h += '\n';
  return h;
}

}  // namespace

const std::string& CsvRegimeHeader() {
  static const std::string header = RegimeHeader();
  return header;
}

void AppendRegimeCsvRows(const Line& line, std::string& out) {
  if (!line.list) return AppendCsv(line, out);
  AppendRegimeCsv(line, out);
}

const char* const kCsvHeader = kCsvHeaderText.data();
const char* const kCsvListHeader = kCsvListHeaderText.data();
const char* const kCsvLinesHeader = kCsvLinesHeaderText.data();
const char* const kCsvListLinesHeader = kCsvListLinesHeaderText.data();

const CsvMemo::Components* CsvMemo::Find(const Pattern* p) const {
  return FindInSlot(patterns_, p, kSlots);
}

const CsvMemo::Components& CsvMemo::Keep(Components components) {
  return KeepInSlot(patterns_, std::move(components), kSlots);
}

void AppendCsvLine(const Line& line, std::string& out) {
  const CsvSource s = SourceOf(line);
  const int end = line.list ? kCsvColumnCount : kCsvBaseCount;
  CsvRow row(out);
  for (int i = 0; i < end; ++i) {
    if (InHeader(i, true)) CsvPut(kCsvColumns[i], s, row);
  }
  row.End();
}

void AppendCsv(const Line& line, std::string& out, CsvMemo* memo) {
  const Line& r = line;
  CsvSource s = SourceOf(line);
  const std::vector<ZeemanComponent>& components = ComponentsOf(line);
  const int end = r.list ? kCsvColumnCount : kCsvBaseCount;
  if (components.empty()) {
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
  const CsvMemo::Components* own = MemoComponents(line, memo);
  const bool field_empty = !r.list || !r.list->field_G || !r.list->wavelength_A;
  std::array<CsvSpan, kCsvColumnCount> spans;
  int count = 0;
  std::string fixed;
  fixed.reserve(1024);
  s.c = &components.front();  // where a run per component is fixed, it is empty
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
  if (copied) return CopiedRows(spans.data(), count, fixed, own, components.size(), out);
  std::size_t own_start = 0;
  for (std::size_t i = 0; i < components.size(); ++i) {
    s.c = &components[i];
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
