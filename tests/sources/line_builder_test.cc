// The lines the readers make: the listed factors as exact decimals, the
// fixed columns' and --line's lines with the words of the report's checks,
// and a line reused for the next that keeps nothing of the last.
#include "sources/line_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sinks/csv_sink.h"
#include "sinks/json_sink.h"

namespace zeeman {
namespace {

TEST(ListedRat, DecimalsAsListsWriteThem) {
  const struct {
    double g;
    bool ok;
    Rat want;
  } kCases[] = {{2.49, true, {249, 100}}, {0.5, true, {1, 2}},   {1.0, true, {1, 1}},
                {-0.667, true, {-667, 1000}}, {1.448, true, {181, 125}}, {0.0, true, {0, 1}},
                {1.0 / 3, false, {}},         {1e300, false, {}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.g);
    Rat r;
    ASSERT_EQ(ListedRat(c.g, r), c.ok);
    if (c.ok) {
      EXPECT_TRUE(r == c.want);
    }
  }
}

// The fixed columns and a --line alone: whether the line is read, its error
// (the report's words), and the terms or, not read, the columns as written.
TEST(PlainLines, ReadWithTheReportsWords) {
  const struct {
    bool fixed;
    const char* text;
    bool read;
    const char* error;
    const char* lower;  // the term; for a line not read its columns
  } kCases[] = {
      {true, "   3P  2       3D  3", true, "", "3P2"},
      {true, "   2S  3/2     2P  3/2", true, "the lower level does not exist in LS coupling",
       "2S3/2"},
      {true, "   1S  0       1S  0", true, "J = 0 to J = 0 has no line", "1S0"},
      {true, "   2X  1/2     2P  3/2", false, nullptr, "   2X  1/2"},
      {false, "3P2 3D3", true, "", "3P2"},
      {false, "3P 5  3D 3", true, "the lower level does not exist in LS coupling", "3P5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Line line;
    if (c.fixed) {
      LineFromFixed(7, c.text, line);
    } else {
      LineFromPair(7, c.text, line);
    }
    EXPECT_EQ(line.read, c.read);
    EXPECT_EQ(line.origin.number, 7);
    EXPECT_EQ(line.origin.text, c.text);
    if (c.error != nullptr) {
      EXPECT_EQ(line.error.reason, c.error);
    } else {
      EXPECT_FALSE(line.error.ok());
    }
    const LevelDesignation& d = DesignationOf(line.lower);
    EXPECT_EQ(c.read ? d.term : d.written.term, c.lower);
  }
}

TEST(PlainLines, ALevelThatCannotExistHasItsReasonAndNoFactor) {
  Line line;
  LineFromPair(1, "3P 5  3D 3", line);
  ASSERT_TRUE(line.read);
  EXPECT_FALSE(line.lower.g);
  EXPECT_EQ(NoFactorReason(line.lower), "J lies outside |L - S| ... L + S");
  EXPECT_TRUE(line.upper.g == Rat(4, 3));
  EXPECT_TRUE(ComponentsOf(line).empty());
  EXPECT_FALSE(line.g_eff);
  EXPECT_FALSE(line.G);
}

// A line made into a line that held another writes what it writes made
// afresh: every kind of line after every other.
TEST(LineFromList, AReusedLineKeepsNothingOfTheLast) {
  std::vector<ListRecord> records;
  ListRecord vald;
  vald.format = ListFormat::kValdLong;
  vald.species = "Fe 1";
  vald.wavelength = 5000.5;
  vald.wavelength_unit = "Å air";
  vald.lower = {1000.5, "cm⁻¹", "2.0", 2.0, "LS", "3d6.4s2", "a5D", "", 1.5, {}, {}};
  vald.upper = {21000.5, "cm⁻¹", "3.0", 3.0, "LS", "3d6.(5D).4s.4p.(3P*)", "z5F*", "", {}, {}, {}};
  vald.log_gf = -1.1;
  vald.listed.depth = 0.75;
  vald.listed.damping_waals = -7.5;
  vald.listed.reference = "K14";
  records.push_back(vald);
  ListRecord bad = vald;
  bad.error = ParseError("the record does not read", {}, 3);
  records.push_back(bad);
  ListRecord vald_short;
  vald_short.format = ListFormat::kValdShort;
  vald_short.listed_g_eff = 1.25;
  vald_short.wavelength = 4000;
  vald_short.wavelength_unit = "nm air";
  records.push_back(vald_short);
  ListRecord pair;
  pair.format = ListFormat::kTermPairs;
  pair.text = "3P2 3D3";
  pair.lower.term = "3P2";
  pair.upper.term = "3D3";
  pair.comment = "a comment";
  records.push_back(pair);
  ListRecord gfall = vald;
  gfall.format = ListFormat::kGfall;
  gfall.lower.label = "3d7 4s a5F";
  gfall.upper.label = "?";
  gfall.listed_g_even = 1.5;
  gfall.listed.isotope = 59;
  gfall.listed.isotope_shift_mA = -3;
  gfall.lower.hyperfine_shift_mK = -215;
  gfall.upper.nlte_index = 7;
  records.push_back(gfall);
  ListOptions options;
  options.listed_g = true;
  options.field_G = 1000;
  for (const ListRecord& first : records) {
    for (const ListRecord& second : records) {
      Line reused;
      LineFromList(first, options, reused);
      LineFromList(second, options, reused);
      Line fresh;
      LineFromList(second, options, fresh);
      std::string got, want;
      AppendJson(reused, got);
      AppendCsv(reused, got);
      AppendCsvLine(reused, got);
      AppendJson(fresh, want);
      AppendCsv(fresh, want);
      AppendCsvLine(fresh, want);
      ASSERT_EQ(got, want) << FormatName(first.format) << " then " << FormatName(second.format);
    }
  }
}

// What an output that sorts lines by element and excitation takes from a
// line: the element and charge of the species, the energy in eV.
TEST(LineFromList, ElementAndEnergyInEv) {
  const struct {
    const char* species;
    std::optional<ElementCode> want;
  } kSpecies[] = {{"Fe 1", ElementCode{26, 0}}, {"Ca 2", ElementCode{20, 1}},
                  {"H 2", ElementCode{1, 1}},   {"U  3", ElementCode{92, 2}},
                  {"H 3", std::nullopt},        {"TiO 1", std::nullopt},
                  {"Fe", std::nullopt},         {"Fe 1x", std::nullopt}};
  for (const auto& c : kSpecies) {
    SCOPED_TRACE(c.species);
    const std::optional<ElementCode> got = ElementOf(c.species);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->z, c.want->z);
      EXPECT_EQ(got->charge, c.want->charge);
    }
  }
  EXPECT_DOUBLE_EQ((ElementCode{26, 1}.code()), 26.01);
  LineLevel level;
  level.energy = 8065.543937;  // 1 eV in cm^-1 (h c / e, CODATA 2018)
  level.energy_unit = "cm⁻¹";
  EXPECT_NEAR(*EnergyEV(level), 1.0, 1e-9);
  level.energy_unit = "eV";
  EXPECT_EQ(EnergyEV(level), 8065.543937);
  level.energy_unit = "";
  EXPECT_FALSE(EnergyEV(level));
}

}  // namespace
}  // namespace zeeman
