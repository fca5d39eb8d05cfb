#include "batch/report_memo.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "files/writer.h"
#include "batch/report_text.h"
#include "text/numfmt.h"

namespace zeeman {

// The table.
//
// Open addressing with linear probing over `mask + 1` slots; when three
// quarters are in use the table is emptied and fills again (a bounded memory
// that follows the input).  A text longer than kMemoText bytes is not kept.
// The texts lie one after the other in one block with room for that many
// texts of kMemoText bytes, so the table is full by its slots before its
// block is; the block's pages become resident only as far as it has been
// filled (about 1.3 MB for the 2,761 texts of the cycled benchmark), the
// slots' (about 0.6 MB at kMemoSlots) as slots are used.  All come zeroed
// from calloc.
constexpr std::size_t kMemoText = 768;

struct MemoKey {
  std::uint64_t bits[6];
};

struct MemoSlot {
  std::uint32_t at;  // where its text begins in the block
  std::uint16_t len;
  PatternNotes notes;
};

struct MemoTable {
  std::uint32_t mask;
  int max_used;
  int in_use;
  std::size_t text_used;
  MemoKey* key;
  bool* used;
  MemoSlot* slot;
  char* text;  // max_used * kMemoText bytes
};

namespace {

MemoKey KeyOf(const Transition& t) {
  return {{std::bit_cast<std::uint64_t>(t.JL), std::bit_cast<std::uint64_t>(t.LL),
           std::bit_cast<std::uint64_t>(t.SL), std::bit_cast<std::uint64_t>(t.JU),
           std::bit_cast<std::uint64_t>(t.LU), std::bit_cast<std::uint64_t>(t.SU)}};
}

std::uint32_t HomeOf(const MemoKey& k, std::uint32_t mask) {
  std::uint64_t h = 0;
  for (std::uint64_t b : k.bits) {
    h = (h ^ b) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  return static_cast<std::uint32_t>(h >> 32) & mask;
}

// The slot that holds `k`, or the free slot where it belongs (`found`
// false).  The table always has a free slot, so the probe ends.
std::uint32_t Probe(const MemoTable& m, const MemoKey& k, bool& found) {
  for (std::uint32_t i = HomeOf(k, m.mask);; i = (i + 1) & m.mask) {
    if (!m.used[i]) {
      found = false;
      return i;
    }
    if (std::memcmp(m.key[i].bits, k.bits, sizeof k.bits) == 0) {
      found = true;
      return i;
    }
  }
}

void FreeTable(MemoTable* m) {
  if (m == nullptr) return;
  std::free(m->key);
  std::free(m->used);
  std::free(m->slot);
  std::free(m->text);
  std::free(m);
}

}  // namespace

std::unique_ptr<TextScratch> NewTextScratch() {
  std::unique_ptr<TextScratch> s(new (std::nothrow) TextScratch);
  if (s) OpenTextMemory(s->block, s->block_buf);
  return s;
}

ReportPieces::ReportPieces() : block_buf_(new char[kTextBufSize]) {
  OpenTextMemory(block_, block_buf_.get());
}

// The row's intensity section (as WriteIntensities writes it for a record
// of the row), made the first time and kept; empty when its memory cannot
// be had (it is then written in full).
std::string_view ReportPieces::TextOf(const IRungeRow& row) {
  std::string& text = intensities_[row.key];
  if (!text.empty()) return text;
  TIRunge pattern;
  pattern.NPI = row.npi;
  pattern.NCOMP = row.ncomp;
  pattern.IntenDen = row.den;
  std::copy(row.inten.begin(), row.inten.end(), pattern.Inten);
  ClearText(block_);
  WriteIntensities(block_, pattern);
  try {
    text.assign(TextHeld(block_));
  } catch (const std::bad_alloc&) {
    text.clear();
  }
  return text;
}

TextPieces ReportPieces::Find(const Transition& t) {
  TextPieces p;
  p.row = memo_.rows.Find(t.JL, t.JU);
  if (p.row != nullptr) p.intensities = TextOf(*p.row);
  return p;
}

// The largest text: two fractions of kMaxEntries numbers of the widest
// form with their denominators and brackets, lines and level lines of
// numbers that each reserve kNumTextMax bytes, and the largest single
// reservation (a row of numbers) on top.
constexpr std::size_t kRowRoom = kMaxEntries * (kIntTextMax + 1);
static_assert(2 * (kRowRoom + kIntTextMax + 32) + kRowRoom + 8 * kNumTextMax + 1024 <=
              kDirectRoom);

void PrefetchText(const Transition& t, const TextScratch& s) {
  if (s.factors == nullptr) return;
  s.factors->Prefetch(t.JL, t.LL, t.SL);
  s.factors->Prefetch(t.JU, t.LU, t.SU);
}

const PatternNotes& ComputeTextInto(const Transition& t, const TextPieces& pieces,
                                    TextScratch& s, Writer& out) {
  if (s.factors != nullptr) {
    ComputeTransition(t, s.factors->Of(t.JL, t.LL, t.SL), s.factors->Of(t.JU, t.LU, t.SU),
                      pieces.row, s.record);
  } else {
    ComputeTransition(t, FactorOf(t.JL, t.LL, t.SL), FactorOf(t.JU, t.LU, t.SU), pieces.row,
                      s.record);
  }
  MadeText made;
  if (s.record.row != nullptr) made.intensities = pieces.intensities;
  WriteTransitionText(out, t, s.record, made);
  return s.record.notes;
}

TransitionText ComputeText(const Transition& t, const TextPieces& pieces, TextScratch& s) {
  ClearText(s.block);
  const PatternNotes& notes = ComputeTextInto(t, pieces, s, s.block);
  return {TextHeld(s.block), &notes};
}

std::unique_ptr<ReportMemo> ReportMemo::Make(std::uint32_t slots) {
  if (slots < 4 || !std::has_single_bit(slots)) return nullptr;
  auto* m = static_cast<MemoTable*>(std::calloc(1, sizeof(MemoTable)));
  if (m == nullptr) return nullptr;
  m->mask = slots - 1;
  m->max_used = static_cast<int>(slots / 4 * 3);
  m->key = static_cast<MemoKey*>(std::calloc(slots, sizeof(MemoKey)));
  m->used = static_cast<bool*>(std::calloc(slots, sizeof(bool)));
  m->slot = static_cast<MemoSlot*>(std::calloc(slots, sizeof(MemoSlot)));
  m->text = static_cast<char*>(std::calloc(static_cast<std::size_t>(m->max_used), kMemoText));
  if (m->key == nullptr || m->used == nullptr || m->slot == nullptr || m->text == nullptr) {
    FreeTable(m);
    return nullptr;
  }
  return std::unique_ptr<ReportMemo>(new (std::nothrow) ReportMemo(m));
}

ReportMemo::~ReportMemo() { FreeTable(table_); }

bool ReportMemo::Full() const { return table_->in_use >= table_->max_used; }

void ReportMemo::EmptyIfFull() {
  MemoTable& m = *table_;
  if (!Full()) return;
  ++counts_.emptied;
  if (counts_.replayed == replayed_at_empty_) resting_ = 16 * (static_cast<long>(m.mask) + 1);
  replayed_at_empty_ = counts_.replayed;
  std::memset(m.used, 0, (m.mask + 1) * sizeof(bool));
  m.in_use = 0;
  m.text_used = 0;
}

bool ReportMemo::Find(const Transition& t, TransitionText& found) {
  if (resting_ > 0) {
    --resting_;
    return false;
  }
  bool hit;
  const std::uint32_t i = Probe(*table_, KeyOf(t), hit);
  if (!hit) return false;
  ++counts_.replayed;
  const MemoSlot& slot = table_->slot[i];
  found = {{table_->text + slot.at, slot.len}, &slot.notes};
  return true;
}

void ReportMemo::Keep(const Transition& t, TransitionText computed) {
  ++counts_.computed;
  if (resting_ > 0 || computed.text.size() > kMemoText) return;
  MemoTable& m = *table_;
  const MemoKey k = KeyOf(t);
  bool found;
  const std::uint32_t i = Probe(m, k, found);
  if (found || m.in_use == m.max_used) return;
  MemoSlot& slot = m.slot[i];
  // At most max_used texts of at most kMemoText bytes: the block has room.
  slot.at = static_cast<std::uint32_t>(m.text_used);
  slot.len = static_cast<std::uint16_t>(computed.text.size());
  std::memcpy(m.text + m.text_used, computed.text.data(), computed.text.size());
  m.text_used += computed.text.size();
  slot.notes = *computed.notes;
  m.key[i] = k;
  m.used[i] = true;
  ++m.in_use;
  ++counts_.kept;
}

}  // namespace zeeman
