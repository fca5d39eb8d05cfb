/*
 * Turns the text of an exported level table into rows, one pass from top to bottom. The first line
 * that isn't blank serves as the header: it fixes both the separator and the position of each
 * column for the rest of the text. Later lines are cut into unquoted cells and looked up through
 * those positions, and the energy and factor cells go through the number reader. Header problems
 * end the parse with an error, while a short row or an unreadable number only leaves fields empty.
 */
#include "sources/levels_file.h"

#include <array>

#include "sources/list_fields.h"

namespace zeeman {

namespace {

// A cell without its blanks, its ="..." or "..." quotes (a doubled quote
// inside stands for one).
std::string Unquoted(std::string_view cell) {
  cell = TrimTrailingBlanks(TrimLeadingBlanks(cell));
  if (cell.size() >= 3 && cell[0] == '=' && cell[1] == '"') cell.remove_prefix(1);
  if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return std::string(cell);
  cell = cell.substr(1, cell.size() - 2);
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    out += cell[i];
    // Skips the second quote of a pair, so a""b comes out as a"b.
    if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
  }
  return out;
}

// The cells of a line: split at tabs, or at commas outside quotes.
std::vector<std::string> Cells(std::string_view line, bool tabs) {
  std::vector<std::string> out;
  std::size_t from = 0;
  bool quoted = false;
  // Runs one step past the last character so that the final cell is pushed too; "a," gives two
  // cells, the second empty.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const bool end = i == line.size();
    const char c = end ? '\0' : line[i];
    // A doubled quote flips this twice, so commas after it are still taken as inside the cell.
    if (!end && c == '"') quoted = !quoted;
    if (end || (tabs ? c == '\t' : (c == ',' && !quoted))) {
      out.push_back(Unquoted(line.substr(from, i - from)));
      from = i + 1;
    }
  }
  return out;
}

// The order must match names[] in ParseLevelsText, whose loop takes kConfiguration to kLevel as
// the required columns.
enum Column { kConfiguration, kTerm, kJ, kLevel, kLande, kColumns };

// The index of each named column in the header (-1: not there).
std::array<int, kColumns> HeaderColumns(const std::vector<std::string>& header) {
  std::array<int, kColumns> at;
  at.fill(-1);
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string_view h = header[i];
    const int index = static_cast<int>(i);
    if (h == "Configuration") at[kConfiguration] = index;
    if (h == "Term") at[kTerm] = index;
    if (h == "J") at[kJ] = index;
    // The first heading starting with "Level" wins; for the other columns a later match replaces
    // an earlier one.
    if (h.rfind("Level", 0) == 0 && at[kLevel] < 0) at[kLevel] = index;
    if (h.rfind("Lande", 0) == 0 || h.rfind("Landé", 0) == 0) at[kLande] = index;
  }
  return at;
}

// The view points into cells, so it must not outlive that vector.
std::string_view CellAt(const std::vector<std::string>& cells, int at) {
  if (at < 0 || static_cast<std::size_t>(at) >= cells.size()) return {};
  return cells[static_cast<std::size_t>(at)];
}

}  // namespace

std::optional<double> LevelsNumber(std::string_view cell) {
  cell = TrimTrailingBlanks(TrimLeadingBlanks(cell));
  while (!cell.empty() && (cell.front() == '[' || cell.front() == '(')) cell.remove_prefix(1);
  std::size_t end = 0;
  while (end < cell.size()) {
    const char c = cell[end];
    // A plus sign counts only right after an exponent letter: "1e+5" is kept whole, while "12.5+x"
    // stops at "12.5".
    const bool number_char = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' ||
                             (c == '+' && end > 0 && (cell[end - 1] == 'e' || cell[end - 1] == 'E'));
    if (!number_char) break;
    ++end;
  }
  if (end == 0) return std::nullopt;
  return TrimmedListNumber(cell.substr(0, end));
}

Result<std::vector<LevelsRow>> ParseLevelsText(std::string_view text) {
  std::vector<LevelsRow> rows;
  std::array<int, kColumns> at{};
  bool header = false, tabs = false;
  long number = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before blank lines are skipped, so that row numbers match the file's lines.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlankText(line)) continue;
    if (!header) {
      tabs = line.find('\t') != std::string_view::npos;
      at = HeaderColumns(Cells(line, tabs));
      const char* names[] = {"Configuration", "Term", "J", "Level (cm-1)"};
      for (int c = kConfiguration; c <= kLevel; ++c) {
        if (at[static_cast<std::size_t>(c)] < 0) {
          return ParseError(std::string("the levels' header has no column ") + names[c], {}, number);
        }
      }
      header = true;
      continue;
    }
    const std::vector<std::string> cells = Cells(line, tabs);
    LevelsRow row;
    row.line = number;
    row.configuration = CellAt(cells, at[kConfiguration]);
    row.term = CellAt(cells, at[kTerm]);
    row.j = CellAt(cells, at[kJ]);
    row.energy = LevelsNumber(CellAt(cells, at[kLevel]));
    if (at[kLande] >= 0) row.lande = LevelsNumber(CellAt(cells, at[kLande]));
    rows.push_back(std::move(row));
  }
  if (!header) return ParseError("the levels file has no header line");
  return rows;
}

}  // namespace zeeman
