#include "cli/list_pipeline.h"

#include <utility>

#include "os/processors.h"

namespace zeeman {

ListPipeline::ListPipeline(int helpers, Format format, Writer& out)
    : format_(std::move(format)), out_(out) {
  seats_.reserve(static_cast<std::size_t>(helpers > 0 ? helpers : 0));
  for (int i = 0; i < helpers; ++i) seats_.push_back({this, std::make_unique<HelperMemos>()});
  threads_ = StartHelperThreads(seats_, Run);
  seats_.resize(threads_.size());
  slots_.resize(threads_.empty() ? 0 : 2 * threads_.size() + 1);
}

ListPipeline::~ListPipeline() { (void)Finish(); }

void* ListPipeline::Run(void* seat) {
  Seat& s = *static_cast<Seat*>(seat);
  s.pipeline->Serve(*s.memo);
  return nullptr;
}

ListBatch& ListPipeline::Fill() {
  Slot& slot = slots_[static_cast<std::size_t>(filled_) % slots_.size()];
  std::unique_lock<std::mutex> lock(mu_);
  written_.wait(lock, [&] { return slot.seq < 0; });
  lock.unlock();
  slot.batch.records.clear();
  slot.batch.text.clear();
  slot.batch.notes.clear();
  slot.batch.bad = false;
  return slot.batch;
}

bool ListPipeline::Submit() {
  Slot& slot = slots_[static_cast<std::size_t>(filled_) % slots_.size()];
  bool going;
  {
    std::lock_guard<std::mutex> lock(mu_);
    slot.seq = filled_++;
    going = !failed_;
  }
  work_.notify_one();
  return going;
}

bool ListPipeline::Finish() {
  if (finished_) return bad_;
  finished_ = true;
  {
    std::unique_lock<std::mutex> lock(mu_);
    written_.wait(lock, [&] { return next_write_ == filled_; });
    quit_ = true;
  }
  work_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
  return bad_;
}

// Written whole, standard error's lines first, as a batch's records say
// their errors before their text goes out.
void ListPipeline::WriteOut(ListBatch& b) {
  if (failed_) return;
  if (!b.notes.empty()) WriteStderr(b.notes);
  Write(out_, b.text);
}

void ListPipeline::Serve(HelperMemos& memo) {
  for (;;) {
    Slot* slot;
    long seq;
    {
      std::unique_lock<std::mutex> lock(mu_);
      work_.wait(lock, [&] { return quit_ || taken_ < filled_; });
      if (taken_ == filled_) return;  // quit, and nothing is left
      seq = taken_++;
      slot = &slots_[static_cast<std::size_t>(seq) % slots_.size()];
    }
    format_(slot->batch, memo);
    slot->batch.records.clear();  // here, not on the reading thread
    std::unique_lock<std::mutex> lock(mu_);
    written_.wait(lock, [&] { return next_write_ == seq; });
    // Its turn: nobody else writes until next_write_ moves on, so the
    // writing needs no lock.
    lock.unlock();
    WriteOut(slot->batch);
    lock.lock();
    failed_ = failed_ || WriteFailed(out_);
    bad_ = bad_ || slot->batch.bad;
    slot->seq = -1;
    ++next_write_;
    lock.unlock();
    written_.notify_all();
  }
}

}  // namespace zeeman
