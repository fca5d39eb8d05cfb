#include "text/numfmt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/irunge.h"
#include "core/lande.h"
#include "support/levels.h"

namespace zeeman {
namespace {

using numfmt_internal::Expansion;
using numfmt_internal::ExpandExact;
using numfmt_internal::ExpandFast;
using numfmt_internal::FormatFixedFrom;

std::string Int(std::int64_t v, int width) {
  char buf[kNumTextMax];
  return std::string(buf, FormatInt(buf, v, width));
}

std::string Fixed(double v, int width, int decimals) {
  char buf[kNumTextMax];
  return std::string(buf, FormatFixed(buf, v, width, decimals));
}

// The fixed form through the exact expansion, for a finite v.
std::string FixedExact(double v, int width, int decimals,
                       const Expansion* x = nullptr) {
  Expansion exact;
  if (x == nullptr && v != 0) exact = ExpandExact(std::fabs(v));
  char buf[kNumTextMax];
  return std::string(
      buf, FormatFixedFrom(buf, v, width, decimals, x != nullptr ? *x : exact));
}

std::string Sci(double v) {
  char buf[kNumTextMax];
  return std::string(buf, FormatSci(buf, v));
}

TEST(NumFmt, Int) {
  struct Case {
    std::int64_t v;
    int width;
    const char* want;
  } cases[] = {
      {0, 0, "0"},
      {0, 3, "  0"},
      {7, 1, "7"},
      {42, 5, "   42"},
      {-5, 3, " -5"},
      {-5, 0, "-5"},
      {12345, 3, "12345"},  // never cut
      {-12345, 6, "-12345"},
      {10, -4, "10"},
      {std::numeric_limits<std::int64_t>::max(), 0, "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), 21, " -9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Int(c.v, c.width), c.want) << c.v << " width " << c.width;
  }
}

// The row entry's short paths against FormatInt and a comma: every value
// from -120000 to 120000 (the edges at 0 and 99999, each digit count, the
// negative ones that go the long way), every value within 1000 of 10^6 and
// 10^7 (where the wide path ends), a random sample up to 2 * 10^7, and the
// 64-bit extremes.  The bytes behind out + kIntTextMax + 1 are never touched.
TEST(NumFmt, Int5CommaMatchesFormatInt) {
  std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min(),
                                      4294967296LL, -4294967296LL};
  for (std::int64_t v = -120000; v <= 120000; ++v) values.push_back(v);
  for (std::int64_t p : {1000000, 10000000}) {
    for (std::int64_t v = p - 1000; v <= p + 1000; ++v) values.push_back(v);
  }
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<std::int64_t> wide(0, 20000000);
  for (int i = 0; i < 100000; ++i) values.push_back(wide(rng));
  for (std::int64_t v : values) {
    char buf[kIntTextMax + 1 + 8];
    std::memset(buf, '#', sizeof buf);
    const std::size_t n = FormatInt5Comma(buf, v);
    const std::string want = Int(v, 5) + ",";
    ASSERT_EQ(std::string(buf, n), want) << v;
    ASSERT_EQ(std::string(buf + kIntTextMax + 1, 8), "########") << v;
  }
}

// A caller may give FormatInt only kIntTextMax bytes when the width is not
// larger: nothing behind them is touched, however short the text.
TEST(NumFmt, IntStaysWithinItsLongestText) {
  const std::int64_t kValues[] = {0, 7, -5, 99999,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t v : kValues) {
    for (int width : {0, 1, 5, 16, 17, static_cast<int>(kIntTextMax)}) {
      char buf[kIntTextMax + 8];
      std::memset(buf, '#', sizeof buf);
      const std::size_t n = FormatInt(buf, v, width);
      EXPECT_LE(n, kIntTextMax);
      EXPECT_EQ(std::string(buf + kIntTextMax, 8), "########")
          << v << " width " << width;
    }
  }
}

// The digit count and the two-digit steps change at every power of ten, the
// word size of the digit loop at 2^32 and the padding's method past 16
// characters: both signs around each of them, in widths on either side.
TEST(NumFmt, IntAtDigitAndWidthBoundaries) {
  std::vector<std::int64_t> values = {0, 1, 9, 4294967295LL, 4294967296LL,
                                      4294967297LL};
  std::int64_t p = 1;
  for (int e = 1; e <= 18; ++e) {
    p *= 10;
    values.insert(values.end(), {p - 1, p, p + 1});
  }
  for (std::int64_t v : values) {
    for (std::int64_t signed_v : {v, -v}) {
      const std::string digits = std::to_string(signed_v);
      for (int width : {0, 5, 15, 16, 17, 20, 25}) {
        const std::size_t w = static_cast<std::size_t>(width);
        const std::string want =
            std::string(w > digits.size() ? w - digits.size() : 0, ' ') +
            digits;
        EXPECT_EQ(Int(signed_v, width), want) << signed_v << " width " << width;
      }
    }
  }
}

TEST(NumFmt, Fixed) {
  struct Case {
    double v;
    int width, decimals;
    const char* want;
  } cases[] = {
      // The documented examples.
      {0.5, 4, 1, " 0.5"},
      {12.5, 4, 1, "12.5"},
      {7.0 / 6.0, 7, 3, "  1.167"},
      {1.0625, 7, 3, "  1.063"},  // half up, not half to even
      {-0.04, 4, 1, "-0.0"},      // sign taken before rounding
      // Zero and the sign of zero.
      {0.0, 4, 1, " 0.0"},
      {-0.0, 4, 1, " 0.0"},
      {0.0, 7, 3, "  0.000"},
      {0.0, 0, 0, "0"},
      // Carry, also out of the first digit.
      {9.99996, 4, 1, "10.0"},
      {0.96, 4, 1, " 1.0"},
      {-0.96, 4, 1, "-1.0"},
      {9.95, 4, 1, " 9.9"},  // 9.94999999999999928945...
      {99.9996, 7, 3, "100.000"},
      {0.9995, 7, 3, "  1.000"},  // 0.99950000000000005507...
      {0.0995, 4, 1, " 0.1"},
      // Values below 1.
      {0.25, 4, 1, " 0.3"},  // exact half, up
      {0.05, 4, 1, " 0.1"},  // the first digit itself rounds
      {0.04999, 4, 1, " 0.0"},
      {0.004, 4, 1, " 0.0"},
      {-0.004, 4, 1, "-0.0"},
      {-0.05, 4, 1, "-0.1"},
      {0.0625, 7, 3, "  0.063"},
      {1.0 / 3.0, 7, 3, "  0.333"},
      {2.0 / 3.0, 7, 3, "  0.667"},
      {1e-300, 7, 3, "  0.000"},
      {-1e-300, 7, 3, " -0.000"},
      {4.9e-324, 4, 1, " 0.0"},  // smallest subnormal
      // Below half of the last place in binary although written as a half.
      {0.15, 4, 1, " 0.1"},    // 0.1499999999999999944...
      {2.675, 7, 2, "   2.67"},  // 2.67499999999999982236...
      {0.35, 4, 1, " 0.3"},    // 0.34999999999999997779...
      // Halves and quarters.
      {2.5, 4, 0, "   3"},
      {-2.5, 4, 0, "  -3"},
      {0.5, 0, 0, "1"},
      {0.49, 0, 0, "0"},
      {1.5, 7, 3, "  1.500"},
      {-1.5, 7, 3, " -1.500"},
      {1.0005, 7, 3, "  1.000"},  // 1.000499999999999944932...
      {1.00050000000001, 7, 3, "  1.001"},
      // Never cut; no width.
      {1234.5, 4, 1, "1234.5"},
      {-1234.5, 0, 1, "-1234.5"},
      {3.0, 0, 3, "3.000"},
      // At most 11 significant digits; the 12th only decides the rounding.
      {123456789012.5, 7, 3, "123456789010.000"},
      {123456789015.0, 4, 1, "123456789020.0"},
      {99999999999.5, 4, 1, "100000000000.0"},  // no room for the .5
      {99999999999.95, 4, 1, "100000000000.0"},
      {12345678901.25, 4, 1, "12345678901.0"},  // the 12th digit is 2
      {1.2345678901234, 7, 12, "1.234567890100"},
      {1e15, 4, 1, "1000000000000000.0"},
      {1.2345678901234567e20, 4, 1, "123456789010000000000.0"},
      {9.9999999999e20, 0, 0, "999999999990000000000"},
      {9.99999999999e20, 0, 0, "1000000000000000000000"},
        };
  for (const Case& c : cases) {
    EXPECT_EQ(Fixed(c.v, c.width, c.decimals), c.want)
        << c.v << " as " << c.width << ":" << c.decimals;
    EXPECT_EQ(FixedExact(c.v, c.width, c.decimals), c.want)
        << c.v << " as " << c.width << ":" << c.decimals << " (exact path)";
  }
}

TEST(NumFmt, FixedExtremes) {
  const std::string max = Fixed(DBL_MAX, 4, 1);
  EXPECT_EQ(max.size(), 311u);
  EXPECT_EQ(max.substr(0, 11), "17976931349");  // 1797693134862...
  EXPECT_EQ(max.substr(11), std::string(298, '0') + ".0");
  EXPECT_EQ(Fixed(-DBL_MAX, 0, kMaxDecimals).size(), 1 + 309 + 1 + 64u);
  EXPECT_EQ(Fixed(1.0, 5, 200), "1." + std::string(kMaxDecimals, '0'));
  EXPECT_EQ(Fixed(1.0, 100000, 1).size(), kNumTextMax);
  EXPECT_EQ(Fixed(1.0, 4, -2), "   1");
  EXPECT_EQ(Fixed(NAN, 4, 1), " NAN");
  EXPECT_EQ(Fixed(INFINITY, 4, 1), " INF");
  EXPECT_EQ(Fixed(-INFINITY, 0, 1), "-INF");
  EXPECT_EQ(FixedExact(DBL_MAX, 4, 1), max);
  EXPECT_EQ(FixedExact(1.0, 4, -2), "   1");
}

TEST(NumFmt, Sci) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      // The documented examples.
      {10.0, " 1.0000000000E+01"},
      {-2.5, "-2.5000000000E+00"},
      {0.0, " 0.0000000000E+00"},
      {0.0123, " 1.2300000000E-02"},
      {2.5, " 2.5000000000E+00"},
      {-0.0, " 0.0000000000E+00"},
      {1.0, " 1.0000000000E+00"},
      {7.0 / 6.0, " 1.1666666667E+00"},
      {-1.0 / 3.0, "-3.3333333333E-01"},
      {2.0 / 3.0, " 6.6666666667E-01"},
      {1e-4, " 1.0000000000E-04"},  // 1.00000000000000004792...e-4
      // Rounding at the 11th digit; carry out of the first.
      {1.23456789015, " 1.2345678901E+00"},  // 1.23456789014999990...
      {12345678901.5, " 1.2345678902E+10"},
      {1.23456789014999, " 1.2345678901E+00"},
      {9.99999999995, " 1.0000000000E+01"},
      {9.99999999994999, " 9.9999999999E+00"},
      {-99999999999.5, "-1.0000000000E+11"},
      {123456789012.5, " 1.2345678901E+11"},
      // Outside the fast range.
      {1e100, " 1.0000000000E+100"},
      {-1.5e-100, "-1.5000000000E-100"},
      {DBL_MAX, " 1.7976931349E+308"},
      {DBL_MIN, " 2.2250738585E-308"},
      {4.9406564584124654e-324, " 4.9406564584E-324"},
      {1e-7, " 1.0000000000E-07"},  // 9.99999999999999954748...e-8
      {1e20, " 1.0000000000E+20"},
      {NAN, "              NAN"},
      {-INFINITY, "             -INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sci(c.v), c.want) << c.v;
}

// Values k/32 have short exact decimal expansions (at most 5 decimals and,
// in this range, at most 10 significant digits), so their fixed form is the
// plain half-up rounding of a decimal integer.
TEST(NumFmt, FixedMatchesDecimalRoundingOfShortValues) {
  for (int decimals : {0, 1, 3}) {
    const std::int64_t unit = 100000;  // k/32 = k * 3125 / 100000
    std::int64_t step = 1;
    for (int i = 0; i < decimals; ++i) step *= 10;
    const std::int64_t per = unit / step;  // hundred-thousandths per place
    for (int k = -40000; k <= 40000; ++k) {
      const double v = k / 32.0;
      const std::int64_t n = k < 0 ? -std::int64_t{k} * 3125 : std::int64_t{k} * 3125;
      const std::int64_t r = (n + per / 2) / per;  // in units of 10^-decimals
      std::string digits = std::to_string(r);
      if (digits.size() < static_cast<std::size_t>(decimals) + 1) {
        digits.insert(0, decimals + 1 - digits.size(), '0');
      }
      const std::size_t int_digits = digits.size() - decimals;
      std::string want = k < 0 ? "-" : "";
      want.append(digits, 0, int_digits);
      if (decimals > 0) want.append(".").append(digits, int_digits);
      if (want.size() < 7) want.insert(0, 7 - want.size(), ' ');
      ASSERT_EQ(Fixed(v, 7, decimals), want) << k << "/32 at " << decimals;
    }
  }
}

// The fast expansion must be the exact one wherever it answers.
void ExpectSameExpansion(double mag) {
  Expansion fast;
  if (!ExpandFast(mag, fast)) return;
  const Expansion exact = ExpandExact(mag);
  ASSERT_EQ(fast.digits, exact.digits) << mag;
  ASSERT_EQ(fast.exp, exact.exp) << mag;
}

TEST(NumFmt, FastExpansionCoversTheCommonRange) {
  Expansion x;
  for (double v : {1e-5, 1e-6, 0.0123, 0.5, 1.0, 2.5, 7.0 / 6.0, 1e12, 9.99e14}) {
    EXPECT_TRUE(ExpandFast(v, x)) << v;
  }
  for (double v : {0.0, -1.0, 1e-7, 2e15, 1e300, 4.9e-324, double(INFINITY),
                   double(NAN)}) {
    EXPECT_FALSE(ExpandFast(v, x)) << v;
  }
}

TEST(NumFmt, FastExpansionMatchesExact) {
  std::vector<double> values;
  // Whole and half-whole values and their products, as the quantum numbers
  // and the Landé arithmetic make them.
  for (int k = 1; k <= 400; ++k) values.push_back(k / 2.0);
  for (int a = 1; a <= 60; ++a) {
    for (int b = 1; b <= 60; ++b) values.push_back((a / 2.0) * (b / 2.0));
  }
  // Every p/q with small p and q.
  for (int p = 1; p <= 300; ++p) {
    for (int q = 1; q <= 300; ++q) values.push_back(static_cast<double>(p) / q);
  }
  // Powers of ten and their neighbours, where the decimal exponent changes.
  for (int e = -7; e <= 16; ++e) {
    const double p = std::pow(10.0, e);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, INFINITY));
    values.push_back(p * (1 - 1e-12));
    values.push_back(p * (1 + 1e-12));
  }
  // Powers of two across the range and their neighbours.
  for (int e = -22; e <= 51; ++e) {
    const double p = std::ldexp(1.0, e);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, INFINITY));
  }
  for (double v : values) ExpectSameExpansion(v);

  // Seeded random doubles over all magnitudes of the fast range and beyond.
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<int> exp2(-24, 53);
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t mantissa = rng() >> 11;  // 53 random bits
    const double v = std::ldexp(static_cast<double>(mantissa | (1ULL << 52)),
                                exp2(rng) - 52);
    ExpectSameExpansion(v);
    if (HasFatalFailure()) return;
  }
}

