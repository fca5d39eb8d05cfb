#include "cli/list_pipeline.h"

#include <utility>

#include "cli/line_loop.h"

namespace zeeman {

namespace {

std::vector<std::unique_ptr<HelperMemos>> SeatMemos(int helpers) {
  std::vector<std::unique_ptr<HelperMemos>> memos;
  for (int seat = 0; seat <= helpers; ++seat) memos.push_back(std::make_unique<HelperMemos>());
  return memos;
}

}  // namespace

ListPipeline::ListPipeline(int helpers, Format format, Writer& out)
    : format_(std::move(format)),
      out_(out),
      memos_(SeatMemos(helpers)),
      stage_(
          helpers, WriteOn::kInTurn,
          [this](ListBatch& b, int seat) {
            format_(b, *memos_[static_cast<std::size_t>(seat)]);
            b.records.clear();  // here, not on the reading thread
          },
          // Written whole, standard error's lines first, as a batch's
          // records say their errors before their text goes out.
          [this](ListBatch& b) {
            if (!b.notes.empty()) WriteStderr(b.notes);
            Write(out_, b.text);
            EndAtRecordBoundary(out_);  // a signal ends the export here, after whole records
            bad_ = bad_ || b.bad;
            swapped_ += b.swapped;
            coupling_g_ += b.coupling_g;
            return !WriteFailed(out_);
          }) {}

ListPipeline::~ListPipeline() { (void)Finish(); }

ListBatch& ListPipeline::Fill() {
  ListBatch& b = stage_.Next();
  b.records.clear();
  b.text.clear();
  b.notes.clear();
  b.bad = false;
  b.swapped = 0;
  b.coupling_g = 0;
  return b;
}

bool ListPipeline::Finish() {
  (void)stage_.Finish();
  return bad_;
}

}  // namespace zeeman
