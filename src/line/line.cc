/*
 * Turns the parts of a spectral line into what the outputs need: names, element codes, energies,
 * its pattern with the effective factors, and component shifts and wavelengths. PlainPattern is
 * the centre: it takes both levels through ExactOf, computes components and factors exactly, and
 * leaves either results or a located error in the Line. The wavelength helpers work from a
 * ListData instead and dereference its optional fields unchecked, so a caller must have set the
 * wavelength and, for shifts by the field, field_G. Apart from constant tables, no state is kept
 * between calls.
 */
#include "line/line.h"

#include <algorithm>
#include <charconv>

#include "core/constants.h"
#include "core/level.h"
#include "core/report_runge.h"
#include "core/splitting.h"

namespace zeeman {

namespace {

// ExactLevel::problem of a level without a factor: its words are its
// designation's reason.
constexpr char kWithoutFactor[] = "the level has no Lande factor";

struct FormatNameOf {
  ListFormat format;
  const char* name;
};
// Both directions of the name lookup read this table, so a name that FormatName gives is read back
// by ParseFormatName as the same format.
constexpr FormatNameOf kNames[] = {
    {ListFormat::kValdLong, "vald-long"},   {ListFormat::kValdShort, "vald-short"},
    {ListFormat::kGfall, "gfall"},          {ListFormat::kTermPairs, "term-pairs"},
    {ListFormat::kFixed, "fixed"},          {ListFormat::kMask, "mask"},
};

}  // namespace

const char* FormatName(ListFormat format) {
  for (const auto& n : kNames) {
    if (n.format == format) return n.name;
  }
  return "";
}

std::optional<ListFormat> ParseFormatName(std::string_view name) {
  for (const auto& n : kNames) {
    if (name == n.name) return n.format;
  }
  return std::nullopt;
}

std::string_view ElementSymbol(int z) {
  static constexpr const char* kSymbols[] = {
      "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
      "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
      "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
      "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
      "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
      "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
      "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es"};
  // The table holds 99 symbols with hydrogen at index 0, hence the z - 1 below; a longer table
  // needs this bound and the loop in ElementNumber raised with it.
  if (z < 1 || z > 99) return {};
  return kSymbols[z - 1];
}

int ElementNumber(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2) return 0;
  for (int z = 1; z <= 99; ++z) {
    if (ElementSymbol(z) == symbol) return z;
  }
  return 0;
}

// "Fe 2" splits at the first blank into "Fe" and 2, giving z 26 and charge 1, since spectrum 1 is
// the neutral atom.
std::optional<ElementCode> ElementOf(std::string_view species) {
  const std::size_t blank = species.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view symbol = species.substr(0, blank);
  std::string_view number = species.substr(blank + 1);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  int spectrum = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), spectrum);
  // The number must be used up to its end, so "Fe 2x" is refused, and a species ending in blanks
  // fails because from_chars finds no digit.
  if (ec != std::errc() || end != number.data() + number.size() || spectrum < 1) {
    return std::nullopt;
  }
  const int z = ElementNumber(symbol);
  // The highest spectrum accepted is the bare nucleus: "H 2" passes with charge 1, "H 3" does not.
  if (z == 0 || spectrum > z + 1) return std::nullopt;
  return ElementCode{z, spectrum - 1};
}

std::optional<double> EnergyEV(const LineLevel& level) {
  if (!level.energy) return std::nullopt;
  if (level.energy_unit == "eV") return *level.energy;
  if (level.energy_unit == "cm⁻¹") return *level.energy * kElectronVoltPerWavenumber;
  return std::nullopt;
}

const char* ParityText(const LineLevel& level) {
  return level.designation ? ParityName(level.designation->parity) : "";
}

std::optional<BigRat> ShownFactor(const LineLevel& level) { return level.g; }

const std::string& NoFactorReason(const LineLevel& level) {
  // A reference is returned, so the empty text must outlive the call; the other reason lives in
  // the level's designation and lasts only as long as that does.
  static const std::string kEmpty;
  return level.g ? kEmpty : DesignationOf(level).reason;
}

MergedPattern MergedOf(const TIRunge& p) {
  const EntryRange e = EntriesOf(p);
  MergedPattern m;
  m.npi = e.npi;
  m.shift.assign(p.Shift, p.Shift + e.ncomp);
  m.inten.assign(p.Inten, p.Inten + e.ncomp);
  m.shift_den = p.ShiftDen;
  m.inten_den = p.IntenDen;
  return m;
}

void RungeOf(const MergedPattern& p, TIRunge& out) {
  // The record's arrays have a fixed size, so the count is cut to kMaxEntries before copying, and
  // npi is then held within that count.
  const int n = static_cast<int>(std::min<std::size_t>(p.shift.size(), kMaxEntries));
  out.NCOMP = n;
  out.NPI = std::min(p.npi, n);
  std::copy_n(p.shift.begin(), n, out.Shift);
  std::copy_n(p.inten.begin(), std::min<std::size_t>(p.inten.size(), n), out.Inten);
  out.ShiftDen = p.shift_den;
  out.IntenDen = p.inten_den;
}

