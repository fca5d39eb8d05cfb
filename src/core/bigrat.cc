// Integers and rationals of any size.
#include "core/bigrat.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zeeman {

namespace {

using u128 = unsigned __int128;
using Limbs = std::vector<std::uint32_t>;

// Zero is the empty vector, and the other functions count on a nonzero top limb: CompareMag ranks
// by length alone, and DivModMag and BitLength count the leading zeros of back().
void Trim(Limbs& m) {
  while (!m.empty() && m.back() == 0) m.pop_back();
}

// Both magnitudes must be trimmed, since the longer one is taken as the larger without looking at
// its limbs. With equal lengths the highest differing limb decides, so the scan runs down from the
// top.
int CompareMag(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

Limbs AddMag(const Limbs& a, const Limbs& b) {
  const Limbs& x = a.size() >= b.size() ? a : b;
  const Limbs& y = a.size() >= b.size() ? b : a;
  // The sum can be one limb longer than the longer operand; Trim drops that limb again when the
  // last carry is 0.
  Limbs out(x.size() + 1);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::uint64_t t = std::uint64_t{x[i]} + (i < y.size() ? y[i] : 0) + carry;
    out[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  out[x.size()] = static_cast<std::uint32_t>(carry);
  Trim(out);
  return out;
}

// a - b for |a| >= |b|.
Limbs SubMag(const Limbs& a, const Limbs& b) {
  Limbs out(a.size());
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A negative difference borrows 2^32 from the next limb: 0 - 1 leaves 4294967295 here and a
    // borrow of 1. A borrow left after the top limb would be lost, hence the condition on the
    // operands.
    std::int64_t t = std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    if (t < 0) t += std::int64_t{1} << 32;
    out[i] = static_cast<std::uint32_t>(t);
  }
  Trim(out);
  return out;
}

Limbs MulMag(const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  Limbs out(a.size() + b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      // This cannot overflow: (2^32 - 1)^2 plus two further values of at most 2^32 - 1 is at most
      // 2^64 - 1.
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + out[i + j] + carry;
      out[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    // Earlier rows reached at most index i - 1 + b.size(), so this limb is still 0 and the carry
    // can be stored rather than added.
    out[i + b.size()] = static_cast<std::uint32_t>(carry);
  }
  Trim(out);
  return out;
}

// The magnitude divided by one limb d != 0, in place; the remainder.
std::uint32_t DivSmall(Limbs& m, std::uint32_t d) {
  std::uint64_t r = 0;
  for (std::size_t i = m.size(); i-- > 0;) {
    // The running remainder stays below d, so t / d fits one limb.
    const std::uint64_t t = (r << 32) | m[i];
    m[i] = static_cast<std::uint32_t>(t / d);
    r = t % d;
  }
  Trim(m);
  return static_cast<std::uint32_t>(r);
}

// Whole limbs are moved by index and the rest by a 64-bit shift whose upper half spills into the
// next limb: 35 bits are one limb and 3 bits. bits must not be negative.
Limbs ShiftLeft(const Limbs& m, int bits) {
  if (m.empty()) return {};
  const std::size_t limbs = static_cast<std::size_t>(bits / 32);
  const int rest = bits % 32;
  Limbs out(m.size() + limbs + 1, 0);
  for (std::size_t i = 0; i < m.size(); ++i) {
    const std::uint64_t t = std::uint64_t{m[i]} << rest;
    out[i + limbs] |= static_cast<std::uint32_t>(t);
    out[i + limbs + 1] |= static_cast<std::uint32_t>(t >> 32);
  }
  Trim(out);
  return out;
}

// Long division of magnitudes (|v| >= 1): the quotient and the remainder,
// by the classic algorithm on normalised 32-bit digits.
void DivModMag(const Limbs& u, const Limbs& v, Limbs& q, Limbs& r) {
  // Besides answering the quotient 0 early, this ensures that u has at least as many limbs as v,
  // without which u.size() - n below would wrap.
  if (CompareMag(u, v) < 0) {
    q.clear();
    r = u;
    return;
  }
  // One-limb divisors must leave here, because the estimate in the main loop reads the divisor's
  // second limb, vn[n - 2].
  if (v.size() == 1) {
    q = u;
    const std::uint32_t rem = DivSmall(q, v[0]);
    r.clear();
    if (rem != 0) r.push_back(rem);
    return;
  }
  // Shifting both operands left until the divisor's top bit is set leaves the quotient unchanged
  // and keeps the digit estimates close. The dividend gets one extra limb for the bits shifted out
  // of its top.
  const int s = std::countl_zero(v.back());
  const std::size_t n = v.size(), m = u.size() - n;
  Limbs vn(n), un(u.size() + 1);
  for (std::size_t i = n; i-- > 1;) {
    vn[i] = static_cast<std::uint32_t>((std::uint64_t{v[i]} << s) |
                                       (s == 0 ? 0 : std::uint64_t{v[i - 1]} >> (32 - s)));
  }
  vn[0] = v[0] << s;
  un[u.size()] = s == 0 ? 0 : static_cast<std::uint32_t>(std::uint64_t{u.back()} >> (32 - s));
  for (std::size_t i = u.size(); i-- > 1;) {
    un[i] = static_cast<std::uint32_t>((std::uint64_t{u[i]} << s) |
                                       (s == 0 ? 0 : std::uint64_t{u[i - 1]} >> (32 - s)));
  }
  un[0] = u[0] << s;
  q.assign(m + 1, 0);
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  // Each round finds one quotient digit, highest first: estimate it from the top two limbs,
  // subtract that multiple of the divisor from un in place, and correct it if the result went
  // negative.
  for (std::size_t j = m + 1; j-- > 0;) {
    const std::uint64_t top = (std::uint64_t{un[j + n]} << 32) | un[j + n - 1];
    std::uint64_t qhat = top / vn[n - 1];
    std::uint64_t rhat = top % vn[n - 1];
    // The divisor's second limb lowers an estimate that is too large, leaving it at most one too
    // high. Once rhat reaches 2^32 the test can no longer hold, and rhat << 32 would overflow.
    while (qhat >= kBase || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= kBase) break;
    }
    std::int64_t k = 0, t = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t p = qhat * vn[i];
      t = static_cast<std::int64_t>(un[i + j]) - k - static_cast<std::int64_t>(p & 0xFFFFFFFFu);
      un[i + j] = static_cast<std::uint32_t>(t);
      // k carries the high half of the product plus the borrow: t >> 32 is negative when the limb
      // went below 0, so subtracting it raises k.
      k = static_cast<std::int64_t>(p >> 32) - (t >> 32);
    }
    t = static_cast<std::int64_t>(un[j + n]) - k;
    un[j + n] = static_cast<std::uint32_t>(t);
    q[j] = static_cast<std::uint32_t>(qhat);
    if (t < 0) {  // qhat was one too large: add the divisor back
      --q[j];
      std::uint64_t carry = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t sum = std::uint64_t{un[i + j]} + vn[i] + carry;
        un[i + j] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
      }
      // The carry out of this limb is dropped on purpose; it cancels the borrow that made t
      // negative.
      un[j + n] = static_cast<std::uint32_t>(un[j + n] + carry);
    }
  }
  Trim(q);
  // What is left in the low n limbs of un is the remainder of the shifted operands, so it is
  // shifted back by s.
  r.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = static_cast<std::uint32_t>((std::uint64_t{un[i]} >> s) |
                                      (s == 0 ? 0 : std::uint64_t{un[i + 1]} << (32 - s)));
  }
  Trim(r);
}

