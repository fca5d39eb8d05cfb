// Number formats: integer, fixed and scientific real forms.
//
// A real is turned into (digits, exp): its magnitude truncated to 12
// significant decimal digits.  The common magnitudes go through exact
// integer arithmetic on the double's mantissa; the rest through the C
// library's exact decimal expansion.  Rounding then works on those 12 digits
// only.
#include "text/numfmt.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zeeman {
namespace numfmt_internal {
namespace {

constexpr std::uint64_t kPow10[20] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

constexpr std::uint64_t kLow12 = kPow10[11];   // smallest 12-digit number
constexpr std::uint64_t kHigh12 = kPow10[12];  // smallest 13-digit number

// Range of binary exponents (value in [2^e2, 2^(e2+1))) of the fast path.
constexpr int kFastMinExp2 = -20;
constexpr int kFastMaxExp2 = 49;

}  // namespace

bool ExpandFast(double mag, Expansion& out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(mag);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const int e2 = biased - 1023;
  if (biased == 0 || (bits >> 63) != 0 || e2 < kFastMinExp2 ||
      e2 > kFastMaxExp2) {
    return false;
  }
  // mag = m * 2^-shift exactly, with shift between 3 and 72 in this range.
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int shift = 52 - e2;
  // floor(e2 * log10 2): the decimal exponent is this or one more.
  int e = (e2 * 78913) >> 18;
  const int scale = 11 - e;  // between -3 and 18
  std::uint64_t d;
  if (scale >= 0) {
    // m * 10^scale < 2^53 * 10^18 fits in 128 bits; the quotient by 2^shift
    // is below 10^13.
    const unsigned __int128 x =
        static_cast<unsigned __int128>(m) * kPow10[scale];
    d = static_cast<std::uint64_t>(x >> shift);
  } else {
    d = (m >> shift) / kPow10[-scale];
  }
  if (d >= kHigh12) {
    d /= 10;
    ++e;
  }
  if (d < kLow12 || d >= kHigh12) return false;  // cannot happen
  out.digits = d;
  out.exp = e;
  return true;
}

Expansion ExpandExact(double mag) {
  // A double's exact decimal value has at most 767 significant digits, so at
  // this precision the library prints it exactly and rounds nothing.
  char text[820];
  std::snprintf(text, sizeof text, "%.780e", mag);
  Expansion r;
  int taken = 0;
  const char* p = text;
  // Digits up to the exponent letter; the decimal point of the locale,
  // whatever it is, is skipped.
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && taken < 12) {
      r.digits = r.digits * 10 + static_cast<std::uint64_t>(*p - '0');
      ++taken;
    }
  }
  if (*p == 'e') {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int exp = 0;
    for (; *p >= '0' && *p <= '9'; ++p) exp = exp * 10 + (*p - '0');
    r.exp = negative ? -exp : exp;
  }
  return r;
}

}  // namespace numfmt_internal

