#include "batch/report_pass.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "os/processors.h"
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

// The pass goes through the input in batches of lines: the main thread reads
// and parses a batch and looks its transitions up in the cache, the helper
// threads compute the texts the cache does not have, and the main thread
// writes the batch in the order of its lines while the next one is
// computed.  Computing a text is a pure function of the line, so what is
// written, and when, does not depend on the number of threads.
constexpr int kBatchLines = 256;
// Fewer texts than this to compute are not worth waking the helpers for.
constexpr int kComputeAlone = 8;

// Where one thread's computed texts of a batch lie: blocks that stay where
// they are, kept from batch to batch.  A block holds the usual batch share
// (256 texts of 1.2 KB); a text is never longer than a block, since it was
// made in a memory text of kTextBufSize bytes.
constexpr std::size_t kArenaBlock = 4 * kTextBufSize;

class Arena {
 public:
  // False when the first block cannot be had.
  bool Init() {
    blocks_.emplace_back(new (std::nothrow) char[kArenaBlock]);
    return blocks_.back() != nullptr;
  }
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
// the cache's slot when the cache had the transition (`cached`), otherwise
// the copy in the arena of the thread that computed it, with the notes in
// `notes`.
struct Item {
  TextLine line;
  Transition t;
  bool parsed = false;
  bool cached = false;
  TransitionText text;
  PatternNotes notes;
};

bool ToCompute(const Item& item) { return item.parsed && !item.cached; }

struct Batch {
  // Makes up to `wanted` arenas, one per thread that computes (the main
  // thread uses the first when it computes alone); false when not even the
  // first could be had.
  bool MakeArenas(int wanted) {
    arena.reserve(static_cast<std::size_t>(wanted));
    for (int w = 0; w < wanted; ++w) {
      arena.emplace_back();
      if (!arena.back().Init()) {
        arena.pop_back();
        break;
      }
    }
    return !arena.empty();
  }
  void Clear() {
    count = 0;
    to_compute = 0;
    for (Arena& a : arena) a.Clear();
  }

  Item items[kBatchLines];
  int count = 0;
  int to_compute = 0;  // items whose text is to be computed
  std::vector<Arena> arena;
};

// Computes the texts of the items [w, w + step, ...] that the cache did not
// have, into arena w.
void ComputeShare(Batch& b, int w, int step, TextScratch& scratch) {
  Arena& arena = b.arena[static_cast<std::size_t>(w)];
  for (int i = w; i < b.count; i += step) {
    Item& item = b.items[i];
    if (!ToCompute(item)) continue;
    const TransitionText computed = ComputeText(item.t, scratch);
    item.notes = *computed.notes;
    item.text = {arena.Add(computed.text), &item.notes};
  }
}

// Helper threads that compute one batch at a time, as many as could be
// started of those asked for (none when the first cannot: the main thread
// then computes every batch in Start).
class Helpers {
 public:
  explicit Helpers(int wanted);
  ~Helpers();
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  int count() const { return static_cast<int>(threads_.size()); }
  void Start(Batch& b);
  void Wait();

 private:
  struct Seat {
    Helpers* helpers;
    int w;
    std::unique_ptr<TextScratch> scratch;
  };
  static void* Run(void* seat);
  void Serve(Seat& seat);

  std::unique_ptr<TextScratch> main_scratch_;
  std::vector<Seat> seats_;  // its size never changes once threads run
  std::vector<pthread_t> threads_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  Batch* batch_ = nullptr;
  long round_ = 0;
  int step_ = 0;  // the helpers that share the batch
  int busy_ = 0;
  bool quit_ = false;
  bool handed_out_ = false;  // the main thread's: a batch is with the helpers
};

Helpers::Helpers(int wanted) : main_scratch_(NewTextScratch()) {
  if (!main_scratch_) throw std::bad_alloc();
  seats_.reserve(static_cast<std::size_t>(wanted));
  for (int w = 0; w < wanted; ++w) {
    std::unique_ptr<TextScratch> scratch = NewTextScratch();
    if (!scratch) break;
    seats_.push_back({this, w, std::move(scratch)});
  }
  threads_ = StartHelperThreads(seats_, Run);
  seats_.resize(threads_.size());  // frees the scratch of those that did not start
}

Helpers::~Helpers() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
  }
  wake_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void* Helpers::Run(void* seat) {
  Seat& s = *static_cast<Seat*>(seat);
  s.helpers->Serve(s);
  return nullptr;
}

void Helpers::Start(Batch& b) {
  if (b.to_compute == 0) return;
  if (threads_.empty() || b.to_compute < kComputeAlone) {
    ComputeShare(b, 0, 1, *main_scratch_);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    batch_ = &b;
    busy_ = step_ = count();
    ++round_;
  }
  handed_out_ = true;
  wake_.notify_all();
}

void Helpers::Wait() {
  if (!handed_out_) return;
  handed_out_ = false;
  std::unique_lock<std::mutex> lock(mu_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

void Helpers::Serve(Seat& seat) {
  long seen = 0;
  for (;;) {
    Batch* b;
    int step;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [&] { return quit_ || round_ != seen; });
      if (quit_) return;
      seen = round_;
      b = batch_;
      step = step_;
    }
    ComputeShare(*b, seat.w, step, *seat.scratch);
    std::lock_guard<std::mutex> lock(mu_);
    if (--busy_ == 0) done_.notify_one();
  }
}

