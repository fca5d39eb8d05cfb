#include "batch/report_pass.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "os/ordered_stage.h"
#include "core/level.h"
#include "core/transition.h"
#include "files/reader.h"
#include "files/writer.h"
#include "batch/note_text.h"
#include "batch/reading.h"
#include "batch/report_text.h"
#include "batch/textio.h"

namespace zeeman {

namespace {

// The pass goes through the input in batches of lines (os/ordered_stage.h):
// the main thread reads and parses a batch and looks its transitions up in
// the cache, the stage computes the texts the cache does not have (on the
// helpers, or on the main thread while it would wait), and the main thread
// writes the batches in the order of their lines.  Computing a text is a
// pure function of the line, so what is written, and when, does not depend
// on the number of threads.  The lines in hand (read, not yet written) stay
// within kLinesInHand, so that a transition repeated further apart is
// found in the cache: a batch is as long as that leaves room for, up to
// kBatchLines (256 lines with one processor, 102 with two, 73 with three
// or more, which have two helpers).  A batch's items are made for that length only.
constexpr int kBatchLines = 256;
constexpr int kLinesInHand = 512;
// Fewer texts than this to compute are not worth waking a helper for.
constexpr int kComputeAlone = 8;
// The address space kept for the main thread (the cache, the batches) and
// taken by each helper beside its stack and heap arena, where a limit is
// set (StageHelpers).
constexpr std::size_t kReportMainReserve = std::size_t{16} << 20;
constexpr std::size_t kReportHelperBytes = std::size_t{1} << 20;

// Where a batch's computed texts lie: blocks that stay where they are, kept
// from batch to batch.  A block holds about a hundred usual texts (1.2 KB),
// a longer batch takes more; a text is never longer than a block, since it
// was made in a memory text of kTextBufSize bytes.
constexpr std::size_t kArenaBlock = kTextBufSize;

class Arena {
 public:
  // Throws std::bad_alloc when the first block cannot be had.
  Arena() { blocks_.emplace_back(new char[kArenaBlock]); }
  void Clear() { block_ = 0, used_ = 0; }
  // A copy of `text`, which stays in place until Clear.
  std::string_view Add(std::string_view text) {
    if (kArenaBlock - used_ < text.size()) {
      ++block_, used_ = 0;
      if (block_ == blocks_.size()) blocks_.emplace_back(new char[kArenaBlock]);
    }
    char* p = blocks_[block_].get() + used_;
    std::memcpy(p, text.data(), text.size());
    used_ += text.size();
    return {p, text.size()};
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_ = 0, used_ = 0;
};

// One line of a batch.  Its text and notes are `text`, whatever made them:
// the cache's slot when the cache had the transition (`cached`; or the
// batch's copy of it, with the notes in `notes`, once the cache was to be
// emptied), otherwise the copy in the batch's arena, with the notes in
// `notes`.
struct Item {
  TextLine line;
  Transition t;
  bool parsed = false;
  bool cached = false;
  TextPieces pieces;  // when not cached
  TransitionText text;
  PatternNotes notes;
};

bool ToCompute(const Item& item) { return item.parsed && !item.cached; }
bool Found(const Item& item) { return item.parsed && item.cached; }

struct Batch {
  void Clear() {
    deferred = false;
    count = 0;
    to_compute = 0;
    found = 0;
    arena.Clear();
    copied.clear();
  }

