/*
 * Turns pattern notes into console lines by appending pieces to a buffer the caller owns. Each
 * step returns or adds up the length so far, which is where the next piece starts. That length,
 * not a terminator, marks the end of the finished line.
 */
#include "batch/note_text.h"

#include <cstring>
#include <string_view>

#include "text/cp866.h"
#include "text/numfmt.h"

namespace zeeman {

namespace {

const Cp866Text kRungeBadJ("SetRUNGE-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU:");
const Cp866Text kRungeBadFactors("SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU:");
// Ends in a blank, as kPercent starts with one, because Percent puts no separator around the
// number.
const Cp866Text kRungeNorm("SetRUNGE-W- НОРМИРОВКА НЕ СХОДИТСЯ НА ");
const Cp866Text kIRungeBadJ("SEZZ-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU:");
const Cp866Text kIRungeBadFactors("SetIRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU:");
const Cp866Text kIRungeNorm("SetIRUNGE-W- НОРМИРОВКА НЕ СХОДИТСЯ НА ");
const Cp866Text kPercent(" ПРОЦЕНТОВ");

// Checks no bounds, so `out` must have the room FormatNote asks for. Three bytes put at `len` 5
// fill 5 to 7 and give 8.
std::size_t Put(char* out, std::size_t len, std::string_view text) {
  std::memcpy(out + len, text.data(), text.size());
  return len + text.size();
}

// `text`, then a and b.
std::size_t TwoValues(char* out, std::string_view text, Real a, Real b) {
  std::size_t len = Put(out, 0, text);
  len += FormatSci(out + len, a);
  return len + FormatSci(out + len, b);
}

// `head`, v, " ПРОЦЕНТОВ".
std::size_t Percent(char* out, std::string_view head, Real v) {
  std::size_t len = Put(out, 0, head);
  len += FormatSci(out + len, v);
  return Put(out, len, kPercent);
}

}  // namespace

std::size_t FormatNote(const PatternNote& note, char* out) {
  switch (note.kind) {
    case NoteKind::kRungeBadJ:
      return TwoValues(out, kRungeBadJ, note.a, note.b);
    case NoteKind::kRungeBadFactors:
      return TwoValues(out, kRungeBadFactors, note.a, note.b);
    case NoteKind::kRungeNorm:
      return Percent(out, kRungeNorm, note.a);
    case NoteKind::kIRungeBadJ:
      return TwoValues(out, kIRungeBadJ, note.a, note.b);
    case NoteKind::kIRungeBadFactors:
      return TwoValues(out, kIRungeBadFactors, note.a, note.b);
    case NoteKind::kIRungeNorm:
      return Percent(out, kIRungeNorm, note.a);
  }
  // Reached only by a kind without a case above; ShowNotes then writes an empty line.
  return 0;
}

void ShowNotes(Console& console, const PatternNotes& notes) {
  for (int i = 0; i < notes.count; ++i) {
    char line[kNoteTextMax];
    console.WriteLine({line, FormatNote(notes.note[i], line)});
  }
}

}  // namespace zeeman
