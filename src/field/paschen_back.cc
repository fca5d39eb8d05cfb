#include "field/paschen_back.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

#include <Eigen/Dense>

#include "core/constants.h"

namespace zeeman {

namespace {

constexpr int kMaxTwiceL = 80;
constexpr int kMaxTwiceS = 100;

// ln n! for n up to what the Clebsch-Gordan sums of the allowed L and S need.
double LogFactorial(int n) {
  static const std::vector<double> table = [] {
    std::vector<double> t(512);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::lgamma(static_cast<double>(i) + 1);
    return t;
  }();
  return table[static_cast<std::size_t>(n)];
}

// <j1 m1 j2 m2 | J M>, every argument twice its value (Racah's sum).
double Clebsch(int j1, int m1, int j2, int m2, int J, int M) {
  if (m1 + m2 != M || std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(M) > J) return 0;
  if (J < std::abs(j1 - j2) || J > j1 + j2 || (j1 + j2 + J) % 2 != 0) return 0;
  if ((j1 + m1) % 2 != 0 || (j2 + m2) % 2 != 0 || (J + M) % 2 != 0) return 0;
  const int a = (j1 + j2 - J) / 2, b = (j1 - m1) / 2, c = (j2 + m2) / 2;
  const int d = (J - j2 + m1) / 2, e = (J - j1 - m2) / 2;
  const double head =
      0.5 * (std::log(J + 1.0) + LogFactorial((J + j1 - j2) / 2) + LogFactorial((J - j1 + j2) / 2) +
             LogFactorial(a) - LogFactorial((j1 + j2 + J) / 2 + 1) + LogFactorial((J + M) / 2) +
             LogFactorial((J - M) / 2) + LogFactorial(b) + LogFactorial((j1 + m1) / 2) +
             LogFactorial((j2 - m2) / 2) + LogFactorial(c));
  double sum = 0;
  const int k_from = std::max({0, -d, -e});
  const int k_to = std::min({a, b, c});
  for (int k = k_from; k <= k_to; ++k) {
    const double t = std::exp(head - LogFactorial(k) - LogFactorial(a - k) - LogFactorial(b - k) -
                              LogFactorial(c - k) - LogFactorial(d + k) - LogFactorial(e + k));
    sum += (k % 2 == 0) ? t : -t;
  }
  return sum;
}

// The coupling of one M block: column j (J = Jmin + j over the block's J)
// on the uncoupled states MS = -S ... S.
struct Block {
  int twice_M = 0;
  int first_j = 0;  // the index (from |L - S|) of the block's lowest J
  int size = 0;
  Eigen::MatrixXd coupling;  // (2S + 1) x size
  Eigen::VectorXd zeeman;    // ML + gs MS per uncoupled row, without gs: ML and MS apart
  Eigen::VectorXd ml, ms;
};

struct Basis {
  std::vector<Block> blocks;  // M = -(L + S) ... L + S
};

std::shared_ptr<const Basis> MakeBasis(int tL, int tS) {
  auto basis = std::make_shared<Basis>();
  const int jmin = std::abs(tL - tS), jmax = tL + tS;
  for (int tM = -jmax; tM <= jmax; tM += 2) {
    Block b;
    b.twice_M = tM;
    int lowest = std::max(jmin, std::abs(tM));
    if ((lowest - jmin) % 2 != 0) ++lowest;
    b.first_j = (lowest - jmin) / 2;
    b.size = (jmax - lowest) / 2 + 1;
    b.coupling = Eigen::MatrixXd::Zero(tS + 1, b.size);
    b.ml = Eigen::VectorXd::Zero(tS + 1);
    b.ms = Eigen::VectorXd::Zero(tS + 1);
    for (int r = 0; r <= tS; ++r) {
      const int tMS = -tS + 2 * r, tML = tM - tMS;
      b.ml(r) = tML / 2.0;
      b.ms(r) = tMS / 2.0;
      if (std::abs(tML) > tL) continue;
      for (int c = 0; c < b.size; ++c) {
        b.coupling(r, c) = Clebsch(tL, tML, tS, tMS, lowest + 2 * c, tM);
      }
    }
    basis->blocks.push_back(std::move(b));
  }
  return basis;
}

// The bases already made, by (2L, 2S): one thread's.
std::shared_ptr<const Basis> BasisOf(int tL, int tS) {
  thread_local std::map<std::pair<int, int>, std::shared_ptr<const Basis>> bases;
  auto& slot = bases[{tL, tS}];
  if (!slot) slot = MakeBasis(tL, tS);
  return slot;
}

Error CheckTerm(const LsTerm& t) {
  if (t.twice_L < 0 || t.twice_S < 0 || t.twice_L > kMaxTwiceL || t.twice_S > kMaxTwiceS ||
      t.twice_L % 2 != 0) {
    return ParseError("the term's L or S is out of range");
  }
  if (static_cast<int>(t.energy.size()) != JCount(t.twice_L, t.twice_S)) {
    return ParseError("the term's energies are not one per J");
  }
  for (double e : t.energy) {
    if (!std::isfinite(e)) return ParseError("an energy of the term is not a number");
  }
  return {};
}

// The energies relative to their first, so that the small differences keep
// their digits.
std::vector<double> Relative(const LsTerm& t) {
  std::vector<double> e(t.energy);
  const double base = e.empty() ? 0 : e[0];
  for (double& v : e) v -= base;
  return e;
}

// The block's Hamiltonian in the |J M> basis, in cm^-1.
Eigen::MatrixXd BlockMatrix(const Block& b, const std::vector<double>& rel, double u, double gs) {
  const Eigen::VectorXd diag = (b.ml + gs * b.ms) * u;
  Eigen::MatrixXd h = b.coupling.transpose() * diag.asDiagonal() * b.coupling;
  for (int c = 0; c < b.size; ++c) h(c, c) += rel[static_cast<std::size_t>(b.first_j + c)];
  return h;
}

// The block's J indices ordered by their zero-field energy (ties: lower J).
std::vector<int> ByEnergy(const Block& b, const std::vector<double>& rel) {
  std::vector<int> order(static_cast<std::size_t>(b.size));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return rel[static_cast<std::size_t>(b.first_j + x)] < rel[static_cast<std::size_t>(b.first_j + y)];
  });
  return order;
}

