// The regime of a list's line at the field (--regime): where its terms'
// J levels and their energies are known, the verdict (field/paschen_back.h)
// and, as the mode asks, the Paschen-Back pattern of the line or the weak
// field's; hydrogenic lines (levels "n=2") as blends of their (n, l) terms.
//
// The energies of a term come, in this order, from
//   - a levels file (--levels, sources/levels_file.h): a term is matched by
//     its configuration and term symbol (blanks dropped); where none
//     matches, by the symbol alone when the file has it in one
//     configuration only, and for a line without a configuration (a term
//     pair) by the symbol's lowest term in the file;
//   - the list itself: the levels of lines of the same species,
//     configuration and term, with their energies (a first pass over the
//     file gathers them);
//   - the command line (--energies "5P=E1,E2,E3": the energies in cm^-1 of
//     J = |L - S| upwards, for the terms of that multiplicity and letter).
// A term of one J level needs none.  Where a term's levels are not all
// known, or the line is not one of LS coupling, the record's field part
// says why and the weak-field pattern stands.
//
// Contract of ApplyRegime: a line that was read and has a list's data gets
// a field part (Line::field); other lines are left alone.  Its energies'
// source is named, the verdict set where the energies are known; the regime
// used is Paschen-Back with mode kPaschenBack, or with kAuto where the
// verdict is not the weak field; the weak field otherwise and wherever the
// Paschen-Back pattern cannot be had (with the reason).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.h"
#include "core/rational.h"
#include "line/line.h"

namespace zeeman {

enum class RegimeMode { kWeak, kPaschenBack, kAuto };

// The mode of a --regime name ("weak", "paschen-back", "auto"), or none.
std::optional<RegimeMode> ParseRegimeName(std::string_view name);

// The J levels of one term: energy (cm^-1) and observed factor by 2J.
struct TermLevels {
  std::map<int, double> energy;
  std::map<int, double> lande;
};

struct RegimeOptions {
  RegimeMode mode = RegimeMode::kWeak;
  // A levels file's terms by configuration and symbol, and by the symbol
  // alone: its lowest term (`ambiguous`: a symbol of several).
  std::unordered_map<std::string, TermLevels> levels, levels_by_symbol;
  std::set<std::string> ambiguous;
  std::string levels_species;  // lines of other species do not use the file; empty: all
  std::unordered_map<std::string, TermLevels> list;     // by species, configuration, symbol
  std::unordered_map<std::string, TermLevels> command;  // by "2S+1" and letter, "5P"
};

// The symbol of an LS term as written: its prefix letters, the
// multiplicity, the letter and "*" where marked odd ("z 5F*" and "z5Fo" as
// "z5F*"), whatever follows ignored; empty for another form ("2[3/2]*",
// "Limit", "n=3").
std::string TermSymbolKey(std::string_view term);

// Adds a levels file's text; an Error for one that does not read.
Error AddLevelsText(std::string_view text, RegimeOptions& options);

// Adds the levels of a list's line that carry their energies.
void AddListLevels(const Line& line, RegimeOptions& options);

// Adds one --energies text "5P=86625.757,86627.778,86631.454"; an Error
// whose reason says what is wrong.
Error AddEnergiesText(std::string_view text, RegimeOptions& options);

// Sets line.field (see above) at the field (gauss) with the factor gs.
void ApplyRegime(const RegimeOptions& options, double field_G, Rat gs, Line& line);

}  // namespace zeeman
