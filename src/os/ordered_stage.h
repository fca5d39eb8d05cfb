// One ordered parallel stage: the main thread hands on batches of work in
// the order it makes them, helper threads compute each batch's output (and
// so does the main thread whenever it would otherwise wait), and the outputs
// are written in the order the batches were handed on.  The passes that turn
// many independent lines into text (the report, a line list's export) run
// through it.
//
// Contract:
//  - every batch handed on is computed once and written once; the writes
//    come in the order the batches were handed on, one at a time, each after
//    its batch's computing, so what is written (and what a write says on
//    standard error or the console) is that of computing and writing each
//    batch in turn on one thread, whatever the number of helpers and however
//    long each batch takes;
//  - where the writes happen is the caller's choice: WriteOn::kMain, on the
//    main thread only (in Next, Submit and Finish); WriteOn::kInTurn, on
//    whichever thread finishes the batch whose turn it is, or the main thread
//    when it comes to it first;
//  - at most StageSlots(helpers) batches are in hand: Next waits until the
//    oldest slot's batch is written, so the memory does not grow with the
//    input;
//  - while the main thread waits in Next or Finish, it computes a batch no
//    helper has begun: with P processors and P - 1 helpers (StageHelpers)
//    P threads compute;
//  - once a write fails, nothing more is written and no batch not yet begun
//    is computed; Submit and Finish say so;
//  - the helpers take no signal (the break key and the end signals stay the
//    main thread's); a helper that cannot be started is done without, and
//    with none the main thread computes and writes each batch in Submit;
//  - computing must not throw; it runs on several threads at once, each on a
//    batch and a seat of its own.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zeeman {

// The helpers a stage starts beside the main thread: `asked` when it is 0
// or more, else one fewer than the processors this process may run on (the
// main thread computes too); at most `most`, and no more than an
// address-space limit leaves room for beside `reserve` bytes kept for the
// main thread and `each` bytes of every helper's own (os/processors.h).
int StageHelpers(int asked, int most, std::size_t reserve, std::size_t each);

// The batches in hand with `helpers` helpers: two for each thread that
// computes and one more, or one without helpers.
std::size_t StageSlots(int helpers);

enum class WriteOn { kMain, kInTurn };

// The stage itself, over slots numbered 0 to slots - 1; OrderedStage below
// gives it batches.
class StageCore {
 public:
  class Work {
   public:
    // The output of the batch in `slot`, on the thread of `seat` (0 the
    // main thread, 1 to helpers() the helpers).
    virtual void ComputeSlot(std::size_t slot, int seat) = 0;
    // Writes the output of the batch in `slot`; false when the write failed.
    virtual bool WriteSlot(std::size_t slot) = 0;

   protected:
    ~Work() = default;
  };

  // Starts up to `helpers` threads.
  StageCore(int helpers, std::size_t slots, WriteOn where, Work& work);
  ~StageCore();  // Finish, if the caller did not
  StageCore(const StageCore&) = delete;
  StageCore& operator=(const StageCore&) = delete;

  int helpers() const { return static_cast<int>(threads_.size()); }

  // The slot to fill next; waits (writing and computing meanwhile) until
  // its last batch is written.
  std::size_t Next();
  // Hands on the slot Next gave; `computed` when the caller has computed
  // its output already (a batch too small to wake a helper for).  False
  // once a write has failed.
  bool Submit(bool computed);
  // Computes and writes every batch handed on, then stops the helpers.
  // False when a write failed.
  bool Finish();

 private:
  struct Seat {
    StageCore* stage;
    int seat;
  };
  static void* Run(void* seat);
  void Serve(int seat);
  std::size_t SlotOf(long seq) const { return static_cast<std::size_t>(seq) % done_.size(); }
  bool Untaken();
  void ComputeTaken(std::unique_lock<std::mutex>& lock, int seat);
  bool CanWrite() const;
  void WriteReady(std::unique_lock<std::mutex>& lock);
  template <class Until>
  void WorkUntil(std::unique_lock<std::mutex>& lock, Until until);

  Work& work_;
  const WriteOn where_;
  std::vector<char> done_;  // per slot: computed, not yet written
  std::vector<Seat> seats_;  // its size never changes once threads run
  std::vector<pthread_t> threads_;
  std::mutex mu_;
  std::condition_variable work_ready_, progress_;
  long filled_ = 0;   // batches handed on
  long taken_ = 0;    // batches begun (or handed on computed)
  long written_ = 0;  // the batch whose turn it is to be written
  int sleeping_ = 0;  // helpers waiting for a batch
  bool writing_ = false;
  bool failed_ = false;
  bool quit_ = false;
  bool finished_ = false;
};

// The stage over batches of type Batch (default-constructible; made before
// any helper starts, so a constructor that throws leaves nothing running).
template <class Batch>
class OrderedStage : private StageCore::Work {
 public:
  // Turns a batch into its output on the seat of the thread running it (0
  // the main thread, 1 to helpers() the helpers).
  using Compute = std::function<void(Batch& b, int seat)>;
  // Writes a batch's output; false when the write failed.
  using Write = std::function<bool(Batch& b)>;

  OrderedStage(int helpers, WriteOn where, Compute compute, Write write)
      : batches_(new Batch[StageSlots(helpers)]),
        compute_(std::move(compute)),
        write_(std::move(write)),
        core_(helpers, StageSlots(helpers), where, *this) {}
  ~OrderedStage() { (void)core_.Finish(); }

  int helpers() const { return core_.helpers(); }
  // The batch to fill next, as its last write left it.
  Batch& Next() { return batches_[core_.Next()]; }
  bool Submit(bool computed = false) { return core_.Submit(computed); }
  bool Finish() { return core_.Finish(); }

 private:
  void ComputeSlot(std::size_t slot, int seat) override { compute_(batches_[slot], seat); }
  bool WriteSlot(std::size_t slot) override { return write_(batches_[slot]); }

  std::unique_ptr<Batch[]> batches_;
  Compute compute_;
  Write write_;
  StageCore core_;  // last: its threads use the members above
};

}  // namespace zeeman