// The negation is done unsigned, so that even -2^127, whose positive does not fit __int128, gives
// its magnitude.
u128 Magnitude(__int128 v) { return v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v); }

// Euclid in 64 bits where both operands fit them (nearly always: a 128-bit
// remainder is a library call several times slower), else in 128.
u128 Gcd128(u128 a, u128 b) {
  while (b != 0) {
    if (a >> 64 == 0 && b >> 64 == 0) {
      std::uint64_t x = static_cast<std::uint64_t>(a), y = static_cast<std::uint64_t>(b);
      while (y != 0) {
        const std::uint64_t r = x % y;
        x = y;
        y = r;
      }
      return x;
    }
    const u128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The same limit as in ToInt64, so both BigRat::Of overloads choose the same form for a value.
// -2^63 is therefore held as a big value.
constexpr u128 kMax64 = static_cast<u128>(INT64_MAX);

}  // namespace

// The members that build a BigInt from limbs pass through here, which keeps the form unique:
// trimmed, and no sign on 0. The defaulted operator== compares the fields and depends on it.
BigInt BigInt::Make(bool negative, Limbs mag) {
  Trim(mag);
  BigInt out;
  out.neg_ = negative && !mag.empty();
  out.mag_ = std::move(mag);
  return out;
}

BigInt BigInt::Of(__int128 v) { return OfMagnitude(Magnitude(v), v < 0); }

BigInt BigInt::OfMagnitude(u128 m, bool negative) {
  Limbs mag;
  while (m != 0) {
    mag.push_back(static_cast<std::uint32_t>(m));
    m >>= 32;
  }
  return Make(negative, std::move(mag));
}

// out is left untouched when the value does not fit.
bool BigInt::ToInt64(std::int64_t& out) const {
  if (mag_.size() > 2) return false;
  std::uint64_t m = 0;
  for (std::size_t i = mag_.size(); i-- > 0;) m = (m << 32) | mag_[i];
  if (m > static_cast<std::uint64_t>(INT64_MAX)) return false;
  out = neg_ ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
  return true;
}

// For 5, one limb with 29 leading zeros, this gives 32 - 29 = 3.
int BigInt::BitLength() const {
  if (mag_.empty()) return 0;
  return static_cast<int>(32 * mag_.size()) - std::countl_zero(mag_.back());
}

std::string BigInt::Text() const {
  if (mag_.empty()) return "0";
  Limbs m = mag_;
  std::string digits;  // least significant first
  while (!m.empty()) {
    // 10^9 is the largest power of ten that fits a limb, so each division yields nine decimal
    // digits.
    std::uint32_t chunk = DivSmall(m, 1000000000u);
    // Lower chunks are padded to nine digits, while the top one (m now empty) stops at its last
    // nonzero digit. 1000000005 gives the chunk 5, written as "500000000", then "1"; reversed,
    // that is "1000000005".
    for (int i = 0; i < 9 && (chunk != 0 || !m.empty()); ++i) {
      digits += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  if (neg_) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

BigInt BigInt::Abs() const { return Make(false, mag_); }
BigInt BigInt::Negated() const { return Make(!neg_, mag_); }
BigInt BigInt::Shifted(int bits) const { return Make(neg_, ShiftLeft(mag_, bits)); }

// With unlike signs the smaller magnitude is taken from the larger, whose sign wins: 5 + (-8)
// gives -(8 - 5) = -3.
BigInt operator+(const BigInt& a, const BigInt& b) {
  if (a.neg_ == b.neg_) return BigInt::Make(a.neg_, AddMag(a.mag_, b.mag_));
  const int c = CompareMag(a.mag_, b.mag_);
  if (c == 0) return BigInt{};
  return c > 0 ? BigInt::Make(a.neg_, SubMag(a.mag_, b.mag_))
               : BigInt::Make(b.neg_, SubMag(b.mag_, a.mag_));
}

BigInt operator-(const BigInt& a, const BigInt& b) { return a + b.Negated(); }

BigInt operator*(const BigInt& a, const BigInt& b) {
  return BigInt::Make(a.neg_ != b.neg_, MulMag(a.mag_, b.mag_));
}

int Compare(const BigInt& a, const BigInt& b) {
  if (a.neg_ != b.neg_) return a.neg_ ? -1 : 1;
  const int c = CompareMag(a.mag_, b.mag_);
  // Between two negatives the larger magnitude is the smaller value: -5 against -3 compares as 1
  // and returns -1.
  return a.neg_ ? -c : c;
}

void DivMod(const BigInt& a, const BigInt& b, BigInt& quotient, BigInt& remainder) {
  Limbs q, r;
  DivModMag(a.mag_, b.mag_, q, r);
  // -7 by 2 gives the quotient -3 and the remainder -1. The sign of a is read again after quotient
  // is written, so quotient must not be the same object as a.
  quotient = BigInt::Make(a.neg_ != b.neg_, std::move(q));
  remainder = BigInt::Make(a.neg_, std::move(r));
}

// When a is smaller than b the first division only swaps them. A zero a returns |b|, which lets
// BigRat::Of reduce 0/den to 0/1.
BigInt Gcd(BigInt a, BigInt b) {
  a = a.Abs();
  b = b.Abs();
  BigInt q, r;
  while (!b.IsZero()) {
    DivMod(a, b, q, r);
    a = std::move(b);
    b = std::move(r);
  }
  return a;
}

BigRat BigRat::Of(const BigInt& num, const BigInt& den) {
  const BigInt g = Gcd(num, den);
  BigInt n, d, rest;
  DivMod(num, g, n, rest);
  DivMod(den, g, d, rest);
  // The gcd is not negative, so a negative denominator keeps its sign until here: 6/-4 becomes
  // 3/-2 and then -3/2.
  if (d.negative()) {
    n = n.Negated();
    d = d.Negated();
  }
  std::int64_t n64 = 0, d64 = 0;
  // Both members must fit to be held as a Rat. Testing after the reduction lets results of big
  // operands return to the small form, on which operator== relies.
  if (n.ToInt64(n64) && d.ToInt64(d64)) return BigRat(Rat{n64, d64});
  BigRat out;
  out.big_ = std::make_shared<const Big>(Big{std::move(n), std::move(d)});
  return out;
}

BigRat BigRat::Of(__int128 num, __int128 den) {
  const u128 n = Magnitude(num), d = Magnitude(den);
  // For a zero numerator the divisor is the denominator itself, so the result is 0/1.
  const u128 g = n == 0 ? d : Gcd128(n, d);
  const auto divide = [g](u128 v) {
    if (v >> 64 == 0 && g >> 64 == 0) {
      return static_cast<u128>(static_cast<std::uint64_t>(v) / static_cast<std::uint64_t>(g));
    }
    return v / g;
  };
  const u128 rn = divide(n), rd = divide(d);
  const bool negative = (num < 0) != (den < 0) && num != 0;
  if (rn <= kMax64 && rd <= kMax64) {
    const std::int64_t n64 = static_cast<std::int64_t>(rn);
    return BigRat(Rat{negative ? -n64 : n64, static_cast<std::int64_t>(rd)});
  }
  BigRat out;
  out.big_ = std::make_shared<const Big>(
      Big{BigInt::OfMagnitude(rn, negative), BigInt::OfMagnitude(rd, false)});
  return out;
}

BigInt BigRat::num() const { return big_ ? big_->num : BigInt::Of(small_.num); }
BigInt BigRat::den() const { return big_ ? big_->den : BigInt::Of(small_.den); }

BigRat operator+(const BigRat& a, const BigRat& b) {
  if (a.fits() && b.fits()) {
    const Rat x = a.small(), y = b.small();
    // With members within +-(2^63 - 1) each product stays below 2^126, so the sum of two stays
    // below 2^127 and fits __int128.
    return BigRat::Of(static_cast<__int128>(x.num) * y.den + static_cast<__int128>(y.num) * x.den,
                      static_cast<__int128>(x.den) * y.den);
  }
  // If either operand is big, both are widened to BigInt; Of narrows the result again where it
  // fits.
  return BigRat::Of(a.num() * b.den() + b.num() * a.den(), a.den() * b.den());
}

BigRat operator-(const BigRat& a, const BigRat& b) {
  if (a.fits() && b.fits()) {
    const Rat x = a.small(), y = b.small();
    return BigRat::Of(static_cast<__int128>(x.num) * y.den - static_cast<__int128>(y.num) * x.den,
                      static_cast<__int128>(x.den) * y.den);
  }
  return BigRat::Of(a.num() * b.den() - b.num() * a.den(), a.den() * b.den());
}

BigRat operator*(const BigRat& a, const BigRat& b) {
  if (a.fits() && b.fits()) {
    const Rat x = a.small(), y = b.small();
    return BigRat::Of(static_cast<__int128>(x.num) * y.num, static_cast<__int128>(x.den) * y.den);
  }
  return BigRat::Of(a.num() * b.num(), a.den() * b.den());
}

Result<BigRat> BigDiv(const BigRat& a, const BigRat& b) {
  if (RatSign(b) == 0) return ParseError("division by zero");
  if (a.fits() && b.fits()) {
    const Rat x = a.small(), y = b.small();
    // y.num may be negative, and Of moves the sign: (1/2) / (-3/4) is 4/-6, which becomes -2/3.
    return BigRat::Of(static_cast<__int128>(x.num) * y.den, static_cast<__int128>(x.den) * y.num);
  }
  return BigRat::Of(a.num() * b.den(), a.den() * b.num());
}

bool operator==(const BigRat& a, const BigRat& b) {
  // One value has one form, so a small and a big operand can never be equal.
  if (a.fits() != b.fits()) return false;
  if (a.fits()) return a.small() == b.small();
  return a.num() == b.num() && a.den() == b.den();
}

int RatSign(const BigRat& a) {
  if (a.fits()) return RatSign(a.small());
  return a.num().negative() ? -1 : 1;  // a big value is never 0
}

bool RatLess(const BigRat& a, const BigRat& b) {
  if (a.fits() && b.fits()) return RatLess(a.small(), b.small());
  // Cross-multiplying keeps the order because both denominators are positive.
  return Compare(a.num() * b.den(), b.num() * a.den()) < 0;
}

// As RatToDouble of a Rat: the quotient to 54 significant bits, q =
// floor(n * 2^s / d), whose last bit and the remainder round the 53-bit
// mantissa.
double RatToDouble(const BigRat& a) {
  if (a.fits()) return RatToDouble(a.small());
  const BigInt n = a.num().Abs(), d = a.den();
  // This first shift gives a quotient of 54 or 55 bits, so the loop settles after at most one
  // correction.
  int s = 54 - (n.BitLength() - d.BitLength());
  BigInt q, r;
  for (;;) {
    // Shifted takes no negative count, so a negative s scales the denominator up instead.
    DivMod(s >= 0 ? n.Shifted(s) : n, s >= 0 ? d : d.Shifted(-s), q, r);
    const int bits = q.BitLength();
    if (bits > 54) {
      --s;
    } else if (bits < 54) {
      ++s;
    } else {
      break;
    }
  }
  std::int64_t q64 = 0;
  q.ToInt64(q64);  // 54 bits
  std::uint64_t mant = static_cast<std::uint64_t>(q64) >> 1;
  const bool half = (q64 & 1) != 0;
  // The dropped bit is worth half a unit: a nonzero remainder means more than half and rounds up,
  // an exact tie rounds up only from an odd mantissa.
  if (half && (!r.IsZero() || (mant & 1) != 0)) ++mant;
  // mant is q without its last bit, so the exponent is 1 - s rather than -s.
  const double v = std::ldexp(static_cast<double>(mant), 1 - s);
  return a.num().negative() ? -v : v;
}

std::string RatText(const BigRat& a) {
  if (a.fits()) return RatText(a.small());
  const BigInt den = a.den();
  // A big value can be whole too: 2^63 has the denominator 1 and prints without "/1".
  if (den == BigInt::Of(1)) return a.num().Text();
  return a.num().Text() + "/" + den.Text();
}

}  // namespace zeeman
