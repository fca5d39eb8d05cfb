// The physical constants of the program, in the units its formulas use
// them in.  One place for all of them: a value changed here changes bytes
// of the export, the figures and the Python module alike.
#pragma once

namespace zeeman {

// CODATA 2018 (e and c exact).
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kElementaryCharge = 1.602176634e-19;  // C
inline constexpr double kElectronMass = 9.1093837015e-31;     // kg
inline constexpr double kSpeedOfLight = 299792458.0;          // m/s

// The normal Zeeman splitting in wavenumber per unit field, e / (4 pi m_e
// c) = muB / (h c) = 46.686447783 m^-1 T^-1: the one value every output's
// shifts are made with (the export, the figures, the viewer, the Python
// module).  A component of `shift` (in units of muB B) lies at Delta sigma
// = kLorentzSi * B * shift.
inline constexpr double kLorentzSi =
    kElementaryCharge / (4 * kPi * kElectronMass * kSpeedOfLight);  // m^-1 T^-1

// The same in cm^-1 per gauss (1e-2 m^-1 per cm^-1, 1e-4 T per G):
// 4.6686447783e-5.  With lambda in Å, Delta lambda = -lambda^2 * 1e-8 *
// Delta sigma Å in vacuum (core/splitting.h has the shift in air).
inline constexpr double kLorentzWavenumber = kLorentzSi * 1e-2 * 1e-4;

// The splitting in mÅ per (Å^2 kG), and in mÅ per (Å^2 G): Delta lambda =
// -kLorentzMilliAPerKG * lambda^2 * B[kG] * shift mÅ in vacuum.
inline constexpr double kLorentzMilliAngstromPerGauss = kLorentzWavenumber * 1e-8 * 1e3;
inline constexpr double kLorentzMilliAPerKG = kLorentzMilliAngstromPerGauss * 1e3;

// The refractive index of standard air at a vacuum wavelength above 200
// nm, by the formula the IAU adopted: n = 1 + kAirIndexA + kAirIndexB /
// (kAirIndexC - s^2) + kAirIndexD / (kAirIndexE - s^2), s the vacuum
// wavenumber in µm^-1 (core/splitting.h: AirIndex).
inline constexpr double kAirIndexA = 8.34254e-5;
inline constexpr double kAirIndexB = 2.406147e-2;
inline constexpr double kAirIndexC = 130;
inline constexpr double kAirIndexD = 1.5998e-4;
inline constexpr double kAirIndexE = 38.9;

// The electron's spin factor |g_e| (CODATA 2018), as a double: the value a
// list may have computed its Landé factors with (core/listed_g.h).
inline constexpr double kElectronGs = 2.00231930436256;

// Wavenumbers in cm^-1 and wavelengths: lambda[Å] = kAngstromCm / sigma,
// lambda[nm] = kNanometreCm / sigma.
inline constexpr double kAngstromCm = 1e8;
inline constexpr double kNanometreCm = 1e7;

// The energy of a wavenumber: h c per cm^-1 in eV (CODATA 2018: h, c and e
// exact), 1.239841984e-4 eV; E[eV] = kElectronVoltPerWavenumber * E[cm^-1].
inline constexpr double kPlanck = 6.62607015e-34;  // J s
inline constexpr double kElectronVoltPerWavenumber =
    kPlanck * kSpeedOfLight * 100 / kElementaryCharge;

// The fine-structure constant and the Rydberg constant R_inf in cm^-1
// (CODATA 2018), for the Dirac energies of hydrogenic terms.
inline constexpr double kFineStructure = 7.2973525693e-3;
inline constexpr double kRydbergCm = 109737.31568160;

}  // namespace zeeman
