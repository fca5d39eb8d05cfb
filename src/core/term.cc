// Free-form term symbols and the reasons for refused designations.
#include "core/term.h"

#include "core/level.h"

namespace zeeman {

namespace {

// Largest multiplicity accepted, and largest J written as a whole number or as the numerator of
// n/2.
constexpr int kMaxNumber = 99;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Which digits a number is written in.
enum class Script { kPlain, kSuper, kSub };

// A cursor over the text of one --line (UTF-8).
struct Scan {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  // The '\0' at the end lets callers compare the next character without asking AtEnd first.
  char Peek() const { return AtEnd() ? '\0' : text[pos]; }
  // substr clips at the end of the text, so a rest shorter than `what` compares unequal. It throws
  // once pos passes the size, so pos may advance only over bytes that are there.
  bool Looking(std::string_view what) const { return text.substr(pos, what.size()) == what; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text[pos])) ++pos;
  }
  // The digit at the cursor in the given script and its length in bytes;
  // -1 for none.
  int DigitAt(Script script, std::size_t& len) const {
    const std::string_view t = text.substr(pos);
    len = 1;
    if (script == Script::kPlain) return !t.empty() && IsDigit(t[0]) ? t[0] - '0' : -1;
    // Superscript 1, 2 and 3 are two-byte sequences starting C2; 0 and 4 to 9 take three bytes
    // starting E2 81, where the last byte less B0 is the digit.
    if (script == Script::kSuper && t.size() >= 2 && t[0] == '\xC2') {
      len = 2;
      if (t[1] == '\xB9') return 1;
      if (t[1] == '\xB2') return 2;
      if (t[1] == '\xB3') return 3;
      return -1;
    }
    if (t.size() < 3 || t[0] != '\xE2') return -1;
    len = 3;
    const unsigned char c = static_cast<unsigned char>(t[2]);
    if (script == Script::kSuper && t[1] == '\x81' && (c == 0xB0 || (c >= 0xB4 && c <= 0xB9))) {
      return c - 0xB0;
    }
    if (script == Script::kSub && t[1] == '\x82' && c >= 0x80 && c <= 0x89) return c - 0x80;
    return -1;
  }
  // Digits at the cursor, all of one script, as a number; false when there
  // are none.  More than three digits count as too large.
  bool Number(int& value, bool& too_large, Script& script) {
    value = 0;
    too_large = false;
    std::size_t len = 0;
    // The first digit fixes the script: a plain 2 followed by a superscript 3 gives 2 and leaves
    // the 3 at the cursor.
    for (Script sc : {Script::kPlain, Script::kSuper, Script::kSub}) {
      if (DigitAt(sc, len) >= 0) {
        script = sc;
        break;
      }
      if (sc == Script::kSub) return false;
    }
    int count = 0;
    for (int d; (d = DigitAt(script, len)) >= 0; pos += len) {
      // Digits past the third are passed over but not added, which keeps value at 999 or less
      // however long the number is. The count still marks "0001" as too large.
      if (count < 3) value = value * 10 + d;
      ++count;
    }
    if (count > 3 || value > kMaxNumber) too_large = true;
    return true;
  }
  bool Number(int& value, bool& too_large) {
    Script ignored = Script::kPlain;
    return Number(value, too_large, ignored);
  }
  // A dash between the two terms: "-", en dash, em dash, minus sign.
  std::size_t DashLength() const {
    if (Peek() == '-') return 1;
    for (std::string_view d : {"\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x88\x92"}) {
      if (Looking(d)) return d.size();
    }
    return 0;
  }
  std::size_t MarkLength() const {
    if (Peek() == '*' || Peek() == 'o') return 1;
    return Looking("\xC2\xB0") ? 2 : 0;
  }
};

// The character at the cursor, as the reasons quote it (one UTF-8 sequence).
std::string CharAt(const Scan& s) {
  // The lead byte tells the length of the sequence; substr clips one that the end of the text cuts
  // short.
  std::size_t n = 1;
  const unsigned char c = static_cast<unsigned char>(s.Peek());
  if (c >= 0xF0) {
    n = 4;
  } else if (c >= 0xE0) {
    n = 3;
  } else if (c >= 0xC0) {
    n = 2;
  }
  return QuoteInput(s.text.substr(s.pos, n));
}

