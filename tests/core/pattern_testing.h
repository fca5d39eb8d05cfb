// Helpers shared by the pattern tests: the console lines of notes, sentinel
// records, exact rationals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <ostream>
#include <string>

#include "core/notes.h"
#include "batch/note_text.h"
#include "support/testing.h"

namespace zeeman {

// One console line in code page 866 with its line end.
inline std::string ConsoleLine(const std::string& utf8) {
  return Cp866(utf8) + "\r\n";
}

// The console lines the program makes of `notes`, in order.
inline std::string NoteLines(const PatternNotes& notes) {
  std::string lines;
  for (int i = 0; i < notes.count; ++i) {
    char line[kNoteTextMax];
    lines.append(line, FormatNote(notes.note[i], line));
    lines += "\r\n";
  }
  return lines;
}

// The notes of the routines a test calls.
class NotesTest : public ::testing::Test {
 protected:
  std::string Lines() const { return NoteLines(notes_); }
  PatternNotes notes_;
};

// A record filled with a byte pattern, to show that a false result leaves
// it untouched.
template <typename T>
T Sentinel() {
  T r;
  std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
  return r;
}

template <typename T>
bool Untouched(const T& r) {
  const T s = Sentinel<T>();
  return std::memcmp(static_cast<const void*>(&r), static_cast<const void*>(&s),
                     sizeof r) == 0;
}

// An exact rational in lowest terms with a positive denominator, for
// reference values computed independently of the code under test.
struct Rational {
  __int128 num = 0, den = 1;

  Rational() = default;
  Rational(std::int64_t n) : num(n) {}  // NOLINT: whole numbers convert
  Rational(__int128 n, __int128 d) : num(n), den(d) { Normalise(); }

  void Normalise() {
    if (den < 0) {
      num = -num;
      den = -den;
    }
    __int128 a = num < 0 ? -num : num, b = den;
    while (b != 0) {
      __int128 t = a % b;
      a = b;
      b = t;
    }
    if (a > 1) {
      num /= a;
      den /= a;
    }
  }
  double ToDouble() const {
    return static_cast<double>(num) / static_cast<double>(den);
  }
  friend Rational operator+(Rational a, Rational b) {
    return {a.num * b.den + b.num * a.den, a.den * b.den};
  }
  friend Rational operator-(Rational a, Rational b) {
    return {a.num * b.den - b.num * a.den, a.den * b.den};
  }
  friend Rational operator*(Rational a, Rational b) {
    return {a.num * b.num, a.den * b.den};
  }
  friend Rational operator/(Rational a, Rational b) {
    return {a.num * b.den, a.den * b.num};
  }
  friend bool operator==(Rational a, Rational b) {
    return a.num == b.num && a.den == b.den;
  }
  friend bool operator<(Rational a, Rational b) {
    return a.num * b.den < b.num * a.den;
  }
  friend std::ostream& operator<<(std::ostream& o, Rational r) {
    return o << static_cast<long long>(r.num) << "/"
             << static_cast<long long>(r.den);
  }
};

// The Lande factor of LS coupling, exactly, from doubled J, L and S.
inline Rational LandeExact(int twoJ, int twoL, int twoS) {
  if (twoJ == 0) return 0;
  const std::int64_t j = twoJ, l = twoL, s = twoS;
  return Rational(1) +
         Rational(j * (j + 2) + s * (s + 2) - l * (l + 2), 2 * j * (j + 2));
}

}  // namespace zeeman