// The state's energy less E(J) of its label j: sum v_j'^2 (E(j') - E(j)) + u
// v.V.v, which keeps its digits where u is small against the fine
// structure (the eigenvalue less E(J) would lose them).
double Shift(const Block& b, const std::vector<double>& rel, double u, double gs, int j,
             const Eigen::VectorXd& v) {
  const double e_j = rel[static_cast<std::size_t>(b.first_j + j)];
  double fine = 0;
  for (int c = 0; c < b.size; ++c) {
    fine += v(c) * v(c) * (rel[static_cast<std::size_t>(b.first_j + c)] - e_j);
  }
  const Eigen::VectorXd w = b.coupling * v;
  const Eigen::VectorXd diag = b.ml + gs * b.ms;
  return fine + u * w.dot(diag.cwiseProduct(w));
}

void SolveBlock(const Block& b, const LsTerm& t, const std::vector<double>& rel, double u,
                double gs, std::vector<FieldState>& out) {
  const int jmin = std::abs(t.twice_L - t.twice_S);
  const Eigen::VectorXd g_diag = b.ml + gs * b.ms;
  const Eigen::MatrixXd slope = b.coupling.transpose() * g_diag.asDiagonal() * b.coupling;
  const std::vector<int> order = ByEnergy(b, rel);
  if (u == 0 || b.size == 1) {
    const Eigen::VectorXd values = BlockMatrix(b, rel, u, gs).diagonal();
    // The states of J themselves: no mixing.
    for (int k = 0; k < b.size; ++k) {
      FieldState s;
      s.twice_M = b.twice_M;
      s.twice_J = jmin + 2 * (b.first_j + k);
      s.shift = values(k) - rel[static_cast<std::size_t>(b.first_j + k)];
      s.slope = slope(k, k);
      const Eigen::VectorXd a = b.coupling.col(k);
      s.uncoupled.assign(a.data(), a.data() + a.size());
      out.push_back(std::move(s));
    }
    return;
  }
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(BlockMatrix(b, rel, u, gs));
  const Eigen::MatrixXd& vectors = solver.eigenvectors();
  std::vector<FieldState> block(static_cast<std::size_t>(b.size));
  for (int k = 0; k < b.size; ++k) {
    const int j = order[static_cast<std::size_t>(k)];
    Eigen::VectorXd v = vectors.col(k);
    if (v(j) < 0) v = -v;
    FieldState& s = block[static_cast<std::size_t>(j)];
    s.twice_M = b.twice_M;
    s.twice_J = jmin + 2 * (b.first_j + j);
    s.shift = Shift(b, rel, u, gs, j, v);
    s.slope = slope(j, j);
    const Eigen::VectorXd a = b.coupling * v;
    s.uncoupled.assign(a.data(), a.data() + a.size());
  }
  for (FieldState& s : block) out.push_back(std::move(s));
}

