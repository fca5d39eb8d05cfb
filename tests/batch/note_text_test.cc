// The console line of every kind of note, byte for byte.
#include "batch/note_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/testing.h"

namespace zeeman {
namespace {

TEST(FormatNote, EveryKind) {
  // Kinds whose text has one number get 0 as the second, which must not appear. A number that is
  // not negative starts with a blank in place of the sign, hence ": 1.25" but ":-2.5".
  const struct {
    PatternNote note;
    const char* line;  // UTF-8
  } kCases[] = {
      {{NoteKind::kRungeBadJ, 1.25, 2},
       "SetRUNGE-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 1.2500000000E+00 2.0000000000E+00"},
      {{NoteKind::kRungeBadFactors, -2.5, 1},
       "SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU:-2.5000000000E+00 1.0000000000E+00"},
      {{NoteKind::kRungeNorm, -30, 0},
       "SetRUNGE-W- НОРМИРОВКА НЕ СХОДИТСЯ НА -3.0000000000E+01 ПРОЦЕНТОВ"},
      {{NoteKind::kIRungeBadJ, 0.3, 1.5},
       "SEZZ-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 3.0000000000E-01 1.5000000000E+00"},
      {{NoteKind::kIRungeBadFactors, 10, 4.0 / 3},
       "SetIRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 1.0000000000E+01 1.3333333333E+00"},
      {{NoteKind::kIRungeNorm, 0.5, 0},
       "SetIRUNGE-W- НОРМИРОВКА НЕ СХОДИТСЯ НА  5.0000000000E-01 ПРОЦЕНТОВ"},
  };
  for (const auto& c : kCases) {
    // The buffer is not read as a C string: the length FormatNote returns sets the end of the
    // text.
    char line[kNoteTextMax];
    EXPECT_EQ(std::string(line, FormatNote(c.note, line)), Cp866(c.line));
  }
}

TEST(PatternNotes, KeepTheFirstFew) {
  PatternNotes notes;
  // Each note carries its own index, so the last one kept shows that the three surplus notes were
  // dropped and did not push out earlier ones.
  for (int i = 0; i < kMaxNotes + 3; ++i) notes.Add(NoteKind::kRungeNorm, i);
  ASSERT_EQ(notes.count, kMaxNotes);
  EXPECT_EQ(notes.note[kMaxNotes - 1].a, kMaxNotes - 1);
  notes.Clear();
  EXPECT_EQ(notes.count, 0);
}

}  // namespace
}  // namespace zeeman
