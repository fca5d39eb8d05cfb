// The ordered stage: the writes in the order the batches were handed on
// however long each takes, with any number of helpers and either place of
// writing; a slot handed out again only once written; a failed write that
// stops it; the main thread computing while it would wait; helpers that
// take no signal.
#include "os/ordered_stage.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zeeman {
namespace {

struct Piece {
  long n = -1;           // the batch's place in the input; -1 never filled
  bool by_caller = false;  // handed on computed
  bool written = true;     // as the stage gives a slot out first
  std::string text;
};

// The text of batch n, and how long it takes: the first of every seven
// long, so that later batches overtake it.
std::string TextOf(long n) { return "batch " + std::to_string(n) + "\n"; }
void Work(long n) {
  if (n % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(1500));
}

// What a run saw going wrong, from any thread.
struct Faults {
  std::atomic<bool> overlapping_writes{false}, write_off_main{false}, computed_twice{false},
      seat_shared{false}, seat_on_wrong_thread{false}, slot_unwritten{false};
};

struct Case {
  int helpers;
  WriteOn where;
};

const Case kCases[] = {
    {0, WriteOn::kMain}, {1, WriteOn::kMain}, {2, WriteOn::kMain}, {6, WriteOn::kMain},
    {0, WriteOn::kInTurn}, {1, WriteOn::kInTurn}, {2, WriteOn::kInTurn}, {6, WriteOn::kInTurn},
};

TEST(OrderedStage, WritesInOrderWhateverEachBatchTakes) {
  constexpr long kBatches = 150;
  std::string want;
  for (long n = 0; n < kBatches; ++n) want += TextOf(n);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.helpers << " helpers, writes "
                                      << (c.where == WriteOn::kMain ? "on main" : "in turn"));
    const pthread_t main_thread = pthread_self();
    Faults f;
    std::atomic<bool> in_write{false};
    std::vector<std::atomic<bool>> seat_busy(static_cast<std::size_t>(c.helpers) + 1);
    std::string out;
    OrderedStage<Piece> stage(
        c.helpers, c.where,
        [&](Piece& b, int seat) {
          if (seat_busy[static_cast<std::size_t>(seat)].exchange(true)) f.seat_shared = true;
          if ((seat == 0) != (pthread_equal(pthread_self(), main_thread) != 0))
            f.seat_on_wrong_thread = true;
          if (b.by_caller || !b.text.empty()) f.computed_twice = true;
          Work(b.n);
          b.text = TextOf(b.n);
          seat_busy[static_cast<std::size_t>(seat)] = false;
        },
        [&](Piece& b) {
          if (in_write.exchange(true)) f.overlapping_writes = true;
          if (c.where == WriteOn::kMain && !pthread_equal(pthread_self(), main_thread))
            f.write_off_main = true;
          out += b.text;
          b.written = true;
          in_write = false;
          return true;
        });
    EXPECT_EQ(stage.helpers(), c.helpers);
    for (long n = 0; n < kBatches; ++n) {
      Piece& b = stage.Next();
      if (!b.written) f.slot_unwritten = true;
      b = Piece{n, n % 5 == 3, false, {}};
      // Every fifth batch the caller computes itself, as a batch too small
      // to hand to a helper.
      if (b.by_caller) b.text = TextOf(n);
      EXPECT_TRUE(stage.Submit(b.by_caller));
    }
    EXPECT_TRUE(stage.Finish());
    EXPECT_EQ(out, want);
    EXPECT_FALSE(f.overlapping_writes);
    EXPECT_FALSE(f.write_off_main);
    EXPECT_FALSE(f.computed_twice);
    EXPECT_FALSE(f.seat_shared);
    EXPECT_FALSE(f.seat_on_wrong_thread);
    EXPECT_FALSE(f.slot_unwritten) << "a slot was given out before its batch was written";
  }
}

TEST(OrderedStage, AFailedWriteStopsIt) {
  constexpr long kFailsAt = 10;
  std::string want;
  for (long n = 0; n <= kFailsAt; ++n) want += TextOf(n);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.helpers << " helpers");
    std::string out;
    OrderedStage<Piece> stage(
        c.helpers, c.where,
        [](Piece& b, int) {
          Work(b.n);
          b.text = TextOf(b.n);
        },
        [&](Piece& b) {
          out += b.text;
          return b.n != kFailsAt;
        });
    // The reader learns of the failure by the time the failed batch's slot
    // comes round again.
    const long most = kFailsAt + 1 + static_cast<long>(StageSlots(c.helpers));
    long n = 0;
    for (bool going = true; going && n < 1000; ++n) {
      stage.Next() = Piece{n, false, false, {}};
      going = stage.Submit();
    }
    EXPECT_LE(n, most);
    EXPECT_FALSE(stage.Finish());
    EXPECT_EQ(out, want) << "nothing is written after the failed write";
  }
}

// With one helper that is slow, the main thread computes the batches it
// would otherwise wait for.
TEST(OrderedStage, TheMainThreadComputesWhileItWouldWait) {
  for (const WriteOn where : {WriteOn::kMain, WriteOn::kInTurn}) {
    std::atomic<bool> main_computed{false};
    std::string out;
    OrderedStage<Piece> stage(
        1, where,
        [&](Piece& b, int seat) {
          if (seat == 0) main_computed = true;
          else std::this_thread::sleep_for(std::chrono::milliseconds(1));
          b.text = TextOf(b.n);
        },
        [&](Piece& b) {
          out += b.text;
          return true;
        });
    ASSERT_EQ(stage.helpers(), 1);
    std::string want;
    for (long n = 0; n < 40; ++n) {
      stage.Next() = Piece{n, false, false, {}};
      stage.Submit();
      want += TextOf(n);
    }
    EXPECT_TRUE(stage.Finish());
    EXPECT_EQ(out, want);
    EXPECT_TRUE(main_computed);
  }
}

TEST(OrderedStage, HelpersTakeNoSignal) {
  static const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP,
                                 SIGWINCH, SIGALRM, SIGCHLD, SIGUSR1, SIGCONT};
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &before), 0);
  const pthread_t main_thread = pthread_self();
  std::atomic<bool> helper_computed{false}, open_to_signal{false};
  {
    OrderedStage<Piece> stage(
        3, WriteOn::kInTurn,
        [&](Piece& b, int) {
          if (!pthread_equal(pthread_self(), main_thread)) {
            helper_computed = true;
            sigset_t mask;
            pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            for (const int sig : kSignals)
              if (!sigismember(&mask, sig)) open_to_signal = true;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          b.text = TextOf(b.n);
        },
        [](Piece&) { return true; });
    for (long n = 0; n < 30; ++n) {
      stage.Next() = Piece{n, false, false, {}};
      stage.Submit();
    }
    stage.Finish();
  }
  EXPECT_TRUE(helper_computed);
  EXPECT_FALSE(open_to_signal);
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &after), 0);
  for (const int sig : kSignals) {
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig))
        << "the main thread's mask changed for signal " << sig;
  }
}

}  // namespace
}  // namespace zeeman
