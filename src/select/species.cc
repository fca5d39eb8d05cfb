#include "select/species.h"

#include <cmath>

namespace zeeman {

int ElementNumber(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2) return 0;
  for (int z = 1; z <= 99; ++z) {
    if (ElementSymbol(z) == symbol) return z;
  }
  return 0;
}

std::optional<ElementCode> ElementOfCode(double code) {
  if (!std::isfinite(code) || code < 1 || code >= 100) return std::nullopt;
  const double hundredths = std::round(code * 100);
  if (std::fabs(code * 100 - hundredths) > 1e-6) return std::nullopt;
  const long h = static_cast<long>(hundredths);
  ElementCode e;
  e.z = static_cast<int>(h / 100);
  e.charge = static_cast<int>(h % 100);
  if (ElementSymbol(e.z).empty() || e.charge > e.z) return std::nullopt;
  return e;
}

}  // namespace zeeman
