// Integers and rationals of any size: long division against 128-bit
// arithmetic and against its own products, lowest terms and the one form
// of a value, the text, and the nearest double at its ties.
#include "core/bigrat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace zeeman {
namespace {

using u128 = unsigned __int128;

std::string Text128(__int128 v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  u128 m = negative ? -static_cast<u128>(v) : static_cast<u128>(v);
  std::string s;
  for (; m != 0; m /= 10) s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  return negative ? "-" + s : s;
}

BigInt Power2(int n) { return BigInt::Of(1).Shifted(n); }

// A random integer of up to `limbs` 32-bit limbs, either sign.
BigInt RandomBig(std::mt19937_64& rng, int limbs) {
  BigInt v;
  const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(limbs));
  for (int i = 0; i < n; ++i) v = v.Shifted(32) + BigInt::Of(static_cast<std::uint32_t>(rng()));
  return rng() % 2 ? v.Negated() : v;
}

TEST(BigInt, DivModAgrees128BitArithmetic) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Operands of every length up to 128 bits, the divisor's top limb
    // small or large (the quotient digit's estimate off by one or two).
    const int abits = 1 + static_cast<int>(rng() % 126), bbits = 1 + static_cast<int>(rng() % 126);
    __int128 a = static_cast<__int128>((static_cast<u128>(rng()) << 64 | rng()) >> (128 - abits));
    __int128 b = static_cast<__int128>((static_cast<u128>(rng()) << 64 | rng()) >> (128 - bbits));
    if (b == 0) b = 1;
    if (rng() % 2) a = -a;
    if (rng() % 2) b = -b;
    BigInt q, r;
    DivMod(BigInt::Of(a), BigInt::Of(b), q, r);
    ASSERT_EQ(q.Text(), Text128(a / b)) << Text128(a) << " / " << Text128(b);
    ASSERT_EQ(r.Text(), Text128(a % b)) << Text128(a) << " % " << Text128(b);
    const __int128 x = static_cast<std::int64_t>(rng()), y = static_cast<std::int64_t>(rng());
    ASSERT_EQ((BigInt::Of(x) * BigInt::Of(y)).Text(), Text128(x * y));
    ASSERT_EQ((BigInt::Of(x) - BigInt::Of(y)).Text(), Text128(x - y));
  }
}

// Beyond 128 bits: q b + r (0 <= r < b) divided by b gives q and r back,
// and -(q b + r) gives -q and -r (the quotient truncated).
TEST(BigInt, DivModUndoesMultiplication) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 5000; ++i) {
    const BigInt b = RandomBig(rng, 6).Abs();
    if (b.IsZero()) continue;
    const BigInt q = RandomBig(rng, 8).Abs();
    BigInt r, ignored;
    DivMod(RandomBig(rng, 6).Abs(), b, ignored, r);
    const BigInt a = q * b + r;
    BigInt q2, r2;
    DivMod(a, b, q2, r2);
    ASSERT_EQ(q2, q) << a.Text() << " / " << b.Text();
    ASSERT_EQ(r2, r) << a.Text() << " % " << b.Text();
    DivMod(a.Negated(), b, q2, r2);
    ASSERT_EQ(q2, q.Negated());
    ASSERT_EQ(r2, r.Negated());
  }
}

TEST(BigInt, TextAndLimits) {
  EXPECT_EQ(Power2(200).Text(), "1606938044258990275541962092341162602522202993782792835301376");
  EXPECT_EQ((BigInt::Of(0) - Power2(64)).Text(), "-18446744073709551616");
  EXPECT_EQ(BigInt::Of(1000000000).Text(), "1000000000");
  EXPECT_EQ(BigInt{}.Text(), "0");
  std::int64_t v = 0;
  EXPECT_TRUE(BigInt::Of(INT64_MAX).ToInt64(v));
  EXPECT_EQ(v, INT64_MAX);
  EXPECT_TRUE(BigInt::Of(-INT64_MAX).ToInt64(v));
  EXPECT_FALSE(BigInt::Of(static_cast<__int128>(INT64_MAX) + 1).ToInt64(v));
  EXPECT_EQ(Gcd(Power2(100) * BigInt::Of(3), Power2(90) * BigInt::Of(9)).Text(),
            (Power2(90) * BigInt::Of(3)).Text());
}

