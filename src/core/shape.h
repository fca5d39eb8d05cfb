// Pieces shared by the real and the integer Runge pattern: the guards on the
// J values and factors, and the merging of coincident neighbours.  Internal
// to the pattern computation.
#pragma once

#include "core/pattern.h"

namespace zeeman {

// True when 2x is a whole number: 2x minus 2x rounded is 0.  False for NaN
// and the infinities.
bool IsHalfWhole(Real x);

// True when both factors lie in [-2, 5] (the bounds pass; NaN does not).
bool FactorsInRange(Real GL, Real GU);

// The silent checks on the J values, once both are whole or half-whole:
// JU - JL rounded is -1, 0 or +1 and JU - JL is whole; the transition has at
// least one sigma entry (so not JL = JU = 0, and no negative J); and the
// entries before merging fit kMaxEntries.  On true sets dJ to JU - JL.
bool ShapeFits(Real JL, Real JU, int& dJ);

// Collapses each run of neighbours in [begin, end) that `same` finds equal
// into the run's first entry (which keeps its own shift and collects the
// intensities, added in order), and moves the surviving entries to start at
// `out` (out <= begin).  Returns the index after the last one written.
template <typename T, typename Same>
int MergeNeighbours(T* shift, T* inten, int begin, int end, int out,
                    Same same) {
  if (begin >= end) return out;
  shift[out] = shift[begin];
  inten[out] = inten[begin];
  for (int r = begin + 1; r < end; ++r) {
    if (same(shift[out], shift[r])) {
      inten[out] += inten[r];
    } else {
      ++out;
      shift[out] = shift[r];
      inten[out] = inten[r];
    }
  }
  return out + 1;
}

}  // namespace zeeman
