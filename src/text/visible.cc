#include "text/visible.h"

#include <cstdint>
#include <cstring>

#include "text/json_csv.h"

namespace zeeman {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The index of the first byte from `i` on that is not printable ASCII
// (0x20-0x7E), eight bytes at a time: what text of a list mostly is.  A
// block with a byte below 0x20 sets a high bit in (x - 0x20..) & ~x; one
// with a byte of 0x7F or more in (x + 0x01..) | x (a carry comes only out
// of a byte 0xFF, whose own high bit is set).
std::size_t SkipPrintable(std::string_view text, std::size_t i) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  while (i + 8 <= text.size()) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    if ((((x - 0x20 * kOnes) & ~x) | (x + kOnes) | x) & kHigh) break;
    i += 8;
  }
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b >= 0x7F) break;
    ++i;
  }
  return i;
}

bool IsC0OrDel(unsigned char b) { return b < 0x20 || b == 0x7F; }

void AppendEscape(const char* prefix, unsigned value, std::string& out) {
  out += prefix;
  out += kHex[(value >> 4) & 0x0F];
  out += kHex[value & 0x0F];
}

bool MessageFollows(std::string_view text, std::size_t i) {
  return text.substr(i).starts_with("zeeman: ");
}

std::string Quote(std::string_view text, bool message) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n' && message && (i + 1 == text.size() || MessageFollows(text, i + 1))) {
      out += '\n';
      ++i;
      continue;
    }
    if (b < 0x80) {
      if (IsC0OrDel(b)) {
        AppendEscape("\\x", b, out);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = Utf8Length(text, i, cp);
    if (n == 0) {
      AppendEscape("\\x", b, out);
      ++i;
    } else if (cp <= 0x9F) {
      AppendEscape("\\u00", static_cast<unsigned>(cp), out);
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace

std::string VisibleText(std::string_view text) { return Quote(text, false); }

void MakeVisible(std::string& text) {
  if (SkipPrintable(text, 0) < text.size()) text = VisibleText(text);
}

std::string VisibleMessage(std::string_view text) { return Quote(text, true); }

std::string VisibleCp866(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size());
  for (const char c : cp866) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (IsC0OrDel(b)) {
      AppendEscape("\\x", b, out);
    } else {
      out += c;
    }
  }
  return out;
}

ControlFound FindControl(std::string_view text) {
  std::size_t i = 0;
  while ((i = SkipPrintable(text, i)) < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (IsC0OrDel(b) && b != '\t') return {true, i, 1};
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = Utf8Length(text, i, cp);
    if (n == 0) {
      if (b <= 0x9F) return {true, i, 1};
      ++i;
    } else {
      if (cp <= 0x9F) return {true, i, n};
      i += n;
    }
  }
  return {};
}

}  // namespace zeeman
