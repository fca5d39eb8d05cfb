#include "select/species.h"

#include <cmath>

#include "sources/list_fields.h"

namespace zeeman {

int ElementNumber(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2) return 0;
  for (int z = 1; z <= 99; ++z) {
    if (ElementSymbol(z) == symbol) return z;
  }
  return 0;
}

std::optional<Species> ParseSpecies(std::string_view text) {
  const std::vector<std::string_view> words = ListWords(text);
  if (words.size() != 2) return std::nullopt;
  int spectrum = 0;
  for (char c : words[1]) {
    if (c < '0' || c > '9' || spectrum > 1000) return std::nullopt;
    spectrum = spectrum * 10 + (c - '0');
  }
  if (spectrum < 1) return std::nullopt;
  const std::string_view name = words[0];
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9')) return std::nullopt;
  }
  Species s;
  s.spectrum = spectrum;
  s.z = ElementNumber(name);  // a molecule ("TiO", "C2") is no element's symbol
  return s;
}

double ElementCode(const Species& s) { return s.z + (s.spectrum - 1) / 100.0; }

std::optional<Species> SpeciesOfCode(double code) {
  if (!std::isfinite(code) || code < 1 || code >= 100) return std::nullopt;
  const double hundredths = std::round(code * 100);
  if (std::fabs(code * 100 - hundredths) > 1e-6) return std::nullopt;
  const long h = static_cast<long>(hundredths);
  Species s;
  s.z = static_cast<int>(h / 100);
  s.spectrum = static_cast<int>(h % 100) + 1;
  if (ElementSymbol(s.z).empty()) return std::nullopt;
  return s;
}

}  // namespace zeeman
