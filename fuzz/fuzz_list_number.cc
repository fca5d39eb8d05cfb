// Fuzz target: the line lists' number reader against std::from_chars.
//
// The first byte picks how the rest becomes a text: as it is, or as a
// decimal built from it (a sign, up to 24 digits from the bytes, a point
// somewhere, blanks around it, sometimes an exponent or a '+'), so that
// the reader's short cut for plain decimals and its limits are met often.
// ListNumber must give the same double, bit for bit, as from_chars on the
// trimmed text after one '+', and refuse exactly what that refuses or
// reads as infinite or NaN; a text without its blanks reads the same
// through TrimmedListNumber.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "sources/list_fields.h"

namespace zeeman {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> Reference(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A decimal from the bytes: flags, length, point, then digits.
std::string Decimal(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return {};
  const std::uint8_t flags = data[0];
  const std::size_t digits = 1 + data[1] % 24;
  const std::size_t point = data[2] % (digits + 2);
  data += 3;
  size -= 3;
  std::string text;
  if (flags & 1) text += ' ';
  if (flags & 2) text += '+';
  if (flags & 4) text += '-';
  for (std::size_t i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + (i < size ? data[i] % 10 : 0));
  }
  if (point == digits && (flags & 8)) text += '.';
  if (flags & 16) text += (flags & 32) ? "e-" : "e";
  if (flags & 16) text += static_cast<char>('0' + flags % 10);
  if (flags & 64) text += '\t';
  if (flags & 128) text += 'x';
  return text;
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  if (size < 1) return 0;
  const std::string text = data[0] % 2 == 0
                               ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                               : Decimal(data + 1, size - 1);
  const std::optional<double> got = ListNumber(text);
  const std::optional<double> want = Reference(text);
  FUZZ_CHECK(got.has_value() == want.has_value());
  if (got) FUZZ_CHECK(std::bit_cast<std::uint64_t>(*got) == std::bit_cast<std::uint64_t>(*want));
  const std::optional<double> trimmed = TrimmedListNumber(Trim(text));
  FUZZ_CHECK(trimmed.has_value() == got.has_value());
  if (got) FUZZ_CHECK(std::bit_cast<std::uint64_t>(*trimmed) == std::bit_cast<std::uint64_t>(*got));
  return 0;
}