// FormatFixed's short path (magnitudes below 2^20, at most 4 decimals) must
// give the text of the exact expansion for every value; each value is
// checked at decimals 0 to 5 (5 is past the short path) and in both signs.
void ExpectFixedAsExact(double v, int width = 7) {
  const Expansion x = v != 0 ? ExpandExact(std::fabs(v)) : Expansion{};
  for (int decimals = 0; decimals <= 5; ++decimals) {
    for (double s : {v, -v}) {
      ASSERT_EQ(Fixed(s, width, decimals), FixedExact(s, width, decimals, &x))
          << std::hexfloat << s << std::defaultfloat << " (" << s << ") as "
          << width << ":" << decimals;
    }
  }
}

// The effective g of every transition the pattern property tests compute:
// every pair of levels with J apart by at most 1, multiplicities 1 to 12 and
// L 0 to 8, and 96 to 99 with L 6 to 8; also J up to 99 with the factors of
// those levels.
std::vector<double> EffectiveGOfPropertyTransitions() {
  const auto levels = LsLevels;
  std::vector<double> out;
  PatternNotes notes;  // the pattern routines' warnings, not looked at here
  auto add = [&out, &notes](int twoJL, TFrac FL, int twoJU, TFrac FU) {
    TIRunge p;
    if (!SetIRUNGE(p, twoJL / 2.0, twoJU / 2.0, FL, FU, notes)) return;
    OrderSigma(p);
    Real g = 0;
    CalcGEff(p, g);
    out.push_back(g);
  };
  for (const auto& set : {levels(1, 12, 0, 8), levels(96, 99, 6, 8)}) {
    for (const Level& lo : set) {
      for (const Level& up : set) {
        if (std::abs(up.twoJ - lo.twoJ) <= 2) add(lo.twoJ, lo.F, up.twoJ, up.F);
      }
    }
  }
  std::vector<Level> factors = levels(96, 99, 8, 8);
  const std::vector<Level> small = levels(1, 12, 0, 8);
  for (std::size_t i = 0; i < small.size(); i += 7) factors.push_back(small[i]);
  for (int twoJL : {0, 1, 57, 114, 151, 196, 197, 198}) {
    for (int twoJU = twoJL - 2; twoJU <= twoJL + 2; ++twoJU) {
      for (std::size_t a = 0; a < factors.size(); a += 5) {
        for (std::size_t b = 0; b < factors.size(); b += 11) {
          add(twoJL, factors[a].F, twoJU, factors[b].F);
        }
      }
    }
  }
  return out;
}

