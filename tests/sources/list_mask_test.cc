// Masks read back as a line list: told from their first lines, each line a
// record with its species, wavelength, depth, excitation, g_eff and use;
// lines that are no mask line are error records.
#include <gtest/gtest.h>

#include <string>

#include "sources/list_testing.h"
#include "sources/mask_list.h"

namespace zeeman {
namespace {

constexpr char kMask[] =
    "3\n"
    " 500.1235  22.00  0.018  3.112  0.780  1\n"
    " 656.2000  26.01  0.500  2.000  1.167  0\n"
    " 700.0000   0.00  0.100  1.000  1.000\n";

TEST(MaskList, DetectedAndRead) {
  EXPECT_EQ(DetectFormat(kMask), ListFormat::kMask);
  EXPECT_EQ(DetectFormat(" 500.1235  22.00  0.018  3.112  0.780  1\n"), ListFormat::kMask);
  EXPECT_EQ(ParseFormatName("mask"), ListFormat::kMask);
  const Parsed p = ParseList(ListFormat::kMask, kMask);
  ASSERT_EQ(RecordLines(p), (std::vector<long>{2, 3, 4}));
  EXPECT_EQ(AccountedLines(p), p.lines);
  const ListRecord& ti = p.records[0];
  EXPECT_EQ(ti.species, "Ti 1");
  EXPECT_EQ(ti.wavelength, 500.1235);
  EXPECT_EQ(ti.wavelength_unit, "nm");
  EXPECT_EQ(ti.listed.depth, 0.018);
  EXPECT_EQ(ti.lower.energy, 3.112);
  EXPECT_EQ(ti.lower.energy_unit, "eV");
  EXPECT_EQ(ti.listed_g_eff, 0.78);
  EXPECT_EQ(ti.used, true);
  EXPECT_EQ(p.records[1].species, "Fe 2");
  EXPECT_EQ(p.records[1].used, false);
  EXPECT_EQ(p.records[2].species, "");  // a molecule's code 0
  EXPECT_EQ(p.records[2].used, true);   // no flag: used
}

TEST(MaskList, BadLines) {
  const struct {
    const char* line;
    const char* words;
  } kCases[] = {
      {" 500.1  26.00  0.5  1.0", "five or six numbers"},
      {" 500.1  26.00  0.5  1.0  1.0  2", "the use flag must be 0 or 1"},
      {" 500.1  26.001  0.5  1.0  1.0  1", "names no element"},
      {" 500.1  26.05  0.5  1.0  1.0  1", ""},  // Fe VI: a charge up to Z is an element
      {" 500.1  1.02  0.5  1.0  1.0  1", "names no element"},  // H III
      {" -500.1  26.00  0.5  1.0  1.0  1", "must be positive"},
      {" 500.1  Fe  0.5  1.0  1.0  1", "the element code 'Fe' is not a number"},
  };
  for (const auto& c : kCases) {
    const Parsed p = ParseList(ListFormat::kMask, std::string("2\n") + c.line + "\n");
    ASSERT_EQ(p.records.size(), 1u) << c.line;
    if (*c.words == '\0') {
      EXPECT_TRUE(p.records[0].error.ok()) << c.line << ": " << p.records[0].error.reason;
    } else {
      EXPECT_NE(p.records[0].error.reason.find(c.words), std::string::npos)
          << c.line << ": " << p.records[0].error.reason;
      EXPECT_EQ(p.records[0].error.line, 2) << c.line;
    }
  }
}

}  // namespace
}  // namespace zeeman
