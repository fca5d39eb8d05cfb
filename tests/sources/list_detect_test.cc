// Telling the formats apart by their first bytes, and the --format names.
#include <gtest/gtest.h>

#include <string>

#include "sources/list_testing.h"

namespace zeeman {
namespace {

TEST(DetectFormat, ByContent) {
  // The cases use this one record whole, without its first character, which moves its columns one
  // place to the left, and cut to 30 characters after a whole line, where the remnant must not
  // count against the format.
  const std::string gfall =
      GfallLine(589.1583, 0.117, 11.00, 0, 0.5, "3s 2S", 16973.366, 1.5, "3p 2P", 2002, 1335);
  // A heading with energies for both levels (E_low, E_up) means the long format, and one with a
  // single Excit the short one; a warning before it does not decide. Term pairs are also the
  // answer when nothing decides, as for empty input.
  const struct {
    const char* name;
    std::string bytes;
    ListFormat format;
  } kCases[] = {
      {"VALD long, stellar header",
       " 5000.00000, 5001.00000, 5, 6413, 1.0 Wavelength region, lines selected, lines processed, "
       "Vmicro\n"
       "                      Lande factors       Damping parameters   Central\n"
       "Spec Ion        WL_vac(A)  log gf* E_low(eV) J lo E_up(eV)  J up   lower   upper   mean\n",
       ListFormat::kValdLong},
      {"VALD long, a warning first, CR LF",
       " WARNING: Output was truncated to 100000 lines\r\n"
       "                      Lande factors        Damping parameters\r\n"
       "Elm Ion       WL_air(A)  log gf* E_low(cm^-1)   J lo  E_up(cm^-1)   J up   lower\r\n",
       ListFormat::kValdLong},
      {"VALD short",
       "                  Damping parameters    Lande\n"
       "Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor\n",
       ListFormat::kValdShort},
      {"VALD long records without a header",
       "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200\n  LS  3d7 a5F\n",
       ListFormat::kValdLong},
      {"VALD short records without a header",
       "'Cu 2',       4403.7511,  14.1980, -2.009, 9.300,-5.840,  -7.750, 1.460,'   1 K11  Cu+ '\n",
       ListFormat::kValdShort},
      {"VALD header only, cut before its column line",
       " WARNING: Output was truncated\nLande factors\n", ListFormat::kValdLong},
      {"gfall", gfall + "\n" + gfall + "\n", ListFormat::kGfall},
      {"gfall one column short", gfall.substr(1) + "\n", ListFormat::kGfall},
      {"gfall, its line cut where the sample ends", gfall + "\n" + gfall.substr(0, 30),
       ListFormat::kGfall},
      {"KAPTST.DAT", "3s 2S  1/2  3p 2P  3/2\r\n   3P  2       3D  3\r\n\r\n", ListFormat::kFixed},
      {"term pairs", "# by hand\n\n3P2 3D3 6302.5\n", ListFormat::kTermPairs},
      {"term pairs with blanks in a level", "5D 4  5F 5\n", ListFormat::kTermPairs},
      {"empty", "", ListFormat::kTermPairs},
      {"no whole line", "3P2 3D3", ListFormat::kTermPairs},
  };
  for (const auto& c : kCases) EXPECT_EQ(DetectFormat(c.bytes), c.format) << c.name;
}

TEST(DetectFormat, Names) {
  // The loop covers only the formats listed here by hand, so a new one has to be added to be
  // checked.
  for (ListFormat f : {ListFormat::kValdLong, ListFormat::kValdShort, ListFormat::kGfall,
                       ListFormat::kTermPairs, ListFormat::kFixed}) {
    EXPECT_EQ(ParseFormatName(FormatName(f)), f) << FormatName(f);
  }
  // The round trip above would pass with any distinct names, so two are pinned to their spelling.
  // EXPECT_STREQ compares the characters of C strings, where EXPECT_EQ would compare pointers.
  EXPECT_STREQ(FormatName(ListFormat::kValdLong), "vald-long");
  EXPECT_STREQ(FormatName(ListFormat::kTermPairs), "term-pairs");
  // A name has to match whole and in its own case: neither the start of vald-long nor capitals
  // will do.
  EXPECT_EQ(ParseFormatName("vald"), std::nullopt);
  EXPECT_EQ(ParseFormatName("GFALL"), std::nullopt);
  EXPECT_EQ(ParseFormatName(""), std::nullopt);
}

}  // namespace
}  // namespace zeeman
