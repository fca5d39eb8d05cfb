// The Zeeman splitting of a line in wavelength, in vacuum and in air.
//
// A component of `shift` (in units of muB B) lies at Delta sigma =
// kLorentzWavenumber * B * shift (core/constants.h).  In vacuum, Delta
// lambda = -lambda^2 Delta sigma.  In air a wavelength is lambda_air =
// lambda_vac / n, so Delta lambda_air = Delta lambda_vac / n = -n
// lambda_air^2 Delta sigma, with n the index of standard air at the line
// (the same formula that tells a list's air wavelengths from its vacuum
// ones); the index's own change across the pattern (parts in 1e9 of the
// shift) is left out.  Pure functions of doubles; their tolerance is that
// of the air index formula (about 1e-9 in n).
#pragma once

namespace zeeman {

// The refractive index of standard air at the vacuum wavelength
// `vacuum_nm`, by the formula the IAU adopted (core/constants.h); 1 below
// 200 nm, where lists give vacuum wavelengths and the formula does not
// hold.
double AirIndex(double vacuum_nm);

// The index at the vacuum wavelength of the air wavelength `air_nm`
// (n(lambda_vac) with lambda_vac = n lambda_air, solved by iteration).
double AirIndexOfAir(double air_nm);

// The shift in mÅ per gauss and per unit of `shift` of a line at
// `lambda_A` Å (vacuum or, with `air`, in air): -kLorentzWavenumber * n *
// lambda^2 * 1e-5 (n = 1 in vacuum).
double MilliAPerGauss(double lambda_A, bool air);

// A component's wavelength shift in mÅ at `field_G` gauss (never -0).
double ShiftMilliA(double lambda_A, bool air, double field_G, double shift);

}  // namespace zeeman
