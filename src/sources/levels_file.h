// Energy-level tables as the atomic databases export them: one level a
// row, the columns named in a header row (Configuration, Term, J, Level
// (cm-1), and where given Lande), either tab-separated with every cell in
// double quotes, or comma-separated with cells as ="..." or "..." or bare.
// The columns are found by their names, in any order; other columns are
// ignored.
//
// Contract: ParseLevelsText gives one row per level line (blank lines
// skipped), with its line number; a cell's quotes and the ="..." form are
// taken off.  An energy is read from its cell with brackets, '?', and a
// "+x"-like unknown offset stripped (the spacings of a term are what the
// field needs); a cell without a number gives none.  The Lande cell, where
// the column is there, likewise.  An Error names the header's missing
// column, or a text without a header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zeeman {

struct LevelsRow {
  long line = 0;
  std::string configuration, term, j;
  std::optional<double> energy;  // cm^-1
  std::optional<double> lande;   // the observed factor
};

Result<std::vector<LevelsRow>> ParseLevelsText(std::string_view text);

// The number at the start of an energy or factor cell, as described above.
std::optional<double> LevelsNumber(std::string_view cell);

}  // namespace zeeman