// The dipole amplitude between an upper and a lower state of the two terms.
double Amplitude(const FieldState& up, int tLu, const FieldState& lo, int tLl, int tS) {
  const int q = up.twice_M - lo.twice_M;
  double sum = 0;
  for (int r = 0; r <= tS; ++r) {
    const double a = up.uncoupled[static_cast<std::size_t>(r)] * lo.uncoupled[static_cast<std::size_t>(r)];
    if (a == 0) continue;
    const int tMS = -tS + 2 * r;
    sum += a * Clebsch(tLl, lo.twice_M - tMS, 2, q, tLu, up.twice_M - tMS);
  }
  return sum;
}

Rat Half(int twice) { return RatHalves(twice); }

int TwiceOf(Rat r) { return static_cast<int>(r.den == 1 ? 2 * r.num : r.num); }

bool IsHalfWhole(Rat r) { return r.den == 1 || r.den == 2; }

// The states of a term labelled J.
std::vector<const FieldState*> StatesOf(const TermInField& t, int twice_J) {
  std::vector<const FieldState*> out;
  for (const FieldState& s : t.states) {
    if (s.twice_J == twice_J) out.push_back(&s);
  }
  return out;
}

// The line's sum over all its components at B = 0, over the three groups.
double ZeroFieldSum(const TermInField& lo, const TermInField& up, int tJl, int tJu) {
  const int tLl = lo.term.twice_L, tLu = up.term.twice_L, tS = lo.term.twice_S;
  double sum = 0;
  for (int tMl = -tJl; tMl <= tJl; tMl += 2) {
    FieldState l;
    l.twice_M = tMl;
    l.uncoupled.assign(static_cast<std::size_t>(tS + 1), 0);
    for (int r = 0; r <= tS; ++r) {
      l.uncoupled[static_cast<std::size_t>(r)] = Clebsch(tLl, tMl - (-tS + 2 * r), tS, -tS + 2 * r, tJl, tMl);
    }
    for (int q = -2; q <= 2; q += 2) {
      const int tMu = tMl + q;
      if (std::abs(tMu) > tJu) continue;
      FieldState u;
      u.twice_M = tMu;
      u.uncoupled.assign(static_cast<std::size_t>(tS + 1), 0);
      for (int r = 0; r <= tS; ++r) {
        u.uncoupled[static_cast<std::size_t>(r)] = Clebsch(tLu, tMu - (-tS + 2 * r), tS, -tS + 2 * r, tJu, tMu);
      }
      const double a = Amplitude(u, tLu, l, tLl, tS);
      sum += a * a;
    }
  }
  return sum;
}

void OrderComponents(std::vector<FieldComponent>& c) {
  std::stable_sort(c.begin(), c.end(), [](const FieldComponent& a, const FieldComponent& b) {
    if (a.dM != b.dM) return a.dM < b.dM;
    if (a.shift != b.shift) return a.shift < b.shift;
    return RatLess(a.Ml, b.Ml);
  });
}

