// VALD3 extractions: the long format's four-line records with the header's
// units and the trailer, its variants (quoted or bare level lines, eV or
// cm^-1, air, vacuum or wavenumbers, a warning line first), the short
// format, and records that cannot be read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sources/list_testing.h"

namespace zeeman {
namespace {

const std::string kStellar =
    " 5889.00000, 6438.00000, 2, 120, 1.0, Wavelength region, lines selected, lines processed, "
    "Vmicro\n"
    "                                                      Lande factors      Damping parameters "
    "Central\n"
    "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   upper  "
    "  mean"
    "   Rad.  Stark  Waals  depth\n"
    "'Na 1',       5889.9510,   0.108,        0.0000,   0.5,    16973.3660,   1.5,  2.000,  1.330, "
    " 1.170,"
    " 7.800,-5.580,  -7.540, 0.780,\n"
    "'  LS                                               2p6.3s 2S'\n"
    "'  LS                                               2p6.3p 2P*'\n"
    "'_          NIST    1 wl:NIST   1 gf:NIST'\n"
    "'Eu 2',       6437.6000,  -1.300,    10643.4000,   5.0,    26172.8000,   5.0,  1.730, 99.000, "
    "99.000,"
    " 0.000, 0.000,   0.000, 0.011,\n"
    "'  LS                                 4f7.(8S).5d                      a9D*'\n"
    "'  JJ                                   4f7.(8S<7/2>).6p<3/2>     (7/2,3/2)'\n"
    "'E 0.05     Wisconsin REE ex(153)Eu+'\n"
    "'model_T05750G44.krz',\n"
    "'H :  0.92','He: -1.11',\n"
    "'Es:-20.00','END'\n"
    "* oscillator strengths were scaled by the solar isotopic ratios.\n"
    " References:\n"
    "  1. NIST\n";

TEST(ValdLong, StellarRecordsAndTrailer) {
  const Parsed p = ParseList(ListFormat::kValdLong, kStellar);
  // The trailer must yield neither a good record nor an error record, so exactly the two starts 4
  // and 8 are expected and the error list is empty.
  ASSERT_EQ(RecordLines(p), (std::vector<long>{4, 8}));
  EXPECT_TRUE(ErrorLines(p).empty());
  // Of the 17 lines, eight lie in the two records and nine in the header and trailer.
  EXPECT_EQ(AccountedLines(p), p.lines);
  EXPECT_EQ(p.notice, "");

  const ListRecord& na = p.records[0];
  EXPECT_EQ(na.format, ListFormat::kValdLong);
  EXPECT_EQ(na.lines, 4);
  EXPECT_EQ(na.species, "Na 1");
  EXPECT_EQ(na.wavelength, 5889.951);
  EXPECT_EQ(na.wavelength_unit, "Å air");
  EXPECT_EQ(na.log_gf, 0.108);
  // The effective factor is the third of the Lande columns, the one headed "mean"; the first two
  // go to the lower and the upper level.
  EXPECT_EQ(na.listed_g_eff, 1.17);
  EXPECT_EQ(na.lower.energy, 0.0);
  EXPECT_EQ(na.lower.energy_unit, "cm⁻¹");
  EXPECT_EQ(na.lower.j, "0.5");
  EXPECT_EQ(na.lower.j_value, 0.5);
  EXPECT_EQ(na.lower.coupling, "LS");
  // A level line splits into the coupling, the configuration and the term: "LS", "2p6.3s" and "2S"
  // here. The wide run of blanks between them is not kept.
  EXPECT_EQ(na.lower.configuration, "2p6.3s");
  EXPECT_EQ(na.lower.term, "2S");
  EXPECT_EQ(na.lower.listed_g, 2.0);
  EXPECT_EQ(na.upper.energy, 16973.366);
  EXPECT_EQ(na.upper.j, "1.5");
  EXPECT_EQ(na.upper.term, "2P*");
  EXPECT_EQ(na.upper.listed_g, 1.33);

  // 99.000 is no factor; a jj-coupled level keeps its term as written.
  const ListRecord& eu = p.records[1];
  // The two 99.000 entries are dropped one by one, so the lower level keeps its 1.730 though the
  // upper factor and the mean are absent.
  EXPECT_EQ(eu.lower.listed_g, 1.73);
  EXPECT_FALSE(eu.upper.listed_g);
  EXPECT_FALSE(eu.listed_g_eff);
  EXPECT_EQ(eu.upper.coupling, "JJ");
  EXPECT_EQ(eu.upper.configuration, "4f7.(8S<7/2>).6p<3/2>");
  EXPECT_EQ(eu.upper.term, "(7/2,3/2)");
}

// The same record under the headers of the variants: the column line gives
// the units, the level lines may be bare, a warning may come first.
TEST(ValdLong, HeaderVariants) {
  // The cases share this record line, so a difference in the units can come only from the column
  // line above it.
  const std::string record =
      "'Ti 1',      4998.72899,  -0.760,  25102.875,    2.0,  45102.381,    3.0,  1.930,  1.360,  "
      "0.780,"
      " 7.970,-5.260,  -7.540\n";
  const std::string quoted =
      "'  LS                                   3d2.(3P).4s.4p.(3P*) z5S*'\n"
      "'  LS                                           3d2.4s.(2D).5s 3D'\n"
      "'_          Kurucz TiI 2016    7 wl:K16'\n";
  // Only the two level lines lose their quotes here; the reference line keeps them, so one record
  // can mix both styles.
  const std::string bare =
      "  LS                                   3d2.(3P).4s.4p.(3P*) z5S*\n"
      "  LS                                           3d2.4s.(2D).5s 3D\n"
      "'_          Kurucz TiI 2016    7 wl:K16'\n";
  const std::string factors = "                     Lande factors        Damping parameters\n";
  // Each text puts one to three header lines before a single record. The column line is the one
  // that counts: its WL_air, WL_vac or WN name gives the kind of the first number, and the
  // bracketed unit gives its scale.
  const struct {
    const char* name;
    std::string text;
    const char* wavelength_unit;
    const char* energy_unit;
  } kCases[] = {
      {"air, cm^-1, quoted",
       factors +
           "Elm Ion  WL_air(A)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower upper mean\n" +
           record + quoted,
       "Å air", "cm⁻¹"},
      {"vacuum, eV, bare, a warning first",
       " WARNING: Output was truncated to 100000 lines\n" + factors +
           "Elm Ion  WL_vac(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n" +
           record + bare,
       "Å vacuum", "eV"},
      {"nm in vacuum, no header above the column line",
       "Elm Ion  WL_vac(nm)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n" + record +
           quoted,
       "nm vacuum", "eV"},
      {"wavenumbers",
       factors +
           "Elm Ion  WN(cm^-1)  log gf* E_low(cm^-1)  J lo  E_up(cm^-1)  J up  lower upper mean\n" +
           record + bare,
       "cm⁻¹", "cm⁻¹"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Parsed p = ParseList(ListFormat::kValdLong, c.text);
    ASSERT_EQ(p.records.size(), 1u);
    const ListRecord& r = p.records[0];
    ASSERT_TRUE(r.error.ok()) << ErrorText(r.error);
    EXPECT_EQ(r.line, p.lines - 3);
    EXPECT_EQ(r.wavelength_unit, c.wavelength_unit);
    EXPECT_EQ(r.lower.energy_unit, c.energy_unit);
    EXPECT_EQ(r.upper.energy_unit, c.energy_unit);
    // The number is stored as written, whatever the header says: 4998.72899 stays the same under
    // Å, nm and cm⁻¹, and only wavelength_unit tells them apart. With the WN header the wavelength
    // field therefore holds a wavenumber.
    EXPECT_EQ(r.wavelength, 4998.72899);
    EXPECT_EQ(r.lower.configuration, "3d2.(3P).4s.4p.(3P*)");
    EXPECT_EQ(r.lower.term, "z5S*");
    EXPECT_EQ(r.upper.configuration, "3d2.4s.(2D).5s");
    EXPECT_EQ(r.upper.term, "3D");
    EXPECT_EQ(r.upper.j, "3.0");
    EXPECT_EQ(AccountedLines(p), p.lines);
  }
}

// The two texts differ in their columns. The first has Vmic before log gf and a depth after the
// factor, the second has neither, so log gf is the fourth number in one and the third in the
// other. A value must be found by its header column and not by a fixed position.
TEST(ValdShort, MeanFactorAndNoDesignations) {
  const std::string stellar =
      " 5000.00000, 5001.00000, 2, 6413, 1.0 Wavelength region, lines selected, lines processed, "
      "Vmicro\n"
      "                                     Damping parameters    Lande  Central\n"
      "Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  "
      "Reference\n"
      "'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '   1 "
      "wl:K16 Ti '\n"
      "'Fe 1',        5000.5000,  2.0000, 1.0, -2.500, 7.970,-5.260,  -7.540, 99.000, 0.018, '   2 "
      "wl:K14 Fe '\n"
      "* oscillator strengths were scaled by the solar isotopic ratios.\n";
  const std::string all =
      "                                            Damping parameters    Lande\n"
      "Elm Ion       WL_air(A) Excit(cm^-1) log(gf)   Rad.  Stark    Waals  factor References\n"
      "'Cu 2',       4403.7511,  114514.1, -2.009, 9.300,-5.840,  -7.750, 1.460,'   1 K11       "
      "Cu+    '\n"
      "'Cr 1',       4403.7742,    8303.4, -9.583, 0.930,-6.150,'   2 K10       Cr     '\n";
  const Parsed s = ParseList(ListFormat::kValdShort, stellar);
  // This notice belongs to the format and not to a line: the records below are still read, and the
  // long format leaves the notice empty.
  EXPECT_EQ(s.notice, "the VALD short format has no level designations; extract the long format");
  ASSERT_EQ(RecordLines(s), (std::vector<long>{4, 5}));
  EXPECT_EQ(s.records[0].wavelength_unit, "Å vacuum");
  // The short format gives one excitation energy, and it goes to the lower level.
  EXPECT_EQ(s.records[0].lower.energy, 3.1124);
  EXPECT_EQ(s.records[0].lower.energy_unit, "eV");
  EXPECT_EQ(s.records[0].log_gf, -0.76);
  EXPECT_EQ(s.records[0].listed_g_eff, 0.78);
  EXPECT_EQ(s.records[0].lower.term, "");
  // The factor 99.000 means no value here as it does in the long format, so the field is empty and
  // the record stays good.
  EXPECT_FALSE(s.records[1].listed_g_eff);
  EXPECT_EQ(AccountedLines(s), s.lines);

  const Parsed a = ParseList(ListFormat::kValdShort, all);
  ASSERT_EQ(RecordLines(a), (std::vector<long>{3}));
  EXPECT_EQ(a.records[0].wavelength_unit, "Å air");
  EXPECT_EQ(a.records[0].lower.energy_unit, "cm⁻¹");
  EXPECT_EQ(a.records[0].log_gf, -2.009);
  EXPECT_EQ(a.records[0].listed_g_eff, 1.46);
  // The Cr line stops after its Stark value, which makes five numbers. The header names seven
  // before the references: wavelength, excitation, log gf, three damping constants and the factor.
  // Without this count the missing values would go unnoticed.
  ASSERT_EQ(ErrorLines(a), (std::vector<long>{4}));
  EXPECT_EQ(a.records[1].error.reason,
            "the line has 5 numbers after the species; the header's columns ask for 7 or more");
}

// A record that cannot be read is an error record at its first line; the
// next one is read again.
// Every column a record gives besides the levels, in each kind of
// extraction: the damping constants, the central depth where the list has
// that column, the references (the long format's fourth line, the short
// format's last field) without their quotes.
TEST(Vald, DampingDepthAndReferencesAsListed) {
  const std::string long_head =
      "Spec Ion WL_air(A) log gf* E_low(eV) J lo E_up(eV) J up lower upper mean Rad. Stark Waals "
      "depth\n";
  const std::string levels = "'  LS  3d7.(2G).4p v3G*'\n'  LS  3d7.(2H).5s 1H'\n";
  const struct {
    ListFormat format;
    std::string text;
    // An empty depth means that the record gives none. The second case stops after its Waals
    // value, and that value, 284.227, must come through unchanged although it is positive and
    // large.
    std::optional<double> rad, stark, waals, depth;
    std::string reference;
  } kCases[] = {
      {ListFormat::kValdLong,
       long_head + "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, "
                   "8.210,-5.220, -7.540, 0.112,\n" +
           levels + "'_   A   Kurucz Fe I 2014   1  wl:K14   no-hfs Fe'\n",
       8.21, -5.22, -7.54, 0.112, "_   A   Kurucz Fe I 2014   1  wl:K14   no-hfs Fe"},
      // "extract all": no depth column; an ABO Waals value as it is.
      {ListFormat::kValdLong,
       long_head + "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, "
                   "8.210,-5.220, 284.227\n" +
           levels + "  K14 \n",
       8.21, -5.22, 284.227, std::nullopt, "K14"},
      {ListFormat::kValdShort,
       "Spec Ion WL_vac(A) Excit(eV) Vmic log gf* Rad. Stark Waals factor depth Reference\n"
       "'Ti 1', 5000.1235, 3.1124, 1.0, -0.760, 7.970,-5.260, -7.540, 0.780, 0.018, "
       "'   1 wl:K16   1 K16 Ti    '\n",
       7.97, -5.26, -7.54, 0.018, "1 wl:K16   1 K16 Ti"},
      {ListFormat::kValdShort,
       "Elm Ion WL_air(A) Excit(cm^-1) log(gf) Rad. Stark Waals factor References\n"
       "'Cu 2', 4403.7511, 114514.1, -2.009, 9.300,-5.840, -7.750, 1.460,'   1 K11 Cu+ '\n",
       9.3, -5.84, -7.75, std::nullopt, "1 K11 Cu+"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const Parsed p = ParseList(c.format, c.text);
    ASSERT_EQ(RecordLines(p), (std::vector<long>{2}));
    const ListedFields& f = p.records[0].listed;
    EXPECT_EQ(f.damping_rad, c.rad);
    EXPECT_EQ(f.damping_stark, c.stark);
    EXPECT_EQ(f.damping_waals, c.waals);
    EXPECT_EQ(f.depth, c.depth);
    // Only the quotes and the outer blanks go; runs of blanks inside the reference stay, as the
    // three between "wl:K16" and "1" show. A reference line without quotes, "  K14 ", reads the
    // same way.
    EXPECT_EQ(f.reference, c.reference);
  }
  // A column the pattern does not need that does not read is left out, and
  // the record's note says so; the record is read.
  const Parsed bad = ParseList(
      ListFormat::kValdLong,
      long_head + "'Fe 1', 6000.2, -1.99, 6.15, 4.0, 8.21, 5.0, 0.91, 1.01, 1.20, 8.2, -5.2x, -7.5,"
                  " d\n" +
          levels + "'K14'\n");
  ASSERT_EQ(RecordLines(bad), (std::vector<long>{2}));
  const ListRecord& r = bad.records[0];
  // The values on either side of a bad one must not shift, so the radiative damping before '-5.2x'
  // is still 8.2.
  EXPECT_EQ(r.listed.damping_rad, 8.2);
  EXPECT_FALSE(r.listed.damping_stark);
  EXPECT_FALSE(r.listed.depth);
  // Several notes are joined with "; " in the order of the columns.
  EXPECT_EQ(r.note,
            "the Stark damping '-5.2x' is not a number, so it is left out; the central depth 'd' "
            "is not a number, so it is left out");
}

TEST(ValdLong, BadRecordsGiveErrorRecords) {
  const std::string head =
      "Elm Ion  WL_air(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n";
  const std::string rec =
      "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, 8.2,-5.2, -7.5, 0.5\n";
  const std::string levels = "  LS         3d7.(2G).4p v3G*\n  LS         3d7.(2H).5s 1H\n'K14'\n";
  // The numbers in the margin are the file's lines; the expected starts below depend on them, so a
  // line added here shifts every one that follows.
  const std::string text = head +          // 1
                           rec +           // 2: cut off by the next
                           rec + levels +  // 3-6
                           "'Fe 1', 6000.6, -3.9x, 3.63, 6.0, 5.70, 7.0, 1.01, 1.15, 1.55\n" +  // 7
                           levels +                                  // 8-10
                           "what is this line\n" +                   // 11
                           rec + levels +                            // 12-15
                           rec + "  LS         3d7.(2G).4p v3G*\n";  // 16-17: the file ends
  const Parsed p = ParseList(ListFormat::kValdLong, text);
  EXPECT_EQ(ErrorLines(p), (std::vector<long>{2, 7, 11, 16}));
  EXPECT_EQ(RecordLines(p), (std::vector<long>{3, 12}));
  // One header line and records of 1, 4, 4, 1, 4 and 2 lines make up the 17. A line lost or
  // counted twice while the parser recovers would break this sum.
  EXPECT_EQ(AccountedLines(p), p.lines);
  for (const ListRecord& r : p.records) {
    if (!r.error.ok()) {
      EXPECT_EQ(r.error.line, r.line);
    }
  }
  // The records stand in file order, errors included: the starts 2, 3, 7, 11, 12 and 16 have the
  // indexes 0 to 5.
  EXPECT_EQ(p.records[0].error.reason,
            "the record ends after 1 line; a long-format record has four: the record line, "
            "the lower and the upper level, the reference");
  EXPECT_EQ(p.records[2].error.reason, "the log gf '-3.9x' is not a number");
  EXPECT_EQ(p.records[2].lines, 4);
  // Only the end of the input shows that this record is incomplete, so its error comes from the
  // Finish call at the end of ParseList.
  EXPECT_EQ(p.records[5].error.reason,
            "the file ends inside the record, after 2 of its four lines");

  // Without the column line the units are unknown: every record says so.
  const Parsed bare = ParseList(ListFormat::kValdLong, rec + levels + rec + levels);
  EXPECT_EQ(ErrorLines(bare), (std::vector<long>{1, 5}));
  EXPECT_EQ(bare.records[0].error.reason,
            "the record comes before the header's column line, which gives the units");
}

// Everything a record holds, as one text to compare.
std::string Fields(const ListRecord& r) {
  // An absent value becomes "-", so it differs from a real zero, which prints as 0.000000.
  // std::to_string writes six decimals, enough for the numbers in these tests.
  const auto number = [](const std::optional<double>& v) {
    return v ? std::to_string(*v) : std::string("-");
  };
  // One function serves both levels, so the lower and the upper are compared on the same fields.
  const auto level = [&](const ListLevel& l) {
    return number(l.energy) + "|" + l.energy_unit + "|" + l.j + "|" + number(l.j_value) + "|" +
           l.coupling + "|" + l.configuration + "|" + l.term + "|" + l.label + "|" +
           number(l.listed_g);
  };
  // The bars keep neighbouring fields apart; without them "ab" and "c" would read like "a" and
  // "bc". The fields are listed by hand, so a new one in ListRecord is compared only once it is
  // added here.
  return std::to_string(static_cast<int>(r.format)) + "|" + std::to_string(r.line) + "|" +
         std::to_string(r.lines) + "|" + ErrorText(r.error) + "|" + r.species + "|" +
         number(r.wavelength) + "|" + r.wavelength_unit + "|" + number(r.log_gf) + "|" +
         number(r.listed_g_eff) + "|" + level(r.lower) + "|" + level(r.upper) + "|" +
         number(r.listed_g_even) + "|" + number(r.listed_g_odd) + "|" +
         std::to_string(static_cast<int>(r.even_level)) + "|" + r.text + "|" + r.comment + "|" +
         number(r.listed.damping_rad) + "|" + number(r.listed.damping_stark) + "|" +
         number(r.listed.damping_waals) + "|" + number(r.listed.depth) + "|" + r.listed.reference +
         "|" + r.note;
}

// A record read after others holds nothing of theirs: each is the same as
// when it is the only one in the file.
TEST(ValdLong, RecordsAfterOthersAsAlone) {
  const std::string head =
      "Elm Ion  WL_air(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean\n";
  // The order matters: the fullest record comes first, so whatever it might leave behind would
  // show in the two sparser ones after it. Each is four lines long, which puts the starts at 2, 6
  // and 10 in the joined text.
  const std::string records[] = {
      // Every field: coupling, configuration, listed factors.
      "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, 8.2,-5.2, -7.5, 0.5\n"
      "  LS         3d7.(2G).4p v3G*\n'  JJ     4f7.(8S<7/2>).6p<3/2>     (7/2,3/2)'\n'K14'\n",
      // A number that does not read: the species and the levels, no numbers.
      "'Ti 2', 6001.5, -3.9x, 3.63, 6.0, 5.70, 7.0, 1.01, 1.15, 1.55\n"
      "  LS         3d7.(2H).5s 1H\n  3F\n'K14'\n",
      // Terms alone and no factors.
      "'Na 1', 5889.951, 0.108, 0.0, 0.5, 2.1044, 1.5, 99.000, 99.000, 99.000, 7.8\n"
      "2S\n'2P*'\n'_ NIST'\n",
  };
  const Parsed all = ParseList(ListFormat::kValdLong, head + records[0] + records[1] + records[2]);
  ASSERT_EQ(all.records.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Parsed alone = ParseList(ListFormat::kValdLong, head + records[i]);
    ASSERT_EQ(alone.records.size(), 1u);
    ListRecord moved = alone.records[0];
    moved.line = all.records[i].line;
    if (!moved.error.ok()) moved.error.line = moved.line;
    EXPECT_EQ(Fields(all.records[i]), Fields(moved));
  }
  // These checks name the expected values outright, because a comparison of two parses would also
  // pass if both were wrong in the same way.
  EXPECT_EQ(all.records[2].lower.term, "2S");
  EXPECT_EQ(all.records[2].lower.configuration, "");
  // The first record has JJ as its upper coupling, so a value carried over would show here and in
  // the second record, whose upper level is the bare term "3F".
  EXPECT_EQ(all.records[2].upper.coupling, "");
  // The wavelength 6001.5 reads well by itself, but the bad log gf makes this an error record, and
  // such a record keeps none of its numbers.
  EXPECT_FALSE(all.records[1].wavelength);
  EXPECT_EQ(all.records[1].upper.coupling, "");
}

}  // namespace
}  // namespace zeeman
