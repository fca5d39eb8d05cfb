// The Zeeman constant and the splitting in wavelength, in vacuum and in air.
#include "core/splitting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.h"

namespace zeeman {
namespace {

// e/(4 pi m_e c) = 46.686447783(14) m^-1 T^-1 (CODATA 2018), and the same
// value in every unit the outputs use.
TEST(Splitting, OneZeemanConstant) {
  EXPECT_NEAR(kLorentzSi, 46.686447783, 46.686447783 * 1e-10);
  EXPECT_NEAR(kLorentzWavenumber, 4.6686447783e-5, 4.6686447783e-5 * 1e-10);
  EXPECT_NEAR(kLorentzMilliAPerKG, 4.6686447783e-7, 4.6686447783e-7 * 1e-10);
  EXPECT_NEAR(kLorentzMilliAngstromPerGauss, 4.6686447783e-10, 4.6686447783e-10 * 1e-10);
  // A shift of 5/3 (g_eff of 3P2-3D3) at 5000 Å in vacuum and 3 kG.
  EXPECT_NEAR(ShiftMilliA(5000, false, 3000, 5.0 / 3), -58.358059729, 1e-8);
  EXPECT_EQ(ShiftMilliA(5000, true, 3000, 0), 0.0);
  EXPECT_FALSE(std::signbit(ShiftMilliA(5000, true, 3000, 0)));
}

// In air the shift is K n lambda_air^2: the ratio to the vacuum formula at
// the same number is n, here from tabulated air and vacuum wavelengths of
// the same lines (to the 1e-7 their digits give).  Below 200 nm there is
// no air.
TEST(Splitting, AirTakesTheIndexOfAir) {
  struct Case {
    double air_A, vacuum_A;
  } cases[] = {
      {6562.801, 6564.614},   // H alpha
      {5889.950, 5891.583},   // Na D2
      {4861.363, 4862.721},   // H beta
  };
  for (const Case& c : cases) {
    const double ratio = MilliAPerGauss(c.air_A, true) / MilliAPerGauss(c.air_A, false);
    EXPECT_NEAR(ratio, c.vacuum_A / c.air_A, 2e-7) << c.air_A;
    EXPECT_NEAR(AirIndexOfAir(c.air_A / 10), c.vacuum_A / c.air_A, 2e-7) << c.air_A;
  }
  EXPECT_EQ(MilliAPerGauss(1500, true), MilliAPerGauss(1500, false));
  EXPECT_EQ(AirIndex(150), 1.0);
}

}  // namespace
}  // namespace zeeman
