// Level designations: fixed-column term symbols turned into J, L and S.
#include "pattern/level.h"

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

// Orbital angular momentum of an upper-case term letter, or -1.
int OrbitalValue(char c) {
  constexpr char kLetters[] = "SPDFGHIKL";
  for (int l = 0; kLetters[l] != '\0'; ++l) {
    if (kLetters[l] == c) return l;
  }
  return -1;
}

}  // namespace

bool ParseIntField(std::string_view field, int& value) {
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

}  // namespace zeeman
