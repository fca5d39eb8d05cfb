// One spectral line as the program knows it: where it was read, its two
// levels, what a line list adds, its pattern and factors, and why any of
// that is missing.  Every reader fills a Line (sources/), every output reads
// one (sinks/, figure/, the viewer, the Python module).  No output's text is
// kept in it: an output that caches text keeps its own cache.
//
// A Line is a plain value.  What a level's designation gives and the
// pattern are held through shared pointers to constant parts: a line list
// names the same level, and the same pair of levels, in many lines, and a
// reader gives those lines one part (sources/line_builder.h keeps them).  A
// part never changes once made, so sharing it is the same as copying it, and
// an output may tell parts apart by their address while it holds them.
//
// Contract:
//  - read false: the line did not parse; `error` says why, and of the rest
//    only the origin, the levels' designations as written and a list's data
//    (`list`) are set;
//  - read true: both levels are set; `error` is ok() or says why the line
//    has no pattern, or lacks a part of it (a level without a factor, J
//    that allow no line, components of a J beyond 64-bit arithmetic);
//  - `note` says what a line lacks where nothing failed (the short format
//    lists no designations, so the line has no pattern; a damping, depth or
//    isotope column that does not read is left out); it never sets `error`;
//  - the pattern is that of the levels' J and factors (with the report's
//    merged pattern beside it where the report has one), g_eff and G its
//    effective factors, or, of a list that gives no levels, g_eff the
//    list's mean factor (g_eff_source "listed");
//  - texts are as read (code page 866 for a fixed line's bytes; a list's
//    texts and units UTF-8, its sources having read Latin-1 where a field
//    is not valid UTF-8), reasons in plain ASCII words.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/bigrat.h"
#include "core/components.h"
#include "core/coupling.h"
#include "core/designation.h"
#include "core/listed_g.h"
#include "field/paschen_back.h"
#include "core/pattern.h"
#include "core/rational.h"
#include "core/transition.h"

