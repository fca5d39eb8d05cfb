#include "text/json_csv.h"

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

// A field written as it stands: every byte stands for itself.
bool CsvPlain(std::string_view bytes) {
  for (char c : bytes) {
    if (!kCsvPlain.plain[static_cast<unsigned char>(c)]) return false;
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

// A double with at most 8 decimals, as fixed text, in the bytes the shortest
// std::to_chars form has; none (nullptr) for any other.
char* FixedShortChars(double v, char* to) {
  static constexpr double kTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const double a = v < 0 ? -v : v;
  // Below 2^50 / 10^8 the scaled value's rounding error and half a unit of
  // v stay below a quarter, so the nearest integer is the only candidate.
  if (!(a >= 1e-3 && a < 1.1e7)) return nullptr;
  // Whatever p reads back, 8 does too (the nearest integer at 8 places is
  // m * 10^(8-p), whose quotient is the same real number): a value that
  // fails at 8 fails everywhere and is given up on at once.
  if (NearestWhole(a * kTen[8]) / kTen[8] != a) return nullptr;
  for (int p = 0; p <= 8; ++p) {
    const double scaled = a * kTen[p];
    const double m = NearestWhole(scaled);
    if (m / kTen[p] != a) continue;
    // m * 10^-p reads back as a; with p the fewest places it is the
    // shortest form, written fixed (shorter than the exponent form here).
    std::uint64_t n = static_cast<std::uint64_t>(m);
    // A whole number of six digits or more that ends in a zero may be
    // shorter with an exponent ("2e+05").
    if (p == 0 && n >= 100000 && n % 10 == 0) return nullptr;
    // n has at most 16 digits; with the zeros before the point, at least
    // p + 1.  They are written from the last one back.
    int k = 1;
    for (std::uint64_t ten = 10; k < 16 && n >= ten; ten *= 10) ++k;
    if (k <= p) k = p + 1;
    if (v < 0) *to++ = '-';
    char* const end = to + k + (p > 0 ? 1 : 0);
    char* at = end;
    for (int i = 0; i < k; ++i) {
      if (i == p && p > 0) *--at = '.';
      *--at = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    return end;
  }
  return nullptr;
}

// The shortest form: the fixed one above where it applies (most of what
// line lists hold: energies, wavelengths, factors), else std::to_chars.
char* ShortestChars(double v, char* to) {
  if (char* end = FixedShortChars(v, to)) return end;
  return std::to_chars(to, to + kDoubleRoom, v).ptr;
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
  for (char c : bytes) {
    if (!JsonPlain(static_cast<unsigned char>(c))) return false;
  }
  if (bytes.size() + 2 > HeldText::kSize) return false;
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
  if (quote) {
    held_.Byte('"');
  }
  for (char c : bytes) {
    char* to = held_.Room(2);
    if (c == '"') *to++ = '"';
    *to++ = c;
    held_.Done(to);
  }
  if (quote) {
    held_.Byte('"');
  }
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
