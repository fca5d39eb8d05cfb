// Notes of the pattern computation: what the routines have to say about a
// transition beside their records.
//
// A routine that finds J values or factors it cannot use, or intensity sums
// that do not agree, adds one note; the caller decides where it is shown
// (the program turns each note into one console line, batch/note_text.h).  A
// note holds which message it is and its numbers, nothing else.
#pragma once

#include <cstdint>

#include "core/pattern.h"

namespace zeeman {

enum class NoteKind : std::uint8_t {
  kRungeBadJ,          // SetRUNGE: a J is not whole or half-whole (a = JL, b = JU)
  kRungeBadFactors,    // SetRUNGE: a factor outside [-2, 5] (a = GL, b = GU)
  kRungeNorm,          // SetRUNGE: pi and sigma sums differ (a = percent)
  kIRungeBadJ,         // SetIRUNGE: as kRungeBadJ
  kIRungeBadFactors,   // SetIRUNGE: as kRungeBadFactors
  kIRungeNorm,         // SetIRUNGE: as kRungeNorm
};

struct PatternNote {
  NoteKind kind;
  Real a;
  Real b;  // 0 where the note has one number
};

// The notes of one transition, in the order they were made.  Each routine
// adds at most one per call; room for a few calls.
inline constexpr int kMaxNotes = 4;

struct PatternNotes {
  int count = 0;
  PatternNote note[kMaxNotes];

  // Adds a note; a full list keeps its first kMaxNotes.
  void Add(NoteKind kind, Real a, Real b = 0) {
    if (count < kMaxNotes) note[count++] = PatternNote{kind, a, b};
  }
  void Clear() { count = 0; }
};

}  // namespace zeeman
