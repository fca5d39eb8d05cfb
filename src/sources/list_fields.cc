#include "sources/list_fields.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/json_csv.h"

namespace zeeman {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;

std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The first byte of [p, end) that is not a blank.  Eight bytes at a time
// while they are spaces; the first other byte of such a word is found from
// the word (on little-endian machines, where the first byte is the lowest).
const char* SkipBlanks(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      const std::uint64_t x = Load8(p) ^ kEightSpaces;
      if (x == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(x) / 8;
      if (!IsBlank(*p)) return p;
      ++p;
    }
  }
  while (p != end && IsBlank(*p)) ++p;
  return p;
}

// The end of [begin, end) without its trailing blanks, the same way back.
const char* SkipBlanksBack(const char* begin, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - begin >= 8) {
      const std::uint64_t x = Load8(end - 8) ^ kEightSpaces;
      if (x == 0) {
        end -= 8;
        continue;
      }
      end -= std::countl_zero(x) / 8;
      if (!IsBlank(end[-1])) return end;
      --end;
    }
  }
  while (end != begin && IsBlank(end[-1])) --end;
  return end;
}

// The powers of ten that are doubles exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The short cut for the numbers lists write: "[-]DIGITS[.DIGITS]" of at
// most 19 digits in all, whose integer m is at most 2^53, with k <= 22 digits
// after the point.  m and 10^k are both doubles exactly, so m / 10^k, one
// correctly rounded division, is the double nearest to the decimal, which
// is from_chars' value too.  False (v untouched) for any other text, which
// is then from_chars' to read or refuse.
bool ExactDecimal(std::string_view s, double& v) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  int digits = 0;  // at most 19, so that m cannot overflow
  // The digits from p on, into m; how many.
  const auto read_digits = [&] {
    const char* const from = p;
    const char* const stop = p + std::min<std::ptrdiff_t>(end - p, 19 - digits);
    for (; p != stop && static_cast<unsigned char>(*p - '0') < 10; ++p)
      m = m * 10 + static_cast<unsigned char>(*p - '0');
    digits += static_cast<int>(p - from);
    return p - from;
  };
  if (read_digits() == 0) return false;
  long places = 0;
  if (p != end && *p == '.') {
    ++p;
    places = read_digits();
    if (places == 0) return false;
  }
  if (p != end || m > (std::uint64_t{1} << 53) || places > 22) return false;
  const double d = static_cast<double>(m) / kExactPowers[places];
  v = negative ? -d : d;
  return true;
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  const char* const end = s.data() + s.size();
  const char* const begin = SkipBlanks(s.data(), end);
  return {begin, static_cast<std::size_t>(SkipBlanksBack(begin, end) - begin)};
}

std::string_view TrimLeadingBlanks(std::string_view s) {
  const char* const end = s.data() + s.size();
  const char* const begin = SkipBlanks(s.data(), end);
  return {begin, static_cast<std::size_t>(end - begin)};
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  return {s.data(), static_cast<std::size_t>(SkipBlanksBack(s.data(), s.data() + s.size()) - s.data())};
}

bool IsBlankText(std::string_view s) {
  const char* const end = s.data() + s.size();
  return SkipBlanks(s.data(), end) == end;
}

std::optional<double> TrimmedListNumber(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double v = 0;
  if (ExactDecimal(s, v)) return v;
  // "inf" and "nan", which from_chars takes, are not finite: refused below.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> ListNumber(std::string_view s) { return TrimmedListNumber(TrimBlanks(s)); }

namespace {

// The first three bytes of `s`, ASCII letters in lower case.
std::string LowerStart(std::string_view s) {
  std::string w(s.substr(0, 3));
  for (char& c : w) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return w;
}

}  // namespace

bool MeantAsNumber(std::string_view field) {
  if (field.empty()) return false;
  const char c = field[0];
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return true;
  const std::string w = LowerStart(field);
  return w == "nan" || w == "inf";
}

std::string WavelengthProblem(std::string_view field) {
  const std::optional<double> v = TrimmedListNumber(field);
  if (v && *v > 0) return {};
  const std::string quoted = "the wavelength '" + std::string(field) + "' ";
  if (v) return quoted + "is not positive";
  std::string_view bare = field;
  if (bare.starts_with('+') || bare.starts_with('-')) bare.remove_prefix(1);
  const std::string w = LowerStart(bare);
  if (w == "nan" || w == "inf") return quoted + "is not a finite number";
  double parsed = 0;
  const char* const begin = field.data() + (field.starts_with('+') ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, field.data() + field.size(), parsed);
  if (ec == std::errc::result_out_of_range && end == field.data() + field.size())
    return quoted + "is beyond the range of numbers";
  return quoted + "is not a number";
}

std::vector<std::string_view> ListWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

void NoteLeftOut(std::string_view name, std::string_view text, std::string& note) {
  if (!note.empty()) note += "; ";
  note += "the ";
  note += name;
  note += " '";
  note += text;
  note += "' is not a number, so it is left out";
}

std::optional<double> ValdLande(std::optional<double> g) {
  if (g && *g >= 98.9995) return std::nullopt;
  return g;
}

bool HasHighByte(std::string_view s) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) high |= Load8(s.data() + i);
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080u) != 0;
}

namespace {

// The bytes of `w` that are not printable ASCII, each as its high bit.  Of
// a byte's low seven bits b, b + 0x60 passes 0x7F where b >= 0x20 and
// b + 1 reaches 0x80 where b == 0x7F; neither carries into the next byte.
std::uint64_t NotPrintable(std::uint64_t w) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kHigh = 0x8080808080808080u;
  const std::uint64_t low = w & kLow7;
  const std::uint64_t from_space = low + 0x6060606060606060u;
  const std::uint64_t del = low + 0x0101010101010101u;
  return (w | ~from_space | del) & kHigh;
}

}  // namespace

bool IsPrintableAscii(std::string_view s) {
  std::uint64_t bad = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) bad |= NotPrintable(Load8(s.data() + i));
  if (i == s.size()) return bad == 0;
  if (s.size() >= 8) return (bad | NotPrintable(Load8(s.data() + s.size() - 8))) == 0;  // overlapping
  for (; i < s.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(s[i]);
    bad |= u < 0x20 || u > 0x7E;
  }
  return bad == 0;
}

void ListTextAsUtf8(std::string& s) {
  if (!HasHighByte(s) || IsUtf8(s)) return;
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (const char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  s = std::move(out);
}

bool IsValdColumnLine(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  return t.substr(0, 7) == "Elm Ion" || t.substr(0, 8) == "Spec Ion";
}

}  // namespace zeeman
