#include "core/rational.h"

#include <cmath>

namespace zeeman {

namespace {

using u128 = unsigned __int128;

u128 Magnitude(__int128 v) { return v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v); }

u128 Gcd(u128 a, u128 b) {
  while (b != 0) {
    const u128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The same for operands that fit 64 bits (nearly all: a 128-bit remainder is
// a library call several times slower than the machine's division).
std::uint64_t Gcd64(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

constexpr u128 kMaxU64 = static_cast<u128>(UINT64_MAX);

int BitLength(u128 v) {
  int n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

constexpr u128 kMax64 = static_cast<u128>(INT64_MAX);

// The failures, off the path of the results that fit.
[[gnu::noinline, gnu::cold]] Error DivisionByZero() { return ParseError("division by zero"); }
[[gnu::noinline, gnu::cold]] Error OutOfRange() {
  return ParseError("the value leaves the 64-bit range");
}

}  // namespace

Result<Rat> MakeRat(__int128 num, __int128 den) {
  if (den == 0) return DivisionByZero();
  const bool negative = (num < 0) != (den < 0) && num != 0;
  u128 n = Magnitude(num);
  u128 d = Magnitude(den);
  if (n <= kMaxU64 && d <= kMaxU64) {
    const std::uint64_t n64 = static_cast<std::uint64_t>(n), d64 = static_cast<std::uint64_t>(d);
    const std::uint64_t g = n64 == 0 ? d64 : Gcd64(n64, d64);
    n = n64 / g;
    d = d64 / g;
  } else {
    const u128 g = n == 0 ? d : Gcd(n, d);
    n /= g;
    d /= g;
  }
  if (n > kMax64 || d > kMax64) return OutOfRange();
  const std::int64_t n64 = static_cast<std::int64_t>(n);
  return Rat{negative ? -n64 : n64, static_cast<std::int64_t>(d)};
}

Rat RatInt(std::int64_t n) { return Rat{n, 1}; }

// An odd `twice` is already in lowest terms over 2; an even one halves
// without a remainder.
Rat RatHalves(std::int64_t twice) {
  if (twice % 2 != 0) return Rat{twice, 2};
  return Rat{twice / 2, 1};
}

Result<Rat> RatAdd(Rat a, Rat b) {
  return MakeRat(static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den,
                 static_cast<__int128>(a.den) * b.den);
}

Result<Rat> RatSub(Rat a, Rat b) {
  return MakeRat(static_cast<__int128>(a.num) * b.den - static_cast<__int128>(b.num) * a.den,
                 static_cast<__int128>(a.den) * b.den);
}

Result<Rat> RatMul(Rat a, Rat b) {
  return MakeRat(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
}

Result<Rat> RatDiv(Rat a, Rat b) {
  return MakeRat(static_cast<__int128>(a.num) * b.den, static_cast<__int128>(a.den) * b.num);
}

int RatSign(Rat a) { return a.num < 0 ? -1 : (a.num > 0 ? 1 : 0); }

bool RatLess(Rat a, Rat b) {
  return static_cast<__int128>(a.num) * b.den < static_cast<__int128>(b.num) * a.den;
}

// The quotient n/d is taken to 54 significant bits, q = floor(n * 2^s / d);
// the 54th bit and the remainder decide the rounding of the 53-bit mantissa.
// With n and d below 2^63 every shifted operand stays below 2^118.
double RatToDouble(Rat a) {
  if (a.num == 0) return 0.0;
  // Both members exact as doubles: one division rounds the quotient
  // correctly (to nearest, ties to even), as the long way below does.
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (a.num <= kExact && a.num >= -kExact && a.den <= kExact) {
    return static_cast<double>(a.num) / static_cast<double>(a.den);
  }
  const u128 n = Magnitude(a.num);
  const u128 d = static_cast<u128>(a.den);
  int s = 54 - (BitLength(n) - BitLength(d));
  u128 q = 0, r = 0;
  for (;;) {
    const u128 nn = s >= 0 ? n << s : n;
    const u128 dd = s >= 0 ? d : d << -s;
    q = nn / dd;
    r = nn % dd;
    if (q >= (static_cast<u128>(1) << 54)) {
      --s;
    } else if (q < (static_cast<u128>(1) << 53)) {
      ++s;
    } else {
      break;
    }
  }
  u128 mant = q >> 1;
  const bool half = (q & 1) != 0;
  if (half && (r != 0 || (mant & 1) != 0)) ++mant;
  const double v = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(mant)), 1 - s);
  return a.num < 0 ? -v : v;
}

std::string RatText(Rat a) {
  std::string text = std::to_string(a.num);
  if (a.den != 1) {
    text += '/';
    text += std::to_string(a.den);
  }
  return text;
}

}  // namespace zeeman
