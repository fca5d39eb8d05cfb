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

// `to` = `from` (which is not part of `to`) in the room `to` has: a field's
// text copied by an append, without the general replace of assign.
inline void SetText(std::string& to, std::string_view from) {
  to.clear();
  to.append(from.data(), from.size());
}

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

// A field written as a number, whether it reads as one or not ("-5000.1",
// "1e400", "nan", "inf"): a sign, a digit or a point first, or the words of
// the numbers that are none; not a quoted text.
bool MeantAsNumber(std::string_view field);

// Why a trimmed field cannot be a record's wavelength: not a number, not
// finite, beyond the range of numbers, not positive, in words that name it
// ("the wavelength 'nan' is not a finite number"); empty for one that can.
std::string WavelengthProblem(std::string_view field);

// The blank-separated words of `s`.
std::vector<std::string_view> ListWords(std::string_view s);

// True when `line`, trimmed, is the column headings of a VALD file: they
// begin with the columns of the species and its ion, which the file heads
// "Elm Ion" in some extractions and "Spec Ion" (its abbreviation of
// "species") in others; the words are matched as the file writes them.
bool IsValdColumnLine(std::string_view line);

// A list's text as UTF-8: `s` as it is where it is valid UTF-8, else each
// byte above 0x7F read as Latin-1 (ISO 8859-1), the 8-bit set such lists
// were written in.
void ListTextAsUtf8(std::string& s);

// Whether `s` holds a byte above 0x7F (eight bytes at a time).
bool HasHighByte(std::string_view s);

// Whether every byte of `s` is printable ASCII (0x20 to 0x7E), eight bytes
// at a time: such a text holds no control character of any kind, so the
// search for one (text/visible.h: FindControl) can be passed.
bool IsPrintableAscii(std::string_view s);

// Adds to a record's note that the column `name` holds `text`, which is not
// a number, so it is left out ("; " between two such).
void NoteLeftOut(std::string_view name, std::string_view text, std::string& note);

// "99.000" and its kin mean "no Landé factor" in VALD's columns.
std::optional<double> ValdLande(std::optional<double> g);

}  // namespace zeeman
