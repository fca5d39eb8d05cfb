// The export of a line list on helper threads: the main thread reads and
// parses, the ordered stage (os/ordered_stage.h) turns batches of records
// into text and writes them out in the order they were read, each on the
// thread that finishes it in its turn.
//
// Contract:
//  - the bytes written to the writer and the lines given to standard error,
//    each in its order, are those of formatting every batch on one thread,
//    one after the other, whatever the number of helpers and however their
//    work interleaves (a batch is written whole, and only after the one
//    before it);
//  - at most two batches per thread that formats and one more are in hand
//    at a time, so the memory does not grow with the input: Fill waits for
//    a slot whose batch is written, and formats a batch meanwhile when one
//    waits for a thread (the reading thread takes its share);
//  - once a write fails, nothing more is written (nor said on standard
//    error); Submit tells it, so the reader can stop at once;
//  - the helpers take no signal (the break key and the end signals stay the
//    main thread's); a helper that cannot be started is done without, and
//    started() == 0 means the caller formats on its own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/writer.h"
#include "sinks/csv_sink.h"
#include "sinks/json_sink.h"
#include "sources/line_builder.h"
#include "os/ordered_stage.h"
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
  long swapped = 0;                 // lines whose listed factors look swapped
  long coupling_g = 0;              // lines with a level of its coupling's factor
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
  // Turns b.records into b.text, b.notes and b.bad, with the memo of the
  // thread that runs it (a memo is one thread's).
  using Format = std::function<void(ListBatch& b, HelperMemos& memo)>;

  // Starts up to `helpers` threads that format with `format` and write to
  // `out` (which the caller does not touch until Finish has returned).
  ListPipeline(int helpers, Format format, Writer& out);
  ~ListPipeline();  // Finish, if the caller did not
  ListPipeline(const ListPipeline&) = delete;
  ListPipeline& operator=(const ListPipeline&) = delete;

  int started() const { return stage_.helpers(); }

  // The batch to fill next, empty; waits until its slot's last batch is
  // written.
  ListBatch& Fill();
  // Hands the filled batch on.  False once a write has failed.
  bool Submit() { return stage_.Submit(); }
  // Waits until every batch handed on is written, then stops the helpers.
  // Returns whether a record of any batch was bad.
  bool Finish();
  // The lines of the batches written whose listed factors look swapped.
  long swapped() const { return swapped_; }
  // Those with a level whose factor is its coupling's, not the list's.
  long coupling_g() const { return coupling_g_; }

 private:
  Format format_;
  Writer& out_;
  std::vector<std::unique_ptr<HelperMemos>> memos_;  // one a seat of the stage
  bool bad_ = false;  // the writing's: the stage writes one batch at a time
  long swapped_ = 0;  // the writing's too
  long coupling_g_ = 0;
  OrderedStage<ListBatch> stage_;  // last: its threads use the members above
};

// The most helpers a list's export starts (see os/processors.h), and the
// address space kept for the main thread and taken by each helper beside
// its stack and heap arena, where a limit is set (ThreadsWithinAddressLimit).
inline constexpr int kMaxListHelpers = 6;
inline constexpr std::size_t kListMainReserve = std::size_t{64} << 20;
inline constexpr std::size_t kListHelperBytes = std::size_t{16} << 20;

}  // namespace zeeman