namespace {

using numfmt_internal::Expansion;
using numfmt_internal::kPow10;

// The 12-digit expansion of a positive finite magnitude.
Expansion Expand(double mag) {
  Expansion r;
  if (numfmt_internal::ExpandFast(mag, r)) return r;
  return numfmt_internal::ExpandExact(mag);
}

// Writes the decimal digits of v (at least one) to `out`; returns the count.
std::size_t WriteDigits(char* out, std::uint64_t v) {
  char tmp[20];
  std::size_t n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

std::size_t ClampWidth(int width) {
  if (width <= 0) return 0;
  const auto w = static_cast<std::size_t>(width);
  return w < kNumTextMax ? w : kNumTextMax;
}

// Writes blanks for a text of `len` characters right-aligned in `width`;
// returns the number of blanks.
std::size_t Pad(char* out, std::size_t len, std::size_t width) {
  if (len >= width) return 0;
  std::memset(out, ' ', width - len);
  return width - len;
}

// "NAN", "INF" or "-INF" right-aligned in `width`.
std::size_t FormatNonFinite(char* out, double v, std::size_t width) {
  const char* text = std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
  const std::size_t len = std::strlen(text);
  const std::size_t pad = Pad(out, len, width);
  std::memcpy(out + pad, text, len);
  return pad + len;
}

// A magnitude rounded for the fixed form: value = r * 10^unit.
struct Rounded {
  std::uint64_t r = 0;
  int unit = 0;
};

// Rounds the expansion half up at the digit of 10^-decimals, or at the 11th
// significant digit when that lies further left.
Rounded RoundFixed(Expansion x, int decimals) {
  // Significant digits from the first one down to the 10^-decimals place.
  int keep = x.exp + 1 + decimals;
  if (keep > 11) keep = 11;
  Rounded out;
  out.unit = x.exp + 1 - keep;
  if (keep < 0) return out;  // even the first digit lies beyond the last shown
  const std::uint64_t first_dropped = (x.digits / kPow10[11 - keep]) % 10;
  out.r = x.digits / kPow10[12 - keep];  // 0 when keep == 0
  if (first_dropped >= 5) ++out.r;        // a carry out just adds a digit
  return out;
}

}  // namespace

namespace {

// "00" to "99": two digits per step of the integer form.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// Decimal digits of v (1 for 0).
std::size_t DigitCount(std::uint64_t v) {
  // floor(log10(v)) is bits * log10(2) or one less.
  const int bits = std::bit_width(v | 1);
  const int t = (bits * 1233) >> 12;
  return static_cast<std::size_t>(t) + ((v | 1) >= kPow10[t] ? 1 : 0);
}

// Writes the digits of v so that the last one lands just before `end`.
template <typename U>
void WriteDigitsBefore(char* end, U v) {
  while (v >= 100) {
    const U q = v / 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v - q * 100), 2);
    v = q;
  }
  if (v >= 10) {
    std::memcpy(end - 2, kDigitPairs + 2 * v, 2);
  } else {
    end[-1] = static_cast<char>('0' + v);
  }
}

// Blanks written at once in front of an integer; a wider field takes a
// memset.  Not more than kIntTextMax, which bounds the bytes touched.
constexpr std::size_t kBlankRun = 16;
static_assert(kBlankRun <= kIntTextMax);

}  // namespace

std::size_t FormatInt(char* out, std::int64_t v, int width) {
  std::uint64_t mag = static_cast<std::uint64_t>(v);
  if (v < 0) mag = 0 - mag;
  const std::size_t len = DigitCount(mag) + (v < 0 ? 1 : 0);
  const std::size_t w = ClampWidth(width);
  const std::size_t total = len < w ? w : len;
  // Blanks first (out has kNumTextMax bytes, more than kBlankRun), then the
  // digits right-aligned over them and the sign.
  if (total <= kBlankRun) {
    std::memcpy(out, "                ", kBlankRun);
  } else {
    std::memset(out, ' ', total - len);
  }
  char* const end = out + total;
  if (mag <= 0xFFFFFFFFu) {
    WriteDigitsBefore(end, static_cast<std::uint32_t>(mag));
  } else {
    WriteDigitsBefore(end, mag);
  }
  if (v < 0) end[-static_cast<std::ptrdiff_t>(len)] = '-';
  return total;
}

namespace {

// Six or seven digits and the comma (100000 <= u < 10^7), as one word.
std::size_t FormatWideCell(char* out, std::uint32_t u) {
  const std::uint32_t high = u / 1000000;
  const std::uint32_t rest = u - high * 1000000;
  const std::uint32_t a = rest / 10000;
  const std::uint32_t b = rest / 100 - a * 100;
  const std::uint32_t c = rest - (rest / 100) * 100;
  std::uint16_t pa, pb, pc;
  std::memcpy(&pa, kDigitPairs + 2 * a, 2);
  std::memcpy(&pb, kDigitPairs + 2 * b, 2);
  std::memcpy(&pc, kDigitPairs + 2 * c, 2);
  std::uint64_t word = std::uint64_t{pa} | std::uint64_t{pb} << 16 | std::uint64_t{pc} << 32 |
                       std::uint64_t{','} << 48 | std::uint64_t{' '} << 56;
  std::size_t n = 7;
  if (high != 0) word = word << 8 | (std::uint64_t{'0'} + high), n = 8;
  std::memcpy(out, &word, 8);
  return n;
}

}  // namespace

