// Real forms of the line lists that must go in, or be refused with one
// reason: indented trailers, comment lines, the short format's headings in
// other units, wavelengths that are no number, short records cut off, lines
// longer than the reader keeps, inputs of no format, and a list's text
// encoding.
#include <gtest/gtest.h>

#include <string>

#include "sources/line_source.h"
#include "sources/list_fields.h"
#include "sources/list_testing.h"

namespace zeeman {
namespace {

const char kShortHead[] =
    "                                                  Damping parameters    Lande  Central\n"
    "Spec Ion       WL_vac(A)  Excit(eV) Vmic log gf* Rad.   Stark   Waals   factor  depth  "
    "Reference\n";
const char kShortRecord[] =
    "'Ti 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '   1 "
    "wl:K16   1 K16 Ti            '\n";
const char kLongHead[] =
    "                                                   Lande factors      Damping parameters\n"
    "Elm Ion  WL_air(A)  log gf* E_low(eV) J lo E_up(eV)  J up  lower upper mean  Rad. Stark Waals\n";
const char kLongRecord[] =
    "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, 8.2,-5.2, -7.5\n"
    "  LS         3d7.(2G).4p v3G*\n  LS         3d7.(2H).5s 1H\n'K14'\n";

// Frame lines a real extraction holds around its records: none of them is
// a record, and every record is read.
TEST(ValdForms, FrameLinesAreNoRecords) {
  const std::string trailer =
      " 'castelli_ap00k2_T06000G40.krz',\n"
      " 'H :  0.92','He: -1.11',\n"
      " 'Li:-10.94','Be:-10.64',\n"
      " 'Es:-20.00','END'\n"
      " * oscillator strengths were scaled by the solar isotopic ratios.\n"
      " References:\n"
      "   1. Kurucz obs. energy level: Ti 1\n";
  const std::string echo = "# extract all\n#   5000,5001\n  # default configuration\n";
  const struct {
    const char* name;
    ListFormat format;
    std::string text;
    std::vector<long> records;
  } kCases[] = {
      {"short, trailer a blank in", ListFormat::kValdShort,
       std::string(kShortHead) + kShortRecord + kShortRecord + trailer, {3, 4}},
      {"long, trailer a blank in", ListFormat::kValdLong,
       std::string(kLongHead) + kLongRecord + trailer, {3}},
      {"short, a request echo first", ListFormat::kValdShort,
       echo + kShortHead + kShortRecord, {6}},
      {"long, comments before and between records", ListFormat::kValdLong,
       std::string(kLongHead) + "# first\n" + kLongRecord + "#\n" + kLongRecord, {4, 9}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectFormat(c.text), c.format);
    const Parsed p = ParseList(c.format, c.text);
    EXPECT_EQ(RecordLines(p), c.records);
    EXPECT_TRUE(ErrorLines(p).empty());
    EXPECT_EQ(AccountedLines(p), p.lines);
  }
}

// The short format's column headings in the units they are written in:
// told apart from the long format by naming one level's energy alone.
TEST(ValdForms, ShortHeadingsInTheirUnits) {
  const struct {
    const char* heading;
    const char* wavelength_unit;
    const char* energy_unit;
  } kCases[] = {
      {"Elm Ion      WL_vac(nm)   Ex(cm^-1)  log gf*  Rad.  Stark  Waals  factor  References",
       "nm vacuum", "cm⁻¹"},
      {"Elm Ion      WL_air(A)    Ex(eV)  log gf*  Rad.  Stark  Waals  factor  References",
       "Å air", "eV"},
      {"Spec Ion     WL_air(nm)  Excit(cm^-1)  log gf*  Rad.  Stark  Waals  factor  References",
       "nm air", "cm⁻¹"},
  };
  const std::string record =
      "'Cu 2',       440.37511,  114514.1, -2.009, 9.300,-5.840,  -7.750, 1.460,'   1 K11 Cu+ '\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heading);
    const std::string text = std::string(c.heading) + "\n" + record;
    EXPECT_EQ(DetectFormat(text), ListFormat::kValdShort);
    const Parsed p = ParseList(ListFormat::kValdShort, text);
    ASSERT_EQ(p.records.size(), 1u);
    const ListRecord& r = p.records[0];
    ASSERT_TRUE(r.error.ok()) << r.error.reason;
    EXPECT_EQ(r.wavelength_unit, c.wavelength_unit);
    EXPECT_EQ(r.lower.energy_unit, c.energy_unit);
    EXPECT_EQ(r.wavelength, 440.37511);
    EXPECT_EQ(r.listed_g_eff, 1.46);
  }
  const Parsed no_energy =
      ParseList(ListFormat::kValdShort, "Elm Ion  WL_air(A)  Eneergy  log gf*\n");
  ASSERT_EQ(no_energy.records.size(), 1u);
  EXPECT_EQ(no_energy.records[0].error.reason,
            "the column line of the header names no energy unit (such as E_low(eV), Excit(eV) "
            "or Ex(cm^-1))");
}

// A wavelength that is no number, or not a positive one, is one error
// record naming the field (VALD's, a term pair's, gfall's); a VALD record's
// other lines stay in it.
TEST(ValdForms, WavelengthsThatAreNoNumber) {
  const struct {
    const char* field;
    const char* reason;
    bool pair;  // a term pair's last word of these characters is taken as a wavelength
  } kCases[] = {
      {"nan", "the wavelength 'nan' is not a finite number", true},
      {"-inf", "the wavelength '-inf' is not a finite number", true},
      {"1e400", "the wavelength '1e400' is beyond the range of numbers", true},
      {"-6000.2054", "the wavelength '-6000.2054' is not positive", true},
      {"0.0", "the wavelength '0.0' is not positive", true},
      {"60x0.2", "the wavelength '60x0.2' is not a number", false},
  };
  const std::string rest =
      ", -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, 1.200, 8.2,-5.2, -7.5\n"
      "  LS         3d7.(2G).4p v3G*\n  LS         3d7.(2H).5s 1H\n'K14'\n";
  const std::string short_rest =
      ",  3.1124, 1.0, -0.760, 7.970,-5.260,  -7.540,  0.780, 0.018, '   1 wl:K16 Ti '\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    const Parsed p = ParseList(ListFormat::kValdLong,
                               std::string(kLongHead) + "'Fe 1', " + c.field + rest + kLongRecord);
    EXPECT_EQ(ErrorLines(p), (std::vector<long>{3}));
    EXPECT_EQ(RecordLines(p), (std::vector<long>{7}));
    EXPECT_EQ(p.records[0].error.reason, c.reason);
    EXPECT_EQ(p.records[0].lines, 4);
    const Parsed s = ParseList(ListFormat::kValdShort,
                               std::string(kShortHead) + "'Ti 1', " + c.field + short_rest);
    ASSERT_EQ(ErrorLines(s), (std::vector<long>{3}));
    EXPECT_EQ(s.records[0].error.reason, c.reason);
    if (!c.pair) continue;
    const Parsed t = ParseList(ListFormat::kTermPairs, std::string("3P2 3D3 ") + c.field);
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].error.reason, c.reason);
  }
  // gfall's columns: a negative wavelength.
  const Parsed g = ParseList(ListFormat::kGfall, GfallLine(-589.1583, 0.117, 11.00, 0, 0.5, "3s 2S",
                                                           16973.366, 1.5, "3p 2P", 2002, 1335));
  ASSERT_EQ(g.records.size(), 1u);
  EXPECT_EQ(g.records[0].error.reason, "the wavelength '-589.1583' is not positive");
}

