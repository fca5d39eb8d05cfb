// The one enumeration of LS levels that the sweeps of the tests share.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/lande.h"
#include "core/pattern.h"

namespace zeeman {

struct Level {
  int twoJ, l, twoS;
  Real J, L, S, G;
  TFrac F;
};

// Every level that designations with multiplicities [mult_from, mult_to],
// letters [l_from, l_to] and J numerators up to 99 (whole or halved) give
// and CheckJLS accepts, with its factor as a Real and as a fraction; ordered
// by multiplicity, L, J.
inline std::vector<Level> LsLevels(int mult_from, int mult_to, int l_from, int l_to) {
  std::vector<Level> out;
  for (int m = mult_from; m <= mult_to; ++m) {
    for (int l = l_from; l <= l_to; ++l) {
      for (int twoJ = 0; twoJ <= 198; ++twoJ) {
        Level v{twoJ, l, m - 1, twoJ / 2.0, Real(l), (m - 1) / 2.0, 0, {0, 1}};
        const Result<Real> G = LandeG(v.J, v.L, v.S);
        if (!G.ok()) continue;
        const Result<TFrac> F = LandeFrac(v.J, v.L, v.S);
        EXPECT_TRUE(F.ok());
        v.G = *G;
        v.F = F.value_or(v.F);
        out.push_back(v);
      }
    }
  }
  return out;
}

}  // namespace zeeman