void Summarise(FieldLine& line) {
  line.group_sum = {0, 0, 0};
  double moment[3] = {0, 0, 0};
  for (const FieldComponent& c : line.components) {
    line.group_sum[static_cast<std::size_t>(c.dM + 1)] += c.strength;
    moment[c.dM + 1] += c.strength * c.shift;
  }
  const double plus = line.group_sum[2] > 0 ? moment[2] / line.group_sum[2] : 0;
  const double minus = line.group_sum[0] > 0 ? moment[0] / line.group_sum[0] : 0;
  line.g_eff = (plus - minus) / 2;
}

// The components of Jl -> Ju with each squared amplitude times `scale`,
// those of at least `least`.
void AddComponents(const TermInField& lo, const TermInField& up, int tJl, int tJu, double scale,
                   double least, std::vector<FieldComponent>& out) {
  const int tS = lo.term.twice_S;
  const std::vector<const FieldState*> ls = StatesOf(lo, tJl), us = StatesOf(up, tJu);
  for (const FieldState* l : ls) {
    for (const FieldState* u : us) {
      const int q = u->twice_M - l->twice_M;
      if (std::abs(q) > 2) continue;
      const double a = Amplitude(*u, up.term.twice_L, *l, lo.term.twice_L, tS);
      const double s = a * a * scale;
      if (!(s >= least) || s == 0) continue;
      FieldComponent c;
      c.Ml = Half(l->twice_M);
      c.Mu = Half(u->twice_M);
      c.dM = q / 2;
      c.shift = lo.u > 0 ? (u->shift - l->shift) / lo.u : u->slope - l->slope;
      c.strength = s;
      c.Jl = Half(tJl);
      c.Ju = Half(tJu);
      out.push_back(c);
    }
  }
}

Error CheckLine(const TermInField& lo, const TermInField& up, int tJl, int tJu) {
  if (lo.u != up.u || lo.gs != up.gs) return ParseError("the terms are at different fields");
  if (lo.term.twice_S != up.term.twice_S) return ParseError("the line changes the spin");
  const int tLl = lo.term.twice_L, tLu = up.term.twice_L, tS = lo.term.twice_S;
  if (std::abs(tLl - tLu) > 2 || (tLl == 0 && tLu == 0)) {
    return ParseError("L changes by more than 1 or is 0 in both terms");
  }
  auto in_term = [tS](int tL, int tJ) {
    return tJ >= std::abs(tL - tS) && tJ <= tL + tS && (tJ - std::abs(tL - tS)) % 2 == 0;
  };
  if (!in_term(tLl, tJl) || !in_term(tLu, tJu)) return ParseError("a J is not one of its term's");
  if (std::abs(tJl - tJu) > 2 || (tJl == 0 && tJu == 0)) {
    return ParseError("J changes by more than 1, or is 0 in both levels");
  }
  return {};
}

}  // namespace

int JCount(int twice_L, int twice_S) { return std::min(twice_L, twice_S) + 1; }

Result<TermInField> SolveTerm(const LsTerm& term, double field_G, double gs) {
  if (Error e = CheckTerm(term); !e.ok()) return e;
  if (!std::isfinite(field_G) || field_G < 0 || !std::isfinite(gs)) {
    return ParseError("the field or gs is not a number");
  }
  TermInField out;
  out.term = term;
  out.u = kLorentzWavenumber * field_G;
  out.gs = gs;
  const std::vector<double> rel = Relative(term);
  const std::shared_ptr<const Basis> basis = BasisOf(term.twice_L, term.twice_S);
  out.states.reserve(static_cast<std::size_t>((term.twice_L + 1) * (term.twice_S + 1)));
  for (const Block& b : basis->blocks) SolveBlock(b, term, rel, out.u, gs, out.states);
  return out;
}

Result<BlockValues> TermBlock(const LsTerm& term, int twice_M, double field_G, double gs) {
  if (Error e = CheckTerm(term); !e.ok()) return e;
  const std::shared_ptr<const Basis> basis = BasisOf(term.twice_L, term.twice_S);
  for (const Block& b : basis->blocks) {
    if (b.twice_M != twice_M) continue;
    const Eigen::MatrixXd h = BlockMatrix(b, term.energy, kLorentzWavenumber * field_G, gs);
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(h, Eigen::EigenvaluesOnly);
    BlockValues out;
    out.values.assign(solver.eigenvalues().data(), solver.eigenvalues().data() + b.size);
    out.trace = h.trace();
    return out;
  }
  return ParseError("the term has no such M");
}

