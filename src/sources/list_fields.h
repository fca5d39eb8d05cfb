// Small text helpers the line-list parsers share: trimming, numbers as the
// lists write them, blank-separated words and the element symbols.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeeman {

// `s` without leading and trailing blanks, tabs and CRs.  Long runs of
// blanks (the level lines' columns) are passed eight bytes at a time.
std::string_view TrimBlanks(std::string_view s);

// `s` without its leading blanks, or without its trailing ones, alone.
std::string_view TrimLeadingBlanks(std::string_view s);
std::string_view TrimTrailingBlanks(std::string_view s);

// Whether `s` holds nothing but blanks, tabs and CRs (or nothing).
bool IsBlankText(std::string_view s);

// The decimal number that is all of `s` once trimmed ("-0.826", "+1.5",
// "5000.1235", "1e3"); none for anything else, an empty field included.
// The value is the double std::from_chars gives for the text after one
// optional '+'; none where from_chars gives an error or stops before the
// end, or the value is not finite (so a second '+', "inf", "nan",
// hexadecimal, a lone sign or dot and text after the number are refused).
std::optional<double> ListNumber(std::string_view s);

// ListNumber of a text that is trimmed already (no blank at either end).
std::optional<double> TrimmedListNumber(std::string_view s);

// The blank-separated words of `s`.
std::vector<std::string_view> ListWords(std::string_view s);

// True when `line`, trimmed, is the column headings of a VALD file: they
// begin with the columns of the species and its ion, which the file heads
// "Elm Ion" in some extractions and "Spec Ion" (its abbreviation of
// "species") in others; the words are matched as the file writes them.
bool IsValdColumnLine(std::string_view line);

// Adds to a record's note that the column `name` holds `text`, which is not
// a number, so it is left out ("; " between two such).
void NoteLeftOut(std::string_view name, std::string_view text, std::string& note);

// "99.000" and its kin mean "no Landé factor" in VALD's columns.
std::optional<double> ValdLande(std::optional<double> g);

}  // namespace zeeman
