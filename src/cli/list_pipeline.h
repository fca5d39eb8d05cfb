// The export of a line list on helper threads: the main thread reads and
// parses, helpers turn batches of records into text and write them out in
// the order they were read.
//
// Contract:
//  - the bytes written to the writer and the lines given to standard error,
//    each in its order, are those of formatting every batch on one thread,
//    one after the other, whatever the number of helpers and however their
//    work interleaves (a batch is written whole, and only after the one
//    before it);
//  - at most two batches per helper and one more are in hand at a time, so
//    the memory does not grow with the input: Fill waits for a slot whose
//    batch is written;
//  - once a write fails, nothing more is written (nor said on standard
//    error); Submit tells it, so the reader can stop at once;
//  - the helpers take no signal (the break key and the end signals stay the
//    main thread's); a helper that cannot be started is done without, and
//    started() == 0 means the caller formats on its own thread.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/writer.h"
#include "sinks/csv_sink.h"
#include "sinks/json_sink.h"
#include "sources/line_builder.h"
#include "sources/lists.h"

namespace zeeman {

// Records the main thread gathers before it hands them on: few enough that
// the batches in hand stay small in memory, many enough that the handing on
// costs nothing beside them.
inline constexpr std::size_t kBatchRecords = 128;

struct ListBatch {
  std::vector<ListRecord> records;  // filled by the reader
  std::string text;                 // their output, by a helper
  std::string notes;                // their lines for standard error
  bool bad = false;                 // a record that cannot be read
};

// What a helper keeps from batch to batch: the memos of the lines it makes
// and of the text it writes (a memo is one thread's).
struct HelperMemos {
  LineMemo lines;
  JsonMemo json;
  CsvMemo csv;
};

class ListPipeline {
 public:
  // Turns b.records into b.text, b.notes and b.bad, with the helper's own
  // memos.
  using Format = std::function<void(ListBatch& b, HelperMemos& memos)>;

  // Starts up to `helpers` threads that format with `format` and write to
  // `out` (which the caller does not touch until Finish has returned).
  ListPipeline(int helpers, Format format, Writer& out);
  ~ListPipeline();  // Finish, if the caller did not
  ListPipeline(const ListPipeline&) = delete;
  ListPipeline& operator=(const ListPipeline&) = delete;

  int started() const { return static_cast<int>(threads_.size()); }

  // The batch to fill next, empty; waits until its slot's last batch is
  // written.
  ListBatch& Fill();
  // Hands the filled batch to the helpers.  False once a write has failed.
  bool Submit();
  // Waits until every batch handed on is written, then stops the helpers.
  // Returns whether a record of any batch was bad.
  bool Finish();

 private:
  struct Slot {
    ListBatch batch;
    long seq = -1;  // the batch's place in the output; -1 free
  };
  struct Seat {
    ListPipeline* pipeline;
    std::unique_ptr<HelperMemos> memo;
  };
  static void* Run(void* seat);
  void Serve(HelperMemos& memo);
  void WriteOut(ListBatch& b);

  Format format_;
  Writer& out_;
  std::vector<Slot> slots_;
  std::vector<Seat> seats_;  // its size never changes once threads run
  std::vector<pthread_t> threads_;
  std::mutex mu_;
  std::condition_variable work_, written_;
  long filled_ = 0;      // batches handed on
  long taken_ = 0;       // batches a helper has begun
  long next_write_ = 0;  // the batch whose turn it is to be written
  bool quit_ = false;
  bool failed_ = false;
  bool bad_ = false;
  bool finished_ = false;
};

// The most helpers a list's export starts (see os/processors.h), and the
// address space kept for the main thread and taken by each helper beside
// its stack and heap arena, where a limit is set (ThreadsWithinAddressLimit).
inline constexpr int kMaxListHelpers = 6;
inline constexpr std::size_t kListMainReserve = std::size_t{64} << 20;
inline constexpr std::size_t kListHelperBytes = std::size_t{16} << 20;

}  // namespace zeeman