  // As many as the batch's length, made when the slot is first filled: the
  // stage keeps a batch per slot, and with many slots the batches are short.
  std::vector<Item> items;
  int count = 0;
  int to_compute = 0;  // items whose text is to be computed
  int found = 0;       // items whose text is in the cache's slot
  // Its texts to compute are made as the batch is written, straight into
  // the report (one thread, no helper: see WriteComputed), and kept in the
  // cache there.
  bool deferred = false;
  Arena arena;         // the computed texts
  std::vector<char> copied;  // the found texts, copied before the cache empties
};

// The levels of the item `ahead` lines on are asked into the cache while
// this one is computed: the levels' memo is read in no order a cache keeps.
constexpr int kPrefetchAhead = 2;
void PrefetchAhead(const Batch& b, int i, const TextScratch& scratch) {
  const int next = i + kPrefetchAhead;
  if (next < b.count && ToCompute(b.items[next])) PrefetchText(b.items[next].t, scratch);
}

// Computes the texts of the batch's items that the cache did not have.
void ComputeBatch(Batch& b, TextScratch& scratch) {
  for (int i = 0; i < b.count; ++i) {
    PrefetchAhead(b, i, scratch);
    Item& item = b.items[i];
    if (!ToCompute(item)) continue;
    const TransitionText computed = ComputeText(item.t, item.pieces, scratch);
    item.notes = *computed.notes;
    item.text = {b.arena.Add(computed.text), &item.notes};
  }
}

// Reads the next batch: lines up to the batch's size, the reading loop's
// stop or the first line whose designations do not parse (the batch's last
// item then).  Texts the cache has are taken from it as they are (the cache
// keeps them until the batch is written: see CacheUse).  True when reading
// goes on after the batch; the read error when a read failed.  Kept out of
// ReportPass: inlined there, the cache's key compare became a library call
// per line.
[[gnu::noinline]] Result<bool> ReadBatch(Console& console, Reader& input, Batch& b, int lines,
                                         ReportMemo* memo, ReportPieces& pieces,
                                         Reading& reading) {
  b.Clear();
  const auto length = static_cast<std::size_t>(lines);
  if (b.items.size() < length) b.items.resize(length);
  while (b.count < lines) {
    Item& item = b.items[b.count];
    Result<bool> next = NextTransition(console, input, item.line, reading);
    if (!next.ok() || !*next) return next;
    ++b.count;
    Transition& t = item.t;
    item.parsed = ParseLevel(LowerDesignation(item.line.view()), t.JL, t.LL, t.SL) &&
                  ParseLevel(UpperDesignation(item.line.view()), t.JU, t.LU, t.SU);
    if (!item.parsed) return false;
    item.cached = memo != nullptr && memo->Find(t, item.text);
    if (!item.cached) item.pieces = pieces.Find(t);
    ++(item.cached ? b.found : b.to_compute);
  }
  return true;
}

// The result of a pass that stopped at `e`.
ReportResult Stopped(PassError e) {
  ReportResult result;
  result.error = std::move(e);
  return result;
}

// The computed texts of the batch go into the cache (those of a deferred
// batch went in as they were written).
void KeepComputed(const Batch& b, ReportMemo& memo) {
  if (b.to_compute == 0 || b.deferred) return;
  for (int i = 0; i < b.count; ++i) {
    const Item& item = b.items[i];
    if (ToCompute(item)) memo.Keep(item.t, item.text);
  }
}

// The text of a deferred batch's item, computed as it is written: straight
// into the report's buffer where it has kDirectRoom bytes free, so that
// nothing is written out meanwhile, else into the scratch and written from
// there.  Either way the report's bytes, and where its buffer goes to the
// file, are those of writing a text computed before.  Then its notes on the
// console and the text into the cache, while it is still in the buffer.
void WriteComputed(Console& console, Writer& report, const Item& item, TextScratch& scratch,
                   ReportMemo* memo) {
  TransitionText text;
  if (kTextBufSize - report.pos >= kDirectRoom) {
    const std::size_t start = report.pos;
    text.notes = &ComputeTextInto(item.t, item.pieces, scratch, report);
    text.text = {report.buf + start, report.pos - start};
  } else {
    text = ComputeText(item.t, item.pieces, scratch);
    Write(report, text.text);
  }
  if (WriteFailed(report)) return;
  ShowNotes(console, *text.notes);
  if (memo != nullptr) memo->Keep(item.t, text);
}

// Writes the batch's lines: per item its block with its notes on the
// console, or the echo and the format-error line.  False when the batch
// ended at a format error.  A failed write stops it where the write was,
// before anything else is shown, with the write error (the writer drops
// what it is given after the failure).
Result<bool> WriteBatch(Console& console, Writer& report, const Batch& b,
                        TextScratch& scratch, ReportMemo* memo) {
  for (int i = 0; i < b.count; ++i) {
    if (b.deferred) PrefetchAhead(b, i, scratch);
    const Item& item = b.items[i];
    if (!item.parsed) {
      WriteEcho(report, item.line.view());
      WriteFormatError(report);
      if (WriteFailed(report)) return WriteError(report);
      return false;
    }
    WriteBlock(report, item.line.view(), [&](Writer& out) {
      if (b.deferred && !item.cached) {
        WriteComputed(console, out, item, scratch, memo);
        return;
      }
      Write(out, item.text.text);
      if (!WriteFailed(out)) ShowNotes(console, *item.text.notes);
    });
    if (WriteFailed(report)) return WriteError(report);
  }
  return true;
}

// The texts the batch found in the cache, copied into the batch: the cache
// may be emptied then.  Only the main thread touches a batch's found lines
// (the helpers compute the others), so it may do so while the batch is in
// hand.
void CopyFound(Batch& b) {
  if (b.found == 0) return;
  std::size_t bytes = 0;
  for (int i = 0; i < b.count; ++i) {
    if (Found(b.items[i])) bytes += b.items[i].text.text.size();
  }
  b.copied.resize(bytes);
  char* p = b.copied.data();
  for (int i = 0; i < b.count; ++i) {
    Item& item = b.items[i];
    if (!Found(item)) continue;
    const std::size_t n = item.text.text.size();
    std::memcpy(p, item.text.text.data(), n);
    item.notes = *item.text.notes;
    item.text = {{p, n}, &item.notes};
    p += n;
  }
  b.found = 0;
}

// The cache between batches.  A batch holds the texts it found in the
// cache until it is written, and emptying the cache lets Keep write over
// them: before a full cache is emptied, the batches in hand take copies of
// their found texts.
class CacheUse {
 public:
  explicit CacheUse(ReportMemo* memo) : memo_(memo) {}
  // Before the next batch is read.
  void EmptyIfFull() {
    if (memo_ == nullptr || !memo_->Full()) return;
    for (Batch* b : in_hand_) CopyFound(*b);
    memo_->EmptyIfFull();
  }
  void HandedOn(Batch& b) { in_hand_.push_back(&b); }
  // The batch is written (the oldest in hand): its computed texts go into
  // the cache, which keeps them only in free slots, so the found texts of
  // the batches in hand stay.
  void Written(const Batch& b) {
    in_hand_.pop_front();
    if (memo_ != nullptr) KeepComputed(b, *memo_);
  }