// A short record line without its last fields (a file cut off inside the
// Landé factor, or a line short of fields) is an error record, never a
// factor of 0.
TEST(ValdForms, ShortRecordCutOff) {
  const std::string line = kShortRecord;
  const std::size_t lande = line.find("0.780");
  const std::string cut_reason =
      "the record line ends before its quoted references, so its last fields may be cut off; a "
      "short-format record line ends with them";
  const struct {
    const char* name;
    std::string record;
    std::string reason;
  } kCases[] = {
      {"cut inside the factor", line.substr(0, lande + 2), cut_reason},
      {"cut after the depth", line.substr(0, line.find(", '") + 1), cut_reason},
      {"references cut", line.substr(0, line.size() - 8), cut_reason},
      {"fields missing", "'Cr 1', 4403.7742, 8303.4, 1.0, -9.583, 0.930,-6.150,'   2 K10 Cr '",
       "the line has 6 numbers after the species; the header's columns ask for 8 or more"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Parsed p = ParseList(ListFormat::kValdShort, kShortHead + c.record + "\n");
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].error.reason, c.reason);
    EXPECT_FALSE(p.records[0].error.ok());
  }
}

// Inputs that are none of the formats are refused from their first lines,
// saying what they look like; a first line of no format is passed over
// when a later line of the head is a term pair.
TEST(DetectForms, InputsOfNoFormat) {
  const struct {
    const char* name;
    std::string bytes;
    ListFormat format;
    std::string refusal;
  } kCases[] = {
      {"HTML", "\n<!DOCTYPE html>\n<html><body>VALD</body></html>\n", ListFormat::kTermPairs,
       "an HTML page"},
      {"XML", "<?xml version=\"1.0\"?>\n<list/>\n", ListFormat::kTermPairs, "an XML document"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9) + "\n", ListFormat::kTermPairs,
       "a program (ELF)"},
      {"NUL bytes", std::string("ab\0cd\n", 6), ListFormat::kTermPairs,
       "binary data (control bytes such as NUL)"},
      {"PDF", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", ListFormat::kTermPairs, "a PDF document"},
      {"JSON", "{\"line\":1}\n", ListFormat::kTermPairs, "JSON (such as the output of --json)"},
      {"words", "Wavelength list\nsee below\n", ListFormat::kTermPairs,
       "text in none of the formats (its first line with text begins 'Wavelength list')"},
      {"a title, then pairs", "Na lines\n2S1/2 2P3/2\n", ListFormat::kTermPairs, ""},
      {"a title, then VALD", "my extraction\n" + std::string(kLongHead), ListFormat::kValdLong,
       ""},
      {"pairs", "3P2 3D3\n", ListFormat::kTermPairs, ""},
      {"empty", "", ListFormat::kTermPairs, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FormatDetector d;
    std::string_view rest = c.bytes;
    while (!rest.empty() && !d.decided()) {
      const std::size_t lf = rest.find('\n');
      d.Feed(rest.substr(0, lf));
      rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    EXPECT_EQ(d.format(), c.format);
    EXPECT_EQ(d.refusal(), c.refusal);
  }
}

// The detection needs no line after the one that decides: a reader of a
// pipe stops there.
TEST(DetectForms, DecidedAtTheDecidingLine) {
  const struct {
    std::string head;
    std::size_t deciding;  // the 1-based line that decides
  } kCases[] = {
      {std::string(" 5000.00000, 5001.00000, 5, 6413, 1.0 Wavelength region, lines selected\n") +
           kShortHead + kShortRecord,
       3},
      {"# pairs\n\n2S1/2 2P3/2\n5P1 5D0\n", 3},
      {"<html>\n2S1/2 2P3/2\n", 1},
  };
  for (const auto& c : kCases) {
    FormatDetector d;
    std::string_view rest = c.head;
    std::size_t fed = 0;
    while (!rest.empty() && !d.decided()) {
      const std::size_t lf = rest.find('\n');
      d.Feed(rest.substr(0, lf));
      ++fed;
      rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    EXPECT_TRUE(d.decided()) << c.head;
    EXPECT_EQ(fed, c.deciding) << c.head;
  }
}

// Lines of a list longer than 255 characters are read whole (a level line
// with a long configuration); one beyond the longest a list may hold is an
// error record that ends the record it cuts, and the next is read again.
TEST(SourceForms, LongLinesOfAList) {
  const std::string configuration = "3d7.(2G).4p" + std::string(300, ' ');
  const std::string text = std::string(kLongHead) +
                           "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, "
                           "1.200, 8.2,-5.2, -7.5\n  LS  " +
                           configuration + "v3G*\n  LS         3d7.(2H).5s 1H\n'K14'\n" +
                           "'Fe 1', 6000.2054, -1.992, 6.1531, 4.0, 8.2194, 5.0, 0.910, 1.010, "
                           "1.200, 8.2,-5.2, -7.5\n" +
                           std::string(kMaxListLine + 10, 'x') + "\n" + kLongRecord;
  FileSource in;
  in.OpenMemory(text, "long.vald", std::nullopt, ListOptions{});
  ASSERT_EQ(in.format(), ListFormat::kValdLong);
  std::vector<ListRecord> records;
  while (in.NextRecords(records, 100)) {
  }
  ASSERT_EQ(records.size(), 4u);
  EXPECT_TRUE(records[0].error.ok()) << records[0].error.reason;
  EXPECT_EQ(records[0].lower.term, "v3G*");
  EXPECT_EQ(records[0].lower.configuration, "3d7.(2G).4p");
  EXPECT_EQ(records[1].error.reason,
            "the record is cut off by line 8, which is longer than 65536 characters");
  EXPECT_EQ(records[2].line, 8);
  EXPECT_EQ(records[2].error.reason,
            "the line is longer than 65536 characters, the most a line of a list may hold");
  EXPECT_EQ(records[3].line, 9);
  EXPECT_TRUE(records[3].error.ok());
}

// A list's text is UTF-8 where it is valid UTF-8, else Latin-1; the
// columns of KAPTST.DAT keep their own reading.
TEST(SourceForms, ListTextEncoding) {
  const struct {
    std::string in, out;
  } kCases[] = {
      {"Fe 1", "Fe 1"},
      {"F\xc3\xa9 1", "F\xc3\xa9 1"},          // UTF-8 as it is
      {"F\xe9 1", "F\xc3\xa9 1"},              // Latin-1 é
      {"\xb5\xff", "\xc2\xb5\xc3\xbf"},        // µ ÿ
      {"\xc3\xa9\xe9", "\xc3\x83\xc2\xa9\xc3\xa9"},  // not UTF-8 as a whole: every byte Latin-1
  };
  for (const auto& c : kCases) {
    std::string s = c.in;
    ListTextAsUtf8(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
  const std::string vald = std::string(kShortHead) +
                           "'F\xe9 1',        5000.1235,  3.1124, 1.0, -0.760, 7.970,-5.260,  "
                           "-7.540,  0.780, 0.018, '   1 wl:K16 '\n";
  FileSource in;
  in.OpenMemory(vald, "latin1.vald", std::nullopt, ListOptions{});
  std::vector<ListRecord> records;
  while (in.NextRecords(records, 10)) {
  }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].species, "F\xc3\xa9 1");
}

}  // namespace
}  // namespace zeeman
