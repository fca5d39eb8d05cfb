// Exact rational numbers for the exported quantities.
//
// A Rat is always in lowest terms with a positive denominator.  The members
// are 64-bit; every operation works in 128 bits and returns the reduced
// result, or an Error when it does not fit ("the value leaves the 64-bit
// range") or a denominator is 0 ("division by zero").  The values of any
// level a designation can express stay far inside that range, so an Error
// marks input beyond the program's domain, not a rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error.h"

namespace zeeman {

struct Rat {
  std::int64_t num = 0;
  std::int64_t den = 1;
};

inline bool operator==(Rat a, Rat b) { return a.num == b.num && a.den == b.den; }

// num/den reduced, with the sign on the numerator.  An Error for den = 0 or
// a result outside 64 bits.
Result<Rat> MakeRat(__int128 num, __int128 den);

// The whole number n, and n/2 (the quantum numbers come as halves; every
// 64-bit `twice` has its half).
Rat RatInt(std::int64_t n);
Rat RatHalves(std::int64_t twice);

Result<Rat> RatAdd(Rat a, Rat b);
Result<Rat> RatSub(Rat a, Rat b);
Result<Rat> RatMul(Rat a, Rat b);
// An Error also for b = 0.
Result<Rat> RatDiv(Rat a, Rat b);

int RatSign(Rat a);
// a < b.
bool RatLess(Rat a, Rat b);

// The double nearest to the value (ties to even), exact for every Rat.
double RatToDouble(Rat a);

// "4/3", "-1/2", "2": lowest terms, whole numbers without "/1".
std::string RatText(Rat a);

}  // namespace zeeman