Result<FieldLine> MultipletLine(const TermInField& lower, const TermInField& upper, Rat Jl,
                                Rat Ju) {
  if (!IsHalfWhole(Jl) || !IsHalfWhole(Ju)) return ParseError("a J is not whole or half-whole");
  const int tJl = TwiceOf(Jl), tJu = TwiceOf(Ju);
  if (Error e = CheckLine(lower, upper, tJl, tJu); !e.ok()) return e;
  const double norm = ZeroFieldSum(lower, upper, tJl, tJu) / 3;
  if (!(norm > 0)) return ParseError("the line has no dipole strength in LS coupling");
  FieldLine line;
  AddComponents(lower, upper, tJl, tJu, 1 / norm, kLeastStrength, line.components);
  OrderComponents(line.components);
  Summarise(line);
  return line;
}

Result<FieldSweep> SweepLine(const LsTerm& lower, const LsTerm& upper, Rat Jl, Rat Ju,
                             const std::vector<double>& fields_G, double gs) {
  if (!IsHalfWhole(Jl) || !IsHalfWhole(Ju)) return ParseError("a J is not whole or half-whole");
  const int tJl = TwiceOf(Jl), tJu = TwiceOf(Ju);
  FieldSweep out;
  std::vector<int> slot(static_cast<std::size_t>(3 * (tJl + 1)), -1);
  for (int tMl = -tJl; tMl <= tJl; tMl += 2) {
    for (int q = -1; q <= 1; ++q) {
      if (std::abs(tMl + 2 * q) > tJu) continue;
      slot[static_cast<std::size_t>(3 * ((tMl + tJl) / 2) + q + 1)] = static_cast<int>(out.dM.size());
      out.Ml.push_back(Half(tMl));
      out.Mu.push_back(Half(tMl + 2 * q));
      out.dM.push_back(q);
    }
  }
  const std::size_t k = out.size();
  out.shift.assign(fields_G.size() * k, NAN);
  out.strength.assign(fields_G.size() * k, 0);
  for (std::size_t f = 0; f < fields_G.size(); ++f) {
    Result<TermInField> lo = SolveTerm(lower, fields_G[f], gs);
    if (!lo.ok()) return lo.error();
    Result<TermInField> up = SolveTerm(upper, fields_G[f], gs);
    if (!up.ok()) return up.error();
    Result<FieldLine> line = MultipletLine(*lo, *up, Jl, Ju);
    if (!line.ok()) return line.error();
    for (const FieldComponent& c : line->components) {
      const int tMl = TwiceOf(c.Ml);
      const int at = slot[static_cast<std::size_t>(3 * ((tMl + tJl) / 2) + c.dM + 1)];
      out.shift[f * k + static_cast<std::size_t>(at)] = c.shift;
      out.strength[f * k + static_cast<std::size_t>(at)] = c.strength;
    }
    out.verdict.push_back(VerdictOf(lower, upper, fields_G[f]));
  }
  return out;
}

bool GroupSumsDiffer(const FieldLine& line) {
  for (double s : line.group_sum) {
    if (std::abs(s - 1) > 1e-9) return true;
  }
  return false;
}

RegimeVerdict VerdictOfRatio(double ratio) {
  RegimeVerdict v;
  v.ratio = ratio;
  v.regime = ratio < kWeakRatio      ? FieldRegime::kWeak
             : ratio > kCompleteRatio ? FieldRegime::kComplete
                                      : FieldRegime::kIncomplete;
  return v;
}

namespace {

// The smallest spacing of adjacent levels of the term; infinity for one level.
double SmallestSpacing(const std::vector<double>& energy) {
  std::vector<double> e(energy);
  std::sort(e.begin(), e.end());
  double least = HUGE_VAL;
  for (std::size_t i = 1; i < e.size(); ++i) least = std::min(least, e[i] - e[i - 1]);
  return least;
}

double VerdictRatio(double u, double spacing) {
  if (spacing == HUGE_VAL || u == 0) return 0;
  if (!(spacing > 0)) return HUGE_VAL;
  return u / spacing;
}

}  // namespace

