// Fuzz target: level designations as line lists write them.
//
// The input is split at NUL bytes into the coupling code, the
// configuration, the term, J and (optionally) gs.  The designation parser,
// the label parser (on the term as a label) and the term-symbol parser of
// --line (on the whole input) must not crash, and what they accept must be
// consistent:
//  - J is whole or half-whole and not negative; an LS level has L and S;
//  - a level has a factor or a reason, never both or neither;
//  - the factor is orbital + spin * gs with orbital + spin = 1 (0 for J = 0),
//    and |orbital * J| and |spin * J| stay within the largest L and S the
//    level can hold (the z components of L and S in the state M = J);
//  - the dipole verdict is symmetric;
//  - accepted term symbols make LS levels that satisfy the same;
//  - a label's parity does not depend on the blanks around it, and a
//    label whose term has the letter of the multiplet tables in front has
//    that letter's parity whatever its J;
//  - two levels with factors whose J allow a line have their components,
//    g_eff and G at any gs, exact: g_eff is the mean shift of the sigma+
//    group and G the mean squared shift of a sigma group less that of the
//    pi group;
//  - the fast paths agree with the step-by-step references: the factor's
//    parts of an LS level with CouplePartsReference, the components, g_eff
//    and G with ZeemanComponentsReference, EffectiveGReference and
//    SecondOrderGReference, value for value.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "core/components.h"
#include "core/coupling.h"
#include "core/designation.h"
#include "core/term.h"

