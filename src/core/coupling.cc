// Exact Lande factors in the LS, JK, LK and JJ schemes.
#include "core/coupling.h"

#include <cstdint>

#include "text/visible.h"

namespace zeeman {

namespace {

// Together with kSpin this is where LevelParts starts: an orbital momentum has the factor gL
// alone, a spin gs alone. In each pair the two coefficients sum to 1, and a coupling step keeps
// that sum because its two weights also add to 1.
constexpr GParts kOrbital{{1, 1}, {0, 1}};
constexpr GParts kSpin{{0, 1}, {1, 1}};
constexpr Rat kHalf{1, 2};

// 2j of a whole or half-whole non-negative j; false for anything else.
bool Twice(Rat j, std::int64_t& twice) {
  if (j.num < 0 || (j.den != 1 && j.den != 2)) return false;
  // The bound leaves room for doubling and for the sum a + b in the callers: two doubled values
  // just under 2^62 still add up within 64 bits.
  if (j.num > (INT64_MAX >> 2)) return false;
  twice = j.den == 1 ? 2 * j.num : j.num;
  return true;
}

// "J = 5/2 cannot come from L = 0 and S = 1/2 (J must be 1/2)".
Error StepError(const StepNames& n, Rat a, Rat b, Rat sum, std::int64_t lo, std::int64_t hi) {
  std::string text = std::string(n.sum) + " = " + MomentumText(sum) + " cannot come from " +
                     n.a + " = " + MomentumText(a) + " and " + n.b + " = " + MomentumText(b) +
                     " (" + n.sum + " must be ";
  if (lo == hi) {
    text += MomentumText(RatHalves(lo));
  } else if (hi - lo <= 4) {
    // lo and hi are doubled, so a span of 4 means at most three values: 1 and 1 give "one of 0, 1,
    // 2".
    text += "one of " + MomentumText(RatHalves(lo));
    for (std::int64_t t = lo + 2; t <= hi; t += 2) text += ", " + MomentumText(RatHalves(t));
  } else {
    // With 2 and 3/2, lo = 1 and hi = 7, which reads "one of 1/2, 3/2 ... 7/2".
    text += "one of " + MomentumText(RatHalves(lo)) + ", " + MomentumText(RatHalves(lo + 2)) +
            " ... " + MomentumText(RatHalves(hi));
  }
  return ParseError(text + ")");
}

Error Overflow() {
  return ParseError("the factor does not fit in 64-bit fractions");
}

// w1 a + w2 b.
Result<Rat> WeightedSum(Rat w1, Rat a, Rat w2, Rat b) {
  const Result<Rat> t1 = RatMul(w1, a), t2 = RatMul(w2, b);
  if (!t1.ok()) return t1;
  if (!t2.ok()) return t2;
  return RatAdd(*t1, *t2);
}

// x(x+1) for x = twice/2, times 4: twice (twice + 2).
__int128 Casimir4(std::int64_t twice) {
  // Widened before multiplying, since a doubled momentum near 2^62 gives a product near 2^124. For
  // x = 3/2 the result is 3 * 5 = 15, four times 15/4.
  return static_cast<__int128>(twice) * (twice + 2);
}

}  // namespace

const char* CouplingName(Coupling c) {
  switch (c) {
    case Coupling::kLS: return "LS";
    case Coupling::kJK: return "JK";
    case Coupling::kLK: return "LK";
    case Coupling::kJJ: return "JJ";
    case Coupling::kHydrogenic: return "hydrogenic";
    case Coupling::kOther: return "other";
  }
  return "other";
}

const char* ParityName(Parity p) {
  switch (p) {
    case Parity::kEven: return "even";
    case Parity::kOdd: return "odd";
    case Parity::kUnknown: return "unknown";
  }
  return "unknown";
}

std::string MomentumText(Rat j) { return RatText(j); }

std::string QuoteInput(std::string_view text) { return "'" + VisibleText(text) + "'"; }

Error CouplePartsReference(Rat j1, const GParts& g1, Rat j2, const GParts& g2, Rat J,
                           const StepNames& names, GParts& out) {
  std::int64_t a = 0, b = 0, c = 0;
  if (!Twice(j1, a) || !Twice(j2, b) || !Twice(J, c)) {
    return ParseError(std::string(names.a) + ", " + names.b + " and " + names.sum +
                      " must be whole or half-whole and not negative");
  }
  const std::int64_t lo = a > b ? a - b : b - a;
  const std::int64_t hi = a + b;
  // Allowed sums go in whole steps, which are steps of 2 here. L = 1 and S = 1/2 give lo = 1, hi =
  // 3; J = 1 (c = 2) lies inside the range but fails the parity test.
  if (c < lo || c > hi || (hi - c) % 2 != 0) {
    return StepError(names, j1, j2, J, lo, hi);
  }
  // Must follow the triangle check and precede the division by jj, which is 0 here. Zero parts do
  // no harm in a later step: a momentum of 0 gets weight 0 there and its partner weight 1.
  if (c == 0) {
    out = GParts{};
    return {};
  }
  // In units of 1/4: J(J+1) = c(c+2)/4 and so on; the 1/4 cancels.
  const __int128 jj = Casimir4(c), aa = Casimir4(a), bb = Casimir4(b);
  // For L = 1, S = 1/2, J = 3/2: jj = 15, aa = 8, bb = 3, so w1 = 20/30 = 2/3 and w2 = 10/30 =
  // 1/3; with gs = 2 the factor is 4/3.
  const Result<Rat> w1 = MakeRat(jj + aa - bb, 2 * jj), w2 = MakeRat(jj - aa + bb, 2 * jj);
  if (!w1.ok() || !w2.ok()) return Overflow();
  const Result<Rat> orbital = WeightedSum(*w1, g1.orbital, *w2, g2.orbital);
  const Result<Rat> spin = WeightedSum(*w1, g1.spin, *w2, g2.spin);
  if (!orbital.ok() || !spin.ok()) return Overflow();
  out = GParts{*orbital, *spin};
  return {};
}

namespace {

// The fast path's bound: 2j and the parts' numerators and denominators
// below 2^20 keep every product of CoupleFast within 128 bits.
constexpr std::int64_t kFastBound = std::int64_t{1} << 20;

// Both signs of the numerator are checked because a weight can be negative: L = 1, S = 1/2, J =
// 1/2 gives 4/3 and -1/3.
bool Small(Rat r) { return r.num > -kFastBound && r.num < kFastBound && r.den < kFastBound; }

bool SmallParts(const GParts& g) { return Small(g.orbital) && Small(g.spin); }

// w1 x1 + w2 x2 with w1 = n1/den, w2 = n2/den: one reduction.
Result<Rat> Weighted(__int128 n1, Rat x1, __int128 n2, Rat x2, __int128 den) {
  // Under kFastBound each n is below 2^41 in size and each num * den product below 2^40, so the
  // sum stays under 2^82.
  return MakeRat(n1 * x1.num * x2.den + n2 * x2.num * x1.den, den * x1.den * x2.den);
}

}  // namespace

Error CoupleParts(Rat j1, const GParts& g1, Rat j2, const GParts& g2, Rat J,
                  const StepNames& names, GParts& out) {
  std::int64_t a = 0, b = 0, c = 0;
  // The comparisons read a, b and c only once all three Twice calls have succeeded.
  if (!Twice(j1, a) || !Twice(j2, b) || !Twice(J, c) || a >= kFastBound || b >= kFastBound ||
      c >= kFastBound || !SmallParts(g1) || !SmallParts(g2)) {
    return CouplePartsReference(j1, g1, j2, g2, J, names, out);
  }
  const std::int64_t lo = a > b ? a - b : b - a;
  // Refused steps go to the reference so that their wording exists once; c == 0 goes there too, as
  // den would be 0 below.
  if (c < lo || c > a + b || (a + b - c) % 2 != 0 || c == 0) {
    return CouplePartsReference(j1, g1, j2, g2, J, names, out);  // its error, or J = 0
  }
  const __int128 jj = Casimir4(c), aa = Casimir4(a), bb = Casimir4(b);
  const Result<Rat> orbital = Weighted(jj + aa - bb, g1.orbital, jj - aa + bb, g2.orbital, 2 * jj);
  const Result<Rat> spin = Weighted(jj + aa - bb, g1.spin, jj - aa + bb, g2.spin, 2 * jj);
  if (!orbital.ok() || !spin.ok()) return Overflow();
  out = GParts{*orbital, *spin};
  return {};
}

// Each step hands its parts on as the factor of the next step's first or second momentum. The
// first failing step leaves its Error in e and breaks out, so the reason names that step.
Error LevelParts(const CoupledLevel& v, GParts& out) {
  GParts g1, g2, g;
  Error e;
  switch (v.coupling) {
    case Coupling::kLS:
      e = CoupleParts(v.L1, kOrbital, v.S1, kSpin, v.J, {"L", "S", "J"}, g);
      break;
    case Coupling::kJK:
      if (!(e = CoupleParts(v.L1, kOrbital, v.S1, kSpin, v.J1, {"L1", "S1", "J1"}, g1)).ok()) {
        break;
      }
      if (!(e = CoupleParts(v.J1, g1, v.l, kOrbital, v.K, {"J1", "l", "K"}, g2)).ok()) break;
      e = CoupleParts(v.K, g2, kHalf, kSpin, v.J, {"K", "s", "J"}, g);
      break;
    case Coupling::kLK:
      if (!(e = CoupleParts(v.L1, kOrbital, v.l, kOrbital, v.L, {"L1", "l", "L"}, g1)).ok()) {
        break;
      }
      if (!(e = CoupleParts(v.L, g1, v.S1, kSpin, v.K, {"L", "S1", "K"}, g2)).ok()) break;
      e = CoupleParts(v.K, g2, kHalf, kSpin, v.J, {"K", "s", "J"}, g);
      break;
    case Coupling::kJJ:
      // The core's j1 is kept in the member J1, but the reason calls it "j1" as the JJ scheme
      // does.
      if (!(e = CoupleParts(v.L1, kOrbital, v.S1, kSpin, v.J1, {"L1", "S1", "j1"}, g1)).ok()) {
        break;
      }
      if (!(e = CoupleParts(v.l, kOrbital, kHalf, kSpin, v.j2, {"l", "s", "j2"}, g2)).ok()) {
        break;
      }
      e = CoupleParts(v.J1, g1, v.j2, g2, v.J, {"j1", "j2", "J"}, g);
      break;
    case Coupling::kHydrogenic:
      return ParseError("a hydrogenic level (n only) has no Lande factor of its own");
    case Coupling::kOther:
      return ParseError("levels in this coupling have no Lande factor here");
  }
  if (e.ok()) out = g;
  return e;
}

Error ApplyGs(const GParts& parts, Rat gs, BigRat& g) {
  // The decimals of gs enter only here: parts 2/3 and 1/3 with gs = 2.00231930436 give about
  // 1.334106.
  g = BigRat(parts.orbital) + BigRat(parts.spin) * gs;
  return {};
}

Error LevelG(const CoupledLevel& level, Rat gs, BigRat& g) {
  GParts parts;
  Error e = LevelParts(level, parts);
  if (!e.ok()) return e;
  return ApplyGs(parts, gs, g);
}

namespace {

// The factor within 64 bits, or why not.
Error Within64(const BigRat& wide, Error e, Rat& g) {
  if (!e.ok()) return e;
  if (!wide.fits()) return Overflow();
  g = wide.small();
  return {};
}

}  // namespace

Error ApplyGs(const GParts& parts, Rat gs, Rat& g) {
  BigRat wide;
  // The BigRat argument picks the other overload, so this is not a recursion; LevelG below relies
  // on the same.
  Error e = ApplyGs(parts, gs, wide);
  return Within64(wide, std::move(e), g);
}

Error LevelG(const CoupledLevel& level, Rat gs, Rat& g) {
  BigRat wide;
  Error e = LevelG(level, gs, wide);
  return Within64(wide, std::move(e), g);
}

Error ParseGs(std::string_view text, Rat& gs) {
  constexpr std::size_t kMaxDecimals = 15;
  std::size_t i = 0;
  std::int64_t num = 0, den = 1;
  std::size_t whole_digits = 0, decimals = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Digits past the third are counted but not added, so num cannot overflow; the count then
    // makes the range check refuse the text, even "0002".
    if (whole_digits < 3) num = num * 10 + (text[i] - '0');
    ++whole_digits;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Checked before the digit is used: 3 whole digits and 15 decimals make at most 18 digits,
      // which fit in 64 bits.
      if (++decimals > kMaxDecimals) {
        return ParseError("gs " + QuoteInput(text) + " has more than 15 digits after the point");
      }
      num = num * 10 + (text[i] - '0');
      den *= 10;
      ++i;
    }
  }
  // Refuses a lone "." and anything left over, such as a sign or blank; "2." passes.
  if (i != text.size() || (whole_digits == 0 && decimals == 0)) {
    return ParseError("gs " + QuoteInput(text) +
                      " is not a decimal number such as 2.00231930436");
  }
  const Result<Rat> v = MakeRat(num, den);
  // v is read only after v.ok() is known. Both ends, 1 and 3, are accepted.
  if (whole_digits > 3 || !v.ok() || RatLess(*v, RatInt(1)) || RatLess(RatInt(3), *v)) {
    return ParseError("gs " + QuoteInput(text) + " is not between 1 and 3");
  }
  gs = *v;
  return {};
}

}  // namespace zeeman
