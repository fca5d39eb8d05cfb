#include "text/visible.h"

#include <gtest/gtest.h>

#include <string>

namespace zeeman {
namespace {

using namespace std::string_literals;

// No byte a terminal takes for a control: C0, DEL, 0x80-0x9F outside a
// UTF-8 character, and U+0080-U+009F's lead byte 0xC2 before 0x80-0x9F.
bool HoldsNoControl(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F)
      return false;
  }
  return !FindControl(s).found;
}

TEST(Visible, QuotesEveryKindOfControlAndKeepsTheRest) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Fe 1", "Fe 1"},
      {"Fe\x1b]0;pwned\x07 1", "Fe\\x1B]0;pwned\\x07 1"},          // OSC title
      {"\x1b]52;c;cHduZWQ=\x1b\\", "\\x1B]52;c;cHduZWQ=\\x1B\\"},    // OSC 52
      {"\x1bP1$qm\x1b\\", "\\x1BP1$qm\\x1B\\"},                      // DCS
      {"a\x9b" "2J", "a\\x9B2J"},                                    // raw C1 CSI
      {"a\xc2\x9b" "6n", "a\\u009B6n"},                              // U+009B
      {"\xc2\x85|\xc2\xa0|", "\\u0085|\xc2\xa0|"},                    // NBSP stays
      {"tab\there\nDEL\x7f", "tab\\x09here\\x0ADEL\\x7F"},
      {"NUL"s + '\0' + "x", "NUL\\x00x"},
      {"λ6302.5 Å –", "λ6302.5 Å –"},                                // UTF-8 stays
      {"\xe2\x80", "\\xE2\\x80"},                                    // cut short
      {"\xc0\xaf \xed\xa0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},       // overlong, surrogate
      {"\x8e\xa0\xe0", "\\x8E\\xA0\\xE0"},                           // code page 866 bytes
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) {
    const std::string got = VisibleText(c.in);
    EXPECT_EQ(got, c.out) << c.in;
    EXPECT_TRUE(HoldsNoControl(got)) << got;
    EXPECT_EQ(VisibleText(got), got) << "quoting twice changes " << got;
    std::string in_place = c.in;
    MakeVisible(in_place);
    EXPECT_EQ(in_place, c.out) << c.in;
  }
}

TEST(Visible, MessagesKeepTheirLineEndsOnly) {
  EXPECT_EQ(VisibleMessage("zeeman: a\x1b[2J: x\nzeeman: b\n"),
            "zeeman: a\\x1B[2J: x\nzeeman: b\n");
  EXPECT_EQ(VisibleMessage("zeeman: a\nb\x9b: No such file\n"),
            "zeeman: a\\x0Ab\\x9B: No such file\n");
  EXPECT_EQ(VisibleMessage("zeeman: no end"), "zeeman: no end");
}

TEST(Visible, CodePage866KeepsItsLettersAndQuotesItsControls) {
  // 0x80-0xFF are letters and drawing characters there (0x9B is Ы).
  const std::string letters = "\x8e\x98\x88\x81\x8a\x80 \x9b\xcd\xff";
  EXPECT_EQ(VisibleCp866(letters), letters);
  EXPECT_EQ(VisibleCp866("3s\x1b]0;t\x07 2S  1/2\x7f"), "3s\\x1B]0;t\\x07 2S  1/2\\x7F");
}

// The scan that passes printable text eight bytes at a time stops at every
// control, wherever it stands: each byte value at each place of a text of
// three blocks and a few bytes more, found exactly where it is a control
// alone (C0 but tab, DEL, a raw 0x80-0x9F).
TEST(Visible, FindsAControlByteAtEveryPlace) {
  const std::string base = "abcdefghijklmnopqrstuvwxyz0";  // 3 * 8 + 3
  for (int b = 0; b < 256; ++b) {
    const bool control = (b < 0x20 && b != '\t') || (b >= 0x7F && b <= 0x9F);
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::string in = base;
      in[at] = static_cast<char>(b);
      const ControlFound f = FindControl(in);
      ASSERT_EQ(f.found, control) << "byte " << b << " at " << at;
      if (control) {
        ASSERT_EQ(f.at, at);
        ASSERT_EQ(f.size, 1u);
      }
    }
  }
}

TEST(Visible, FindsTheFirstControlOfAField) {
  struct Case {
    std::string in;
    bool found;
    std::size_t at, size;
  };
  const Case cases[] = {
      {"3d6.(3F2).4s", false, 0, 0},
      {"a\tb", false, 0, 0},               // a tab is allowed
      {"λ Å \xc2\xa0 \xe0\xa0", false, 0, 0},  // UTF-8 and stray bytes above 0x9F
      {"Fe\x1b]0", true, 2, 1},
      {"ab\x7f", true, 2, 1},
      {"x\x9b", true, 1, 1},
      {"Å\xc2\x9b", true, 2, 2},
      {"\x80", true, 0, 1},
      {"\n", true, 0, 1},
      // Past the first eight bytes, which are skipped a block at a time.
      {"3d6.(3F2).4s.5s 'Fe", false, 0, 0},
      {"01234567\x1f", true, 8, 1},
      {"0123456789ABCDE\x7f", true, 15, 1},
      {"01234567\tabcdefg\x01", true, 16, 1},
      {"0123456\xff\x9b", true, 8, 1},
      {"01234567\xc2\x85", true, 8, 2},
      {"0123456789ABCDEF~", false, 0, 0},
  };
  for (const Case& c : cases) {
    const ControlFound f = FindControl(c.in);
    EXPECT_EQ(f.found, c.found) << VisibleText(c.in);
    if (c.found) {
      EXPECT_EQ(f.at, c.at) << VisibleText(c.in);
      EXPECT_EQ(f.size, c.size) << VisibleText(c.in);
    }
  }
}

}  // namespace
}  // namespace zeeman
