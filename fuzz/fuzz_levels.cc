// Fuzz target: the levels tables (--levels), the --energies texts and the
// terms in a field that they feed.
//
// The first byte picks what the rest is:
//   0: a levels table's text: the rows come in line order, inside the text,
//      with finite energies and factors; the table's terms take only LS
//      symbols and whole or half-whole J; reading it twice gives the same;
//   1: an --energies text: where it is taken, its term has one energy per
//      J and no other;
//   2: a term from the bytes (2L <= 16, 2S <= 10, energies and a field as
//      raw doubles): every block's eigenvalues sum to its trace, every
//      state's amplitudes have norm 1, and a line to the S term (where the
//      spins agree) sums to 1 per dM at B = 0 and is conserved over the
//      term's lines at the field, weighted as at B = 0.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "core/constants.h"
#include "field/paschen_back.h"
#include "sources/field_regime.h"
#include "sources/levels_file.h"

namespace zeeman {
namespace {

void Table(std::string_view text) {
  Result<std::vector<LevelsRow>> rows = ParseLevelsText(text);
  if (rows.ok()) {
    long lines = 1;
    for (char c : text) lines += c == '\n';
    long last = 0;
    for (const LevelsRow& r : *rows) {
      FUZZ_CHECK(r.line > last && r.line <= lines);
      last = r.line;
      FUZZ_CHECK(!r.energy || std::isfinite(*r.energy));
      FUZZ_CHECK(!r.lande || std::isfinite(*r.lande));
    }
  }
  RegimeOptions a, b;
  const bool ok = AddLevelsText(text, a).ok();
  FUZZ_CHECK(ok == rows.ok());
  FUZZ_CHECK(AddLevelsText(text, b).ok() == ok);
  FUZZ_CHECK(a.levels.size() == b.levels.size());
  for (const auto& [key, levels] : a.levels) {
    const std::string_view symbol = std::string_view(key).substr(key.rfind('\x1f') + 1);
    FUZZ_CHECK(TermSymbolKey(symbol) == symbol);
    for (const auto& [twice_J, e] : levels.energy) FUZZ_CHECK(twice_J >= 0 && std::isfinite(e));
  }
}

void Energies(std::string_view text) {
  RegimeOptions o;
  if (!AddEnergiesText(text, o).ok()) return;
  FUZZ_CHECK(o.command.size() == 1);
  const std::string& key = o.command.begin()->first;
  const TermLevels& t = o.command.begin()->second;
  const int mult = std::stoi(key);
  const int L = static_cast<int>(std::string_view("SPDFGHIKLMNOQRTUV").find(key.back()));
  FUZZ_CHECK(L >= 0);
  FUZZ_CHECK(static_cast<int>(t.energy.size()) == JCount(2 * L, mult - 1));
  FUZZ_CHECK(t.energy.begin()->first == std::abs(2 * L - (mult - 1)));
}

double TakeDouble(const std::uint8_t*& data, std::size_t& size) {
  double v = 0;
  if (size >= sizeof v) {
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    size -= sizeof v;
  }
  return v;
}

void Term(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  LsTerm t;
  t.twice_L = 2 * (data[0] % 9);
  t.twice_S = data[1] % 11;
  data += 2;
  size -= 2;
  const double field = std::fabs(TakeDouble(data, size));
  bool finite = true;
  for (int k = 0; k < JCount(t.twice_L, t.twice_S); ++k) {
    double e = TakeDouble(data, size);
    if (std::isfinite(e)) e = std::fmod(e, 1e6);
    finite = finite && std::isfinite(e);
    t.energy.push_back(e);
  }
  const double B = std::isfinite(field) && field < 1e9 ? field : 1;
  const Result<TermInField> solved = SolveTerm(t, B, 2);
  FUZZ_CHECK(solved.ok() == finite);
  if (!solved.ok()) return;
  for (const FieldState& s : solved->states) {
    double norm = 0;
    for (double a : s.uncoupled) norm += a * a;
    FUZZ_CHECK(std::fabs(norm - 1) < 1e-9);
  }
  double scale = 1;
  for (double e : t.energy) scale = std::max(scale, std::fabs(e));
  scale += kLorentzWavenumber * B * (t.twice_L + t.twice_S);
  for (int tM = -(t.twice_L + t.twice_S); tM <= t.twice_L + t.twice_S; tM += 2) {
    const Result<BlockValues> block = TermBlock(t, tM, B, 2);
    FUZZ_CHECK(block.ok());
    double sum = 0;
    for (double v : block->values) sum += v;
    FUZZ_CHECK(std::fabs(sum - block->trace) <= 1e-9 * scale * static_cast<double>(block->values.size()));
  }
  // The lines from the S term of the same spin (L = 1 only reaches P).
  if (t.twice_L != 2) return;
  const LsTerm s{0, t.twice_S, {0}};
  const Result<TermInField> lower = SolveTerm(s, B, 2), zero_lower = SolveTerm(s, 0, 2);
  const Result<TermInField> zero = SolveTerm(t, 0, 2);
  FUZZ_CHECK(lower.ok() && zero_lower.ok() && zero.ok());
  double total[3] = {0, 0, 0};
  const Rat Jl = RatHalves(t.twice_S);
  for (int k = 0; k < JCount(t.twice_L, t.twice_S); ++k) {
    const Rat Ju = RatHalves(std::abs(t.twice_L - t.twice_S) + 2 * k);
    const Result<FieldLine> at_zero = MultipletLine(*zero_lower, *zero, Jl, Ju);
    if (!at_zero.ok()) continue;
    FUZZ_CHECK(!GroupSumsDiffer(*at_zero));
    const Result<FieldLine> at_field = MultipletLine(*lower, *solved, Jl, Ju);
    FUZZ_CHECK(at_field.ok());
    const double weight = 2 * RatToDouble(Ju) + 1;  // S -> P: the line's share
    for (int g = 0; g < 3; ++g) total[g] += weight * at_field->group_sum[static_cast<std::size_t>(g)];
  }
  if (t.twice_S == 0) return;
  const double all = 3.0 * (t.twice_S + 1);  // the sum of the weights 2Ju + 1
  for (double v : total) FUZZ_CHECK(std::fabs(v - all) < 1e-6 * all);
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: zeeman::Table(text); break;
    case 1: zeeman::Energies(text); break;
    default: zeeman::Term(data + 1, size - 1); break;
  }
  return 0;
}