namespace zeeman {

// The formats an input comes in (sources/lists.h reads them).
enum class ListFormat { kValdLong, kValdShort, kGfall, kTermPairs, kFixed, kMask };

// The name of a format, as --format takes it and a list's lines carry it:
// "vald-long", "vald-short", "gfall", "term-pairs", "fixed", "mask".
const char* FormatName(ListFormat format);

// The format of a --format name (one of FormatName's), or none.
std::optional<ListFormat> ParseFormatName(std::string_view name);

// Where a line came from.
struct LineOrigin {
  std::string file;     // the input's name ("-": standard input); empty for a --line
  long number = 0;      // the line of the file where it starts, or the --line's place
  ListFormat format = ListFormat::kFixed;  // a --line text: kTermPairs
  bool command_line = false;               // a --line text
  std::string text;     // the line as read, or the --line text; a VALD record: empty
};

// The words of a line whose exact values leave the 64-bit range.
inline constexpr char kBeyond64Bits[] = "the exact values leave the 64-bit range";

// The error of a line at its origin: "FILE:N" (a --line: "--line N") and
// the reason, as standard error says it.
Error ErrorAt(const LineOrigin& origin, std::string_view reason);

// A level's designation as the input writes it.
struct WrittenLevel {
  std::string coupling;       // a list's coupling code ("LS", "JK"), or empty
  std::string configuration;  // "3d6.(3F2).4s.4p.(3P*)", or empty
  std::string term;           // a list's term ("z5D*", "2[3/2]*"), a --line's symbol,
                              // or a fixed line's columns (code page 866)
  std::string label;          // gfall: the label field, blanks trimmed
  std::string j;              // J as written ("2.0", "3/2"), or empty
};

// What a level's designation gives once read, as the outputs show it.
struct LevelDesignation {
  WrittenLevel written;
  bool read = false;  // the designation was read (otherwise `reason` says why not)
  CoupledLevel momenta;       // the coupling and its quantum numbers
  std::string coupling;       // its name ("LS", "JK", ...), or the code as written
  std::string configuration;  // as read (as written where not read)
  std::string designation;    // the term as written (gfall: the label)
  Parity parity = Parity::kUnknown;
  std::string term;           // "2P3/2" where L and S are known, else `designation`
  std::optional<Rat> J;
  std::optional<Rat> L, S;    // where the coupling has them (LS)
  std::optional<BigRat> g;    // the exact factor of its coupling
  const char* g_source = nullptr;  // the coupling's name where g is set
  std::string reason;              // why g is none
  // Where g is set: the coupling's factor at gs = 2 and at the electron's,
  // which a listed factor is checked against.
  std::optional<CouplingSpan> g_span;
};

// One of a line's two levels: its designation, and what the line gives of
// it besides.
struct LineLevel {
  // Null for a level the line does not give (the short format lists none).
  std::shared_ptr<const LevelDesignation> designation;
  // The factor the line's pattern is computed with: the designation's, or
  // the list's own (g_source "listed", with --g listed).
  std::optional<BigRat> g;
  const char* g_source = nullptr;  // "LS", "JK", "LK", "JJ", "listed"; null without g
  std::optional<double> energy;
  std::string energy_unit;         // "eV", "cm⁻¹"
  std::optional<double> listed_g;  // the list's factor
  // gfall: the level's hyperfine shift (mK, to be added to the energy) and
  // its non-LTE level index, where listed.
  std::optional<double> hyperfine_shift_mK;
  std::optional<int> nlte_index;
  // The listed factor against the designation's (core/listed_g.h).
  ListedCheck listed_g_check = ListedCheck::kNone;
};

// The level's energy in eV: as listed, or a listed cm⁻¹ converted; none
// without an energy or with another unit.
std::optional<double> EnergyEV(const LineLevel& level);

// The level's designation; an empty one where none is set.
inline const LevelDesignation kNoDesignation{};
inline const LevelDesignation& DesignationOf(const LineLevel& level) {
  return level.designation ? *level.designation : kNoDesignation;
}

// The name of the level's parity ("even", "odd", "unknown"); empty for a
// level without a designation.
const char* ParityText(const LineLevel& level);

// The factor the CSV shows for a level: its g, or none (an empty cell) for
// a level without one, the short format's included, as the JSON says null.
std::optional<BigRat> ShownFactor(const LineLevel& level);

// Why the level has no factor (its designation's reason); empty with one.
const std::string& NoFactorReason(const LineLevel& level);

// What a list gives of a line beyond its species, wavelength and Landé
// factors, as listed (none where the list has no such column or leaves it
// empty).  The damping constants are the lists' logarithms: log10 of the
// radiative width (s⁻¹), of the Stark width per electron and of the van der
// Waals width per hydrogen atom (s⁻¹ cm³); a positive Waals value of VALD
// is the packed σ.α of ABO theory, given as it is.
struct ListedFields {
  std::optional<double> damping_rad, damping_stark, damping_waals;
  std::optional<double> depth;  // VALD "extract stellar": the central depth
  std::string reference;        // the references, as written (quotes dropped)
  // gfall: the isotope, the log of its fractional abundance, the log of the
  // hyperfine component's fraction, the second isotope (a molecule's) and
  // the isotope shift of the wavelength in mÅ.
  std::optional<int> isotope, isotope2;
  std::optional<double> log_isotope_fraction, log_hyperfine_fraction;
  std::optional<double> isotope_shift_mA;
};

// An element and its charge, as a species names them ("Fe 2": Z 26,
// charge 1); the lists' element code is z + charge / 100 (26.01).
struct ElementCode {
  int z = 0;
  int charge = 0;
  double code() const { return z + charge / 100.0; }
};

// The symbol of element `z` ("Fe" for 26), or empty outside 1 ... 99.
std::string_view ElementSymbol(int z);

// The atomic number of an element symbol ("Fe": 26), case as written
// ("fe" is none); 0 for none.
int ElementNumber(std::string_view symbol);

// The element of a species written as symbol and spectrum number ("Fe 1",
// "Ca 2"); none for anything else (a molecule, a missing number).
std::optional<ElementCode> ElementOf(std::string_view species);

// What a line list gives of a line besides its levels.
struct ListData {
  std::string species;               // "Fe 1"
  std::optional<double> wavelength;  // in wavelength_unit
  std::string wavelength_unit;       // "Å air", "nm vacuum", "cm⁻¹"
  std::optional<double> wavelength_A;  // the same in Å (air or vacuum as given)
  std::optional<double> listed_g_eff;
  bool gfall = false;                // listed_g_even and listed_g_odd are its fields
  std::optional<double> listed_g_even, listed_g_odd;
  std::optional<double> log_gf;
  ListedFields listed;
  LineKind kind = LineKind::kUnknown;  // the electric-dipole verdict
  bool listed_g_swapped = false;     // the two listed factors look swapped
  std::optional<double> delta_lambda_per_kG;  // mÅ per kG, of g_eff
  std::optional<double> field_G;     // the field (gauss) the components are given at
  std::string comment;
  std::optional<bool> used;          // a mask's use flag (1: used)
};

// The report's merged pattern of a transition (core/report_runge.h), at its
// size: entries [0, npi) pi, the rest sigma, at shift[i] / shift_den with
// intensity inten[i] / inten_den.
struct MergedPattern {
  int npi = 0;
  std::vector<std::int64_t> shift, inten;
  std::int64_t shift_den = 1, inten_den = 1;
};

// The entries a TIRunge holds, and the record again (for the report's
// routines and the figure's notation).
MergedPattern MergedOf(const TIRunge& p);
void RungeOf(const MergedPattern& p, TIRunge& out);

// The regime a pattern is computed in.  The weak field: every component's
// shift is linear in B (the anomalous Zeeman effect), its values exact.
// Paschen-Back: the levels of the terms mixed by the field
// (field/paschen_back.h), the components' values doubles.
enum class Regime { kWeakField, kPaschenBack };

struct Pattern {
  Regime regime = Regime::kWeakField;
  std::vector<ZeemanComponent> components;  // ordered as ZeemanComponents orders them
  std::optional<MergedPattern> runge;       // the report's, where it has one
};

// A line's pattern at the field beyond the weak field (with --regime): the
// regime its components are given in, the verdict, and where the terms'
// energies came from.  With the weak field, the components are the
// pattern's (`components` empty) and `reason` says why it was used where it
// was not chosen by the verdict or asked for.
struct FieldPattern {
  Regime regime = Regime::kWeakField;
  std::optional<RegimeVerdict> verdict;  // none where the energies are not known
  const char* energies = nullptr;        // "levels", "list", "command line", "Dirac", "one level"
  std::string reason;                    // why the weak field is given; empty otherwise
  FieldLine line;                        // kPaschenBack: its components, sums and g_eff
  bool sums_differ = false;              // a group of the line does not sum to 1
  bool hydrogenic = false;               // a blend of the (n, l) terms of two shells
  std::optional<double> blend_g_eff;     // hydrogenic: the weak-field g_eff of the blend
  std::optional<double> lower_observed_g, upper_observed_g;  // a levels file's Lande g
  std::optional<LsTerm> lower_term, upper_term;  // a multiplet's terms where known
  Rat gs{2, 1};                                  // the spin factor they were taken with
};

struct Line {
  LineOrigin origin;
  bool read = false;
  LineLevel lower, upper;
  std::optional<ListData> list;             // a line list's line (or a --line read as one)
  std::shared_ptr<const Pattern> pattern;   // null: no components and no merged pattern
  std::optional<BigRat> g_eff, G;
  const char* g_eff_source = nullptr;       // "listed": g_eff is the list's mean factor
  Error error;
  // What the line lacks without anything having failed (the short format
  // has no designations, so no pattern; a listed column that does not read
  // and was left out): a remark, never an error.
  std::string note;
  std::shared_ptr<const FieldPattern> field;  // with --regime only
};

// The line's components: its pattern's, or none.
inline const std::vector<ZeemanComponent> kNoComponents{};
inline const std::vector<ZeemanComponent>& ComponentsOf(const Line& line) {
  return line.pattern ? line.pattern->components : kNoComponents;
}

// The level as the exact computations take it (core/components.h): J, L
// and S (0 where not known), its factor, and a problem where it has none.
ExactLevel ExactOf(const LineLevel& level);

// The report's quantum numbers of the line's levels (J, L, S as Reals; 0
// where not known): the report's own routines take them.
Transition TransitionOf(const Line& line);

// The pattern of the line's two levels as the fixed columns and --line give
// it: unless line.error already says why there is none, the components, g_eff
// and G, all or none (a value that leaves the 64-bit range leaves none and
// says so in line.error); with `runge`, the report's merged pattern of the
// levels' quantum numbers where the report has one.
void PlainPattern(Line& line, bool runge);

// The term "2P3/2" of J, L and S: the multiplicity, the letter of L ('?'
// outside S ... L), J.
std::string TermText(Rat J, Rat L, Rat S);

// Whether the list's wavelength is one in air ("Å air", "nm air").
bool InAir(const ListData& list);

// A component's wavelength shift in mÅ at the list's field for the line at
// its wavelength (both set): -n * kLorentzMilliAngstromPerGauss * lambda^2 *
// B * shift, n the index of air for a wavelength in air, else 1
// (core/splitting.h; never -0).
double DeltaLambdaMilliA(const ListData& list, double shift);

// The same of a component at the field (field/paschen_back.h): its shift
// and, in a hydrogenic blend, its line's offset from the blend's mean.
double FieldDeltaMilliA(const ListData& list, const FieldComponent& c);

// "weak", "paschen-back": the regime as --regime names it.
const char* RegimeName(Regime r);

// The wavelength of a component shifted by delta_mA, in the list's unit: Å
// and nm shifted, a wavenumber as 1e8 / (lambda + delta).
double ComponentWavelength(const ListData& list, double delta_mA);

}  // namespace zeeman
