// The splitting in wavelength.
#include "core/splitting.h"

#include "core/constants.h"

namespace zeeman {

double AirIndex(double vacuum_nm) {
  if (!(vacuum_nm >= 200)) return 1;
  const double s2 = (1e3 / vacuum_nm) * (1e3 / vacuum_nm);
  return 1 + kAirIndexA + kAirIndexB / (kAirIndexC - s2) + kAirIndexD / (kAirIndexE - s2);
}

// n - 1 is below 3.2e-4 and changes by less than 1e-6 per percent of the
// wavelength above 200 nm, so three steps from n(lambda_air) agree to far
// below the formula's own precision.
double AirIndexOfAir(double air_nm) {
  double n = AirIndex(air_nm);
  for (int i = 0; i < 3; ++i) n = AirIndex(air_nm * n);
  return n;
}

double MilliAPerGauss(double lambda_A, bool air) {
  const double n = air ? AirIndexOfAir(lambda_A / 10) : 1.0;
  return kLorentzMilliAngstromPerGauss * n * lambda_A * lambda_A;
}

double ShiftMilliA(double lambda_A, bool air, double field_G, double shift) {
  return -MilliAPerGauss(lambda_A, air) * field_G * shift + 0.0;  // no -0
}

}  // namespace zeeman
