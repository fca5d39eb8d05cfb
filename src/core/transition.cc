#include "core/transition.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "core/irunge.h"
#include "core/lande.h"
#include "core/runge.h"

namespace zeeman {

LevelFactor FactorOf(Real J, Real L, Real S) {
  LevelFactor f;
  const Result<Real> g = LandeG(J, L, S);
  if (!g.ok()) return f;  // G stays kNoFactor
  f.G = *g;
  f.F = *LandeFrac(J, L, S);  // a level with a Real factor has its fraction
  f.ok = true;
  return f;
}

void ComputeTransition(const Transition& t, TransitionRecord& out) {
  // Without a row the exact pattern is SetIRUNGE's, ordered, and the
  // effective g CalcGEff's: the reference the memo's way is compared with.
  ComputeTransition(t, FactorOf(t.JL, t.LL, t.SL), FactorOf(t.JU, t.LU, t.SU), nullptr, out);
}

namespace {

constexpr int kMemoTwiceS = 98, kMemoL = 8;
constexpr int kMemoJs = 2 * kMemoL + 1;  // J from |L - S| to L + S
static_assert(kLevelPlaces == (kMemoTwiceS + 1) * (kMemoL + 1) * kMemoJs);

}  // namespace

// Whole numbers are tested by converting back: within the ranges checked
// first, the conversion to int is exact for them and truncates the others.
int LevelPlace(Real J, Real L, Real S) {
  if (!(S >= 0 && 2 * S <= kMemoTwiceS && L >= 0 && L <= kMemoL)) return -1;
  const int twice_s = static_cast<int>(2 * S);
  const int l = static_cast<int>(L);
  if (twice_s != 2 * S || l != L) return -1;
  const Real low = L < S ? S - L : L - S;
  const Real d = J - low;
  const Real span = 2 * (L < S ? L : S);
  if (!(d >= 0 && d <= span)) return -1;
  const int j = static_cast<int>(d);
  if (j != d) return -1;
  return (twice_s * (kMemoL + 1) + l) * kMemoJs + j;
}

// A place holds the factor's bits and its fraction's members packed in one
// word (numerator low, denominator high); a word of 0 is a place not made
// yet, a denominator of kNoFraction a level without a factor (a fraction
// of LandeFrac has neither: its members fit 32 bits for every level with a
// place, and its denominator is never 0).  Threads that share the memo
// reach the words through atomic_ref: the factor's bits are stored before
// the fraction's word is released, and read only after it was acquired;
// two threads that make one place store the same words.
struct FactorMemo::Place {
  std::uint64_t g_bits;
  std::uint64_t fraction;
};

namespace {

constexpr std::int32_t kNoFraction = INT32_MIN;
bool Fits32(std::int64_t v) { return v > INT32_MIN && v <= INT32_MAX; }

std::uint64_t Pack(std::int32_t num, std::int32_t den) {
  return static_cast<std::uint32_t>(num) |
         std::uint64_t{static_cast<std::uint32_t>(den)} << 32;
}

std::int32_t Low(std::uint64_t w) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)); }
std::int32_t High(std::uint64_t w) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(w >> 32));
}

}  // namespace

FactorMemo::FactorMemo()
    : places_(static_cast<Place*>(std::calloc(kLevelPlaces, sizeof(Place)))) {
  static_assert(sizeof(Place) == 16);
  static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
}

FactorMemo::~FactorMemo() { std::free(places_); }

LevelFactor FactorMemo::Of(Real J, Real L, Real S) const {
  const int i = places_ == nullptr ? -1 : LevelPlace(J, L, S);
  if (i < 0) return FactorOf(J, L, S);
  Place& p = places_[i];
  std::atomic_ref<std::uint64_t> fraction(p.fraction), g_bits(p.g_bits);
  std::uint64_t word = fraction.load(std::memory_order_acquire);
  if (word == 0) {
    const LevelFactor f = FactorOf(J, L, S);
    if (!f.ok) {
      word = Pack(0, kNoFraction);
    } else if (Fits32(f.F.Num) && Fits32(f.F.Den)) {
      word = Pack(static_cast<std::int32_t>(f.F.Num), static_cast<std::int32_t>(f.F.Den));
    } else {
      return f;
    }
    g_bits.store(std::bit_cast<std::uint64_t>(f.G), std::memory_order_relaxed);
    fraction.store(word, std::memory_order_release);
    return f;
  }
  LevelFactor f;
  if (High(word) == kNoFraction) return f;
  f.ok = true;
  f.G = std::bit_cast<Real>(g_bits.load(std::memory_order_relaxed));
  f.F = {Low(word), High(word)};
  return f;
}

// The places are read in the order of the lines, which no two neighbours
// share: without a prefetch each Of of a level met long before waits for
// memory.
void FactorMemo::Prefetch(Real J, Real L, Real S) const {
  const int i = places_ == nullptr ? -1 : LevelPlace(J, L, S);
  if (i >= 0) __builtin_prefetch(&places_[i]);
}

void ComputeTransition(const Transition& t, TransitionRecord& out, PatternMemo& memo) {
  const LevelFactor lower = memo.factors.Of(t.JL, t.LL, t.SL);
  const LevelFactor upper = memo.factors.Of(t.JU, t.LU, t.SU);
  ComputeTransition(t, lower, upper, memo.rows.Find(t.JL, t.JU), out);
}

void ComputeTransition(const Transition& t, const LevelFactor& lower, const LevelFactor& upper,
                       const IRungeRow* row, TransitionRecord& out) {
  out.lower = lower;
  out.upper = upper;
  out.runge = false;
  out.exact_ok = false;
  out.geff = 0;
  out.row = nullptr;
  out.notes.Clear();
  // The real pattern decides only whether the exact one is computed; it
  // fails for kNoFactor, so both fractions are set after it.
  out.runge = CheckRUNGE(t.JL, out.lower.G, t.JU, out.upper.G, out.notes);
  if (!out.runge) return;
  out.exact_ok = SetOrderedIRUNGE(out.exact, t.JL, t.JU, out.lower.F, out.upper.F, row,
                                  out.notes, out.row);
  if (!out.exact_ok) return;
  if (out.row == nullptr || !GEffForThreeDecimals(out.exact, *out.row, out.geff)) {
    CalcGEff(out.exact, out.geff);
  }
}

}  // namespace zeeman
