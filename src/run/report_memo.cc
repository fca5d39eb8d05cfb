#include "run/report_memo.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "run/report_lines.h"

namespace zeeman {

// The table.
//
// The key is the six numbers' bit patterns, compared whole: a hit is the
// same computation.  Open addressing with linear probing over kMemoSlots
// slots; when kMemoMaxUsed are in use the table is emptied and fills again
// (a bounded memory that follows the input).  A block whose report and
// console text exceed kMemoText bytes is not kept.  The table is static
// (about 3.4 MB, zeroed by the system) and touched only as slots fill.
constexpr std::uint32_t kMemoSlots = 4096;  // a power of two
constexpr int kMemoMaxUsed = kMemoSlots / 4 * 3;
constexpr std::size_t kMemoText = 768;

struct MemoKey {
  std::uint64_t bits[6];
};

struct MemoText {
  std::uint16_t report_len, console_len;
  char bytes[kMemoText];  // the report text, then the console text
};

struct MemoTable {
  MemoKey key[kMemoSlots];
  bool used[kMemoSlots];
  MemoText text[kMemoSlots];
  int in_use;
};

namespace {

// The transition's lines after the echo: separator, level lines, pattern
// section.
void WriteTransition(TextFile& report, const Transition& t) {
  const LevelFactors factors =
      WriteLevelLines(report, t.JL, t.LL, t.SL, t.JU, t.LU, t.SU);
  WritePatternSection(report, t.JL, t.JU, factors);
}

bool memo_enabled = true;
bool memo_one_home = false;  // for tests: every probe starts at one slot
ReportMemoCounts memo_counts;

MemoKey KeyOf(const Transition& t) {
  return {{std::bit_cast<std::uint64_t>(t.JL), std::bit_cast<std::uint64_t>(t.LL),
           std::bit_cast<std::uint64_t>(t.SL), std::bit_cast<std::uint64_t>(t.JU),
           std::bit_cast<std::uint64_t>(t.LU), std::bit_cast<std::uint64_t>(t.SU)}};
}

std::uint32_t SlotOf(const MemoKey& k) {
  if (memo_one_home) return kMemoSlots - 8;  // the probes also wrap around
  std::uint64_t h = 0;
  for (std::uint64_t b : k.bits) {
    h = (h ^ b) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  return static_cast<std::uint32_t>(h >> 32) & (kMemoSlots - 1);
}

// The slot that holds `k`, or the free slot where it belongs (`found`
// false).  The table always has a free slot, so the probe ends.
std::uint32_t Probe(const MemoTable& m, const MemoKey& k, bool& found) {
  for (std::uint32_t i = SlotOf(k);; i = (i + 1) & (kMemoSlots - 1)) {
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

// Writes console text as the pattern routines wrote it: whole lines.
void EmitConsole(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      ConsoleWrite(text);
      return;
    }
    ConsoleWriteLine(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
}

// Stores the block in slot `i` (a free one) if it fits, emptying the table
// first when it is full.
void Keep(MemoTable& m, std::uint32_t i, const MemoKey& k, std::string_view report,
          std::string_view console) {
  if (report.size() + console.size() > kMemoText) return;
  if (m.in_use == kMemoMaxUsed) {
    ++memo_counts.emptied;
    std::memset(m.used, 0, sizeof m.used);
    m.in_use = 0;
    bool found;
    i = Probe(m, k, found);
  }
  MemoText& t = m.text[i];
  t.report_len = static_cast<std::uint16_t>(report.size());
  t.console_len = static_cast<std::uint16_t>(console.size());
  std::memcpy(t.bytes, report.data(), report.size());
  std::memcpy(t.bytes + report.size(), console.data(), console.size());
  m.key[i] = k;
  m.used[i] = true;
  ++m.in_use;
  ++memo_counts.kept;
}

}  // namespace

void SetReportMemo(bool on, bool one_home_slot) {
  memo_enabled = on;
  memo_one_home = one_home_slot;
}

ReportMemoCounts LastReportMemoCounts() { return memo_counts; }

bool OpenReportMemo(ReportMemo& p) {
  memo_counts = ReportMemoCounts{};
  if (!memo_enabled) return false;
  // One table for the process, taken by one pass at a time and emptied for
  // it; its pages become resident only as slots fill.
  static MemoTable table;
  static char block_buf[kTextBufSize];
  std::memset(table.used, 0, sizeof table.used);
  table.in_use = 0;
  p.table = &table;
  p.block_buf = block_buf;
  OpenTextMemory(p.block, p.block_buf);
  p.console.reserve(kMemoText);
  return true;
}

void CloseReportMemo(ReportMemo& p) { p = ReportMemo{}; }

// The transition's lines after the echo, replayed from the memo or computed
// (and then kept).  The console is captured while the block is computed and
// its lines are written out afterwards, as they came, to where they would
// have gone: standard output or the capture set before.
void WriteTransitionBlock(TextFile& report, const Transition& t, ReportMemo& p) {
  if (p.table == nullptr) {
    WriteTransition(report, t);
    return;
  }
  const MemoKey k = KeyOf(t);
  bool found;
  const std::uint32_t i = Probe(*p.table, k, found);
  if (found) {
    ++memo_counts.replayed;
    const MemoText& text = p.table->text[i];
    Write(report, {text.bytes, text.report_len});
    EmitConsole({text.bytes + text.report_len, text.console_len});
    return;
  }
  ++memo_counts.computed;
  ClearText(p.block);
  p.console.clear();
  std::string* const outer = ConsoleCapture();
  SetConsoleCapture(&p.console);
  WriteTransition(p.block, t);
  SetConsoleCapture(outer);
  Write(report, TextHeld(p.block));
  EmitConsole(p.console);
  Keep(*p.table, i, k, TextHeld(p.block), p.console);
}

}  // namespace zeeman
