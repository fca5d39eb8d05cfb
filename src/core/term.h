// Term symbols written freely (the transitions given on the command line),
// and the reason a fixed-column designation does not parse.
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/coupling.h"
#include "core/pattern.h"

namespace zeeman {

// One level as a term symbol: multiplicity 2S+1, orbital letter, J, and
// the parity when the symbol marks it odd (unknown otherwise).
struct TermLevel {
  Real J = 0, L = 0, S = 0;
  Parity parity = Parity::kUnknown;
};

// Parses "LOWER UPPER": two term symbols separated by blanks or by a dash
// ("-", or the en dash, em dash or minus sign of UTF-8), with optional blanks
// around it and around the pair.  A term symbol is
//   - optional lower-case prefix letters ("a", "z"),
//   - the multiplicity (1 to 99), in digits or superscript digits,
//   - an upper-case letter of S P D F G H I K L,
//   - an optional odd mark: "*", "o" or the degree sign,
//   - an optional "_",
//   - J (whole up to 99, half-whole up to 99/2): a whole number, n/2, or a
//     decimal with .0 or .5, in digits or subscript digits, the slash also
//     as the fraction slash, or the one-half sign.
// Blanks (spaces and tabs) may stand between the parts: "2S1/2 2P3/2",
// "3P2-3D3", "5D 4  5F 5", "z5P*1 e5D0", "5Po1 5D0", "2S_1/2 2P_3/2",
// "²P₃/₂ ²S₁/₂", "3P2–3D3", "5P1.0 5D0.0".  A default Error with both
// levels set; otherwise the Error's reason says in plain English what is
// wrong, and the levels are untouched.  Whether a level exists is not judged
// here.  JK, LK and JJ terms are refused with a reason that says so.
Error ParseTermPair(std::string_view text, TermLevel& lower, TermLevel& upper);

// Why ParseLevel refuses `designation`, the lower (columns 1-10 of the line)
// or upper (columns 13-22) one: the text names the field and its columns in
// the line.  Null when ParseLevel accepts it.
const char* DesignationProblem(std::string_view designation, bool upper);

}  // namespace zeeman
