// Term symbols written freely (the transitions given on the command line),
// and the reason a fixed-column designation does not parse.
#pragma once

#include <string_view>

#include "pattern/pattern.h"

namespace zeeman {

// One level as a term symbol: multiplicity 2S+1, orbital letter, J.
struct TermLevel {
  Real J = 0, L = 0, S = 0;
};

// Parses "LOWER UPPER": two term symbols separated by blanks or by "-" (with
// optional blanks around it), with optional blanks before and after the
// pair.  A term symbol is the multiplicity (1 to 99), an upper-case letter
// of S P D F G H I K L, and J as a whole number or n/2 (n from 0 to 99),
// with optional blanks between the three: "2S1/2 2P3/2", "3P2-3D3",
// "5D 4  5F 5".  Blanks are spaces and tabs.  True with both levels set;
// false with `error` set to the reason in plain English (the levels are
// then untouched).  Whether a level exists is not judged here.
bool ParseTermPair(std::string_view text, TermLevel& lower, TermLevel& upper,
                   const char*& error);

// Why ParseLevel refuses `designation`, the lower (columns 1-10 of the line)
// or upper (columns 13-22) one: the text names the field and its columns in
// the line.  Null when ParseLevel accepts it.
const char* DesignationProblem(std::string_view designation, bool upper);

}  // namespace zeeman