// J at the cursor: n, n/2 (also with subscripts and the fraction slash),
// n.0 or n.5.
Error ParseJ(Scan& s, const char* which, int& twice) {
  const std::string term = std::string(which) + " term";
  if (s.Looking("\xC2\xBD")) {  // the one-half sign
    s.pos += 2;
    twice = 1;
    return {};
  }
  int n = 0;
  bool large = false;
  Script script = Script::kPlain;
  if (!s.Number(n, large, script)) {
    // Here J was left out altogether; any other character is quoted as standing in its place.
    if (s.AtEnd() || IsBlank(s.Peek()) || s.DashLength() > 0) {
      return ParseError("the " + term + " has no J");
    }
    return ParseError("the " + term + " has " + CharAt(s) + " where its J should be");
  }
  if (large) return ParseError("the J of the " + term + " is above 99");
  // Right for n and n.0; the n/2 branch replaces it with n, and n.5 adds one.
  twice = 2 * n;
  const std::size_t slash = s.Peek() == '/' ? 1 : (s.Looking("\xE2\x81\x84") ? 3 : 0);
  if (slash > 0) {
    s.pos += slash;
    // The denominator may be plain or subscript, whatever script the numerator has. A further
    // digit in the same script is refused, so 3/21 does not pass as 3/2 with a 1 left over.
    std::size_t len = 0;
    const int two_plain = s.DigitAt(Script::kPlain, len);
    const int two_sub = two_plain >= 0 ? -1 : s.DigitAt(Script::kSub, len);
    const Script sc = two_plain >= 0 ? Script::kPlain : Script::kSub;
    if ((two_plain != 2 && two_sub != 2)) {
      return ParseError("the J of the " + term + " is not written n or n/2");
    }
    s.pos += len;
    if (s.DigitAt(sc, len) >= 0) {
      return ParseError("the J of the " + term + " is not written n or n/2");
    }
    twice = n;
    return {};
  }
  // The point counts only with a digit after it: 1.5 and 1.50 give twice = 3, 1.25 is refused, and
  // in "2." the point stays at the cursor for the caller to refuse.
  if (s.Peek() == '.' && s.pos + 1 < s.text.size() && IsDigit(s.text[s.pos + 1])) {
    const std::size_t start = s.pos;
    ++s.pos;
    int first = -1;
    bool rest_zero = true;
    while (!s.AtEnd() && IsDigit(s.Peek())) {
      if (first < 0) {
        first = s.Peek() - '0';
      } else if (s.Peek() != '0') {
        rest_zero = false;
      }
      ++s.pos;
    }
    if ((first != 0 && first != 5) || !rest_zero) {
      return ParseError("the J of the " + term + ", " + std::to_string(n) +
                        std::string(s.text.substr(start, s.pos - start)) +
                        ", is neither whole nor half-whole");
    }
    // 49.5 gives 98 + 1 = 99 and passes; 50.5 gives 101 and is refused, although a whole 50 is
    // accepted.
    if (first == 5) {
      // As written n/2, J has a numerator of at most 99 too.
      if (twice + 1 > kMaxNumber) return ParseError("the J of the " + term + " is above 99/2");
      ++twice;
    }
  }
  return {};
}

