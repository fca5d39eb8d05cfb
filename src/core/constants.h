// The physical constants of the program, in the units its formulas use
// them in.  One place for all of them: the values are those the outputs
// have always been made with (a value changed here changes bytes of the
// export, the figures and the Python module alike).
#pragma once

namespace zeeman {

// The normal splitting e/(4 pi m_e c^2) (Gaussian units) = muB/(h c),
// 46.686447783 m^-1 T^-1 (CODATA 2018), in cm^-1 per gauss: Delta sigma =
// kLorentzWavenumber * B * shift.  With lambda in Å, Delta lambda =
// -lambda^2 * Delta sigma, that is -4.6686e-13 * lambda^2 * B * shift Å.
// A wavelength in air takes the vacuum value of the splitting; the
// difference (the refractive index, 3e-4) is far below what is shown.
inline constexpr double kLorentzWavenumber = 4.6686447783e-5;

// The same splitting as the export and the line lists write it, rounded:
// mÅ per (Å^2 kG), so that Delta lambda = -kLorentzMilliAPerKG * lambda^2 *
// B[kG] * shift mÅ.
inline constexpr double kLorentzMilliAPerKG = 4.6686e-7;

// The constants the Python module computes its splitting from (CODATA
// 2018: e and c exact), and that splitting in mÅ per (Å^2 G): e / (4 pi m_e
// c) in m^-1 T^-1, times 1e-20 (Å^2 to m^2), 1e-4 (G to T), 1e10 (m to Å)
// and 1e3 (Å to mÅ).
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kElementaryCharge = 1.602176634e-19;  // C
inline constexpr double kElectronMass = 9.1093837015e-31;     // kg
inline constexpr double kSpeedOfLight = 299792458.0;          // m/s
inline constexpr double kLorentzSi =
    kElementaryCharge / (4 * kPi * kElectronMass * kSpeedOfLight);
inline constexpr double kLorentzMilliAngstromPerGauss = kLorentzSi * 1e-20 * 1e-4 * 1e10 * 1e3;

// The refractive index of standard air at a vacuum wavelength above 200
// nm, by the formula the IAU adopted: n = 1 + kAirIndexA + kAirIndexB /
// (kAirIndexC - s^2) + kAirIndexD / (kAirIndexE - s^2), s the vacuum
// wavenumber in µm^-1.
inline constexpr double kAirIndexA = 8.34254e-5;
inline constexpr double kAirIndexB = 2.406147e-2;
inline constexpr double kAirIndexC = 130;
inline constexpr double kAirIndexD = 1.5998e-4;
inline constexpr double kAirIndexE = 38.9;

// Wavenumbers in cm^-1 and wavelengths: lambda[Å] = kAngstromCm / sigma,
// lambda[nm] = kNanometreCm / sigma.
inline constexpr double kAngstromCm = 1e8;
inline constexpr double kNanometreCm = 1e7;

// The fine-structure constant, the Rydberg constant R_inf in cm^-1 and the
// electron volt in cm^-1 (CODATA 2018; e, h and c exact), for the levels'
// energies of line lists and the Dirac energies of hydrogenic terms.
inline constexpr double kFineStructure = 7.2973525693e-3;
inline constexpr double kRydbergCm = 109737.31568160;
inline constexpr double kElectronVoltCm = 8065.543937349212;

}  // namespace zeeman
