// The mask's lines and their number formats, its order, the use flag of
// the exclusion regions and the normalisation values.
#include "sinks/mask_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "select/regions.h"

namespace zeeman {
namespace {

TEST(MaskSink, ExactRounding) {
  const struct {
    Rat r;
    const char* text;
  } kCases[] = {
      {{7, 6}, " 1.167"}, {{1, 16}, " 0.063"},    // a half rounds away from zero
      {{-1, 16}, "-0.063"}, {{2, 1}, " 2.000"}, {{-1, 3000}, " 0.000"},
      {{123456, 1}, "123456.000"}, {{5, 2}, " 2.500"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FixedOfRat(c.r, 6, 3), c.text) << c.r.num << "/" << c.r.den;
  // Beyond 64 bits (a long spin factor's g_eff): (10^25 + 1) / (3 10^24) = 3.3333...,
  // and 2.0004999... (just below the half) and 2.0005 + 10^-25 (just above).
  const __int128 e24 = static_cast<__int128>(1000000000000) * 1000000000000;
  EXPECT_EQ(FixedOfRat(BigRat::Of(10 * e24 + 1, 3 * e24), 6, 3), " 3.333");
  EXPECT_EQ(FixedOfRat(BigRat::Of(20005 * e24 - 1, 10000 * e24), 6, 3), " 2.000");
  EXPECT_EQ(FixedOfRat(BigRat::Of(-(20005 * e24 + 1), 10000 * e24), 6, 3), "-2.001");
}

TEST(MaskSink, LineFormat) {
  MaskEntry e;
  e.lambda_A = 6436.4055;  // 643.64055 nm in decimal; the double of 643.64055 lies below
  e.code = 26.01;
  e.depth = 0.1125;
  e.excitation_eV = 4.18649;
  e.g = 0.73;
  EXPECT_EQ(MaskLineText(e), " 643.6406  26.01  0.113  4.186  0.730  1\n");
  e.g_exact = Rat{53, 30};
  e.used = false;
  e.lambda_A.reset();
  e.lambda_nm = 10000.12345;  // its double lies below the half: rounded as written
  e.code = 0;
  e.excitation_eV = 0.0004999;
  EXPECT_EQ(MaskLineText(e), "10000.1235   0.00  0.113  0.000  1.767  0\n");
  e.lambda_nm = 999.99995;  // the carry runs through every digit
  e.g = -0.0004;
  e.g_exact.reset();
  EXPECT_EQ(MaskLineText(e).substr(0, 9), "1000.0000");
  EXPECT_EQ(MaskLineText(e).substr(31, 6), " 0.000");
}

Line MaskLine(double lambda_A, double depth, Rat g) {
  Line line;
  line.read = true;
  ListData& d = line.list.emplace();
  d.species = "Ti 2";
  d.wavelength_A = lambda_A;
  d.wavelength_unit = "Å vacuum";
  d.listed.depth = depth;
  line.g_eff = g;
  line.lower.energy = 1.5;
  line.lower.energy_unit = "eV";
  return line;
}

TEST(MaskSink, SortedMarkedAndNormalised) {
  Selection s;
  s.regions = std::vector<Region>{{500, 501, "mine"}};
  std::string text;
  MaskSink sink(text, s);
  ASSERT_TRUE(sink.Put(MaskLine(6000, 0.5, {1, 1})).ok());
  ASSERT_TRUE(sink.Put(MaskLine(5005, 0.9, {3, 1})).ok());  // in the region: unused
  ASSERT_TRUE(sink.Put(MaskLine(4000, 0.25, {2, 1})).ok());
  ASSERT_TRUE(sink.End().ok());
  EXPECT_EQ(text,
            "3\n"
            " 400.0000  22.01  0.250  1.500  2.000  1\n"
            " 500.5000  22.01  0.900  1.500  3.000  0\n"
            " 600.0000  22.01  0.500  1.500  1.000  1\n");
  const MaskSummary& m = sink.summary();
  EXPECT_EQ(m.lines, 3);
  EXPECT_EQ(m.used, 2);
  EXPECT_EQ(m.in_regions, 1);
  EXPECT_DOUBLE_EQ(m.mean_lambda_nm, 500);
  EXPECT_DOUBLE_EQ(m.mean_depth, 0.375);
  EXPECT_DOUBLE_EQ(m.mean_g, 1.5);
  // sum d = 0.75; sum d lambda = 100 + 300; sum d g = 0.5 + 0.5;
  // sum d lambda g = 200 + 300.
  EXPECT_NEAR(m.lambda_d_nm, 400 / 0.75, 1e-9);
  EXPECT_NEAR(m.g_d, 1 / 0.75, 1e-12);
  EXPECT_NEAR(m.lambda_g_d_nm, 500 / 0.75, 1e-9);
  EXPECT_EQ(m.media, (std::set<std::string>{"vacuum"}));
}

}  // namespace
}  // namespace zeeman
