// Records of the pattern computation.
//
// A Zeeman pattern is symmetric about zero, and both pattern records hold one
// half of it: every entry stands for a line at +position and one at -position,
// each of the entry's intensity, except a pi entry at position exactly 0,
// which stands for a single line.  Entries [0, NPI) are pi components,
// entries [NPI, NCOMP) sigma components of one circular polarisation.
// Entries from NCOMP on have no meaning.
#pragma once

#include <cstdint>

namespace zeeman {

// Floating-point type of all physics quantities.  Whole and half-whole
// numbers and their products are exact in it, which the exact comparisons of
// the checks rely on.
using Real = double;

// Room for the largest transition a designation can express: J numerators up
// to 99 give at most 2*99 + 1 sigma and 100 pi entries before merging.
inline constexpr int kMaxEntries = 2 * 99 + 1 + 100;

// A rational number Num/Den.  Den is never 0; a minus sign may stand on
// either member (LandeFrac gives 1/-2 for 7G1).
struct TFrac {
  std::int64_t Num;
  std::int64_t Den;
};

// The real-valued pattern: positions in units of the normal splitting and
// relative intensities normalised so that the whole pattern sums to 1.
struct TRunge {
  int NCOMP;
  int NPI;
  Real Shift[kMaxEntries];
  Real Inten[kMaxEntries];
};

// The exact pattern: entry i lies at Shift[i]/ShiftDen with relative
// intensity Inten[i]/IntenDen; both fractions are in lowest terms.
struct TIRunge {
  int NCOMP;
  int NPI;
  std::int64_t Shift[kMaxEntries];
  std::int64_t Inten[kMaxEntries];
  std::int64_t ShiftDen;
  std::int64_t IntenDen;
};

// The entries [0, npi) and [npi, ncomp) a record holds, kept inside its
// arrays whatever its counts say.
struct EntryRange {
  int npi, ncomp;
};

inline EntryRange EntriesOf(const TIRunge& p) {
  const int ncomp = p.NCOMP < 0 ? 0 : (p.NCOMP > kMaxEntries ? kMaxEntries : p.NCOMP);
  const int npi = p.NPI < 0 ? 0 : (p.NPI > ncomp ? ncomp : p.NPI);
  return {npi, ncomp};
}

}  // namespace zeeman
