// Level designations: term symbols in fixed columns.
//
// A designation (up to 10 characters) holds the multiplicity 2S+1 in columns
// 3-4, the orbital letter (S P D F G H I K L) in column 5 and the J numerator
// in columns 7-8; exactly "/2" in columns 9-10 halves it.  Columns 1-2 and 6
// are not read.
#pragma once

#include <string_view>

#include "core/pattern.h"

namespace zeeman {

// Converts a two-character integer field: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits running to the end of
// the field.  Returns false for any other form, and for a value outside the
// 16-bit signed range (only a field longer than two characters can reach it);
// `value` is then untouched.
bool ParseIntField(std::string_view field, int& value);

// Turns a designation into J, L and S.  False when it has fewer than 8
// characters or a field does not convert.  The outputs are written as the
// fields are reached (S, then L, then J), so a false result may leave S, or S
// and L, overwritten.  It stays a bool with its outputs: the passes need
// only whether the line parses (the report's format-error line gives no
// reason), and the words of a refusal are DesignationProblem's
// (core/term.h), which the export asks for apart.
bool ParseLevel(std::string_view designation, Real& J, Real& L, Real& S);

// The orbital angular momentum L of a term letter (S P D F G H I K L,
// upper case only), or -1 for any other character; and the letter of L
// (0 to 8), or '?'.
int OrbitalValue(char c);
char OrbitalLetter(int l);

// The two designations of an input line: characters 1 to 10 (the lower
// level) and characters 13 to 22 (the upper level), each as far as the line
// reaches.
std::string_view LowerDesignation(std::string_view line);
std::string_view UpperDesignation(std::string_view line);

}  // namespace zeeman
