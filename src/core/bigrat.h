// Exact rational numbers of any size, for the values a spin factor with a
// long decimal expansion makes long.
//
// A level's factor is g = orbital + spin * gs; with gs = 2.00231930436 its
// denominator already holds the 11 decimals of gs, g_eff those of two
// levels' factors, and G (quadratic in the factors) twice as many: beyond
// 64 bits, and beyond 128 bits for the longest gs (15 decimals) with large
// J.  So these values are BigRat: exact at any size, in lowest terms with a
// positive denominator.
//
// A BigRat whose members fit Rat's 64 bits is held as a Rat (every Rat is
// a BigRat, implicitly), and only then: one value has one form, so two
// values are equal exactly when their forms are.  Arithmetic on two such
// values works in 128 bits and allocates nothing; a larger value keeps its
// members in a shared, never-changed part, so a copy costs a reference.
// Nothing here fails but a division by zero.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/rational.h"

namespace zeeman {

// An integer of any size: a sign and the magnitude in 32-bit limbs, least
// significant first, without leading zero limbs (0 has none and no sign).
class BigInt {
 public:
  BigInt() = default;
  static BigInt Of(__int128 v);
  static BigInt OfMagnitude(unsigned __int128 magnitude, bool negative);

  bool IsZero() const { return mag_.empty(); }
  bool negative() const { return neg_; }
  // The value where it lies within +-(2^63 - 1); false otherwise.
  bool ToInt64(std::int64_t& out) const;
  // The number of bits of the magnitude (0 for 0).
  int BitLength() const;
  // "-123", "0".
  std::string Text() const;

  BigInt Abs() const;
  BigInt Negated() const;
  // The magnitude times 2^bits (bits >= 0), the sign kept.
  BigInt Shifted(int bits) const;

  friend BigInt operator+(const BigInt& a, const BigInt& b);
  friend BigInt operator-(const BigInt& a, const BigInt& b);
  friend BigInt operator*(const BigInt& a, const BigInt& b);
  friend bool operator==(const BigInt& a, const BigInt& b) = default;
  // -1, 0 or 1 as a < b, a == b, a > b.
  friend int Compare(const BigInt& a, const BigInt& b);
  // The truncating quotient and its remainder (the sign of a); b != 0.
  friend void DivMod(const BigInt& a, const BigInt& b, BigInt& quotient, BigInt& remainder);
  // The greatest common divisor of the magnitudes (Gcd(0, 0) = 0).
  friend BigInt Gcd(BigInt a, BigInt b);

 private:
  using Limbs = std::vector<std::uint32_t>;
  static BigInt Make(bool negative, Limbs mag);
  bool neg_ = false;
  Limbs mag_;
};

class BigRat {
 public:
  BigRat() = default;
  BigRat(Rat r) : small_(r) {}  // NOLINT: every Rat is a BigRat
  // num/den reduced, the sign on the numerator; den != 0.
  static BigRat Of(const BigInt& num, const BigInt& den);
  static BigRat Of(__int128 num, __int128 den);

  // Whether the value is held as a Rat, and that Rat.
  bool fits() const { return !big_; }
  Rat small() const { return small_; }
  BigInt num() const;
  BigInt den() const;

 private:
  struct Big {
    BigInt num, den;
  };
  Rat small_{0, 1};
  std::shared_ptr<const Big> big_;
};

BigRat operator+(const BigRat& a, const BigRat& b);
BigRat operator-(const BigRat& a, const BigRat& b);
BigRat operator*(const BigRat& a, const BigRat& b);
// An Error ("division by zero") for b = 0.
Result<BigRat> BigDiv(const BigRat& a, const BigRat& b);
bool operator==(const BigRat& a, const BigRat& b);

// As their Rat namesakes (core/rational.h) do for a Rat.
int RatSign(const BigRat& a);
bool RatLess(const BigRat& a, const BigRat& b);
// The double nearest to the value (ties to even), exact for every value
// within the doubles' normal range.
double RatToDouble(const BigRat& a);
// "4/3", "-1/2", "2": lowest terms, whole numbers without "/1".
std::string RatText(const BigRat& a);

}  // namespace zeeman
