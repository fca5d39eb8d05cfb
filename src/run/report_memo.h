// A bounded cache of transition texts for the report pass.
//
// A transition's report lines after its echo and its notes depend on nothing
// but its six quantum numbers, and long line lists repeat level pairs (only a
// few thousand exist for the usual multiplicities).  The cache keeps the text
// and notes that TransitionText computes in a fixed table keyed by the six
// numbers' bit patterns and gives them back for a later line with the same
// numbers.  Off or on, what the pass writes is the same byte for byte: the
// pass always writes a transition's text in one piece from memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "pattern/notes.h"
#include "pattern/transition.h"

namespace zeeman {

// The report text (after the echo) and the notes of one transition.
struct TransitionText {
  std::string_view text;
  const PatternNotes* notes;
};

struct MemoTable;
struct MemoScratch;

// What the cache did in one pass: texts given back, texts computed, of those
// the ones kept (the rest did not fit a slot), and how often the full table
// was emptied.
struct ReportMemoCounts {
  long replayed = 0, computed = 0, kept = 0, emptied = 0;
};

class ReportMemo {
 public:
  // `enabled` false: every text is computed.  With `one_home_slot` (tests)
  // every key is looked for from the same slot, so that all keys meet in one
  // probe sequence.
  explicit ReportMemo(bool enabled = true, bool one_home_slot = false);
  ~ReportMemo();
  ReportMemo(const ReportMemo&) = delete;
  ReportMemo& operator=(const ReportMemo&) = delete;

  // The text and notes of `t`, valid until the next call.
  TransitionText Get(const Transition& t);

  const ReportMemoCounts& counts() const { return counts_; }

 private:
  std::unique_ptr<MemoScratch> scratch_;
  MemoTable* table_ = nullptr;  // nullptr when switched off
  bool one_home_ = false;
  ReportMemoCounts counts_;
};

}  // namespace zeeman
