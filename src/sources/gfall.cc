// Kurucz's 160-column line lists: the fixed columns, the species from the
// element code, the Landé factors of the even and the odd level, and the
// medium of the wavelength, which the file itself does not name.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/constants.h"
#include "core/designation.h"
#include "core/splitting.h"
#include "sources/list_fields.h"
#include "sources/lists.h"

namespace zeeman {

namespace {

// Columns of the 160-character line, 0-based, end exclusive.
struct Field {
  int begin, end;
};
constexpr Field kWavelength{0, 11}, kLogGf{11, 18}, kCode{18, 24}, kEnergy1{24, 36}, kJ1{36, 41},
    kLabel1{42, 52}, kEnergy2{52, 64}, kJ2{64, 69}, kLabel2{70, 80}, kGEven{144, 149},
    kGOdd{149, 154};
// The columns after the labels: the damping constants, the reference, the
// non-LTE level indices, the isotopes and their fractions, the levels'
// hyperfine shifts, the isotope shift.
constexpr Field kGammaRad{80, 86}, kGammaStark{86, 92}, kGammaWaals{92, 98}, kRef{98, 102},
    kNlte1{102, 104}, kNlte2{104, 106}, kIso{106, 109}, kHyperFrac{109, 115}, kIso2{115, 118},
    kIsoFrac{118, 124}, kHyperShift1{124, 129}, kHyperShift2{129, 134}, kIsoShift{154, 160};

// The field at `f` shifted by `shift`; empty where the line ends before
// the field does, so that a cut field is no field rather than a wrong one.
std::string_view Column(std::string_view line, Field f, int shift) {
  const long begin = std::max(0L, static_cast<long>(f.begin + shift));
  const long end = f.end + shift;
  if (end > static_cast<long>(line.size())) return {};
  return line.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// Which level is the even one, from the parities the two labels give
// (core/designation.h: LabelParity): where one is known, the other is
// taken as the opposite one; where both are and are alike, both are even
// or both odd.
EvenLevel EvenOf(Parity lower, Parity upper) {
  if (lower != Parity::kUnknown && lower == upper) {
    return lower == Parity::kEven ? EvenLevel::kBoth : EvenLevel::kNeither;
  }
  if (lower == Parity::kEven || upper == Parity::kOdd) return EvenLevel::kLower;
  if (lower == Parity::kOdd || upper == Parity::kEven) return EvenLevel::kUpper;
  return EvenLevel::kUnknown;
}

// Whether `nm` is the wavelength of the two energies in air (1), in
// vacuum (-1), or the energies cannot tell (0): too close together for
// their precision, predicted, or of another line.
int MediumFromEnergies(double nm, double e1, double e2) {
  const double de = std::fabs(std::fabs(e2) - std::fabs(e1));
  if (de < 100 || nm < 200) return 0;
  const double vacuum = kNanometreCm / de;
  const double air = vacuum / AirIndex(vacuum);
  const double off_vacuum = std::fabs(nm - vacuum) / nm, off_air = std::fabs(nm - air) / nm;
  if (off_vacuum < 5e-5 && off_air > 1.5e-4) return -1;
  if (off_air < 5e-5 && off_vacuum > 1.5e-4) return 1;
  return 0;
}

// The columns after the labels that the line has (a line cut short has
// fewer), blank ones left none; one that is not a number is left out, and
// the record's note says so.
void ReadGfallColumns(std::string_view line, int s, ListRecord& r) {
  r.listed.reference.assign(TrimBlanks(Column(line, kRef, s)));
  std::optional<double> nlte1, nlte2, iso, iso2, shift1, shift2;
  const struct {
    Field field;
    const char* name;
    std::optional<double>* to;
  } kNumbers[] = {{kGammaRad, "radiative damping", &r.listed.damping_rad},
                  {kGammaStark, "Stark damping", &r.listed.damping_stark},
                  {kGammaWaals, "van der Waals damping", &r.listed.damping_waals},
                  {kNlte1, "first level's non-LTE index", &nlte1},
                  {kNlte2, "second level's non-LTE index", &nlte2},
                  {kIso, "isotope", &iso},
                  {kHyperFrac, "hyperfine fraction", &r.listed.log_hyperfine_fraction},
                  {kIso2, "second isotope", &iso2},
                  {kIsoFrac, "isotope fraction", &r.listed.log_isotope_fraction},
                  {kHyperShift1, "first level's hyperfine shift", &shift1},
                  {kHyperShift2, "second level's hyperfine shift", &shift2},
                  {kIsoShift, "isotope shift", &r.listed.isotope_shift_mA}};
  for (const auto& n : kNumbers) {
    const std::string_view text = TrimBlanks(Column(line, n.field, s));
    if (text.empty()) continue;
    *n.to = ListNumber(text);
    if (!*n.to) NoteLeftOut(n.name, text, r.note);
  }
  const auto whole = [](const std::optional<double>& v) {
    return v && std::fabs(*v) < 1e6 ? std::optional<int>(static_cast<int>(std::lround(*v)))
                                    : std::nullopt;
  };
  r.listed.isotope = whole(iso);
  r.listed.isotope2 = whole(iso2);
  r.lower.nlte_index = whole(nlte1);
  r.upper.nlte_index = whole(nlte2);
  r.lower.hyperfine_shift_mK = shift1;
  r.upper.hyperfine_shift_mK = shift2;
}

}  // namespace

void ListParser::FeedGfall(std::string_view line, long number, std::vector<ListRecord>& out) {
  if (IsBlankText(line)) {
    ++frame_lines_;
    return;
  }
  // Every line that is not blank is one record, read or not.
  ListRecord& r = out.emplace_back();
  StartRecord(r, number);
  r.lines = 1;
  const auto fail = [&](const std::string& reason) { r.error = ParseError(reason, {}, number); };
  // The wavelength has four decimals and ends in column 11; a line with a
  // blank more or less in front is shifted by one.
  const std::size_t dot = line.find('.');
  const long shift =
      dot == std::string_view::npos ? 99 : static_cast<long>(dot) + 5 - kWavelength.end;
  if (shift < -1 || shift > 1) {
    return fail("the wavelength does not end in column 11 (a number with four decimals, in nm)");
  }
  const int s = static_cast<int>(shift);
  if (static_cast<long>(line.size()) < kJ2.end + s) {
    return fail("the line ends at column " + std::to_string(line.size()) +
                ", before the second level's J (columns 65-69)");
  }
  if (const std::string problem = WavelengthProblem(TrimBlanks(Column(line, kWavelength, s)));
      !problem.empty()) {
    return fail(problem);
  }
  const struct {
    Field field;
    const char* name;
    std::optional<double>* to;
  } kNumbers[] = {{kWavelength, "wavelength", &r.wavelength},
                  {kLogGf, "log gf", &r.log_gf},
                  {kEnergy1, "first level's energy", &r.lower.energy},
                  {kJ1, "first level's J", &r.lower.j_value},
                  {kEnergy2, "second level's energy", &r.upper.energy},
                  {kJ2, "second level's J", &r.upper.j_value}};
  for (const auto& n : kNumbers) {
    *n.to = ListNumber(Column(line, n.field, s));
    if (!*n.to) {
      return fail(std::string("the ") + n.name + " '" +
                  std::string(TrimBlanks(Column(line, n.field, s))) + "' is not a number");
    }
  }
  const std::string_view code_text = TrimBlanks(Column(line, kCode, s));
  const std::optional<double> code = ListNumber(code_text);
  const int z = code ? static_cast<int>(std::floor(*code + 1e-6)) : 0;
  const int charge = code ? static_cast<int>(std::lround((*code - z) * 100)) : 0;
  if (ElementSymbol(z).empty()) {
    return fail("the element code '" + std::string(code_text) +
                "' is not an element's number and charge (molecules are not read)");
  }
  r.species = std::string(ElementSymbol(z)) + " " + std::to_string(charge + 1);
  r.lower.j = std::string(TrimBlanks(Column(line, kJ1, s)));
  r.upper.j = std::string(TrimBlanks(Column(line, kJ2, s)));
  r.lower.label = std::string(TrimBlanks(line.substr(
      std::min<std::size_t>(line.size(), kLabel1.begin + s), kLabel1.end - kLabel1.begin)));
  r.upper.label = std::string(TrimBlanks(line.substr(
      std::min<std::size_t>(line.size(), kLabel2.begin + s), kLabel2.end - kLabel2.begin)));
  for (ListLevel* level : {&r.lower, &r.upper}) {
    const std::string_view label = level->label;
    const std::size_t blank = label.find_last_of(' ');
    level->term = std::string(blank == std::string_view::npos ? label : label.substr(blank + 1));
    if (blank != std::string_view::npos)
      level->configuration = std::string(TrimBlanks(label.substr(0, blank)));
  }
  for (const auto& [field, to] :
       {std::pair{kGEven, &r.listed_g_even}, std::pair{kGOdd, &r.listed_g_odd}}) {
    const std::string_view text = TrimBlanks(Column(line, field, s));
    if (text.empty()) continue;
    *to = ListNumber(text);
    if (!*to) return fail("the Lande factor field '" + std::string(text) + "' is not a number");
    **to /= 1000;
  }
  ReadGfallColumns(line, s, r);

  const int medium = MediumFromEnergies(*r.wavelength, *r.lower.energy, *r.upper.energy);
  if (medium != 0) gfall_air_ = medium > 0;
  r.wavelength_unit = *r.wavelength < 200 ? "nm vacuum" : gfall_air_ ? "nm air" : "nm vacuum";

  // The lower level first; the parity of a level where a label tells.
  if (std::fabs(*r.upper.energy) < std::fabs(*r.lower.energy)) std::swap(r.lower, r.upper);
  r.even_level = EvenOf(LabelParity(r.lower.label, r.lower.j), LabelParity(r.upper.label, r.upper.j));
  if (r.even_level == EvenLevel::kLower || r.even_level == EvenLevel::kUpper) {
    ListLevel& even = r.even_level == EvenLevel::kLower ? r.lower : r.upper;
    ListLevel& odd = r.even_level == EvenLevel::kLower ? r.upper : r.lower;
    even.listed_g = r.listed_g_even;
    odd.listed_g = r.listed_g_odd;
  }
}

}  // namespace zeeman