RegimeVerdict VerdictOf(const LsTerm& lower, const LsTerm& upper, double field_G) {
  const double spacing = std::min(SmallestSpacing(lower.energy), SmallestSpacing(upper.energy));
  return VerdictOfRatio(VerdictRatio(kLorentzWavenumber * field_G, spacing));
}

const char* FieldRegimeName(FieldRegime r) {
  switch (r) {
    case FieldRegime::kWeak: return "weak field";
    case FieldRegime::kIncomplete: return "incomplete Paschen-Back";
    case FieldRegime::kComplete: return "complete Paschen-Back";
  }
  return "weak field";
}

// ---- hydrogenic lines -----------------------------------------------------

double DiracEnergy(int n, int twice_j, int Z) {
  const double za = Z * kFineStructure;
  const double k = (twice_j + 1) / 2.0;
  const double delta = za * za / (k + std::sqrt(k * k - za * za));
  const double x = za / (n - delta);
  const double rest = 2 * kRydbergCm / (kFineStructure * kFineStructure);
  return rest * std::expm1(-0.5 * std::log1p(x * x));
}

LsTerm HydrogenicTerm(int n, int l, int Z) {
  LsTerm t;
  t.twice_L = 2 * l;
  t.twice_S = 1;
  if (l == 0) {
    t.energy = {DiracEnergy(n, 1, Z)};
  } else {
    t.energy = {DiracEnergy(n, 2 * l - 1, Z), DiracEnergy(n, 2 * l + 1, Z)};
  }
  return t;
}

namespace {

// The generalised Laguerre polynomial L_k^a(x) by its recurrence.
double Laguerre(int k, int a, double x) {
  if (k == 0) return 1;
  double prev = 1, cur = 1 + a - x;
  for (int i = 1; i < k; ++i) {
    const double next = ((2 * i + 1 + a - x) * cur - (i + a) * prev) / (i + 1);
    prev = cur;
    cur = next;
  }
  return cur;
}

// The radial function of (n, l), up to its norm, at r (Bohr radii, Z = 1),
// scaled to stay inside the range of doubles.
double RadialShape(int n, int l, double r) {
  const double rho = 2 * r / n;
  const double peak = l > 0 ? l * std::log(2.0 * l) - l : 0;
  const double log_head = (l > 0 && rho > 0 ? l * std::log(rho) : (l > 0 ? -HUGE_VAL : 0)) - rho / 2 - peak;
  return std::exp(log_head) * Laguerre(n - l - 1, 2 * l + 1, rho);
}

double RadialIntegralFresh(int n, int l, int n2, int l2) {
  const int nmax = std::max(n, n2);
  const double r_max = nmax * (2.0 * nmax + 30);
  const double x_max = std::sqrt(r_max);
  const int steps = 2 * (2000 + 200 * nmax);
  const double h = x_max / steps;
  double s11 = 0, s22 = 0, s12 = 0;
  for (int i = 0; i <= steps; ++i) {
    const double x = i * h;
    const double r = x * x;
    const double w = (i == 0 || i == steps) ? 1 : (i % 2 == 1 ? 4 : 2);
    const double a = RadialShape(n, l, r), b = RadialShape(n2, l2, r);
    const double jac = 2 * x * r * r;  // r^2 dr = 2 x^5 dx
    s11 += w * a * a * jac;
    s22 += w * b * b * jac;
    s12 += w * a * b * jac * r;
  }
  return s12 / std::sqrt(s11 * s22);
}

}  // namespace

double RadialIntegral(int n, int l, int n2, int l2) {
  thread_local std::map<std::array<int, 4>, double> kept;
  const std::array<int, 4> key{n, l, n2, l2};
  if (auto it = kept.find(key); it != kept.end()) return it->second;
  if (kept.size() > 100000) kept.clear();
  const double v = RadialIntegralFresh(n, l, n2, l2);
  kept.emplace(key, v);
  return v;
}

