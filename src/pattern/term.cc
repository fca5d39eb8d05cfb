// Free-form term symbols and the reasons for refused designations.
#include "pattern/term.h"

#include "pattern/level.h"

namespace zeeman {

namespace {

constexpr int kMaxNumber = 99;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the text of one --line.
struct Scan {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[pos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text[pos])) ++pos;
  }
  // Digits at the cursor as a number; false when there are none.  More than
  // three digits count as too large.
  bool Number(int& value, bool& too_large) {
    const std::size_t start = pos;
    value = 0;
    too_large = false;
    while (!AtEnd() && IsDigit(text[pos])) {
      if (pos - start < 3) value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos - start > 3 || value > kMaxNumber) too_large = true;
    return pos > start;
  }
};

struct TermTexts {
  const char *no_mult, *mult_large, *mult_zero, *bad_letter, *no_j, *j_large, *bad_half;
};

constexpr TermTexts kLowerTexts = {
    "the lower term has no multiplicity",
    "the multiplicity of the lower term is above 99",
    "the multiplicity of the lower term is 0",
    "the lower term has no orbital letter (one of S P D F G H I K L)",
    "the lower term has no J",
    "the J of the lower term is above 99",
    "the J of the lower term is not written n or n/2"};

constexpr TermTexts kUpperTexts = {
    "the upper term has no multiplicity",
    "the multiplicity of the upper term is above 99",
    "the multiplicity of the upper term is 0",
    "the upper term has no orbital letter (one of S P D F G H I K L)",
    "the upper term has no J",
    "the J of the upper term is above 99",
    "the J of the upper term is not written n or n/2"};

// One term symbol at the cursor (blanks before it already passed).
const char* ParseTerm(Scan& s, const TermTexts& texts, TermLevel& level) {
  int mult = 0;
  bool large = false;
  if (!s.Number(mult, large)) return texts.no_mult;
  if (large) return texts.mult_large;
  if (mult == 0) return texts.mult_zero;
  s.SkipBlanks();
  const int l = OrbitalValue(s.Peek());
  if (s.AtEnd() || l < 0) return texts.bad_letter;
  ++s.pos;
  s.SkipBlanks();
  int n = 0;
  if (!s.Number(n, large)) return texts.no_j;
  if (large) return texts.j_large;
  bool half = false;
  if (s.Peek() == '/') {
    ++s.pos;
    if (s.Peek() != '2' || (s.pos + 1 < s.text.size() && IsDigit(s.text[s.pos + 1]))) {
      return texts.bad_half;
    }
    ++s.pos;
    half = true;
  }
  level.S = static_cast<Real>(mult - 1) / 2;
  level.L = l;
  level.J = half ? static_cast<Real>(n) / 2 : n;
  return nullptr;
}

}  // namespace

bool ParseTermPair(std::string_view text, TermLevel& lower, TermLevel& upper,
                   const char*& error) {
  Scan s{text};
  TermLevel lo, up;
  s.SkipBlanks();
  if (s.AtEnd()) {
    error = "two term symbols are needed, like '2S1/2 2P3/2'";
    return false;
  }
  if ((error = ParseTerm(s, kLowerTexts, lo)) != nullptr) return false;
  const std::size_t after_lower = s.pos;
  s.SkipBlanks();
  if (s.Peek() == '-') {
    ++s.pos;
    s.SkipBlanks();
  } else if (s.pos == after_lower && !s.AtEnd()) {
    error = "the two terms are not separated by blanks or '-'";
    return false;
  }
  if (s.AtEnd()) {
    error = "the upper term is missing";
    return false;
  }
  if ((error = ParseTerm(s, kUpperTexts, up)) != nullptr) return false;
  s.SkipBlanks();
  if (!s.AtEnd()) {
    error = "there is more text after the upper term";
    return false;
  }
  lower = lo;
  upper = up;
  return true;
}

const char* DesignationProblem(std::string_view d, bool upper) {
  Real J, L, S;
  if (ParseLevel(d, J, L, S)) return nullptr;
  int value = 0;
  if (d.size() < 8) {
    return upper ? "the upper level (columns 13-22) is shorter than 8 characters"
                 : "the lower level (columns 1-10) is shorter than 8 characters";
  }
  if (!ParseIntField(d.substr(2, 2), value)) {
    return upper ? "the multiplicity of the upper level (columns 15-16) is not a number"
                 : "the multiplicity of the lower level (columns 3-4) is not a number";
  }
  if (OrbitalValue(d[4]) < 0) {
    return upper ? "the letter of the upper level (column 17) is not one of S P D F G H I K L"
                 : "the letter of the lower level (column 5) is not one of S P D F G H I K L";
  }
  return upper ? "the J of the upper level (columns 19-20) is not a number"
               : "the J of the lower level (columns 7-8) is not a number";
}

}  // namespace zeeman
