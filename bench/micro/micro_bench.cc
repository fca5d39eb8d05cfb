// Micro-benchmarks of the pieces the report pass runs per transition: the
// number formats, the designation parser and the two pattern routines.  The
// inputs are the values a report of every LS-allowed transition (2S+1 up to
// 10, L up to 8) actually formats, so the figures are per report call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/irunge.h"
#include "core/lande.h"
#include "field/paschen_back.h"
#include "core/level.h"
#include "core/runge.h"
#include "text/numfmt.h"

namespace zeeman {
namespace {

struct Level {
  Real J, L, S, G;
  TFrac F;
};

struct Transition {
  Level lo, up;
};

std::vector<Level> AllLevels() {
  std::vector<Level> out;
  for (int mult = 1; mult <= 10; ++mult) {
    for (int l = 0; l <= 8; ++l) {
      const int twice_s = mult - 1;
      const int first = 2 * l > twice_s ? 2 * l - twice_s : twice_s - 2 * l;
      for (int twice_j = first; twice_j <= 2 * l + twice_s; twice_j += 2) {
        Level v{twice_j / 2.0, Real(l), twice_s / 2.0, 0, {0, 1}};
        const Result<Real> G = LandeG(v.J, v.L, v.S);
        const Result<TFrac> F = LandeFrac(v.J, v.L, v.S);
        if (G.ok() && F.ok()) {
          v.G = *G;
          v.F = *F;
          out.push_back(v);
        }
      }
    }
  }
  return out;
}

const std::vector<Transition>& AllTransitions() {
  static const std::vector<Transition> all = [] {
    std::vector<Transition> out;
    const std::vector<Level> levels = AllLevels();
    for (const Level& a : levels) {
      for (const Level& b : levels) {
        if (a.S != b.S || a.L - b.L > 1 || b.L - a.L > 1) continue;
        if (a.J - b.J > 1 || b.J - a.J > 1 || (a.J == 0 && b.J == 0)) continue;
        out.push_back({a, b});
      }
    }
    return out;
  }();
  return all;
}

// The designations of all levels, as the generator writes them.
const std::vector<std::string>& AllDesignations() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    const char* letters = "SPDFGHIKL";
    for (const Level& v : AllLevels()) {
      char d[11];
      const int mult = static_cast<int>(2 * v.S + 1);
      const int twice_j = static_cast<int>(2 * v.J);
      std::string j = twice_j % 2 ? std::to_string(twice_j) + "/2"
                                  : std::to_string(twice_j / 2) + "  ";
      std::string m = std::to_string(mult);
      std::string s = "  " + std::string(2 - m.size(), ' ') + m +
                      letters[static_cast<int>(v.L)] + " " +
                      std::string(4 - j.size(), ' ') + j;
      s.copy(d, 10);
      out.emplace_back(d, 10);
    }
    return out;
  }();
  return all;
}

void BM_FormatFixed_J(benchmark::State& state) {
  char buf[kNumTextMax];
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed(buf, (i++ % 26) * 0.5, 4, 1));
  }
}
BENCHMARK(BM_FormatFixed_J);

void BM_FormatFixed_Geff(benchmark::State& state) {
  std::vector<Real> values;
  for (const Transition& t : AllTransitions()) {
    values.push_back(t.lo.G * 0.75 + t.up.G * 0.25);
  }
  char buf[kNumTextMax];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed(buf, values[i], 7, 3));
    if (++i == values.size()) i = 0;
  }
}
BENCHMARK(BM_FormatFixed_Geff);

void BM_FormatInt(benchmark::State& state) {
  char buf[kNumTextMax];
  std::int64_t v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatInt(buf, v, 5));
    v = (v * 37 + 11) % 20000 - 5000;
  }
}
BENCHMARK(BM_FormatInt);

void BM_FormatSci(benchmark::State& state) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> dist(-10.0, 10.0);
  std::vector<double> values(4096);
  for (double& v : values) v = dist(rng);
  char buf[kNumTextMax];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatSci(buf, values[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_FormatSci);

void BM_ParseLevel(benchmark::State& state) {
  const std::vector<std::string>& all = AllDesignations();
  std::size_t i = 0;
  Real J, L, S;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseLevel(all[i], J, L, S));
    if (++i == all.size()) i = 0;
  }
}
BENCHMARK(BM_ParseLevel);

void BM_SetRUNGE(benchmark::State& state) {
  const std::vector<Transition>& all = AllTransitions();
  std::size_t i = 0;
  static TRunge pattern;
  PatternNotes notes;
  for (auto _ : state) {
    const Transition& t = all[i];
    notes.Clear();
    benchmark::DoNotOptimize(SetRUNGE(pattern, t.lo.J, t.lo.G, t.up.J, t.up.G, notes));
    benchmark::ClobberMemory();
    if (++i == all.size()) i = 0;
  }
}
BENCHMARK(BM_SetRUNGE);

void BM_SetIRUNGE(benchmark::State& state) {
  const std::vector<Transition>& all = AllTransitions();
  std::size_t i = 0;
  static TIRunge pattern;
  PatternNotes notes;
  for (auto _ : state) {
    const Transition& t = all[i];
    notes.Clear();
    benchmark::DoNotOptimize(SetIRUNGE(pattern, t.lo.J, t.up.J, t.lo.F, t.up.F, notes));
    benchmark::ClobberMemory();
    if (++i == all.size()) i = 0;
  }
}
BENCHMARK(BM_SetIRUNGE);

}  // namespace
}  // namespace zeeman

// A field sweep of one line, Fe I a5D4 - z5F*5, over 1,000 fields from 0 to
// 100 kG: both terms solved and the line's components at every field.
namespace zeeman {
namespace {

void BM_SweepLine(benchmark::State& state) {
  const LsTerm lower{4, 4, {978.074, 888.132, 704.007, 415.933, 0}};
  const LsTerm upper{6, 4, {27666.346, 27559.581, 27394.688, 27166.817, 26874.548}};
  std::vector<double> fields;
  for (int i = 0; i < 1000; ++i) fields.push_back(100.0 * i);
  for (auto _ : state) {
    Result<FieldSweep> sweep = SweepLine(lower, upper, Rat{4, 1}, Rat{5, 1}, fields, 2);
    benchmark::DoNotOptimize(sweep);
  }
}
BENCHMARK(BM_SweepLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeeman

BENCHMARK_MAIN();