namespace {

Error CheckShells(int n_l, int n_u, int Z) {
  if (n_l < 1 || n_u <= n_l || n_u > kMaxShell) return ParseError("the shells are not 1 <= n_l < n_u <= 60");
  if (Z < 1 || Z > 100) return ParseError("the nuclear charge is not 1 ... 100");
  return {};
}

// The line strength weight of the (l_l, l_u) multiplet: R^2 l_> / (2 l_u + 1),
// the reduced element the amplitudes of MultipletLine leave out.
double PairWeight(int n_l, int ll, int n_u, int lu) {
  const double r = RadialIntegral(n_l, ll, n_u, lu);
  return r * r * std::max(ll, lu) / (2.0 * lu + 1);
}

}  // namespace

Result<FieldLine> HydrogenicLine(int n_l, int n_u, int Z, double field_G, double gs) {
  if (Error e = CheckShells(n_l, n_u, Z); !e.ok()) return e;
  std::vector<TermInField> lower, upper;
  for (int l = 0; l < n_l; ++l) {
    Result<TermInField> t = SolveTerm(HydrogenicTerm(n_l, l, Z), field_G, gs);
    if (!t.ok()) return t.error();
    lower.push_back(std::move(*t));
  }
  for (int l = 0; l < n_u; ++l) {
    Result<TermInField> t = SolveTerm(HydrogenicTerm(n_u, l, Z), field_G, gs);
    if (!t.ok()) return t.error();
    upper.push_back(std::move(*t));
  }
  FieldLine line;
  double total = 0, mean = 0;
  std::vector<std::size_t> starts;
  std::vector<double> positions;
  for (int ll = 0; ll < n_l; ++ll) {
    for (int lu = ll - 1; lu <= ll + 1; lu += 2) {
      if (lu < 0 || lu >= n_u) continue;
      const TermInField& lo = lower[static_cast<std::size_t>(ll)];
      const TermInField& up = upper[static_cast<std::size_t>(lu)];
      const double weight = PairWeight(n_l, ll, n_u, lu);
      for (int tJl = std::abs(2 * ll - 1); tJl <= 2 * ll + 1; tJl += 2) {
        for (int tJu = std::abs(2 * lu - 1); tJu <= 2 * lu + 1; tJu += 2) {
          // Every pair: those of |dJ| = 2 have strength only as the field mixes.
          const double zero = ZeroFieldSum(lo, up, tJl, tJu) / 3 * weight;
          const std::size_t from = line.components.size();
          AddComponents(lo, up, tJl, tJu, weight, 0, line.components);
          const double position = up.term.energy[static_cast<std::size_t>((tJu - std::abs(2 * lu - 1)) / 2)] -
                                  lo.term.energy[static_cast<std::size_t>((tJl - std::abs(2 * ll - 1)) / 2)];
          for (std::size_t i = from; i < line.components.size(); ++i) {
            line.components[i].ll = ll;
            line.components[i].lu = lu;
            line.components[i].offset = position;
          }
          total += zero;
          mean += zero * position;
        }
      }
    }
  }
  if (!(total > 0)) return ParseError("the blend has no dipole strength");
  mean /= total;
  for (FieldComponent& c : line.components) {
    c.strength /= total;
    c.offset -= mean;
  }
  line.components.erase(std::remove_if(line.components.begin(), line.components.end(),
                                       [](const FieldComponent& c) { return !(c.strength >= kLeastStrength); }),
                        line.components.end());
  OrderComponents(line.components);
  Summarise(line);
  return line;
}

Result<double> HydrogenicGEff(int n_l, int n_u, int Z, double gs) {
  Result<FieldLine> weak = HydrogenicLine(n_l, n_u, Z, 0, gs);
  if (!weak.ok()) return weak.error();
  return weak->g_eff;
}

double HydrogenicSpacing(int n_l, int n_u, int Z) {
  double least = HUGE_VAL;
  for (int n : {n_l, n_u}) {
    for (int l = 1; l < n; ++l) {
      least = std::min(least, std::abs(DiracEnergy(n, 2 * l + 1, Z) - DiracEnergy(n, 2 * l - 1, Z)));
    }
  }
  return least;
}

}  // namespace zeeman
