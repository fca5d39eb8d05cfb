/*
 * Inverts ElementSymbol by a linear search.
 */
#include "select/species.h"

namespace zeeman {

int ElementNumber(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2) return 0;
  // Symbols of elements beyond 99 give 0.
  for (int z = 1; z <= 99; ++z) {
    if (ElementSymbol(z) == symbol) return z;
  }
  return 0;
}

}  // namespace zeeman
