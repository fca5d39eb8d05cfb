#include "batch/report_memo.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "files/writer.h"
#include "batch/report_text.h"

namespace zeeman {

// The table.
//
// Open addressing with linear probing over `mask + 1` slots; when three
// quarters are in use the table is emptied and fills again (a bounded memory
// that follows the input).  A text longer than kMemoText bytes is not kept.
// The arrays (about 3.5 MB at kMemoSlots) come zeroed from calloc, so their
// pages become resident only as slots fill.
constexpr std::size_t kMemoText = 768;

struct MemoKey {
  std::uint64_t bits[6];
};

struct MemoSlot {
  std::uint16_t len;
  PatternNotes notes;
  char text[kMemoText];
};

struct MemoTable {
  std::uint32_t mask;
  int max_used;
  int in_use;
  MemoKey* key;
  bool* used;
  MemoSlot* slot;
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
  std::free(m);
}

}  // namespace

std::unique_ptr<TextScratch> NewTextScratch() {
  std::unique_ptr<TextScratch> s(new (std::nothrow) TextScratch);
  if (s) OpenTextMemory(s->block, s->block_buf);
  return s;
}

namespace {

// The intensity section of the record's row, written the first time into
// the (empty) memory text and kept; empty when the record took no row or
// the memory to keep it could not be had (it is then written in full).
std::string_view IntensitiesOf(TextScratch& s) {
  if (s.record.row == nullptr) return {};
  std::string& text = s.intensities[s.record.row->key];
  if (text.empty()) {
    WriteIntensities(s.block, s.record.exact);
    try {
      text.assign(TextHeld(s.block));
    } catch (const std::bad_alloc&) {
      text.clear();
    }
    ClearText(s.block);
  }
  return text;
}

// The line of a level as the lower or the upper one, written the first
// time into the (empty) memory text and kept; empty when it is not kept.
std::string_view LevelLineOf(TextScratch& s, bool upper, Real J, Real L, Real S,
                             const LevelFactor& f) {
  const int place = s.level_lines == nullptr ? -1 : LevelPlace(J, L, S);
  if (place < 0) return {};
  LevelLines& lines = s.level_lines[place];
  const int form = upper ? 1 : 0;
  if (lines.len[form] == 0) {
    WriteLevelLine(s.block, upper, J, L, S, f);
    const std::string_view text = TextHeld(s.block);
    if (text.size() <= kLevelLineRoom) {
      std::memcpy(lines.text[form], text.data(), text.size());
      lines.len[form] = static_cast<std::uint8_t>(text.size());
    }
    ClearText(s.block);
  }
  return {lines.text[form], lines.len[form]};
}

}  // namespace

TransitionText ComputeText(const Transition& t, TextScratch& s) {
  ComputeTransition(t, s.record, s.memo);
  ClearText(s.block);
  MadeText made;
  made.lower = LevelLineOf(s, false, t.JL, t.LL, t.SL, s.record.lower);
  made.upper = LevelLineOf(s, true, t.JU, t.LU, t.SU, s.record.upper);
  made.intensities = IntensitiesOf(s);
  WriteTransitionText(s.block, t, s.record, made);
  return {TextHeld(s.block), &s.record.notes};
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
  if (m->key == nullptr || m->used == nullptr || m->slot == nullptr) {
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
  std::memset(m.used, 0, (m.mask + 1) * sizeof(bool));
  m.in_use = 0;
}

bool ReportMemo::Find(const Transition& t, TransitionText& found) {
  bool hit;
  const std::uint32_t i = Probe(*table_, KeyOf(t), hit);
  if (!hit) return false;
  ++counts_.replayed;
  const MemoSlot& slot = table_->slot[i];
  found = {{slot.text, slot.len}, &slot.notes};
  return true;
}

void ReportMemo::Keep(const Transition& t, TransitionText computed) {
  ++counts_.computed;
  if (computed.text.size() > kMemoText) return;
  MemoTable& m = *table_;
  const MemoKey k = KeyOf(t);
  bool found;
  const std::uint32_t i = Probe(m, k, found);
  if (found || m.in_use == m.max_used) return;
  MemoSlot& slot = m.slot[i];
  slot.len = static_cast<std::uint16_t>(computed.text.size());
  std::memcpy(slot.text, computed.text.data(), computed.text.size());
  slot.notes = *computed.notes;
  m.key[i] = k;
  m.used[i] = true;
  ++m.in_use;
  ++counts_.kept;
}

}  // namespace zeeman
