// The exact (integer) Runge pattern of one transition.
#pragma once

#include <cstdint>
#include <vector>

#include "core/notes.h"
#include "core/pattern.h"

namespace zeeman {

// Fills `pattern` from the J of both levels and their Lande factors as
// fractions.  Guards and notes as SetRUNGE (kIRunge... notes); false leaves
// the record untouched.  Also false, without a note, for a fraction with a zero denominator and for
// fractions so large that a position numerator could leave 64 bits (none that
// LandeFrac makes).  The position denominator takes the sign of the factors'
// common denominator, so it can be negative.  A bool with the caller's
// record, as SetRUNGE (core/runge.h says why).
bool SetIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper,
               PatternNotes& notes);

// Reverses the sigma block when its first entry is weaker than its last.
void OrderSigma(TIRunge& pattern);

// The effective g: four times the intensity-weighted mean position of one
// sigma polarisation.  A record with a zero denominator (which SetIRUNGE
// never leaves) gives 0.
void CalcGEff(const TIRunge& pattern, Real& G);

// The intensities of a transition whose two factors differ depend on its
// two J alone (they merge nothing): its merged, reduced and ordered
// intensity row, its counts, whether OrderSigma reversed the sigma block and
// the normalisation note SetIRUNGE makes, all made once by SetIRUNGE and
// OrderSigma themselves.  `key` tells the rows apart (0 ... kIRungeRowKeys - 1).
struct IRungeRow {
  int key = 0;
  int npi = 0, ncomp = 0;
  bool reversed = false;
  std::int64_t den = 0;
  std::vector<std::int64_t> inten;  // ncomp numerators over den
  std::vector<Real> share;          // each of them over den, as CalcGEff divides
  PatternNotes notes;  // SetIRUNGE's normalisation note, if any
};

inline constexpr int kIRungeMaxTwiceJ = 255;
inline constexpr int kIRungeRowKeys = (kIRungeMaxTwiceJ + 1) * 3;

// The rows met so far, made as they are first asked for (a few hundred at
// most, some 2 KB each).  One per thread that computes.
class IRungeRows {
 public:
  IRungeRows();
  ~IRungeRows();
  IRungeRows(const IRungeRows&) = delete;
  IRungeRows& operator=(const IRungeRows&) = delete;
  // The row of JL -> JU (both whole or half-whole, JU - JL in {-1, 0, 1},
  // 2 JL at most kIRungeMaxTwiceJ); nullptr for other J, for J that allow
  // no pattern, or when its memory cannot be had.
  const IRungeRow* Find(Real JL, Real JU);

 private:
  IRungeRow** rows_;  // kIRungeRowKeys, made on first use
  bool* none_;        // keys known to have no row
};

// SetIRUNGE followed by OrderSigma, the same record, result and notes, with
// the intensities of factors that differ taken from `rows` and the
// positions written in closed form, reduced and ordered at once (the
// positions of each polarisation are an arithmetic progression, so their
// common divisor is that of its first term and its step).  Equal factors,
// and J `rows` has no row for, take SetIRUNGE itself.  `row_used` is the
// row taken (nullptr when none).
bool SetOrderedIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper,
                      IRungeRows& rows, PatternNotes& notes, const IRungeRow*& row_used);

// CalcGEff of a record SetOrderedIRUNGE made from `row`, with the
// intensities' quotients the row holds: the same operations, the same value.
void CalcGEff(const TIRunge& pattern, const IRungeRow& row, Real& G);

}  // namespace zeeman
