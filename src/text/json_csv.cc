#include "text/json_csv.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "text/cp866.h"

namespace zeeman {

namespace {

// The bytes that stand for themselves in a CSV field, in one table: ASCII
// but for the comma, the quote and the line ends.
struct CsvPlainTable {
  bool plain[256];
  constexpr CsvPlainTable() : plain() {
    for (int b = 0; b < 0x80; ++b) plain[b] = b != ',' && b != '"' && b != '\r' && b != '\n';
  }
};
constexpr CsvPlainTable kCsvPlain;

// Sixteen bytes, as the compiler's vectors (SSE2 on x86-64), for the tests
// of longer texts.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
inline Bytes16 Load16(const char* p) {
  Bytes16 x;
  std::memcpy(&x, p, 16);
  return x;
}
inline bool AnySet(Bytes16 lanes) {
  std::uint64_t half[2];
  std::memcpy(half, &lanes, 16);
  return (half[0] | half[1]) != 0;
}

// A field written as it stands: every byte stands for itself.  Sixteen
// bytes at a time, then the rest (most fields are short) byte by byte.
bool CsvPlain(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 16 <= bytes.size(); i += 16) {
    const Bytes16 x = Load16(bytes.data() + i);
    if (AnySet((x >= 0x80) | (x == ',') | (x == '"') | (x == '\r') | (x == '\n'))) break;
  }
  for (; i < bytes.size(); ++i) {
    if (!kCsvPlain.plain[static_cast<unsigned char>(bytes[i])]) return false;
  }
  return true;
}

// A byte that stands for itself inside a JSON string.
bool JsonPlain(unsigned char b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }

// Room that the text of a number needs.
constexpr std::size_t kIntRoom = 20;     // the smallest 64-bit integer with its sign
constexpr std::size_t kDoubleRoom = 24;  // the longest shortest form of a double

char* IntChars(std::int64_t v, char* to) { return std::to_chars(to, to + kIntRoom, v).ptr; }

// The whole number nearest to 0 <= v < 2^52, ties to even, as nearbyint
// gives it in the default rounding mode (which the program keeps): added
// to 2^52, where doubles are whole numbers one apart, v is rounded by the
// addition itself; the subtraction is exact.  Inline, without a call.
double NearestWhole(double v) {
  constexpr double kTwo52 = 4503599627370496.0;
  return (v + kTwo52) - kTwo52;
}

// The eight digits of n < 10^8 with leading zeros, as the eight bytes of
// a word in text order (the first digit in the lowest byte, as a store of
// the word on a little-endian machine puts it first), split in the word's
// lanes at once: the two halves of four digits in 32-bit lanes, each half's
// pairs in 16-bit lanes, each pair's digits in bytes.  A lane's quotient is
// a product and a shift (x * 10486 >> 20 is x / 100 for x < 10^4, x * 103
// >> 10 is x / 10 for x < 100), no lane's product reaches the next lane.
std::uint64_t EightDigits(std::uint32_t n) {
  const std::uint64_t halves = n / 10000 | std::uint64_t{n % 10000} << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Fu;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;
  return (tens | (pairs - tens * 10) << 8) + 0x3030303030303030u;
}
// The digits' values (a byte 0 for each digit 0).
std::uint64_t DigitValues(std::uint64_t digits) { return digits - 0x3030303030303030u; }

// A double with at most 8 decimals, as fixed text, in the bytes the shortest
// std::to_chars form has; none (nullptr) for any other.  Room for 18 bytes.
char* FixedShortChars(double v, char* to) {
  static_assert(std::endian::native == std::endian::little, "digits stored as words");
  const double a = v < 0 ? -v : v;
  // Below 2^50 / 10^8 the scaled value's rounding error and half a unit of
  // v stay below a quarter, so the nearest integer is the only candidate;
  // and the reals that round to v span less than 0.2 at 10^8 times v, so
  // at most one whole number m there has m / 10^8 == v.
  if (!(a >= 1e-3 && a < 1.1e7)) return nullptr;
  const double m = NearestWhole(a * 1e8);
  if (m / 1e8 != a) return nullptr;
  // The fewest places that read back are those of m's last 8 digits
  // without their last zeros: at p places that is m / 10^(8-p), the same
  // real number, and a number at fewer places would be another whole
  // number at 8 places.  With the fewest places it is the shortest form,
  // written fixed (shorter than the exponent form here).
  const std::uint64_t n = static_cast<std::uint64_t>(m);
  const std::uint32_t whole = static_cast<std::uint32_t>(n / 100000000);
  const std::uint32_t fraction = static_cast<std::uint32_t>(n % 100000000);
  // A whole number of six digits or more that ends in a zero may be
  // shorter with an exponent ("2e+05").
  if (fraction == 0 && whole >= 100000 && whole % 10 == 0) return nullptr;
  // Without branches on the digits, which a list's numbers make hard to
  // foresee (signs, whole numbers among decimals): the sign, the point and
  // the digits are stored where they would go, and the end moved past
  // those that belong.
  *to = '-';
  to += v < 0 ? 1 : 0;
  // The whole part without its leading zeros (all but a last 0): each word
  // stored whole, the bytes after the digits overwritten or left behind.
  const std::uint64_t w = EightDigits(whole);
  const int lead = std::min(std::countr_zero(DigitValues(w)) / 8, 7);  // 64 bits for 0
  const std::uint64_t shifted = w >> (8 * lead);
  std::memcpy(to, &shifted, 8);
  to += 8 - lead;
  *to = '.';
  const std::uint64_t f = EightDigits(fraction);
  std::memcpy(to + 1, &f, 8);
  const int places = 8 - std::countl_zero(DigitValues(f)) / 8;  // 0 for a whole number
  return to + (places > 0 ? places + 1 : 0);
}

// The shortest form: the fixed one above where it applies (most of what
// line lists hold: energies, wavelengths, factors), else std::to_chars.
//
// The forms std::to_chars writes are kept by the double's bits, in a small
// table of each thread's, and copied from there when the same double comes
// again: a line list writes the same factors' twins (g_eff, G, a level's g)
// line after line, and most of them need all 17 digits.  A slot holds the
// last double that came to it; an empty slot has no text.
struct KeptShortest {
  static constexpr std::size_t kSlots = 256;
  std::uint64_t bits[kSlots];
  unsigned char size[kSlots];  // 0: empty
  char text[kSlots][kDoubleRoom];
};
thread_local KeptShortest kept_shortest;

char* ShortestChars(double v, char* to) {
  if (char* end = FixedShortChars(v, to)) return end;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const std::size_t slot = (bits * 0x9e3779b97f4a7c15u) >> 56;
  KeptShortest& k = kept_shortest;
  if (k.size[slot] != 0 && k.bits[slot] == bits) {
    std::memcpy(to, k.text[slot], kDoubleRoom);
    return to + k.size[slot];
  }
  char* const end = std::to_chars(to, to + kDoubleRoom, v).ptr;
  k.bits[slot] = bits;
  k.size[slot] = static_cast<unsigned char>(end - to);
  std::memcpy(k.text[slot], to, static_cast<std::size_t>(end - to));
  return end;
}

// The UTF-8 form of a code point of the BMP at `to` (room for 3); returns
// its end.
char* Utf8(char32_t c, char* to) {
  if (c < 0x80) {
    *to++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *to++ = static_cast<char>(0xC0 | c >> 6);
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *to++ = static_cast<char>(0xE0 | c >> 12);
    *to++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return to;
}

// Sixteen bytes of a longer JSON string with one that does not stand for
// itself.
inline bool JsonBlockFlagged(const char* p) {
  const Bytes16 x = Load16(p);
  return AnySet((x < 0x20) | (x >= 0x7F) | (x == '"') | (x == '\\'));
}

// Where the first byte of `bytes` is that does not stand for itself in a
// JSON string, or bytes.size(): sixteen bytes at a time, then the rest
// (most strings are short) byte by byte.
std::size_t JsonPlainPrefix(std::string_view bytes) {
  std::size_t i = 0;
  while (i + 16 <= bytes.size() && !JsonBlockFlagged(bytes.data() + i)) i += 16;
  while (i < bytes.size() && JsonPlain(static_cast<unsigned char>(bytes[i]))) ++i;
  return i;
}

// The \u escape of a code point of the BMP at `to` (room for 6); returns
// its end.
char* HexEscape(char32_t c, char* to) {
  static constexpr char kHex[] = "0123456789abcdef";
  to[0] = '\\';
  to[1] = 'u';
  to[2] = kHex[c >> 12 & 0xF];
  to[3] = kHex[c >> 8 & 0xF];
  to[4] = kHex[c >> 4 & 0xF];
  to[5] = kHex[c & 0xF];
  return to + 6;
}

// The escape of a byte that is not JsonPlain, at `to` (room for 6);
// returns its end.
char* JsonEscape(unsigned char b, char* to) {
  if (b == '"' || b == '\\') {
    to[0] = '\\';
    to[1] = static_cast<char>(b);
    return to + 2;
  }
  return HexEscape(Cp866CodePoint(b), to);  // code page 866 lies in the BMP
}

// The code point of the UTF-8 sequence at bytes[i] (valid by IsUtf8), and
// the index after it.
char32_t Utf8At(std::string_view bytes, std::size_t& i) {
  const unsigned char b = static_cast<unsigned char>(bytes[i++]);
  if (b < 0x80) return b;
  const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t c = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) c = c << 6 | (static_cast<unsigned char>(bytes[i++]) & 0x3F);
  return c;
}

}  // namespace

