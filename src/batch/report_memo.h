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

// What a transition's text is made from beside its quantum numbers and its
// levels' factors: its intensity row (core/irunge.h; nullptr for none) and
// the text of that row's intensity section (empty: written in full), as
// ReportPieces::Find gives them.
struct TextPieces {
  const IRungeRow* row = nullptr;
  std::string_view intensities;
};

// The levels' factors, the intensity rows and the rows' texts met so far,
// one of each per pass.  The rows and their texts are filled by the thread
// that reads (Find) and only read by the threads that compute, and what
// Find gave stays in place for the whole pass while Find fills further;
// the factors' memo is filled by every thread that computes (FactorMemo is
// safe for that).  Bounded: one entry per level of the designations
// (core/transition.h), one row per pair of J.
class ReportPieces {
 public:
  // Throws std::bad_alloc when its memory cannot be had.
  ReportPieces();
  TextPieces Find(const Transition& t);
  const FactorMemo& factors() const { return memo_.factors; }

 private:
  std::string_view TextOf(const IRungeRow& row);
  PatternMemo memo_;
  std::string intensities_[kIRungeRowKeys];
  std::unique_ptr<char[]> block_buf_;
  Writer block_;
};

// Where ComputeText works: the record and a memory text, and the pass's
// memo of factors (nullptr: each factor computed).  One per thread that
// computes, made by NewTextScratch (nullptr when the memory cannot be had).
struct TextScratch {
  TransitionRecord record;
  Writer block;
  char block_buf[kTextBufSize];
  const FactorMemo* factors = nullptr;
};
std::unique_ptr<TextScratch> NewTextScratch();

// Prefetches what ComputeText of `t` with `scratch` reads from the levels'
// memo, for a call a line or two later; changes no text.
void PrefetchText(const Transition& t, const TextScratch& scratch);

// The text and notes of `t` from `pieces`, valid until the next call with
// `scratch`.
TransitionText ComputeText(const Transition& t, const TextPieces& pieces, TextScratch& scratch);

// The same text written into `out` instead (the same calls on it, so a
// writer with kDirectRoom bytes free writes nothing out meanwhile); its
// notes, valid until the next call with `scratch`.
const PatternNotes& ComputeTextInto(const Transition& t, const TextPieces& pieces,
                                    TextScratch& scratch, Writer& out);

// Free room in which any transition's text is made without the writer
// emptying its buffer: the text's rows of numbers and every number's
// reservation (batch/report_text.cc) take less.
inline constexpr std::size_t kDirectRoom = 24 * 1024;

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

  // Empties the table when it is full.  A table that filled without a
  // single text found in it rests then: for the next 16 lookups per slot
  // Find finds nothing and Keep keeps nothing, so that a
  // list whose transitions do not repeat costs neither lookups nor copies;
  // it fills again afterwards.  Resting changes which texts are computed,
  // never what is written.
  void EmptyIfFull();

  const ReportMemoCounts& counts() const { return counts_; }

 private:
  explicit ReportMemo(MemoTable* table) : table_(table) {}
  MemoTable* table_;
  ReportMemoCounts counts_;
  long replayed_at_empty_ = 0;  // counts_.replayed when last emptied
  long resting_ = 0;            // lookups left to rest
};

}  // namespace zeeman