namespace {

// The four-character texts of 0 ... 9999 as little-endian words: with
// leading zeros ("0042"), and right-aligned with blanks ("  42").
struct FourDigitTables {
  std::uint32_t zeros[10000];
  std::uint32_t blanks[10000];
};

constexpr FourDigitTables MakeFourDigitTables() {
  FourDigitTables t{};
  for (std::uint32_t v = 0; v < 10000; ++v) {
    std::uint32_t z = 0, b = 0;
    std::uint32_t rest = v;
    for (int i = 3; i >= 0; --i) {
      const std::uint32_t digit = rest % 10;
      const bool lead = rest == 0 && i < 3;  // a zero before the first digit
      z |= ('0' + digit) << (8 * i);
      b |= (lead ? ' ' : '0' + digit) << (8 * i);
      rest /= 10;
    }
    t.zeros[v] = z;
    t.blanks[v] = b;
  }
  return t;
}

constexpr FourDigitTables kFourDigits = MakeFourDigitTables();

}  // namespace

std::size_t FormatInt5Comma(char* out, std::int64_t v) {
  if (static_cast<std::uint64_t>(v) >= 100000) {
    if constexpr (std::endian::native == std::endian::little) {
      if (static_cast<std::uint64_t>(v) < 10000000) {
        return FormatWideCell(out, static_cast<std::uint32_t>(v));
      }
    }
    const std::size_t n = FormatInt(out, v, 5);
    out[n] = ',';
    return n + 1;
  }
  // The first character (a blank or the ten-thousands digit), the last four
  // from a table, the comma and two blanks, as one little-endian word.
  const auto u = static_cast<std::uint32_t>(v);
  std::uint64_t word;
  if (u < 10000) {
    word = std::uint64_t{' '} | std::uint64_t{kFourDigits.blanks[u]} << 8;
  } else {
    const std::uint32_t high = u / 10000;
    word = (std::uint64_t{'0'} + high) | std::uint64_t{kFourDigits.zeros[u - high * 10000]} << 8;
  }
  word |= 0x20202C0000000000ULL;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(word >> (8 * i));
  }
  return 6;
}

namespace {

// The fixed form of a finite `v` from the 12-digit expansion `x` of its
// magnitude; `w` and `decimals` already clamped.
std::size_t FormatFixedExpanded(char* out, double v, std::size_t w,
                                int decimals, Expansion x) {
  const bool negative = v < 0;
  Rounded rd;
  rd.unit = -decimals;
  if (v != 0) rd = RoundFixed(x, decimals);

  // The shown digits, in units of 10^-decimals, are rd.r followed by
  // `zeros` zeros; at least decimals + 1 of them are shown.
  char rdigits[20];
  const std::size_t nr = rd.r == 0 ? 0 : WriteDigits(rdigits, rd.r);
  const std::size_t zeros = rd.r == 0 ? 0 : rd.unit + decimals;
  const std::size_t d = static_cast<std::size_t>(decimals);
  const std::size_t ndigits = nr + zeros;
  const std::size_t shown = ndigits > d ? ndigits : d + 1;
  const std::size_t lead = shown - ndigits;  // leading zeros
  const std::size_t len = (negative ? 1 : 0) + shown + (d > 0 ? 1 : 0);

  char* p = out + Pad(out, len, w);
  if (negative) *p++ = '-';
  const std::size_t int_digits = shown - d;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i == int_digits) *p++ = '.';
    const std::size_t k = i - lead;  // index into rd.r's digits and zeros
    *p++ = i < lead ? '0' : (k < nr ? rdigits[k] : '0');
  }
  return static_cast<std::size_t>(p - out);
}

// Largest number of decimals and binary exponent bound of the short path.
constexpr int kShortMaxDecimals = 4;
constexpr int kShortMaxExp2 = 19;   // magnitudes below 2^20
constexpr int kShortMinExp2 = -20;  // magnitudes from 2^-20 on

