// Fuzz target: the short cuts of the export's writers against the plain
// rules they stand for.
//
// The bytes are read three ways.  Every 8 bytes as a double, and the double
// of every decimal of up to 16 digits with up to 9 places that the bytes
// spell: AppendShortest must give std::to_chars's shortest form byte for
// byte (the fixed short cut where it applies).  The bytes as a JSON string:
// JsonWriter::String must give each byte as it stands where it is printable
// ASCII but for the quote and the backslash, those two with a backslash, and
// any other as the \u escape of its code page 866 character, whatever blocks
// of 16 bytes its scans pass whole.  The bytes as a CSV field:
// AppendCsvField must give them in UTF-8 (code page 866 above 0x7F), quoted
// with its quotes doubled exactly where it holds a comma, a quote, CR or LF.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "text/cp866.h"
#include "text/json_csv.h"

namespace zeeman {
namespace {

void CheckShortest(double v) {
  char buf[32];
  const std::string want(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  std::string got;
  AppendShortest(v, got);
  FUZZ_CHECK(got == want);
}

// The decimals the bytes spell: digits from the bytes, a place count from
// the byte before them.
void CheckDecimals(std::string_view bytes) {
  static constexpr double kTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 9) {
    const int places = static_cast<unsigned char>(bytes[i]) % 10;
    std::uint64_t m = 0;
    for (std::size_t k = i + 1; k < bytes.size() && k < i + 9; ++k) {
      m = m * 100 + static_cast<unsigned char>(bytes[k]) % 100;
    }
    const double v = static_cast<double>(m) / kTen[places];
    CheckShortest(v);
    CheckShortest(-v);
  }
}

std::string Hex4(char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  return {kHex[c >> 12 & 0xF], kHex[c >> 8 & 0xF], kHex[c >> 4 & 0xF], kHex[c & 0xF]};
}

std::string JsonModel(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      out += "\\u" + Hex4(Cp866CodePoint(b));
    }
  }
  return out + "\"";
}

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string CsvModel(std::string_view bytes) {
  bool quote = false;
  std::string inner;
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    quote = quote || ch == ',' || ch == '"' || ch == '\r' || ch == '\n';
    if (ch == '"') inner += '"';
    inner += b < 0x80 ? std::string(1, ch) : Utf8Of(Cp866CodePoint(b));
  }
  return quote ? "\"" + inner + "\"" : inner;
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    double v;
    std::memcpy(&v, data + i, 8);
    CheckShortest(v);
  }
  CheckDecimals(bytes);
  std::string json;
  JsonWriter(json).String(bytes);
  FUZZ_CHECK(json == JsonModel(bytes));
  std::string csv;
  AppendCsvField(bytes, csv);
  FUZZ_CHECK(csv == CsvModel(bytes));
  return 0;
}