// Reads the next batch: lines up to the batch's size, the reading loop's
// stop or the first line whose designations do not parse (the batch's last
// item then).  Texts the cache has are taken from it as they are (the cache
// keeps them until the batch is written: see ReportPass).  True when reading
// goes on after the batch; the read error when a read failed.
Result<bool> ReadBatch(Console& console, Reader& input, Batch& b, ReportMemo* memo,
                       Reading& reading) {
  b.Clear();
  while (b.count < kBatchLines) {
    Item& item = b.items[b.count];
    Result<bool> next = NextTransition(console, input, item.line, reading);
    if (!next.ok() || !*next) return next;
    ++b.count;
    Transition& t = item.t;
    item.parsed = ParseLevel(LowerDesignation(item.line.view()), t.JL, t.LL, t.SL) &&
                  ParseLevel(UpperDesignation(item.line.view()), t.JU, t.LU, t.SU);
    if (!item.parsed) return false;
    item.cached = memo != nullptr && memo->Find(t, item.text);
    if (!item.cached) ++b.to_compute;
  }
  return true;
}

// The result of a pass that stopped at `e`.
ReportResult Stopped(PassError e) {
  ReportResult result;
  result.error = std::move(e);
  return result;
}

// The computed texts of the batch go into the cache.
void KeepComputed(const Batch& b, ReportMemo& memo) {
  if (b.to_compute == 0) return;
  for (int i = 0; i < b.count; ++i) {
    const Item& item = b.items[i];
    if (ToCompute(item)) memo.Keep(item.t, item.text);
  }
}

// Writes the batch's lines: per item its block with its notes on the
// console, or the echo and the format-error line.  False when the batch
// ended at a format error.  A failed write stops it where the write was,
// before anything else is shown, with the write error (the writer drops
// what it is given after the failure).
Result<bool> WriteBatch(Console& console, Writer& report, const Batch& b) {
  for (int i = 0; i < b.count; ++i) {
    const Item& item = b.items[i];
    if (!item.parsed) {
      WriteEcho(report, item.line.view());
      WriteFormatError(report);
      if (WriteFailed(report)) return WriteError(report);
      return false;
    }
    WriteBlock(report, item.line.view(), [&](Writer& out) {
      Write(out, item.text.text);
      if (!WriteFailed(out)) ShowNotes(console, *item.text.notes);
    });
    if (WriteFailed(report)) return WriteError(report);
  }
  return true;
}

}  // namespace

ReportResult ReportPass(Console& console, const char* input_name,
                        const char* report_name, const ReportOptions& options) {
  Reader input;
  Writer report;
  if (PassError e = OpenTextFile(console, input, input_name); !e.ok()) return Stopped(e);
  // The report never replaces its own input (KAP.DAT a link to KAPTST.DAT).
  if (PassError e = OpenTextFile(console, report, report_name, &input); !e.ok()) {
    return Stopped(e);
  }
  ReportResult result;
  {
    std::unique_ptr<ReportMemo> memo;
    if (options.memo_slots != 0) memo = ReportMemo::Make(options.memo_slots);
    // The memory of the batches first, then as many helpers as they have
    // arenas for: a helper's thread takes what is left.
    const int wanted = HelperThreads(options.helpers, kMaxReportHelpers);
    std::unique_ptr<Batch> now(new Batch), next(new Batch);
    if (!now->MakeArenas(std::max(1, wanted)) || !next->MakeArenas(std::max(1, wanted)))
      throw std::bad_alloc();
    const auto arenas = static_cast<int>(std::min(now->arena.size(), next->arena.size()));
    Helpers helpers(std::min(wanted, arenas));
    result.helpers = helpers.count();
    // A read or write error returns at once: the helpers are then idle or
    // finish their share of the next batch before they are joined, and the
    // report keeps what it held unwritten.
    Result<bool> read = ReadBatch(console, input, *now, memo.get(), result.reading);
    if (!read.ok()) return Stopped(FileError(std::move(read).error()));
    bool more = *read;
    helpers.Start(*now);
    for (;;) {
      helpers.Wait();
      // The cache is emptied only here, when no text it holds is waiting to
      // be written but this batch's; emptying leaves the texts in place,
      // and nothing new is kept until this batch is written.  Kept texts
      // go only into free slots, so the next batch's found texts stay.
      if (memo) memo->EmptyIfFull();
      next->Clear();
      bool next_more = false;
      if (more) {
        read = ReadBatch(console, input, *next, memo.get(), result.reading);
        if (!read.ok()) return Stopped(FileError(std::move(read).error()));
        next_more = *read;
      }
      const bool next_started = next->count > 0;
      if (next_started) helpers.Start(*next);
      Result<bool> written = WriteBatch(console, report, *now);
      if (!written.ok()) return Stopped(FileError(std::move(written).error()));
      if (!*written) result.complete = false;
      if (memo) KeepComputed(*now, *memo);
      if (!next_started) break;
      std::swap(now, next);
      more = next_more;
    }
    if (memo) result.memo = memo->counts();
  }
  if (!result.complete) result.reading.stop = StopReason::kFormatError;
  if (Error e = CountUnread(console, input, result.reading); !e.ok()) {
    return Stopped(FileError(std::move(e)));
  }
  if (Error e = input.Close(); !e.ok()) return Stopped(FileError(std::move(e)));
  if (Error e = CloseText(report); !e.ok()) return Stopped(FileError(std::move(e)));
  return result;
}

}  // namespace zeeman
