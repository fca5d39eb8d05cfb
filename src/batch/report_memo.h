// A transition's report text, and a bounded cache of such texts.
//
// A transition's report lines after its echo and its notes depend on nothing
// but its six quantum numbers.  ComputeText makes them (a pure function of
// the transition, into a scratch of the caller's), and ReportMemo keeps them
// in a fixed table keyed by the six numbers' bit patterns, so that a long
// line list that repeats level pairs (only a few thousand exist for the
// usual multiplicities) computes each once.  Whether a text was computed or
// found, the pass writes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/notes.h"
#include "core/transition.h"
#include "files/writer.h"

namespace zeeman {

// The report text (after the echo) and the notes of one transition.
struct TransitionText {
  std::string_view text;
  const PatternNotes* notes = nullptr;
};

// A level's two lines (batch/report_text.h, WriteLevelLine), as the lower
// and as the upper level, each kept the first time it is written; a length
// of 0 for one not kept yet.  A level of a designation has lines of at most
// 46 bytes; a longer one is not kept.
inline constexpr std::size_t kLevelLineRoom = 48;
struct LevelLines {
  std::uint8_t len[2];
  char text[2][kLevelLineRoom];
};

// Where ComputeText works: the record, a memory text, the factors and
// intensity rows met so far (core/transition.h), the text of each row's
// intensity section, made the first time the row is taken, and the lines
// of each level met (kLevelPlaces of them, zeroed memory that becomes
// resident as levels are met; nullptr when it could not be had).  Large;
// one per thread that computes, made by NewTextScratch (nullptr when the
// memory cannot be had).
struct TextScratch {
  ~TextScratch() { std::free(level_lines); }
  TransitionRecord record;
  Writer block;
  char block_buf[kTextBufSize];
  PatternMemo memo;
  std::string intensities[kIRungeRowKeys];
  LevelLines* level_lines = static_cast<LevelLines*>(std::calloc(kLevelPlaces, sizeof(LevelLines)));
};
std::unique_ptr<TextScratch> NewTextScratch();

// The text and notes of `t`, valid until the next call with `scratch`.
TransitionText ComputeText(const Transition& t, TextScratch& scratch);

// The slots of the cache the report pass uses (a power of two).
inline constexpr std::uint32_t kMemoSlots = 4096;

// What the cache did in one pass: texts found, texts computed, of those the
// ones kept (the rest did not fit a slot or came while the table was full),
// and how often the full table was emptied.
struct ReportMemoCounts {
  long replayed = 0, computed = 0, kept = 0, emptied = 0;
};

struct MemoTable;

class ReportMemo {
 public:
  // A table of `slots` slots (a power of two, at least 4); nullptr when its
  // memory cannot be had (the pass then computes every text).  Three
  // quarters of the slots are used before it counts as full.
  static std::unique_ptr<ReportMemo> Make(std::uint32_t slots = kMemoSlots);
  ~ReportMemo();
  ReportMemo(const ReportMemo&) = delete;
  ReportMemo& operator=(const ReportMemo&) = delete;

  // The kept text of `t`; false when there is none.  The text stays as it
  // is until the table is emptied and then written to again: Keep writes
  // only into free slots.
  bool Find(const Transition& t, TransitionText& found);

  // Keeps the computed text of `t` when it fits a slot and the table is not
  // full (nothing is kept then until EmptyIfFull).
  void Keep(const Transition& t, TransitionText computed);

  // Whether the table is full (Keep keeps nothing more).
  bool Full() const;

  // Empties the table when it is full.
  void EmptyIfFull();

  const ReportMemoCounts& counts() const { return counts_; }

 private:
  explicit ReportMemo(MemoTable* table) : table_(table) {}
  MemoTable* table_;
  ReportMemoCounts counts_;
};

}  // namespace zeeman
