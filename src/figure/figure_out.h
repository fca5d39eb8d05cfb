// The figure of a line (line/line.h): what the figure shows of it, and the
// names it calls the line by.
#pragma once

#include <string>

#include "figure/figure.h"
#include "line/line.h"

namespace zeeman {

// What a figure calls a line: its two levels (UTF-8; empty: the levels'
// terms, "5P1") and where it comes from ("line 3"; may be empty).
struct FigureNames {
  std::string lower, upper;
  std::string source;
  std::string species;  // "Fe I" (SpectrumName); may be empty
};

// The names the program's outputs give a line:
//  - a line of the fixed columns: its designations as written (code page
//    866 as UTF-8, blanks closed up to one), "line N";
//  - a --line alone: the terms, "--line N";
//  - a list's line: each level's configuration, term (gfall: its label)
//    and "J=" and its J (not for term pairs), each where written; "line N"
//    (a --line: "--line N"), and the species with its spectrum number in
//    Roman numerals ("Fe I") where the list names one.
FigureNames FigureNamesOf(const Line& line);

// The figure's input of a line under `names`: the levels' factors, the
// components, g_eff and G (computed ones, not a list's mean factor), the
// report's Runge notation, or the reason why there is no pattern (the
// line's error; "no components" where it has none); a list's line adds its
// wavelength and unit and the field its components are given at.
FigureInput FigureInputOfLine(const Line& line, const FigureNames& names);
inline FigureInput FigureInputOfLine(const Line& line) {
  return FigureInputOfLine(line, FigureNamesOf(line));
}

// The file name of line `line`'s figure in a directory: "line-3.svg".
std::string FigureFileName(long line);

// The file name of a line's figure after the line, without the extension:
// its species and wavelength as the list gives them ("Fe_I_6302.4936"),
// made safe for a file name (SafeFileName); "" where the line has no
// species or no wavelength.
std::string FigureStem(const Line& line);

// `text` as one safe component of a path: only ASCII letters, digits and
// "._+-" kept, anything else (a slash, a blank, a control character, any
// byte beyond ASCII) as "_", no ".." anywhere and no leading "." or "-"
// (so never "." nor ".." nor an option), at most 120 bytes; "" stays "".
std::string SafeFileName(std::string_view text);

}  // namespace zeeman
