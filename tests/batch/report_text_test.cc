// The pattern block of the report, byte for byte, and the effective g.
#include "batch/report_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/irunge.h"
#include "core/pattern_testing.h"
#include "text/numfmt.h"

namespace zeeman {
namespace {

using Ints = std::vector<std::int64_t>;

// The parts of a TIRunge that these tests vary. The first npi entries of shift and inten are the
// pi components and the rest are sigma. Both lists hold integer numerators, over shift_den and
// inten_den, and are paired by index.
struct Pattern {
  int npi;
  Ints shift;
  std::int64_t shift_den;
  Ints inten;
  std::int64_t inten_den;
};

// NCOMP comes from shift alone, so inten must be at least as long, and shift must fit the record's
// arrays. Fields not assigned here keep what Sentinel gave them.
TIRunge Record(const Pattern& p) {
  TIRunge r = Sentinel<TIRunge>();
  r.NPI = p.npi;
  r.NCOMP = static_cast<int>(p.shift.size());
  for (int i = 0; i < r.NCOMP; ++i) {
    r.Shift[i] = p.shift[i];
    r.Inten[i] = p.inten[i];
  }
  r.ShiftDen = p.shift_den;
  r.IntenDen = p.inten_den;
  return r;
}

// The bytes WriteIRunge leaves in a fresh file.
std::string Block(const TIRunge& r) {
  char name[] = "/tmp/zeeman-block-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  // mkstemp creates the file and also opens it; just the unique name is wanted, since OpenWriter
  // opens the file again by that name.
  close(fd);
  Writer f;
  EXPECT_TRUE(OpenWriter(f, name).ok());
  WriteIRunge(f, r);
  // Closing comes before reading back, so that text still held by the writer is in the file. A
  // file that cannot be read counts as empty and fails the comparison in the caller.
  EXPECT_TRUE(CloseText(f).ok());
  std::string bytes = ReadFile(name).value_or("");
  unlink(name);
  return bytes;
}

// Lines 4, 5, 7 and 8 of a block around the given count line.
std::string Expected(const std::string& counts, const std::string& shift_pi,
                     const std::string& shift_sigma,
                     const std::string& inten_pi,
                     const std::string& inten_sigma) {
  return "=======================================\r\n" + counts + "\r\n" +
         Cp866(" ДРОБЬ РУНГЕ : ") + "\r\n" + shift_pi + "\r\n" + shift_sigma +
         "\r\n" + Cp866(" ОТНОСИТЕЛЬНЫЕ ИНТЕНСИВНОСТИ :") + "\r\n" +
         inten_pi + "\r\n" + inten_sigma + "\r\n";
}

TEST(WriteIRunge, Blocks) {
  struct Case {
    const char* name;
    Pattern pattern;
    const char *counts, *shift_pi, *shift_sigma, *inten_pi, *inten_sigma;
  };
  // Entries are padded to 5 columns and denominators to 6, and wider numbers push the line out.
  // For sodium D2 the one pi shift gives "(    1,  )" and the sigma shifts 3 and 5 over 3 give "
  // 3,    5, /     3". Fractions are not reduced, and a negative ShiftDen keeps its sign.
  const Case kCases[] = {
      {"sodium D2", {1, {1, 3, 5}, 3, {4, 3, 1}, 16},
       "NCOMP=  3 NPI= 1", "(    1,  )", "     3,    5, /     3",
       "(    4,  )", "     3,    1, /    16"},
      {"sodium D1", {1, {2, 4}, 3, {1, 1}, 4},
       "NCOMP=  2 NPI= 1", "(    2,  )", "     4, /     3", "(    1,  )",
       "     1, /     4"},
      {"3P2-3D3",
       {3, {0, 1, 2, 6, 7, 8, 9, 10}, 6, {18, 16, 10, 15, 10, 6, 3, 1}, 140},
       "NCOMP=  8 NPI= 3", "(    0,    1,    2,  )",
       "     6,    7,    8,    9,   10, /     6", "(   18,   16,   10,  )",
       "    15,   10,    6,    3,    1, /   140"},
      {"7G1-7F2 negative ShiftDen",
       {2, {0, 4, -7, -3, 1}, -2, {8, 6, 6, 3, 1}, 40},
       "NCOMP=  5 NPI= 2", "(    0,    4,  )",
       "    -7,   -3,    1, /    -2", "(    8,    6,  )",
       "     6,    3,    1, /    40"},
      {"wide numbers are never cut",
       {1, {123456, -1234567}, 7654321, {1, 1}, 4},
       "NCOMP=  2 NPI= 1", "(123456,  )", " -1234567, /7654321",
       "(    1,  )", "     1, /     4"},
      {"wider than 32 bits", {1, {0, 98765432109}, -12345678901, {2, 1}, 4},
       "NCOMP=  2 NPI= 1", "(    0,  )", " 98765432109, /-12345678901",
       "(    2,  )", "     1, /     4"},
      {"no pi entry", {0, {1}, 1, {1}, 4}, "NCOMP=  1 NPI= 0", "(  )",
       "     1, /     1", "(  )", "     1, /     4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Block(Record(c.pattern)),
              Expected(c.counts, c.shift_pi, c.shift_sigma, c.inten_pi,
                       c.inten_sigma));
  }
}

TEST(WriteIRunge, LargestRecordWritesEveryEntry) {
  Pattern p{100, Ints(kMaxEntries, 7), 9, Ints(kMaxEntries, 3), 8};
  const std::string block = Block(Record(p));
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Splits at each CR LF pair and steps over both bytes. Text after the last pair would not be
  // collected.
  for (std::size_t at; (at = block.find("\r\n", from)) != std::string::npos;
       from = at + 2) {
    lines.push_back(block.substr(from, at - from));
  }
  // Must be an ASSERT, because the checks below index into lines.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "NCOMP=299 NPI=100");
  std::string pi = "(", sigma = " ";
  for (int i = 0; i < 100; ++i) pi += "    7,";
  // With 299 entries and 100 of them pi, 199 sigma entries follow on a single unbroken line.
  for (int i = 100; i < kMaxEntries; ++i) sigma += "    7,";
  EXPECT_EQ(lines[3], pi + "  )");
  EXPECT_EQ(lines[4], sigma + " /     9");
}

TEST(CalcGEff, EffectiveG) {
  struct Case {
    const char* name;
    Pattern pattern;
    double G;
    const char* written;
  };
  // The expected G is the mean of the sigma shifts weighted by their intensities, over ShiftDen.
  // For sodium D2 that is (3*3 + 5*1) / (3 + 1) / 3 = 7/6. IntenDen cancels out, the order of the
  // sigma entries does not matter, and a zero ShiftDen gives 0.
  const Case kCases[] = {
      {"sodium D1", {1, {2, 4}, 3, {1, 1}, 4}, 4.0 / 3, "  1.333"},
      {"sodium D2", {1, {1, 3, 5}, 3, {4, 3, 1}, 16}, 7.0 / 6, "  1.167"},
      {"3S1-3P1", {1, {1, 4, 3}, 2, {2, 1, 1}, 8}, 7.0 / 4, "  1.750"},
      {"1P1-1D2", {1, {0, 1}, 1, {2, 1}, 4}, 1, "  1.000"},
      {"5D0-5F1", {1, {0, 0}, 1, {2, 1}, 4}, 0, "  0.000"},
      {"6F1/2-6F1/2", {1, {0, -2}, 3, {2, 1}, 4}, -2.0 / 3, " -0.667"},
      {"6F1/2-6G3/2", {1, {1, 1, -1}, 3, {4, 3, 1}, 16}, 1.0 / 6, "  0.167"},
      {"3P2-3D3",
       {3, {0, 1, 2, 6, 7, 8, 9, 10}, 6, {18, 16, 10, 15, 10, 6, 3, 1}, 140},
       7.0 / 6, "  1.167"},
      {"7G1-7F2", {2, {0, 4, -7, -3, 1}, -2, {8, 6, 6, 3, 1}, 40}, 2.5,
       "  2.500"},
      {"3P2-3D3 sigma in the other order",
       {3, {0, 1, 2, 10, 9, 8, 7, 6}, 6, {18, 16, 10, 1, 3, 6, 10, 15}, 140},
       7.0 / 6, "  1.167"},
      {"zero denominator (no record SetIRUNGE makes)",
       {1, {1, 3}, 0, {1, 1}, 4}, 0, "  0.000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // No case expects 99, so a CalcGEff that left G untouched would fail, even where the answer is
    // 0.
    Real G = 99;
    CalcGEff(Record(c.pattern), G);
    EXPECT_NEAR(G, c.G, 1e-15);
    char buf[kNumTextMax];
    EXPECT_EQ(std::string(buf, FormatFixed(buf, G, 7, 3)), c.written);
  }
}

}  // namespace
}  // namespace zeeman