TEST(NumFmt, FixedShortPathMatchesExact) {
  // Whole and half-whole values: the quantum numbers of the level lines and
  // far beyond them, then whole values up to the end of the short path.
  for (int k = 0; k <= 20000; ++k) ExpectFixedAsExact(k / 2.0, 4);
  for (int k = 20000; k <= (1 << 21) + 8; k += 997) ExpectFixedAsExact(k / 2.0);
  // Ties of the rounding: odd multiples of 2^-(d+1) lie exactly half way at
  // d decimals.  With their neighbours on both sides.
  for (int d = 0; d <= 5; ++d) {
    for (std::int64_t j = 1; j < 8000; j += 2) {
      const double v = std::ldexp(static_cast<double>(j), -(d + 1));
      ExpectFixedAsExact(v);
      ExpectFixedAsExact(std::nextafter(v, 0.0));
      ExpectFixedAsExact(std::nextafter(v, INFINITY));
      if (HasFatalFailure()) return;
    }
  }
  // Decimal halves n + 1/2 at the last place shown, which binary misses on
  // one side or the other, and their neighbours.
  for (int d = 1; d <= 4; ++d) {
    const double scale = std::pow(10.0, d);
    for (int n = 0; n < 4000; ++n) {
      const double v = (n + 0.5) / scale;
      ExpectFixedAsExact(v);
      ExpectFixedAsExact(std::nextafter(v, 0.0));
      ExpectFixedAsExact(std::nextafter(v, INFINITY));
      if (HasFatalFailure()) return;
    }
  }
  // The ends of the short path and what lies beyond them.
  for (int e : {-22, -21, -20, -19, 19, 20, 21}) {
    const double p = std::ldexp(1.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY),
                     p * 0.75, p * 1.5}) {
      ExpectFixedAsExact(v);
    }
  }
  for (double v : {4.9e-324, DBL_MIN, 1e-300, 0.049999999999999996, 0.05,
                   999999.99995, 1048575.99995, 1048575.9999999999}) {
    ExpectFixedAsExact(v);
  }
  ExpectFixedAsExact(0.0);
  EXPECT_EQ(Fixed(-0.0, 7, 3), "  0.000");
  // The effective g of every transition of the pattern property tests.
  std::vector<double> geff = EffectiveGOfPropertyTransitions();
  EXPECT_GT(geff.size(), 40000u);
  std::sort(geff.begin(), geff.end());
  geff.erase(std::unique(geff.begin(), geff.end()), geff.end());
  for (double g : geff) {
    ExpectFixedAsExact(g);
    if (HasFatalFailure()) return;
  }
  // Seeded random doubles over the short path's magnitudes and a little
  // beyond, every mantissa bit random.
  std::mt19937_64 rng(20240612);
  std::uniform_int_distribution<int> exp2(-24, 22);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t mantissa = rng() >> 11;
    const double v = std::ldexp(static_cast<double>(mantissa | (1ULL << 52)),
                                exp2(rng) - 52);
    ExpectFixedAsExact(v, static_cast<int>(rng() % 12));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace zeeman
