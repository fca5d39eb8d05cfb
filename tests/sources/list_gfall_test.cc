// Kurucz's 160-column lists: the fields, the species of the element code,
// the Landé factors of the even and the odd level and which level is
// which, lines a blank short or long and cut short, and the medium of the
// wavelength, told by the energies.
#include <gtest/gtest.h>

#include <string>

#include "sources/list_testing.h"

namespace zeeman {
namespace {

// Nb I: the first level is the lower and even, the second odd.
const std::string kNb = GfallLine(7232.3314, -7.251, 41.00, 19556.910, 4.5, "(3G)5s b2G", 20939.920,
                                  5.5, "5s5F5p z6F", 1140, 1448);
// P III: the first level is the upper and odd; the factors stay even, odd.
const std::string kP = GfallLine(7232.3314, -7.156, 15.02, 173813.170, 2.5, "sp3P3d 4P", 172430.490,
                                 1.5, "3s2 4d 2D", 800, 1598);

TEST(Gfall, FieldsSpeciesAndParity) {
  ASSERT_EQ(kNb.size(), 160u);
  const Parsed p = ParseList(ListFormat::kGfall, kNb + "\n" + kP + "\n");
  ASSERT_EQ(RecordLines(p), (std::vector<long>{1, 2}));
  const ListRecord& nb = p.records[0];
  EXPECT_EQ(nb.format, ListFormat::kGfall);
  EXPECT_EQ(nb.species, "Nb 1");
  EXPECT_EQ(nb.wavelength, 7232.3314);
  EXPECT_EQ(nb.log_gf, -7.251);
  EXPECT_EQ(nb.lower.energy, 19556.91);
  EXPECT_EQ(nb.lower.energy_unit, "cm⁻¹");
  EXPECT_EQ(nb.lower.j, "4.5");
  EXPECT_EQ(nb.lower.j_value, 4.5);
  EXPECT_EQ(nb.lower.label, "(3G)5s b2G");
  EXPECT_EQ(nb.lower.configuration, "(3G)5s");
  EXPECT_EQ(nb.lower.term, "b2G");
  EXPECT_EQ(nb.upper.term, "z6F");
  EXPECT_EQ(nb.listed_g_even, 1.14);
  EXPECT_EQ(nb.listed_g_odd, 1.448);
  EXPECT_EQ(nb.even_level, EvenLevel::kLower);
  EXPECT_EQ(nb.lower.listed_g, 1.14);
  EXPECT_EQ(nb.upper.listed_g, 1.448);

  const ListRecord& phos = p.records[1];
  EXPECT_EQ(phos.species, "P 3");
  EXPECT_EQ(phos.lower.energy, 172430.49);  // ordered by energy
  EXPECT_EQ(phos.lower.label, "3s2 4d 2D");
  EXPECT_EQ(phos.upper.j, "2.5");
  EXPECT_EQ(phos.listed_g_even, 0.8);
  EXPECT_EQ(phos.listed_g_odd, 1.598);
  // Neither label has a letter before its term: the configurations tell
  // (3s2 4d even, 3s 3p 3d odd).
  EXPECT_EQ(phos.even_level, EvenLevel::kLower);
  EXPECT_EQ(phos.lower.listed_g, 0.8);
  EXPECT_EQ(phos.upper.listed_g, 1.598);
}

// Which level is the even one, from both labels: one that tells makes the
// other the opposite; two alike are both even or both odd, and then the
// listed factors belong to neither; two that do not tell leave it unknown.
TEST(Gfall, EvenLevelFromBothLabels) {
  const struct {
    const char *lower, *upper;
    EvenLevel even;
    double j = 2.5;
  } kCases[] = {
      {"3d7 4s a5F", "(1G)4p 2F", EvenLevel::kLower},
      {"(1G)4p 2F", "3d7 4s a5F", EvenLevel::kUpper},
      {"6p 2P", "(3F)7d 4H", EvenLevel::kUpper},  // p odd: no letter needed
      {"(3F)4d c4D", "(3F)4d c2F", EvenLevel::kBoth},
      {"(3G)5p y2G", "6p 2P", EvenLevel::kNeither},
      {"9p 0+[1+]", "7d 1+[1+]", EvenLevel::kUnknown, 2.0},  // the core is not shown
  };
  for (const auto& c : kCases) {
    const std::string line =
        GfallLine(500.0, -1.0, 26.00, 10000.0, c.j, c.lower, 30000.0, c.j, c.upper, 1100, 1200);
    const Parsed p = ParseList(ListFormat::kGfall, line);
    ASSERT_EQ(p.records.size(), 1u);
    const ListRecord& r = p.records[0];
    EXPECT_EQ(r.even_level, c.even) << c.lower << " - " << c.upper;
    const bool assigned = c.even == EvenLevel::kLower || c.even == EvenLevel::kUpper;
    EXPECT_EQ(r.lower.listed_g.has_value(), assigned) << c.lower;
    if (assigned) {
      EXPECT_EQ(*r.lower.listed_g, c.even == EvenLevel::kLower ? 1.1 : 1.2) << c.lower;
    }
  }
}

// The same line with a leading blank less or more, or its trailing blanks
// gone, reads the same; a line cut inside a field has no such field.
// The columns after the labels: damping, reference, non-LTE indices, the
// isotopes and their fractions, each level's hyperfine shift (which goes
// with its level when the second is the lower), the isotope shift.
TEST(Gfall, DampingIsotopeAndHyperfineColumns) {
  // Co I as a hyperfine file gives it: the first level is the upper one.
  std::string co = GfallLine(723.2708, -2.971, 27.00, 52094.950, 3.5, "(3F)4d f2F", 50712.401, 2.5,
                             "(1G)4p u2F", 1118, 905);
  co.replace(80, 54, "  8.27 -4.58 -7.51K08  3 7 59-1.806 60-0.250 -215 -274");
  co.replace(154, 6, "   -12");
  ASSERT_EQ(co.size(), 160u);
  const Parsed p = ParseList(ListFormat::kGfall, co + "\n" + co.substr(0, 120) + "\n");
  ASSERT_EQ(RecordLines(p), (std::vector<long>{1, 2}));
  const ListRecord& r = p.records[0];
  EXPECT_EQ(r.listed.damping_rad, 8.27);
  EXPECT_EQ(r.listed.damping_stark, -4.58);
  EXPECT_EQ(r.listed.damping_waals, -7.51);
  EXPECT_EQ(r.listed.reference, "K08");
  EXPECT_EQ(r.listed.isotope, 59);
  EXPECT_EQ(r.listed.log_hyperfine_fraction, -1.806);
  EXPECT_EQ(r.listed.isotope2, 60);
  EXPECT_EQ(r.listed.log_isotope_fraction, -0.25);
  EXPECT_EQ(r.listed.isotope_shift_mA, -12);
  EXPECT_EQ(r.lower.energy, 50712.401);
  EXPECT_EQ(r.lower.hyperfine_shift_mK, -274);
  EXPECT_EQ(r.upper.hyperfine_shift_mK, -215);
  EXPECT_EQ(r.lower.nlte_index, 7);
  EXPECT_EQ(r.upper.nlte_index, 3);
  // A line cut in the isotope columns has those it holds.
  const ListRecord& cut = p.records[1];
  EXPECT_EQ(cut.listed.isotope2, 60);
  EXPECT_FALSE(cut.listed.log_isotope_fraction);
  EXPECT_FALSE(cut.lower.hyperfine_shift_mK);
  EXPECT_FALSE(cut.listed.isotope_shift_mA);
  // A column that does not read is left out with a note; the line is read.
  std::string odd = co;
  odd.replace(106, 3, " X9");
  const Parsed q = ParseList(ListFormat::kGfall, odd + "\n");
  ASSERT_EQ(RecordLines(q), (std::vector<long>{1}));
  EXPECT_FALSE(q.records[0].listed.isotope);
  EXPECT_EQ(q.records[0].listed.isotope2, 60);
  EXPECT_EQ(q.records[0].note, "the isotope 'X9' is not a number, so it is left out");
}

TEST(Gfall, ShiftedAndCutLines) {
  const Parsed whole = ParseList(ListFormat::kGfall, kNb);
  ASSERT_EQ(RecordLines(whole), (std::vector<long>{1}));
  const auto same = [&](const std::string& line, const char* name) -> ListRecord {
    SCOPED_TRACE(name);
    const Parsed p = ParseList(ListFormat::kGfall, line);
    EXPECT_EQ(p.records.size(), 1u);
    if (p.records.size() != 1) return {};
    EXPECT_TRUE(p.records[0].error.ok()) << p.records[0].error.reason;
    EXPECT_EQ(p.records[0].wavelength, 7232.3314);
    EXPECT_EQ(p.records[0].lower.label, "(3G)5s b2G");
    EXPECT_EQ(p.records[0].upper.label, "5s5F5p z6F");
    EXPECT_EQ(p.records[0].upper.j, "5.5");
    return p.records[0];
  };
  EXPECT_EQ(same(kNb.substr(1), "one column short").listed_g_odd, 1.448);
  EXPECT_EQ(same(" " + kNb, "one column more").listed_g_odd, 1.448);
  const ListRecord cut_in_odd = same(kNb.substr(0, 152), "cut inside the odd factor");
  EXPECT_EQ(cut_in_odd.listed_g_even, 1.14);
  EXPECT_FALSE(cut_in_odd.listed_g_odd);
  const ListRecord after_labels = same(kNb.substr(0, 80), "cut after the second label");
  EXPECT_FALSE(after_labels.listed_g_even);
  EXPECT_FALSE(after_labels.lower.listed_g);
  same(kNb.substr(1, 79), "one column short and cut");

  const Parsed before_j = ParseList(ListFormat::kGfall, kNb.substr(0, 66));
  ASSERT_EQ(ErrorLines(before_j), (std::vector<long>{1}));
  EXPECT_EQ(before_j.records[0].error.reason,
            "the line ends at column 66, before the second level's J (columns 65-69)");
}

// The file does not say whether its wavelengths are in air or in vacuum
// (both kinds exist); the energies of a line do, and a line whose energies
// cannot tell takes the medium of the last one that could.  Below 200 nm
// the wavelengths are in vacuum.
TEST(Gfall, MediumFromTheEnergies) {
  const std::string vacuum =
      GfallLine(589.1583, 0.1, 11.00, 0, 0.5, "3s 2S", 16973.366, 1.5, "3p 2P", 2002, 1335);
  const std::string air =
      GfallLine(588.9951, 0.1, 11.00, 0, 0.5, "3s 2S", 16973.366, 1.5, "3p 2P", 2002, 1335);
  const std::string undecided =
      GfallLine(600.0000, 0.1, 11.00, -1000.0, 0.5, "3s 2S", 17000.0, 1.5, "3p 2P", 2002, 1335);
  const std::string far_uv =
      GfallLine(120.0000, 0.1, 11.00, 0, 0.5, "3s 2S", 17000.0, 1.5, "3p 2P", 2002, 1335);
  const Parsed p = ParseList(ListFormat::kGfall, undecided + "\n" + air + "\n" + undecided + "\n" +
                                                     far_uv + "\n" + vacuum + "\n" + undecided);
  ASSERT_EQ(p.records.size(), 6u);
  const char* const kUnits[] = {"nm vacuum", "nm air",    "nm air",
                                "nm vacuum", "nm vacuum", "nm vacuum"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.records[i].wavelength_unit, kUnits[i]) << i;
}

TEST(Gfall, UnreadableLines) {
  const struct {
    std::string line;
    const char* reason;
  } kCases[] = {
      {GfallLine(500.0, -1.0, 106.00, 0, 1, "X1Sg", 20000, 1, "A1Pu", 0, 0),
       "the element code '106.00' is not an element's number and charge (molecules are not read)"},
      {"     7232.0699 -0.826",
       "the wavelength does not end in column 11 (a number with four decimals, in nm)"},
      {"7232.06 99 -0.826",
       "the wavelength does not end in column 11 (a number with four decimals, in nm)"},
      {kNb.substr(0, 24) + "   19556.9x0" + kNb.substr(36),
       "the first level's energy '19556.9x0' is not a number"},
      {kNb.substr(0, 144) + " 11x0" + kNb.substr(149),
       "the Lande factor field '11x0' is not a number"},
  };
  std::string text;
  for (const auto& c : kCases) text += c.line + "\n\n";
  const Parsed p = ParseList(ListFormat::kGfall, text);
  ASSERT_EQ(ErrorLines(p), (std::vector<long>{1, 3, 5, 7, 9}));
  for (std::size_t i = 0; i < p.records.size(); ++i)
    EXPECT_EQ(p.records[i].error.reason, kCases[i].reason);
  EXPECT_EQ(AccountedLines(p), p.lines);
}

}  // namespace
}  // namespace zeeman