std::size_t Utf8Length(std::string_view text, std::size_t i, char32_t& cp) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::size_t more;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - i <= more) return 0;
  char32_t c = b & (0x3F >> more);
  for (std::size_t k = 1; k <= more; ++k) {
    const unsigned char t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = c << 6 | (t & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  cp = c;
  return more + 1;
}

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const std::size_t n = Utf8Length(bytes, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void AppendShortest(double v, std::string& out) {
  char buf[kDoubleRoom];
  out.append(buf, static_cast<std::size_t>(ShortestChars(v, buf) - buf));
}

void AppendCsvField(std::string_view bytes, std::string& out) {
  CsvRow row(out);
  row.Field(bytes);
}

void HeldText::Put(std::string_view bytes) {
  if (bytes.size() > kSize) {
    Flush();
    out += bytes;
    return;
  }
  if (bytes.empty()) return;  // an empty view may have no data to copy from
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  fill += bytes.size();
}

void JsonWriter::PutLongKey(std::string_view name, std::string_view suffix) {
  held_.Put("\"");
  held_.Put(name);
  held_.Put(suffix);
  held_.Put("\":");
}

JsonWriter& JsonWriter::Int(std::int64_t v) {
  Separate();
  held_.Done(IntChars(v, held_.Room(kIntRoom)));
  return Completed();
}

JsonWriter& JsonWriter::Number(double v) {
  Separate();
  held_.Done(ShortestChars(v, held_.Room(kDoubleRoom)));
  return Completed();
}

JsonWriter& JsonWriter::String(std::string_view bytes) {
  if (Plain(bytes)) return Completed();
  Separate();
  held_.Byte('"');
  for (char ch : bytes) {
    char* to = held_.Room(6);
    const unsigned char b = static_cast<unsigned char>(ch);
    if (JsonPlain(b)) {
      *to++ = ch;
    } else {
      to = JsonEscape(b, to);
    }
    held_.Done(to);
  }
  held_.Byte('"');
  return Completed();
}

bool JsonWriter::Plain(std::string_view bytes) {
  if (bytes.size() + 2 > HeldText::kSize || JsonPlainPrefix(bytes) != bytes.size()) return false;
  Separate();
  char* to = held_.Room(bytes.size() + 2);
  *to++ = '"';
  if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
  to += bytes.size();
  *to++ = '"';
  held_.Done(to);
  return true;
}

JsonWriter& JsonWriter::Text(std::string_view bytes) {
  if (Plain(bytes)) return Completed();
  if (!IsUtf8(bytes)) return String(bytes);
  Separate();
  held_.Byte('"');
  for (std::size_t i = 0; i < bytes.size();) {
    char* to = held_.Room(12);
    const char32_t c = Utf8At(bytes, i);
    if (c < 0x80 && JsonPlain(static_cast<unsigned char>(c))) {
      *to++ = static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      *to++ = '\\';
      *to++ = static_cast<char>(c);
    } else if (c < 0x10000) {
      to = HexEscape(c, to);
    } else {
      to = HexEscape(0xD800 + ((c - 0x10000) >> 10), to);
      to = HexEscape(0xDC00 + ((c - 0x10000) & 0x3FF), to);
    }
    held_.Done(to);
  }
  held_.Byte('"');
  return Completed();
}

void CsvRow::Text(std::string_view bytes) {
  if (CsvPlain(bytes)) {
    Separate();
    held_.Put(bytes);
    return;
  }
  bool ascii = true;
  for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || !IsUtf8(bytes)) return Field(bytes);
  Separate();
  bool quote = false;
  for (char c : bytes) quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) {  // as it stands, in one copy (a unit such as "cm⁻¹")
    held_.Put(bytes);
    return;
  }
  held_.Byte('"');
  for (char c : bytes) {
    char* to = held_.Room(2);
    if (c == '"') *to++ = '"';
    *to++ = c;
    held_.Done(to);
  }
  held_.Byte('"');
}

void CsvRow::Field(std::string_view bytes) {
  Separate();
  if (CsvPlain(bytes)) {
    held_.Put(bytes);
    return;
  }
  bool ascii = true, quote = false;
  for (char c : bytes) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (ascii && !quote) {
    held_.Put(bytes);
    return;
  }
  if (quote) {
    held_.Byte('"');
  }
  for (char c : bytes) {
    char* to = held_.Room(4);
    if (c == '"') *to++ = '"';  // a quote inside is doubled
    to = Utf8(Cp866CodePoint(static_cast<unsigned char>(c)), to);
    held_.Done(to);
  }
  if (quote) {
    held_.Byte('"');
  }
}

void CsvRow::Int(std::int64_t v) {
  Separate();
  held_.Done(IntChars(v, held_.Room(kIntRoom)));
}

void CsvRow::Number(double v) {
  Separate();
  held_.Done(ShortestChars(v, held_.Room(kDoubleRoom)));
}

}  // namespace zeeman
