// Fuzz target: level designations.
//
// The first byte picks the routine, the rest is its text: even, ParseLevel on
// the text as a designation (the text then goes on through the factor
// routines); odd, ParseIntField on the text as a field of any length.  Both
// are compared with the rules restated here in another form: a field is
// blanks, an optional sign, then decimal digits or "$" and hexadecimal digits
// to its end, within the 16-bit signed range.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "core/lande.h"
#include "core/level.h"
#include "pattern_checks.h"

namespace zeeman {
namespace {

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') ||
         (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
}

bool ModelField(std::string_view f, int& value) {
  const std::size_t start = f.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  f.remove_prefix(start);
  bool negative = false;
  if (!f.empty() && (f[0] == '+' || f[0] == '-')) {
    negative = f[0] == '-';
    f.remove_prefix(1);
  }
  const bool hex = !f.empty() && f[0] == '$';
  if (hex) f.remove_prefix(1);
  if (f.empty()) return false;
  for (char c : f) {
    if (!IsDigit(c, hex)) return false;
  }
  const std::string digits(f);
  errno = 0;
  long long v = std::strtoll(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE) return false;
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int>(v);
  return true;
}

int ModelLetter(char c) {
  const std::string_view letters = "SPDFGHIKL";
  const std::size_t at = letters.find(c);
  return at == std::string_view::npos || c == '\0' ? -1 : static_cast<int>(at);
}

void FuzzField(std::string_view text) {
  int got = -99999, want = -99999;
  const bool ok = ParseIntField(text, got);
  FUZZ_CHECK(ok == ModelField(text, want));
  FUZZ_CHECK(got == want);  // the value, or untouched on false
}

constexpr Real kUnset = -77.25;

void FuzzDesignation(std::string_view d) {
  Real J = kUnset, L = kUnset, S = kUnset;
  const bool ok = ParseLevel(d, J, L, S);
  // The rules in their order; each output is set when its field is reached.
  int m = 0, n = 0, l = -1;
  bool want = d.size() >= 8;
  Real wJ = kUnset, wL = kUnset, wS = kUnset;
  if (want) want = ModelField(d.substr(2, 2), m);
  if (want) {
    wS = (m - 1) / 2.0;
    l = ModelLetter(d[4]);
    want = l >= 0;
  }
  if (want) {
    wL = l;
    want = ModelField(d.substr(6, 2), n);
  }
  if (want) wJ = d.size() >= 10 && d[8] == '/' && d[9] == '2' ? n / 2.0 : n;
  FUZZ_CHECK(ok == want);
  FUZZ_CHECK(J == wJ && L == wL && S == wS);
  if (!ok) return;

  // A parsed level goes on to the factor routines, as in both passes.
  const Result<Real> G = LandeG(J, L, S);
  const Result<TFrac> F = LandeFrac(J, L, S);
  const bool ok_g = G.ok(), ok_f = F.ok();
  FUZZ_CHECK(ok_g == ok_f);
  // A refusal says why, in the words of LevelProblem.
  if (!ok_g) FUZZ_CHECK(G.error().reason == LevelProblem(J, L, S).reason);
  FUZZ_CHECK(ok_g == CheckJLS(J, L, S));
  const bool possible = J >= 0 && S >= 0 && std::fabs(L - S) <= J && J <= L + S &&
                        J - S == std::round(J - S);
  FUZZ_CHECK(ok_g == possible);
  if (!ok_g) {
    FUZZ_CHECK(F.error().reason == G.error().reason);
    return;
  }
  FUZZ_CHECK(F->Den != 0 && checks::GcdOf(F->Num, F->Den) == 1);
  FUZZ_CHECK(checks::Near(*G, static_cast<Real>(F->Num) / static_cast<Real>(F->Den), 1E-12));
  // Over all levels that designations express the factor runs from -4
  // (2S+1 = 16, L = 8, J = 1/2) to 22/3 (2S+1 = 18, L = 8, J = 1/2).
  FUZZ_CHECK(*G >= -4 && *G <= 22.0 / 3 + 1E-12);
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    zeeman::FuzzDesignation(text);
  } else {
    zeeman::FuzzField(text);
  }
  return 0;
}
