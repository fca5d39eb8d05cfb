// Listed Landé factors against the coupling's: within their rounding at a
// gs from 2 to the electron's, and the two of a line swapped.
#include "core/listed_g.h"

#include <gtest/gtest.h>

namespace zeeman {
namespace {

// 2S1/2 (g = gs), 2P3/2 (g = 2/3 + gs/3), 1P1 (g = 1 at any gs).
const CouplingSpan kS = SpanOf({Rat{0, 1}, Rat{1, 1}});
const CouplingSpan kP = SpanOf({Rat{2, 3}, Rat{1, 3}});
const CouplingSpan kSinglet = SpanOf({Rat{1, 1}, Rat{0, 1}});

TEST(ListedG, AgreesWithinItsRoundingAndWhatGsExplains) {
  const struct {
    double listed;
    const CouplingSpan& span;
    bool agrees;
  } kCases[] = {
      {2.000, kS, true},     {2.002, kS, true},   // gs = 2.0023 explains it
      {2.003, kS, false},    {1.994, kS, false},  {1.99, kS, false},
      {1.333, kP, true},     {1.334, kP, true},   {1.33, kP, true},  // 1.330: two decimals
      {1.336, kP, false},    {1.32, kP, false},   {1.01, kSinglet, false},
      {1.0005, kSinglet, true}, {1.0011, kSinglet, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ListedAgrees(c.listed, c.span), c.agrees) << c.listed;
  }
  EXPECT_EQ(CheckListed(2.0, kS), ListedCheck::kAgrees);
  EXPECT_EQ(CheckListed(1.5, kS), ListedCheck::kDiffers);
  EXPECT_EQ(CheckListed(std::nullopt, kS), ListedCheck::kNone);
  EXPECT_EQ(CheckListed(2.0, std::nullopt), ListedCheck::kNone);
}

// C II 6578.05, 2S1/2 - 2P3/2, listed 1.33 and 2.00: swapped.  Two factors
// that each differ but are not the other's, or of levels whose factors
// are alike, are not.
TEST(ListedG, SwappedWhereEachIsTheOthersFactor) {
  EXPECT_TRUE(ListedSwapped(1.33, kS, 2.00, kP));
  EXPECT_TRUE(ListedSwapped(1.334, kS, 2.002, kP));
  EXPECT_FALSE(ListedSwapped(2.00, kS, 1.33, kP));  // as they should be
  EXPECT_FALSE(ListedSwapped(1.33, kS, 1.50, kP));  // the upper is not the lower's
  EXPECT_FALSE(ListedSwapped(1.20, kS, 2.00, kP));
  EXPECT_FALSE(ListedSwapped(1.00, kSinglet, 1.00, kSinglet));
}

}  // namespace
}  // namespace zeeman
