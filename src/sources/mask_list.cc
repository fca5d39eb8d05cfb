/*
 * Turns the lines of a mask into list records, one per data line. FeedMask counts blank lines, '#'
 * lines and a leading line count as frame lines and passes the rest to ReadMaskLine, which decodes
 * the element code through ElementOfMaskCode. A line that does not read still leaves a record,
 * which carries the reason as its error.
 */
#include "sources/mask_list.h"

#include <cmath>
#include <optional>
#include <string>

#include "sources/list_fields.h"
#include "text/visible.h"

namespace zeeman {

std::optional<ElementCode> ElementOfMaskCode(double code) {
  if (!std::isfinite(code) || code < 1 || code >= 100) return std::nullopt;
  const double hundredths = std::round(code * 100);
  // The tolerance absorbs binary rounding: 26.01 gives 2601, so Z 26 and charge 1, while 26.015 is
  // half a unit off and is refused.
  if (std::fabs(code * 100 - hundredths) > 1e-6) return std::nullopt;
  const long h = static_cast<long>(hundredths);
  ElementCode e;
  e.z = static_cast<int>(h / 100);
  e.charge = static_cast<int>(h % 100);
  if (ElementSymbol(e.z).empty() || e.charge > e.z) return std::nullopt;
  return e;
}

bool IsMaskCount(std::string_view t) {
  return !t.empty() && t.size() <= 12 && t.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsMaskLine(std::string_view t) {
  const std::vector<std::string_view> w = ListWords(t);
  if (w.size() != 5 && w.size() != 6) return false;
  for (std::string_view x : w) {
    if (!ListNumber(x)) return false;
  }
  // Compared as text here, whereas ReadMaskLine compares the flag's value.
  return w.size() == 5 || w[5] == "0" || w[5] == "1";
}

std::string ReadMaskLine(std::string_view line, ListRecord& r) {
  const std::vector<std::string_view> w = ListWords(line);
  if (w.size() != 5 && w.size() != 6) {
    return "a mask's line has five or six numbers (wavelength, element code, depth, "
           "excitation, g_eff, use), not " + std::to_string(w.size());
  }
  static const char* const kNames[] = {"wavelength", "element code", "depth", "excitation",
                                       "g_eff", "use flag"};
  // The preset 1 marks a five-number line as used.
  double v[6] = {0, 0, 0, 0, 0, 1};
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::optional<double> n = ListNumber(w[i]);
    if (!n) return std::string("the ") + kNames[i] + " '" + VisibleText(w[i]) + "' is not a number";
    v[i] = *n;
  }
  if (!(v[0] > 0)) return "the wavelength must be positive";
  if (v[5] != 0 && v[5] != 1) return "the use flag must be 0 or 1";
  // A code of 0 passes both branches and leaves the species unset. Nothing is stored in r before
  // the last check that can fail.
  if (const std::optional<ElementCode> e = ElementOfMaskCode(v[1])) {
    r.species = std::string(ElementSymbol(e->z)) + " " + std::to_string(e->charge + 1);
  } else if (v[1] != 0) {
    return "the element code '" + VisibleText(w[1]) + "' names no element (26.01 is Fe II)";
  }
  r.wavelength = v[0];
  r.wavelength_unit = "nm";
  r.listed.depth = v[2];
  r.lower.energy = v[3];
  r.lower.energy_unit = "eV";
  r.listed_g_eff = v[4];
  r.used = v[5] != 0;
  return {};
}

void ListParser::FeedMask(std::string_view line, long number, std::vector<ListRecord>& out) {
  const std::string_view t = TrimBlanks(line);
  if (t.empty() || t[0] == '#') {
    ++frame_lines_;
    return;
  }
  // Only the first line that is neither blank nor a comment can be the count; a later lone number
  // is read as a mask line and fails.
  const bool count = !mask_count_ && IsMaskCount(t);
  mask_count_ = true;  // the count comes first, or not at all
  if (count) {
    ++frame_lines_;
    return;
  }
  ListRecord& r = out.emplace_back();
  StartRecord(r, number);
  r.lines = 1;
  if (std::string reason = ReadMaskLine(t, r); !reason.empty()) {
    r.error = ParseError(reason, {}, number);
  }
}

}  // namespace zeeman