// The fixed form of magnitudes below 2^20 with at most 4 decimals, the forms
// of the report.  There the 12 digits of the expansion reach past the place
// 10^-(decimals + 1) (at most 7 integer digits + 5), and 11 significant
// digits are never used up, so truncating to 12 digits and rounding half up
// at the last place shown is plain half-up rounding of the exact value:
// r = floor(|v| * 10^d + 1/2).  With |v| = m * 2^-s (53-bit m, s >= 33) that
// is (m * 10^d + 2^(s-1)) >> s, exact in 128 bits since m * 10^d < 2^67 and
// s <= 72.  Magnitudes below 2^-20 give r = 0 (|v| * 10^4 < 1/2).  False,
// with nothing written, outside that range.
bool FormatFixedShort(char* out, double v, std::size_t w, int decimals,
                      std::size_t& written) {
  if (decimals > kShortMaxDecimals) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  if (e2 > kShortMaxExp2) return false;
  std::uint64_t r = 0;
  if (e2 >= kShortMinExp2) {
    const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    const int shift = 52 - e2;
    const unsigned __int128 x =
        static_cast<unsigned __int128>(m) * kPow10[decimals] +
        (static_cast<unsigned __int128>(1) << (shift - 1));
    r = static_cast<std::uint64_t>(x >> shift);
  }
  const std::size_t d = static_cast<std::size_t>(decimals);
  std::size_t ndigits = 1;
  for (std::uint64_t t = r; t >= 10; t /= 10) ++ndigits;
  if (ndigits < d + 1) ndigits = d + 1;
  const bool negative = v < 0;
  const std::size_t len = (negative ? 1 : 0) + ndigits + (d > 0 ? 1 : 0);
  const std::size_t total = len < w ? w : len;
  // Right to left: decimals, point, integer digits, sign, padding.
  char* p = out + total;
  for (std::size_t i = 0; i < ndigits; ++i) {
    if (i == d && d > 0) *--p = '.';
    *--p = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  if (negative) *--p = '-';
  while (p != out) *--p = ' ';
  written = total;
  return true;
}

}  // namespace

std::size_t FormatFixed(char* out, double v, int width, int decimals) {
  const std::size_t w = ClampWidth(width);
  if (!std::isfinite(v)) return FormatNonFinite(out, v, w);
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  std::size_t written = 0;
  if (FormatFixedShort(out, v, w, decimals, written)) return written;
  const Expansion x = v != 0 ? Expand(std::fabs(v)) : Expansion{};
  return FormatFixedExpanded(out, v, w, decimals, x);
}

namespace numfmt_internal {

std::size_t FormatFixedFrom(char* out, double v, int width, int decimals,
                            Expansion x) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  return FormatFixedExpanded(out, v, ClampWidth(width), decimals, x);
}

}  // namespace numfmt_internal

std::size_t FormatSci(char* out, double v) {
  constexpr std::size_t kSciWidth = 17;
  if (!std::isfinite(v)) return FormatNonFinite(out, v, kSciWidth);
  std::uint64_t r = 0;  // 11 significant digits
  int exp = 0;
  if (v != 0) {
    const Expansion x = Expand(std::fabs(v));
    r = x.digits / 10;
    exp = x.exp;
    if (x.digits % 10 >= 5) ++r;
    if (r == kPow10[11]) {  // carry out of the first digit
      r = kPow10[10];
      ++exp;
    }
  }
  char digits[11];
  for (int i = 10; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  char* p = out;
  *p++ = v < 0 ? '-' : ' ';
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, 10);
  p += 10;
  *p++ = 'E';
  *p++ = exp < 0 ? '-' : '+';
  const int mag = exp < 0 ? -exp : exp;
  if (mag >= 100) *p++ = static_cast<char>('0' + mag / 100);
  *p++ = static_cast<char>('0' + mag / 10 % 10);
  *p++ = static_cast<char>('0' + mag % 10);
  return static_cast<std::size_t>(p - out);
}

}  // namespace zeeman