ExactLevel ExactOf(const LineLevel& level) {
  const LevelDesignation& d = DesignationOf(level);
  ExactLevel e;
  e.J = d.J.value_or(Rat{0, 1});
  e.L = d.L.value_or(Rat{0, 1});
  e.S = d.S.value_or(Rat{0, 1});
  if (level.g) {
    e.g = *level.g;
  } else {
    // The zeros put in for unknown quantum numbers raise no problem here; only a missing factor
    // does.
    e.problem = ParseError(kWithoutFactor);
  }
  return e;
}

Transition TransitionOf(const Line& line) {
  const ExactLevel lo = ExactOf(line.lower), up = ExactOf(line.upper);
  return {RatToDouble(lo.J), RatToDouble(lo.L), RatToDouble(lo.S),
          RatToDouble(up.J), RatToDouble(up.L), RatToDouble(up.S)};
}

void PlainPattern(Line& line, bool runge) {
  const ExactLevel lo = ExactOf(line.lower), up = ExactOf(line.upper);
  // An error set earlier is kept, as the first reason found is the one reported.
  if (line.error.ok()) {
    if (const Error problem = TransitionProblem(lo, up); !problem.ok()) {
      line.error = ErrorAt(line.origin, problem.reason);
    }
  }
  auto pattern = std::make_shared<Pattern>();
  if (line.error.ok()) {
    Result<std::vector<ZeemanComponent>> components = ZeemanComponents(lo, up);
    const Result<BigRat> g_eff = EffectiveG(lo, up);
    const Result<BigRat> G = SecondOrderG(lo, up);
    // Nothing is stored until all three results are good, so a line never gets components without
    // their factors.
    if (components.ok() && g_eff.ok() && G.ok()) {
      pattern->components = std::move(*components);
      line.g_eff = *g_eff;
      line.G = *G;
    } else {
      line.error = ErrorAt(line.origin, kBeyond64Bits);
    }
  }
  // Tried even when the line has an error, since it needs only the quantum numbers and not the
  // factors; such a line can end with a merged pattern and no components.
  if (runge) {
    TIRunge merged;
    if (ReportRunge(TransitionOf(line), merged)) pattern->runge = MergedOf(merged);
  }
  // With neither part found, line.pattern is left as it was, so that an empty pattern is not
  // mistaken for a real one.
  if (!pattern->components.empty() || pattern->runge) line.pattern = std::move(pattern);
}

Error ErrorAt(const LineOrigin& origin, std::string_view reason) {
  if (origin.command_line) return ParseError(reason, "--line " + std::to_string(origin.number));
  return ParseError(reason, origin.file, origin.number);
}

std::string TermText(Rat J, Rat L, Rat S) {
  const Result<Rat> twice = RatMul(S, RatInt(2));
  // Multiplicity is 2S + 1: S = 1/2 gives 2, so J = 3/2 and L = 1 read "2P3/2". A failed doubling
  // is passed on and ends as "?".
  const Result<Rat> mult = twice.ok() ? RatAdd(*twice, RatInt(1)) : twice;
  if (!mult.ok()) return "?";
  std::string term = RatText(*mult);
  term += L.den == 1 && L.num >= 0 && L.num <= 8 ? OrbitalLetter(static_cast<int>(L.num)) : '?';
  term += RatText(J);
  return term;
}

bool InAir(const ListData& list) {
  return std::string_view(list.wavelength_unit).find("air") != std::string_view::npos;
}

double DeltaLambdaMilliA(const ListData& list, double shift) {
  return ShiftMilliA(*list.wavelength_A, InAir(list), *list.field_G, shift);
}

double FieldDeltaMilliA(const ListData& list, const FieldComponent& c) {
  // The offset (cm^-1) by the same mÅ per cm^-1 as the shift's.
  const double per_cm = MilliAPerGauss(*list.wavelength_A, InAir(list)) / kLorentzWavenumber;
  // A higher wavenumber means a shorter wavelength, so the offset is subtracted; adding 0.0 turns
  // a -0 into +0.
  return DeltaLambdaMilliA(list, c.shift) - per_cm * c.offset + 0.0;
}

const char* RegimeName(Regime r) { return r == Regime::kPaschenBack ? "paschen-back" : "weak"; }

// A milliångström is 1e-4 nm or 1e-3 Å: 500 nm shifted by 20 mÅ gives 500.002 nm. A wavenumber
// cannot be shifted by adding, so the shift is made on wavelength_A, which must be set, and the
// sum is converted back.
double ComponentWavelength(const ListData& list, double delta_mA) {
  const std::string_view unit = list.wavelength_unit;
  if (unit.rfind("nm", 0) == 0) return *list.wavelength + delta_mA * 1e-4;
  if (unit.rfind("cm", 0) == 0) return kAngstromCm / (*list.wavelength_A + delta_mA * 1e-3);
  return *list.wavelength + delta_mA * 1e-3;
}

}  // namespace zeeman
