// Level designations: fixed-column term symbols turned into J, L and S.
#include "core/level.h"

#include <cstdint>

namespace zeeman {

namespace {

// Value of a decimal or hexadecimal digit, or -1.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  }
  return v < base ? v : -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


}  // namespace

bool ParseIntField(std::string_view field, int& value) {
  // The fields of a designation are two characters, nearly always a digit
  // after a blank or a digit: the general rules below give the same value.
  if (field.size() == 2 && IsDigit(field[1]) &&
      (field[0] == ' ' || IsDigit(field[0]))) {
    value = (field[0] == ' ' ? 0 : (field[0] - '0') * 10) + (field[1] - '0');
    return true;
  }
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < field.size() && field[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == field.size()) return false;  // nothing, or only a sign or "$"
  // The value is a 16-bit signed integer; a longer field that leaves that
  // range does not convert.
  std::int32_t magnitude = 0;
  for (; i < field.size(); ++i) {
    int d = DigitValue(field[i], base);
    if (d < 0) return false;
    magnitude = magnitude * base + d;
    if (magnitude > 32768) return false;
  }
  if (!negative && magnitude > 32767) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

bool ParseLevel(std::string_view designation, Real& J, Real& L, Real& S) {
  if (designation.size() < 8) return false;
  int m = 0;
  if (!ParseIntField(designation.substr(2, 2), m)) return false;
  S = static_cast<Real>(m - 1) / 2;
  int l = OrbitalValue(designation[4]);
  if (l < 0) return false;
  L = l;
  int n = 0;
  if (!ParseIntField(designation.substr(6, 2), n)) return false;
  if (designation.substr(8, 2) == "/2") {
    J = static_cast<Real>(n) / 2;
  } else {
    J = n;
  }
  return true;
}

int OrbitalValue(char c) {
  switch (c) {
    case 'S': return 0;
    case 'P': return 1;
    case 'D': return 2;
    case 'F': return 3;
    case 'G': return 4;
    case 'H': return 5;
    case 'I': return 6;
    case 'K': return 7;
    case 'L': return 8;
    default: return -1;
  }
}

char OrbitalLetter(int l) { return l >= 0 && l <= 8 ? "SPDFGHIKL"[l] : '?'; }

std::string_view LowerDesignation(std::string_view line) { return line.substr(0, 10); }

std::string_view UpperDesignation(std::string_view line) {
  constexpr std::size_t kUpperStart = 12;  // column 13, counted from 0
  if (line.size() <= kUpperStart) return {};
  return line.substr(kUpperStart, 10);
}

}  // namespace zeeman
