// The console lines of the pattern routines' notes.
//
// Each note (core/notes.h) is one console line in code page 866: the
// routine's name ("SEZZ" for the J guard of the exact pattern), "-F-" or
// "-W-", the text, and the note's numbers in the scientific form of width 17
// with nothing between them.
#pragma once

#include <cstddef>

#include "core/notes.h"
#include "terminal/console.h"

namespace zeeman {

// Longest line FormatNote makes.
inline constexpr std::size_t kNoteTextMax = 1024;

// Writes the line of `note` (without a line end) into `out`, which has room
// for kNoteTextMax bytes; returns its length.
std::size_t FormatNote(const PatternNote& note, char* out);

// Writes one console line per note, in order.
void ShowNotes(Console& console, const PatternNotes& notes);

}  // namespace zeeman