// A value has one form: held as a Rat exactly when it fits one, so that
// results that come back into 64 bits compare equal to the Rat.
TEST(BigRat, LowestTermsAndOneForm) {
  const BigRat big = BigRat::Of(Power2(70) + BigInt::Of(4), BigInt::Of(6));  // (2^69 + 2)/3
  EXPECT_FALSE(big.fits());
  EXPECT_EQ(RatText(big), "590295810358705651714/3");
  const Result<BigRat> back = BigDiv(big, big);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->fits());
  EXPECT_EQ(*back, BigRat(Rat{1, 1}));
  EXPECT_EQ(big - big, BigRat());
  EXPECT_EQ(BigRat::Of(Power2(70), Power2(10).Negated()), BigRat(Rat{-(std::int64_t{1} << 60), 1}));
  EXPECT_EQ(RatText(BigRat::Of(Power2(64), BigInt::Of(1))), "18446744073709551616");
  EXPECT_EQ(RatText(BigRat::Of(BigInt::Of(-1), Power2(64))), "-1/18446744073709551616");
  // Rats whose sums and products leave 64 bits.
  const BigRat m = Rat{INT64_MAX, 1};
  EXPECT_EQ(RatText(m + m), "18446744073709551614");
  EXPECT_EQ(RatText(m * m * m), "784637716923335095224261902710254454442933591094742482943");
  EXPECT_EQ(RatText(BigRat(Rat{1, INT64_MAX}) - Rat{1, INT64_MAX - 1}),
            "-1/85070591730234615838173535747377725442");
  EXPECT_FALSE(BigDiv(m, Rat{0, 1}).ok());
  EXPECT_EQ(BigDiv(m, Rat{0, 1}).error().reason, "division by zero");
}

TEST(BigRat, OrderAndSign) {
  const BigRat huge = BigRat::Of(Power2(100), BigInt::Of(1));
  const BigRat tiny = BigRat::Of(BigInt::Of(1), Power2(100));
  EXPECT_TRUE(RatLess(tiny, Rat{1, INT64_MAX}));
  EXPECT_TRUE(RatLess(Rat{INT64_MAX, 1}, huge));
  EXPECT_TRUE(RatLess(Rat{0, 1} - huge, Rat{-INT64_MAX, 1}));
  EXPECT_FALSE(RatLess(huge, huge));
  EXPECT_EQ(RatSign(Rat{0, 1} - huge), -1);
  EXPECT_EQ(RatSign(tiny), 1);
}

// The nearest double, ties to even, beyond 64 bits: 2^140 + k 2^87 lies
// at the half of the doubles' step 2^88 for odd k.
TEST(BigRat, NearestDouble) {
  const BigInt base = Power2(140), half = Power2(87);
  struct Case {
    BigInt num, den;
    double want;
  } cases[] = {
      {base + half, BigInt::Of(1), std::ldexp(1.0, 140)},                       // tie, even below
      {base + half + BigInt::Of(1), BigInt::Of(1), std::ldexp(1.0, 140) + std::ldexp(1.0, 88)},
      {base + half * BigInt::Of(3), BigInt::Of(1), std::ldexp(1.0, 140) + std::ldexp(1.0, 89)},
      {base + half - BigInt::Of(1), BigInt::Of(1), std::ldexp(1.0, 140)},
      {BigInt::Of(1), Power2(100) * BigInt::Of(3), std::ldexp(1.0 / 3, -100)},
      {Power2(200).Negated(), BigInt::Of(7), -std::ldexp(1.0, 200) / 7},
      {BigInt::Of(-1), Power2(64) + BigInt::Of(1), -1 / (std::ldexp(1.0, 64) + 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RatToDouble(BigRat::Of(c.num, c.den)), c.want) << c.num.Text() << "/" << c.den.Text();
  }
}

}  // namespace
}  // namespace zeeman