 private:
  ReportMemo* memo_;
  std::deque<Batch*> in_hand_;
};

}  // namespace

ReportResult ReportPass(Console& console, const char* input_name,
                        const char* report_name, const ReportOptions& options) {
  Reader input;
  ReportFile report_file;
  if (PassError e = OpenTextFile(console, input, input_name); !e.ok()) return Stopped(e);
  // The report never replaces its own input (KAP.DAT a link to KAPTST.DAT).
  if (PassError e = OpenTextFile(console, report_file, report_name, input); !e.ok()) {
    return Stopped(e);
  }
  Writer& report = report_file.writer();
  ReportResult result;
  {
    std::unique_ptr<ReportMemo> memo;
    if (options.memo_slots != 0) memo = ReportMemo::Make(options.memo_slots);
    CacheUse cache(memo.get());
    // Filled by this thread as it reads, read by every thread that computes.
    const auto pieces = std::make_unique<ReportPieces>();
    // A scratch for each thread that computes, then the batches (the
    // stage's), then as many helpers as there are scratches for: a helper's
    // thread takes what is left.
    int helpers = StageHelpers(options.helpers, kMaxReportHelpers, kReportMainReserve,
                               kReportHelperBytes);
    std::vector<std::unique_ptr<TextScratch>> scratch;
    for (int seat = 0; seat <= helpers; ++seat) {
      scratch.push_back(NewTextScratch());
      if (scratch.back()) scratch.back()->factors = &pieces->factors();
      if (!scratch.back()) {
        if (seat == 0) throw std::bad_alloc();
        scratch.pop_back();
        helpers = seat - 1;
        break;
      }
    }
    // A read or write error stops the pass at once: `stop` holds it, the
    // stage then writes nothing more (a write after it is refused as a
    // failed one), and the report keeps what it held unwritten.
    PassError stop;
    OrderedStage<Batch> stage(
        helpers, WriteOn::kMain,
        [&scratch](Batch& b, int seat) { ComputeBatch(b, *scratch[seat]); },
        [&](Batch& b) {
          if (!stop.ok()) return false;
          Result<bool> written = WriteBatch(console, report, b, *scratch[0], memo.get());
          if (!written.ok()) {
            stop = FileError(std::move(written).error());
            return false;
          }
          if (!*written) result.complete = false;
          cache.Written(b);
          return true;
        });
    result.helpers = stage.helpers();
    const int lines = std::min(kBatchLines, kLinesInHand / static_cast<int>(StageSlots(helpers)));
    for (bool more = true; more && stop.ok();) {
      Batch& b = stage.Next();
      if (!stop.ok()) break;
      cache.EmptyIfFull();
      Result<bool> read =
          ReadBatch(console, input, b, lines, memo.get(), *pieces, result.reading);
      if (!read.ok()) {
        stop = FileError(std::move(read).error());
        break;
      }
      more = *read;
      if (b.count == 0) break;
      cache.HandedOn(b);
      // Alone, the main thread computes the texts as it writes them.
      b.deferred = stage.helpers() == 0;
      const bool here = b.deferred || b.to_compute < kComputeAlone;
      if (here && !b.deferred) ComputeBatch(b, *scratch[0]);
      if (!stage.Submit(here)) break;
    }
    stage.Finish();
    if (!stop.ok()) return Stopped(std::move(stop));
    if (memo) result.memo = memo->counts();
  }
  if (!result.complete) result.reading.stop = StopReason::kFormatError;
  if (Error e = CountUnread(console, input, result.reading); !e.ok()) {
    return Stopped(FileError(std::move(e)));
  }
  if (Error e = input.Close(); !e.ok()) return Stopped(FileError(std::move(e)));
  if (Error e = report_file.Close(); !e.ok()) return Stopped(FileError(std::move(e)));
  return result;
}

}  // namespace zeeman