namespace zeeman {
namespace {

// A parse error: a reason in one line, no errno.
bool Plain(const Error& e) {
  return e.errnum == 0 && e.reason.find('\n') == std::string::npos;
}

bool HalfWhole(Rat r) { return r.num >= 0 && (r.den == 1 || r.den == 2); }

// |a| <= b.
bool Within(Rat a, Rat b) {
  const Rat neg{-a.num, a.den};
  return !RatLess(b, a) && !RatLess(b, neg);
}

void CheckBound(Rat coefficient, Rat J, Rat bound) {
  const Result<Rat> product = RatMul(coefficient, J);
  if (!product.ok()) return;
  FUZZ_CHECK(Within(*product, bound));
}

void CheckLevel(const DesignatedLevel& d, Rat gs) {
  FUZZ_CHECK(HalfWhole(d.J));
  FUZZ_CHECK(d.g.has_value() == d.reason.empty());
  FUZZ_CHECK(d.L.has_value() == d.S.has_value());
  if (d.L) {
    FUZZ_CHECK(d.coupling == Coupling::kLS);
    FUZZ_CHECK(d.L->den == 1 && d.L->num >= 0 && HalfWhole(*d.S));
  }
  if (!d.g) return;
  FUZZ_CHECK(d.coupling == Coupling::kLS || d.coupling == Coupling::kJK ||
             d.coupling == Coupling::kLK || d.coupling == Coupling::kJJ);
  GParts parts;
  FUZZ_CHECK(LevelParts(d.momenta, parts).ok());
  BigRat g;
  FUZZ_CHECK(ApplyGs(parts, gs, g).ok());
  FUZZ_CHECK(g == *d.g);
  FUZZ_CHECK(d.parts && d.parts->orbital == parts.orbital && d.parts->spin == parts.spin);
  if (d.coupling == Coupling::kLS) {
    GParts ref;
    FUZZ_CHECK(CouplePartsReference(d.momenta.L1, {{1, 1}, {0, 1}}, d.momenta.S1,
                                    {{0, 1}, {1, 1}}, d.J, {"L", "S", "J"}, ref)
                   .ok());
    FUZZ_CHECK(ref.orbital == parts.orbital && ref.spin == parts.spin);
  }
  const Result<Rat> sum = RatAdd(parts.orbital, parts.spin);
  FUZZ_CHECK(sum.ok());
  FUZZ_CHECK(*sum == RatInt(d.J.num == 0 ? 0 : 1));
  const CoupledLevel& m = d.momenta;
  Rat lmax = m.L1, smax = m.S1;
  if (m.coupling != Coupling::kLS) {
    const Result<Rat> l = RatAdd(m.L1, m.l), s = RatAdd(m.S1, Rat{1, 2});
    FUZZ_CHECK(l.ok() && s.ok());
    lmax = *l;
    smax = *s;
  }
  CheckBound(parts.orbital, d.J, lmax);
  CheckBound(parts.spin, d.J, smax);
}

ExactLevel Exact(const DesignatedLevel& d) {
  ExactLevel e;
  e.J = d.J;
  e.g = *d.g;
  return e;
}

// The exact pattern of two levels with factors, at any gs.
void CheckPattern(const DesignatedLevel& a, const DesignatedLevel& b) {
  if (!a.g || !b.g) return;
  const ExactLevel lo = Exact(a), up = Exact(b);
  const bool possible = TransitionProblem(lo, up).ok();
  const Result<BigRat> g_eff = EffectiveG(lo, up), G = SecondOrderG(lo, up);
  FUZZ_CHECK(g_eff.ok() == possible && G.ok() == possible);
  if (!possible || lo.J.num > 100 || up.J.num > 100) return;
  const Result<BigRat> g_eff_ref = EffectiveGReference(lo, up), G_ref = SecondOrderGReference(lo, up);
  FUZZ_CHECK(g_eff_ref.ok() && *g_eff_ref == *g_eff && g_eff_ref->fits() == g_eff->fits());
  FUZZ_CHECK(G_ref.ok() && *G_ref == *G && G_ref->fits() == G->fits());
  const Result<std::vector<ZeemanComponent>> comps = ZeemanComponents(lo, up);
  const Result<std::vector<ZeemanComponent>> ref = ZeemanComponentsReference(lo, up);
  FUZZ_CHECK(comps.ok() && ref.ok() && comps->size() == ref->size());
  for (std::size_t i = 0; i < ref->size(); ++i) {
    const ZeemanComponent &c = (*comps)[i], &r = (*ref)[i];
    FUZZ_CHECK(c.Ml == r.Ml && c.Mu == r.Mu && c.dM == r.dM && c.shift == r.shift &&
               c.shift.fits() == r.shift.fits() && c.strength == r.strength);
  }
  BigRat first, second_sigma, second_pi;
  for (const ZeemanComponent& c : *comps) {
    FUZZ_CHECK(c.shift == up.g * c.Mu - lo.g * c.Ml);
    const BigRat weighted = c.strength * c.shift;
    if (c.dM == 1) {
      first = first + weighted;
      second_sigma = second_sigma + weighted * c.shift;
    } else if (c.dM == 0) {
      second_pi = second_pi + weighted * c.shift;
    }
  }
  FUZZ_CHECK(first == *g_eff);
  FUZZ_CHECK(second_sigma - second_pi == *G);
  const double v = RatToDouble(*g_eff);
  FUZZ_CHECK(std::isfinite(v) && std::fabs(v) < 1e7);
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  const std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> f;
  std::string part;
  for (char c : all) {
    if (c == '\0' && f.size() < 4) {
      f.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  f.push_back(part);
  f.resize(5);

  DesignationOptions options;
  if (!f[4].empty()) {
    const Error e = ParseGs(f[4], options.gs);
    FUZZ_CHECK(Plain(e));
    if (e.ok()) FUZZ_CHECK(!RatLess(options.gs, RatInt(1)) && !RatLess(RatInt(3), options.gs));
  }
  options.unmarked = f[0].size() % 2 == 0 ? Parity::kEven : Parity::kUnknown;

  DesignatedLevel a, b;
  const Error ea = ParseDesignation(f[0], f[1], f[2], f[3], options, a);
  FUZZ_CHECK(Plain(ea));
  if (ea.ok()) CheckLevel(a, options.gs);
  const Error eb = ParseGfallLabel(f[2], f[3], options, b);
  FUZZ_CHECK(Plain(eb));
  if (eb.ok()) CheckLevel(b, options.gs);
  if (ea.ok() && eb.ok()) {
    FUZZ_CHECK(ClassifyLine(a, b) == ClassifyLine(b, a));
    CheckPattern(a, b);
  }
  const Parity parity = LabelParity(f[2], f[3]);
  FUZZ_CHECK(parity == LabelParity("  " + f[2] + " ", f[3]));
  const Parity letter = LabelParity(f[2], "x");
  if (letter != Parity::kUnknown) FUZZ_CHECK(parity == letter);

  TermLevel lo{-1, -1, -1}, up{-1, -1, -1};
  const Error et = ParseTermPair(all, lo, up);
  FUZZ_CHECK(Plain(et));
  if (!et.ok()) {
    FUZZ_CHECK(lo.J == -1 && up.J == -1);
    return 0;
  }
  const DesignatedLevel l = LevelOfTerm(lo, "", options.gs);
  const DesignatedLevel u = LevelOfTerm(up, "", options.gs);
  CheckLevel(l, options.gs);
  CheckLevel(u, options.gs);
  FUZZ_CHECK(ClassifyLine(l, u) == ClassifyLine(u, l));
  CheckPattern(l, u);
  return 0;
}
