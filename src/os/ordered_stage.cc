#include "os/ordered_stage.h"

#include "os/processors.h"

namespace zeeman {

int StageHelpers(int asked, int most, std::size_t reserve, std::size_t each) {
  return ThreadsWithinAddressLimit(HelperThreads(asked, most), reserve, each);
}

std::size_t StageSlots(int helpers) {
  return helpers > 0 ? 2 * static_cast<std::size_t>(helpers + 1) + 1 : 1;
}

StageCore::StageCore(int helpers, std::size_t slots, WriteOn where, Work& work)
    : work_(work), where_(where), done_(slots, 0) {
  seats_.reserve(static_cast<std::size_t>(helpers > 0 ? helpers : 0));
  for (int i = 1; i <= helpers; ++i) seats_.push_back({this, i});
  threads_ = StartHelperThreads(seats_, Run);
  seats_.resize(threads_.size());
}

StageCore::~StageCore() { (void)Finish(); }

void* StageCore::Run(void* seat) {
  Seat& s = *static_cast<Seat*>(seat);
  s.stage->Serve(s.seat);
  return nullptr;
}

// Whether a batch handed on waits for a thread to compute it; passes over
// those handed on computed (which may be written already).
bool StageCore::Untaken() {
  if (taken_ < written_) taken_ = written_;
  while (taken_ < filled_ && done_[SlotOf(taken_)]) ++taken_;
  return taken_ < filled_;
}

// Computes the first untaken batch (Untaken() was true) without the lock;
// after a failed write it is only marked done, as nothing more is written.
void StageCore::ComputeTaken(std::unique_lock<std::mutex>& lock, int seat) {
  const std::size_t slot = SlotOf(taken_++);
  if (!failed_) {
    lock.unlock();
    work_.ComputeSlot(slot, seat);
    lock.lock();
  }
  done_[slot] = 1;
}

bool StageCore::CanWrite() const {
  return !writing_ && written_ < filled_ && done_[SlotOf(written_)];
}

// Writes the batches whose turn it is and that are computed, one after the
// other; only one thread at a time does (writing_), and it writes without
// the lock.
void StageCore::WriteReady(std::unique_lock<std::mutex>& lock) {
  if (!CanWrite()) return;
  writing_ = true;
  do {
    const std::size_t slot = SlotOf(written_);
    if (!failed_) {
      lock.unlock();
      const bool ok = work_.WriteSlot(slot);
      lock.lock();
      failed_ = !ok;
    }
    done_[slot] = 0;
    ++written_;
  } while (written_ < filled_ && done_[SlotOf(written_)]);
  writing_ = false;
  progress_.notify_one();  // a slot is free: the main thread may wait for it
}

// The main thread until `until()`: it writes what is ready when the writes
// are its own or nobody else's at the moment, else computes a batch no
// helper has begun, else waits for a helper.
template <class Until>
void StageCore::WorkUntil(std::unique_lock<std::mutex>& lock, Until until) {
  while (!until()) {
    if (CanWrite()) {
      WriteReady(lock);
    } else if (Untaken()) {
      ComputeTaken(lock, 0);
    } else {
      progress_.wait(lock);
    }
  }
}

std::size_t StageCore::Next() {
  std::unique_lock<std::mutex> lock(mu_);
  if (where_ == WriteOn::kMain) WriteReady(lock);
  const auto slots = static_cast<long>(done_.size());
  WorkUntil(lock, [&] { return filled_ - written_ < slots; });
  return SlotOf(filled_);
}

bool StageCore::Submit(bool computed) {
  std::unique_lock<std::mutex> lock(mu_);
  done_[SlotOf(filled_)] = computed ? 1 : 0;
  ++filled_;
  if (threads_.empty()) {
    WorkUntil(lock, [&] { return written_ == filled_; });
  } else if (computed) {
    if (where_ == WriteOn::kInTurn) WriteReady(lock);
  } else if (sleeping_ > 0 && filled_ - taken_ > helpers() - sleeping_) {
    // A helper is woken only for more batches than those awake will take
    // up when they are done: a wake costs the main thread a system call.
    lock.unlock();
    work_ready_.notify_one();
    lock.lock();
  }
  return !failed_;
}

bool StageCore::Finish() {
  std::unique_lock<std::mutex> lock(mu_);
  if (finished_) return !failed_;
  finished_ = true;
  WorkUntil(lock, [&] { return written_ == filled_; });
  quit_ = true;
  lock.unlock();
  work_ready_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
  return !failed_;
}

void StageCore::Serve(int seat) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    if (!quit_ && !Untaken()) {
      ++sleeping_;
      work_ready_.wait(lock, [&] { return quit_ || Untaken(); });
      --sleeping_;
    }
    if (!Untaken()) return;  // quit, and nothing is left
    const long seq = taken_;
    ComputeTaken(lock, seat);
    if (where_ == WriteOn::kInTurn) {
      WriteReady(lock);
    } else if (seq == written_) {
      progress_.notify_one();  // the batch the main thread writes next
    }
  }
}

}  // namespace zeeman
