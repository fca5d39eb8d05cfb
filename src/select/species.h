// The species of a line list's line as the selection and the mask take it:
// "Fe 2" is iron once ionised (VALD and gfall write the spectrum's number,
// 1 for the neutral atom).  The element code of a mask is Z + (spectrum -
// 1) / 100, so Fe II is 26.01.
//
// Pure: no input or output.
#pragma once

#include <optional>
#include <string_view>

namespace zeeman {

struct Species {
  int z = 0;        // the element's atomic number; 0 for a molecule
  int spectrum = 0;  // 1 for the neutral atom, 2 once ionised, ...
  bool atom() const { return z > 0; }
  bool hydrogen() const { return z == 1; }
};

// The species of a list's text: an element symbol, blanks, the spectrum's
// number ("Fe 1", "H 1", "Eu 2"); a molecule ("TiO 1", "CH 1") has z 0.
// None for a text that is neither.
std::optional<Species> ParseSpecies(std::string_view text);

// The atomic number of an element symbol ("Fe": 26), case as written
// ("fe" is none); 0 for none.
int ElementNumber(std::string_view symbol);

// Z + (spectrum - 1) / 100.
double ElementCode(const Species& s);

// The species of an element code of a mask (26.01: Fe 2); none where the
// code has no element or more than two places.
std::optional<Species> SpeciesOfCode(double code);

}  // namespace zeeman
