// One exported transition: what is computed for it, and its JSON and CSV
// forms, written through the writers of text/json_csv.h (which hold all
// escaping and quoting).
//
// JSON: one object per line (LF), no blanks between tokens, plain ASCII
// with every character outside printable ASCII written as a \u escape (the
// input's bytes above 0x7F are read as code page 866).  Exact values are
// strings ("4/3"); their float twins (`..._value`) are the shortest numbers
// that read back as the same double.  CSV: the columns of kCsvHeader, LF
// line ends, fields quoted where they hold a comma, a quote or a line end,
// text in UTF-8.  The header and every row come from one table of columns
// in export_record.cc: a column is one entry there (its name, which rows
// have a value, how the value is written).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components.h"
#include "core/pattern.h"
#include "core/report_runge.h"

namespace zeeman {

// The JSON members of a line list's level from "term" to "parity", as they
// depend on its designation alone (ListLevelMembers): those before "g", the
// g members (g, g_value and a null g's error) from g_from, those after from
// g_to, joined by commas.
struct LevelJson {
  std::string text;
  std::size_t g_from = 0, g_to = 0;
};

struct ExportLevel {
  std::string term;  // "2P3/2"
  ExactLevel exact;
  // Read from a line list (ListLevel, see sources/list_record.h); the rest of
  // this block is empty otherwise.  exact.problem is set where g is null,
  // `reason` then says why in full.
  std::string coupling;       // "LS", "JK", "LK", "JJ", "hydrogenic", "other"
  std::string configuration;  // as written
  std::string designation;    // the term as written (gfall: the label)
  std::string parity;         // "even", "odd", "unknown"
  std::string j;              // J as written; exact.J is set only with has_j
  bool has_j = false;
  bool has_ls = false;        // exact.L and exact.S hold the level's L and S
  std::optional<double> energy;
  std::string energy_unit;
  std::string_view energy_unit_json;  // its JSON value written before, or empty
  std::optional<double> listed_g;
  const char* g_source = nullptr;  // "LS", "JK", "LK", "JJ", "listed"; null without g
  bool g_listed = false;           // g is the list's factor (g_source "listed")
  std::string reason;              // why g is null
  // The level's members from "term" to "parity", written before (a memo's
  // text, see sources/list_record.h): when set, the JSON puts them as they
  // stand, with the g members written afresh where g_listed, and the texts
  // above (term to parity, j) are not read and may be empty.
  const LevelJson* json = nullptr;
};

// The CSV fields of a record's components that depend on the component
// alone (the columns from "dM" to "strength_value"), one run per component
// in the order of the record's components: run i is text[ends[i - 1],
// ends[i]) (from 0 for the first), its fields joined by commas.
struct ComponentsCsv {
  std::string text;
  std::vector<std::size_t> ends;
};

// What a line list adds to a record (ListRecordToExport fills it).
struct ListPart {
  const char* format = nullptr;  // FormatName
  std::string species;
  std::optional<double> wavelength;
  std::string wavelength_unit;  // UTF-8: "Å air", "nm vacuum", "cm⁻¹"
  std::string_view wavelength_unit_json;  // its JSON value written before, or empty
  std::optional<double> wavelength_A;  // the same in Å (air or vacuum as given)
  std::optional<double> listed_g_eff;
  bool gfall = false;  // listed_g_even and listed_g_odd are fields
  std::optional<double> listed_g_even, listed_g_odd;
  const char* transition = "unknown";  // LineKindName
  std::optional<double> delta_lambda_per_kG;  // mÅ per kG
  const char* g_eff_source = nullptr;  // "listed" where g_eff is the list's mean factor
  bool has_G = false;                  // G is set (g_eff: has_factors or g_eff_source)
  bool has_field = false;              // per component delta_lambda and wavelength
  double field_G = 0;
  std::string error;  // the record's error (read error or why no pattern); empty for none
  std::string comment;
  // The JSON members from "components" to "G_value", and the "runge"
  // member, written before (a memo's text; see sources/list_record.h); when
  // set, the record's components are not read.
  const std::string* pattern_json = nullptr;
  const std::string* runge_json = nullptr;
  // The fields of the record's components that depend on them alone,
  // written before (a memo's text, see sources/list_record.h): when set, it
  // holds a run for each of the record's components, and AppendCsv puts
  // them as they stand.
  const ComponentsCsv* components_csv = nullptr;
};

struct ExportRecord {
  long line = 0;            // line number in the file, or the --line position
  std::string text;         // the line as read (code page 866) or the --line text
  const char* parse_error = nullptr;  // the line did not parse: nothing else is set
  ExportLevel lower, upper;
  std::vector<ZeemanComponent> components;
  bool has_factors = false;  // g_eff and G are set (of a list record: g_eff; see ListPart)
  Rat g_eff, G;
  bool has_runge = false;
  TIRunge runge;
  Error error;  // why there are no components (its reason; ok: none)
  std::optional<ListPart> list;  // a record of a line list
};

// The record of a transition from its quantum numbers.
void RecordFromLevels(const Transition& t, ExportRecord& r);

// The components, g_eff and G of the record's two exact levels, unless
// r.error already says why there are none; a value that leaves the 64-bit
// range leaves no components and says so in r.error.  Sets has_factors.
void PatternOfLevels(ExportRecord& r);

// The record of one line of a file: its designations parsed by ParseLevel,
// or the reason why they do not parse.
void RecordFromLine(long line, std::string_view text, ExportRecord& r);

// Appends the record's JSON line (with its LF).
void AppendJson(const ExportRecord& r, std::string& out);

// The members of a line list's level from "term" to "parity" (the level's
// own json not read), as ExportLevel::json takes them.
void ListLevelMembers(const ExportLevel& l, LevelJson& out);

// The members of a list record's JSON from "components" to "G_value", and
// its "runge" member, each as JsonWriter::Members takes them (without
// --field: the components then depend on the levels alone).
void ListPatternMembers(const ExportRecord& r, std::string& out);
void ListRungeMember(const ExportRecord& r, std::string& out);

// The CSV fields of the record's components that depend on them alone, as
// ListPart::components_csv takes them.
void ListComponentsCsv(const ExportRecord& r, ComponentsCsv& out);

// The CSV header line (with its LF), and the rows of one record (with
// theirs): one per component, or one with the component columns empty.
// kCsvHeader has the columns of KAPTST.DAT's records and --line;
// kCsvListHeader those and the line lists' columns after them, which the
// records of a list fill (AppendCsv writes the columns that fit the record).
extern const char* const kCsvHeader;
extern const char* const kCsvListHeader;
void AppendCsv(const ExportRecord& r, std::string& out);

// A component's wavelength shift in mÅ at the field (gauss) for a line at
// lambda_A Å: -4.6686e-10 * lambda^2 * B * shift.
double DeltaLambdaMilliA(double lambda_A, double field_G, double shift);
inline constexpr double kLorentzMilliAPerKG = 4.6686e-7;  // mÅ / (Å^2 kG)

}  // namespace zeeman
