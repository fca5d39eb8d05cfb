/*
 * Compares the code page 866 conversions with iconv for all 256 bytes, takes them through UTF-8
 * and back, and checks which texts are refused.
 */
#include "text/cp866.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace zeeman {
namespace {

// The built-in table is the system converter's, byte for byte, both ways.
TEST(Cp866, TheBuiltInTableIsTheSystemConverters) {
  // Naming the byte order keeps a byte order mark out of the output, so four bytes hold exactly
  // one character, lowest byte first.
  iconv_t cd = iconv_open("UTF-32LE", "CP866");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    char in_byte = static_cast<char>(b);
    unsigned char out[4] = {};
    char* in = &in_byte;
    std::size_t in_left = 1;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in, &in_left, &dst, &out_left), static_cast<std::size_t>(-1)) << b;
    const char32_t want = out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
    EXPECT_EQ(Cp866CodePoint(static_cast<unsigned char>(b)), want) << b;
  }
  iconv_close(cd);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8;
  AppendCp866AsUtf8(all, utf8);
  char back[256];
  // The room is exactly 256 bytes, so this passes only if no terminator needs space. Byte 0 is
  // among them, hence the explicit lengths.
  ASSERT_EQ(Utf8ToCp866(utf8, back, sizeof back), 256);
  EXPECT_EQ(std::string(back, 256), all);
}

TEST(Cp866, TextThatDoesNotConvertIsRefused) {
  char out[8];
  EXPECT_EQ(Utf8ToCp866("λ", out, sizeof out), -1);    // not in the code page
  EXPECT_EQ(Utf8ToCp866("\xd0", out, sizeof out), -1);  // cut short
  EXPECT_EQ(Utf8ToCp866("ЖЖЖЖЖЖЖЖЖ", out, sizeof out), -1);  // does not fit
  EXPECT_EQ(Utf8ToCp866("Ж2", out, sizeof out), 2);
}

}  // namespace
}  // namespace zeeman