// One term symbol at the cursor (blanks before it already passed).
Error ParseTerm(Scan& s, const char* which, TermLevel& level) {
  const std::string term = std::string(which) + " term";
  if (s.Peek() == '(') {
    return ParseError("the " + term +
                      " is a JJ term; --line takes LS term symbols such as 2P3/2 only");
  }
  // Lowercase letters may stand before the multiplicity, as in "a4F9/2"; they are skipped and not
  // kept.
  const std::size_t prefix = s.pos;
  while (s.Peek() >= 'a' && s.Peek() <= 'z') ++s.pos;
  std::size_t len = 0;
  if (s.pos > prefix && s.DigitAt(Script::kPlain, len) < 0 && s.DigitAt(Script::kSuper, len) < 0) {
    // Back on a letter, the Number call below fails and reports the missing multiplicity.
    s.pos = prefix;  // not a prefix: the multiplicity is missing
  }
  int mult = 0;
  bool large = false;
  if (!s.Number(mult, large)) return ParseError("the " + term + " has no multiplicity");
  if (large) return ParseError("the multiplicity of the " + term + " is above 99");
  if (mult == 0) return ParseError("the multiplicity of the " + term + " is 0");
  s.SkipBlanks();
  // Tested before the orbital letter, since otherwise "2[3/2]" would be refused for lacking a
  // letter instead of for its coupling.
  if (s.Peek() == '[') {
    return ParseError("the " + term +
                      " is a JK or LK term; --line takes LS term symbols such as 2P3/2 only");
  }
  const int l = OrbitalValue(s.Peek());
  if (s.AtEnd() || l < 0) {
    return ParseError("the " + term + " has no orbital letter (one of S P D F G H I K L)");
  }
  ++s.pos;
  s.SkipBlanks();
  // The parity mark and the underscore are both optional, with blanks allowed around them, so
  // "2P*3/2" and "2Po _3/2" read alike.
  const std::size_t mark = s.MarkLength();
  s.pos += mark;
  s.SkipBlanks();
  if (s.Peek() == '_') {
    ++s.pos;
    s.SkipBlanks();
  }
  int twice = 0;
  Error e = ParseJ(s, which, twice);
  if (!e.ok()) return e;
  // The multiplicity is 2S + 1, so 4 gives S = 3/2; the level is written only once its J has been
  // read.
  level.S = static_cast<Real>(mult - 1) / 2;
  level.L = l;
  level.J = static_cast<Real>(twice) / 2;
  // A term without a mark is not taken as even, only as unknown.
  level.parity = mark > 0 ? Parity::kOdd : Parity::kUnknown;
  return {};
}

}  // namespace

// Reads the lower term, a separator and the upper term in one pass over the text, and returns the
// first reason met for refusing it. Blanks are free at both ends.
Error ParseTermPair(std::string_view text, TermLevel& lower, TermLevel& upper) {
  Scan s{text};
  TermLevel lo, up;
  s.SkipBlanks();
  if (s.AtEnd()) return ParseError("two term symbols are needed, like '2S1/2 2P3/2'");
  Error e = ParseTerm(s, "lower", lo);
  if (!e.ok()) return e;
  // Remembered to tell whether any blank followed the lower term: "2S1/2 2P3/2" and "2S1/2-2P3/2"
  // pass, while "2S1x2P1" is refused here. Text that ends after the lower term falls through to
  // the missing upper term below.
  const std::size_t after_lower = s.pos;
  s.SkipBlanks();
  if (const std::size_t dash = s.DashLength(); dash > 0) {
    s.pos += dash;
    s.SkipBlanks();
  } else if (s.pos == after_lower && !s.AtEnd()) {
    return ParseError("the two terms are not separated by blanks or '-'");
  }
  if (s.AtEnd()) return ParseError("the upper term is missing");
  e = ParseTerm(s, "upper", up);
  if (!e.ok()) return e;
  s.SkipBlanks();
  if (!s.AtEnd()) return ParseError("there is more text after the upper term");
  // The caller's levels change only when both terms were read and nothing follows them.
  lower = lo;
  upper = up;
  return {};
}

// ParseLevel alone decides whether the designation is good. After a refusal the fields are tried
// again from left to right to name the first one at fault; null means there is no problem.
const char* DesignationProblem(std::string_view d, bool upper) {
  Real J, L, S;
  if (ParseLevel(d, J, L, S)) return nullptr;
  int value = 0;
  // This has to come first, as the substr and the index below rely on the characters being there.
  if (d.size() < 8) {
    return upper ? "the upper level (columns 13-22) is shorter than 8 characters"
                 : "the lower level (columns 1-10) is shorter than 8 characters";
  }
  if (!ParseIntField(d.substr(2, 2), value)) {
    return upper ? "the multiplicity of the upper level (columns 15-16) is not a number"
                 : "the multiplicity of the lower level (columns 3-4) is not a number";
  }
  // Index 4 is column 5 of the lower level; the upper level starts 12 columns later, hence column
  // 17.
  if (OrbitalValue(d[4]) < 0) {
    return upper ? "the letter of the upper level (column 17) is not one of S P D F G H I K L"
                 : "the letter of the lower level (column 5) is not one of S P D F G H I K L";
  }
  // Reached by elimination: the length, multiplicity and letter have passed, so the refusal is put
  // down to J without reading it again.
  return upper ? "the J of the upper level (columns 19-20) is not a number"
               : "the J of the lower level (columns 7-8) is not a number";
}

}  // namespace zeeman
