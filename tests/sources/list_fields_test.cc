// The text helpers of the line-list parsers: numbers as the lists write
// them (the short cut for plain decimals must give from_chars' double, bit
// for bit, and refuse what it refuses) and the trimming of blank runs.
#include "sources/list_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace zeeman {
namespace {

// ListNumber as plain from_chars: trimmed, one '+' dropped, finite values
// only.
std::optional<double> FromChars(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Bits(std::optional<double> v) {
  return v ? std::to_string(std::bit_cast<std::uint64_t>(*v)) : "none";
}

TEST(ListNumber, ValuesAndRefusals) {
  const struct {
    const char* text;
    std::optional<double> value;
  } kCases[] = {
      // The forms of the lists' columns.
      {"-0.826", -0.826},
      {"+1.5", 1.5},
      {"5000.1235", 5000.1235},
      {"  28828.8399\t", 28828.8399},
      {"99.000", 99.0},
      {"4.0", 4.0},
      {"7", 7.0},
      {"0.1", 0.1},
      {"-0.000", -0.0},  // the sign of zero is kept
      {"0.000", 0.0},
      {"+-5", -5.0},  // one '+' is dropped, then from_chars takes the sign
      // At the edge of the short cut: 2^53 and one more, 19 digits, 16 and
      // 17 significant digits, leading zeros, 18 places.
      {"9007199254740992", 9007199254740992.0},
      {"9007199254740993", 9007199254740992.0},
      {"900719925474099.3", 900719925474099.3},
      {"1234567890123456789", 1234567890123456789.0},
      {"0.30000000000000004", 0.30000000000000004},
      {"0.000000000000000001", 1e-18},
      {"00000000000000000000001.5", 1.5},
      {"123456789.123456789", 123456789.123456789},
      // What only from_chars reads: exponents, a dot at either end, huge
      // and tiny values.
      {"1e3", 1000.0},
      {"-2.5E-3", -2.5e-3},
      {"1.", 1.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      // Refused.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"-", std::nullopt},
      {"--1", std::nullopt},
      {"- 1", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1.5x", std::nullopt},
      {"1,5", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
      {"-3.9x", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Bits(ListNumber(c.text)), Bits(c.value));
    EXPECT_EQ(Bits(ListNumber(c.text)), Bits(FromChars(c.text)));
  }
}

// Decimals of every length up to 20 digits, the point anywhere, as the
// short cut reads them and past its limits: the same doubles as from_chars.
TEST(ListNumber, DecimalsAsFromChars) {
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string text = random() % 2 ? "-" : "";
    const std::uint64_t kind = random() % 4;  // small digits, nines, zeros, any
    for (int d = 0; d < digits; ++d) {
      const int digit = kind == 0 ? static_cast<int>(random() % 3)
                        : kind == 1 ? 9
                        : kind == 2 ? (random() % 8 == 0 ? 1 : 0)
                                    : static_cast<int>(random() % 10);
      text += static_cast<char>('0' + digit);
    }
    const std::size_t point = random() % (text.size() + 2);
    if (point < text.size() && text[point] != '-') text.insert(point, ".");
    SCOPED_TRACE(text);
    ASSERT_EQ(Bits(ListNumber(text)), Bits(FromChars(text)));
  }
}

TEST(TrimBlanks, RunsOfAnyLength) {
  for (std::size_t before = 0; before < 40; ++before) {
    for (std::size_t after = 0; after < 40; after += 3) {
      for (const char* inner : {"", "x", "3d6.4s2 a5D", "a \t b"}) {
        // Blanks of the three kinds, mostly spaces, around the text.
        std::string pad_before(before, ' '), pad_after(after, ' ');
        if (before > 2) pad_before[before / 2] = '\t';
        if (after > 2) pad_after[after - 2] = '\r';
        const std::string text = pad_before + inner + pad_after;
        SCOPED_TRACE(std::to_string(before) + "+" + inner + "+" + std::to_string(after));
        EXPECT_EQ(TrimBlanks(text), inner);
        EXPECT_EQ(IsBlankText(text), std::string_view(inner).empty());
      }
    }
  }
}

// Every byte value at every place of texts around the eight-byte words'
// edges, against the byte-by-byte rule: 0x20 to 0x7E pass, nothing else.
TEST(IsPrintableAscii, EveryByteAtEveryPlace) {
  for (std::size_t size = 1; size <= 19; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string text(size, 'x');
        text[at] = static_cast<char>(b);
        ASSERT_EQ(IsPrintableAscii(text), b >= 0x20 && b <= 0x7E) << size << " " << at << " " << b;
      }
    }
  }
  EXPECT_TRUE(IsPrintableAscii(""));
  EXPECT_TRUE(IsPrintableAscii(" ~3d6.(5D).4s.4p.(3P*) z5D*'"));
  EXPECT_FALSE(IsPrintableAscii("3d6\t4s"  "\x7f"));
}

}  // namespace
}  // namespace zeeman
