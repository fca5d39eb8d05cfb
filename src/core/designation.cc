// Level designations of line lists read into coupled quantum numbers.
#include "core/designation.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace zeeman {

namespace {

constexpr std::int64_t kMaxQuantum = 999;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

std::string Quoted(std::string_view t) { return QuoteInput(t); }

// L of an upper-case term letter (S P D F G H I K L M N O Q R T U V W X Y Z,
// J left out) or of a lower-case orbital letter; -1 for anything else.
int LetterValue(char c, bool upper) {
  static constexpr char kLetters[] = "spdfghiklmnoqrtuvwxyz";
  const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
  if (upper ? (c < 'A' || c > 'Z') : (c < 'a' || c > 'z')) return -1;
  for (int i = 0; kLetters[i] != '\0'; ++i) {
    if (kLetters[i] == lower) return i;
  }
  return -1;
}

// The length of an odd-parity mark at the start of `t`: "*", "o", the
// degree sign in UTF-8 or Latin-1; 0 for none.
std::size_t MarkLength(std::string_view t) {
  if (t.empty()) return 0;
  if (t[0] == '*' || t[0] == 'o' || t[0] == '\xB0') return 1;
  if (t.size() >= 2 && t[0] == '\xC2' && t[1] == '\xB0') return 2;
  return 0;
}

// Digits at the start of `t` (at most four read); the count of them.
std::size_t Digits(std::string_view t, std::int64_t& value) {
  std::size_t n = 0;
  value = 0;
  while (n < t.size() && IsDigit(t[n])) {
    if (n < 4) value = value * 10 + (t[n] - '0');
    ++n;
  }
  if (n > 4) value = kMaxQuantum + 1;
  return n;
}

// A whole or half-whole momentum: "2", "3/2", "1.5", "2.0", and where `plus`
// allows it "3+" (3 1/2).  False with the reason for anything else.
bool ParseMomentum(std::string_view t, const char* what, Rat& out, std::string& reason,
                   bool plus = true) {
  // The words that name it, made only for a reason.
  const auto name = [&] { return std::string(what) + " " + Quoted(t); };
  std::int64_t whole = 0;
  std::size_t i = Digits(t, whole);
  if (i == 0) {
    reason = t.empty() ? std::string(what) + " is missing"
                       : name() + " is not a number such as 2, 1.5 or 3/2";
    return false;
  }
  std::int64_t twice = 2 * whole;
  if (i < t.size() && t[i] == '/') {
    std::int64_t den = 0;
    const std::size_t n = Digits(t.substr(i + 1), den);
    if (n == 0 || i + 1 + n != t.size() || (den != 1 && den != 2)) {
      reason = name() + " is not written n or n/2";
      return false;
    }
    twice = den == 2 ? whole : 2 * whole;
    i = t.size();
  } else if (i < t.size() && t[i] == '.') {
    std::size_t j = i + 1;
    const std::size_t first = j;
    int tenths = -1;
    bool rest_zero = true;
    while (j < t.size() && IsDigit(t[j])) {
      if (j == first) {
        tenths = t[j] - '0';
      } else if (t[j] != '0') {
        rest_zero = false;
      }
      ++j;
    }
    if (j != t.size()) {
      reason = name() + " is not a number such as 2, 1.5 or 3/2";
      return false;
    }
    if ((tenths > 0 && tenths != 5) || !rest_zero) {
      reason = name() + " is neither whole nor half-whole";
      return false;
    }
    if (tenths == 5) ++twice;
    i = j;
  } else if (plus && i < t.size() && t[i] == '+') {
    ++twice;
    ++i;
  }
  if (i != t.size()) {
    reason = name() + " is not a number such as 2, 1.5 or 3/2";
    return false;
  }
  if (whole > kMaxQuantum) {
    reason = name() + " is above 999";
    return false;
  }
  out = RatHalves(twice);
  return true;
}

// An LS term: prefix letters, multiplicity, letter, optional mark.
struct LsTerm {
  std::string prefix;
  std::int64_t mult = 0;
  int L = 0;
  bool odd = false;
};

// With `index`, digits after the letter are taken as the index of a repeated
// term ("3F1", "2D2": the first and second 3F of a configuration), not J.
bool ParseLsTerm(std::string_view t, LsTerm& out, std::string& reason, bool index = false) {
  std::size_t i = 0;
  while (i < t.size() && ((t[i] >= 'a' && t[i] <= 'z') || t[i] == '\'')) ++i;
  out.prefix = std::string(t.substr(0, i));
  std::int64_t mult = 0;
  const std::size_t n = Digits(t.substr(i), mult);
  if (n == 0) {
    reason = "the term " + Quoted(t) + " has no multiplicity 2S+1";
    return false;
  }
  if (mult == 0 || mult > kMaxQuantum) {
    reason = "the multiplicity of the term " + Quoted(t) + " is not from 1 to 999";
    return false;
  }
  i += n;
  const int L = i < t.size() ? LetterValue(t[i], true) : -1;
  if (L < 0) {
    reason = "the term " + Quoted(t) +
             " has no letter (S P D F G H I K L M N ...) after its multiplicity";
    return false;
  }
  ++i;
  const std::size_t mark = MarkLength(t.substr(i));
  i += mark;
  if (index && mark == 0) {
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  if (i != t.size()) {
    reason = "the term " + Quoted(t) + " has " + Quoted(t.substr(i)) + " after its letter";
    return false;
  }
  out.mult = mult;
  out.L = L;
  out.odd = mark > 0;
  return true;
}

// A parent term in parentheses: "(5D)", "(3P*)", "(2P*<3/2>)", "(3F2)".
struct Parent {
  std::int64_t mult = 0;
  int L = 0;
  bool has_j = false;
  Rat j;
};

bool ParseParent(std::string_view t, Parent& out) {
  std::size_t i = Digits(t, out.mult);
  if (i == 0 || out.mult == 0 || out.mult > kMaxQuantum || i >= t.size()) return false;
  out.L = LetterValue(t[i++], true);
  if (out.L < 0) return false;
  while (i < t.size() && IsDigit(t[i])) ++i;  // seniority
  i += MarkLength(t.substr(i));
  if (i == t.size()) return true;
  if (t[i] != '<' || t.back() != '>') return false;
  std::string ignored;
  out.has_j = ParseMomentum(t.substr(i + 1, t.size() - i - 2), "j", out.j, ignored);
  return out.has_j;
}

struct Orbital {
  bool has_n = false;
  int l = 0;
  std::int64_t occupancy = 1;
  bool has_j = false;
  Rat j;
};

// What a configuration says about the core and the outer electron.
struct Config {
  std::vector<Orbital> orbitals;
  bool has_parent = false;
  Parent parent;                 // the last parent term
  std::size_t parent_at = 0;     // orbitals written before it
  int final_letter = -1;         // an upper-case letter at the end (LK: total L)
  std::string problem;           // why it cannot be read; empty when it can
};

Config ReadConfig(std::string_view t) {
  Config c;
  c.orbitals.reserve(8);  // one allocation where it grew by doubling: most have a few
  std::size_t i = 0;
  while (i < t.size() && c.problem.empty()) {
    const char ch = t[i];
    if (IsBlank(ch) || ch == '.' || ch == '\\') {
      ++i;
    } else if (ch == '(' || ch == '<') {
      const std::size_t close = t.find(ch == '(' ? ')' : '>', i);
      if (close == std::string_view::npos) {
        c.problem = "the configuration has an unclosed " + Quoted(t.substr(i, 1));
        break;
      }
      const std::string_view inner = t.substr(i + 1, close - i - 1);
      if (ch == '(') {
        Parent p;
        if (!ParseParent(inner, p)) {
          c.problem = "the parent term " + Quoted(t.substr(i, close - i + 1)) +
                      " is not read as multiplicity, letter and optional <J>";
        }
        c.has_parent = true;
        c.parent = p;
        c.parent_at = c.orbitals.size();
        c.final_letter = -1;
      } else {
        std::string reason;
        if (c.orbitals.empty()) {
          c.problem = "the configuration has a j " + Quoted(t.substr(i, close - i + 1)) +
                      " before any orbital";
        } else if (!ParseMomentum(inner, "the j of the orbital", c.orbitals.back().j, reason)) {
          c.problem = reason;
        } else {
          c.orbitals.back().has_j = true;
        }
      }
      i = close + 1;
    } else if (IsDigit(ch) || LetterValue(ch, false) >= 0) {
      Orbital o;
      std::int64_t n = 0;
      const std::size_t digits = Digits(t.substr(i), n);
      o.has_n = digits > 0;
      i += digits;
      o.l = i < t.size() ? LetterValue(t[i], false) : -1;
      if (o.l < 0) {
        c.problem = "the configuration has " + Quoted(t.substr(i - digits, digits + 1)) +
                    " where an orbital such as 4p should be";
        break;
      }
      ++i;
      std::int64_t occ = 0;
      const std::size_t od = Digits(t.substr(i), occ);
      // Digits followed by an orbital letter are the next orbital's n.
      if (od > 0 && !(i + od < t.size() && LetterValue(t[i + od], false) >= 0)) {
        o.occupancy = occ;
        i += od;
      }
      c.orbitals.push_back(o);
      c.final_letter = -1;
    } else if (LetterValue(ch, true) >= 0 &&
               (i + 1 == t.size() || IsBlank(t[i + 1]))) {
      c.final_letter = LetterValue(ch, true);
      ++i;
    } else {
      c.problem = "the configuration has an unexpected " + Quoted(t.substr(i, 1));
    }
  }
  return c;
}

// The core's LS term: the parent just before the last orbital, or a single
// open electron or hole among the orbitals before it (all written with n).
bool CoreTerm(const Config& c, Rat& L1, Rat& S1, std::string& reason) {
  if (c.orbitals.empty()) {
    reason = "the configuration names no outer electron";
    return false;
  }
  const std::size_t outer = c.orbitals.size() - 1;
  if (c.has_parent) {
    if (c.parent_at != outer) {
      reason = "the configuration's last parent term is not just before the outer electron";
      return false;
    }
    L1 = RatInt(c.parent.L);
    S1 = RatHalves(c.parent.mult - 1);
    return true;
  }
  int open = 0;
  const Orbital* single = nullptr;
  for (std::size_t k = 0; k < outer; ++k) {
    const Orbital& o = c.orbitals[k];
    if (!o.has_n) {
      reason = "the configuration does not give the core's LS term";
      return false;
    }
    if (o.occupancy != 2 * (2 * o.l + 1)) {
      ++open;
      single = &o;
    }
  }
  if (open != 1 || (single->occupancy != 1 && single->occupancy != 4 * single->l + 1)) {
    reason = "the configuration does not give the core's LS term";
    return false;
  }
  L1 = RatInt(single->l);
  S1 = Rat{1, 2};
  return true;
}

Parity ParityOf(bool odd_mark, const DesignationOptions& o) {
  return odd_mark ? Parity::kOdd : o.unmarked;
}

void SetFactor(DesignatedLevel& out, const DesignationOptions& options) {
  GParts parts;
  Error e = LevelParts(out.momenta, parts);
  if (e.ok()) {
    BigRat g;
    ApplyGs(parts, options.gs, g);
    out.g = g;
    out.parts = parts;
    out.reason.clear();
  } else {
    out.g.reset();
    out.parts.reset();
    out.reason = e.reason;
  }
}

Error ReadLs(std::string_view term, const DesignationOptions& options, DesignatedLevel& out,
             bool index = false) {
  LsTerm ls;
  std::string reason;
  if (!ParseLsTerm(term, ls, reason, index)) return ParseError(reason);
  out.prefix = ls.prefix;
  out.parity = ParityOf(ls.odd, options);
  out.L = RatInt(ls.L);
  const Rat S = RatHalves(ls.mult - 1);
  out.S = S;
  out.momenta.coupling = Coupling::kLS;
  out.momenta.L1 = RatInt(ls.L);
  out.momenta.S1 = S;
  SetFactor(out, options);
  return {};
}

// The bracket of a JK or LK term: what stands before "[", K, the mark.
struct Bracket {
  std::string_view before;
  Rat K;
  bool odd = false;
};

Error ReadBracket(std::string_view term, Bracket& b) {
  const std::size_t open = term.find('[');
  const std::size_t close = term.find(']');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return ParseError("the term " + Quoted(term) + " has no K in brackets, like 2[5/2]");
  }
  b.before = Trim(term.substr(0, open));
  std::string reason;
  if (!ParseMomentum(term.substr(open + 1, close - open - 1), "K", b.K, reason)) {
    return ParseError("in the term " + Quoted(term) + ": " + reason);
  }
  const std::string_view rest = term.substr(close + 1);
  const std::size_t mark = MarkLength(rest);
  if (mark != rest.size()) {
    return ParseError("the term " + Quoted(term) + " has " + Quoted(rest.substr(mark)) +
                      " after its bracket");
  }
  b.odd = mark > 0;
  return {};
}

// The outer electron's l, or the reason there is none.
bool OuterL(const Config& c, Rat& l, std::string& reason) {
  if (!c.problem.empty()) {
    reason = c.problem;
    return false;
  }
  if (c.orbitals.empty()) {
    reason = "the configuration names no outer electron";
    return false;
  }
  l = RatInt(c.orbitals.back().l);
  return true;
}

Error ReadJk(std::string_view config, std::string_view term, const DesignationOptions& options,
             DesignatedLevel& out) {
  Bracket b;
  Error e = ReadBracket(term, b);
  if (!e.ok()) return e;
  out.parity = ParityOf(b.odd, options);
  CoupledLevel& m = out.momenta;
  m.coupling = Coupling::kJK;
  m.K = b.K;
  const Config c = ReadConfig(config);
  const bool config_j1 = c.problem.empty() && c.has_parent && c.parent.has_j;
  // Before the bracket: the outer electron's 2s+1 when the configuration
  // holds J1, else J1 itself.
  bool have_j1 = config_j1;
  bool j1_before = false;
  if (config_j1) m.J1 = c.parent.j;
  if (!b.before.empty()) {
    Rat before;
    std::string reason;
    if (!ParseMomentum(b.before, "J1", before, reason)) {
      return ParseError("in the term " + Quoted(term) + ": " + reason);
    }
    if (!config_j1) {
      m.J1 = before;
      have_j1 = true;
      j1_before = true;
    } else if (!(before == RatInt(2)) && !(before == c.parent.j)) {
      return ParseError("the term " + Quoted(term) + " has " + Quoted(b.before) +
                        " before its bracket: neither 2 (2s+1) nor the core's J1 " +
                        MomentumText(c.parent.j));
    }
  }
  std::string reason;
  if (!OuterL(c, m.l, reason) || !CoreTerm(c, m.L1, m.S1, reason)) {
    out.reason = reason;
    return {};
  }
  if (!have_j1) {
    out.reason = "neither the configuration nor the term gives the core's J1";
    return {};
  }
  SetFactor(out, options);
  if (j1_before && !out.g && out.reason.rfind("J1 = ", 0) == 0) {
    out.reason += "; the " + std::string(b.before) +
                  " before the bracket was read as J1, as the configuration gives no <J1>";
  }
  return {};
}

Error ReadLk(std::string_view config, std::string_view term, const DesignationOptions& options,
             DesignatedLevel& out) {
  Bracket b;
  Error e = ReadBracket(term, b);
  if (!e.ok()) return e;
  out.parity = ParityOf(b.odd, options);
  CoupledLevel& m = out.momenta;
  m.coupling = Coupling::kLK;
  m.K = b.K;
  const Config c = ReadConfig(config);
  // Before the bracket: an optional letter L, then 2s+1.
  std::string_view before = b.before;
  int L = c.problem.empty() ? c.final_letter : -1;
  if (!before.empty() && LetterValue(before[0], true) >= 0) {
    L = LetterValue(before[0], true);
    before = Trim(before.substr(1));
  }
  if (!before.empty() && before != "2") {
    return ParseError("the term " + Quoted(term) + " has " + Quoted(before) +
                      " before its bracket where 2 (2s+1) or nothing should be");
  }
  std::string reason;
  if (!OuterL(c, m.l, reason) || !CoreTerm(c, m.L1, m.S1, reason)) {
    out.reason = reason;
    return {};
  }
  if (L < 0) {
    out.reason = "neither the configuration nor the term gives the total L";
    return {};
  }
  m.L = RatInt(L);
  SetFactor(out, options);
  return {};
}

Error ReadJj(std::string_view config, std::string_view term, const DesignationOptions& options,
             DesignatedLevel& out) {
  const std::size_t close = term.find(')');
  const std::size_t comma = term.find(',');
  if (term.empty() || term[0] != '(' || close == std::string_view::npos ||
      comma == std::string_view::npos || comma > close) {
    return ParseError("the term " + Quoted(term) + " is not written (j1,j2), like (3/2,1/2)");
  }
  CoupledLevel& m = out.momenta;
  m.coupling = Coupling::kJJ;
  std::string reason;
  if (!ParseMomentum(Trim(term.substr(1, comma - 1)), "j1", m.J1, reason) ||
      !ParseMomentum(Trim(term.substr(comma + 1, close - comma - 1)), "j2", m.j2, reason)) {
    return ParseError("in the term " + Quoted(term) + ": " + reason);
  }
  const std::string_view rest = term.substr(close + 1);
  const std::size_t mark = MarkLength(rest);
  if (mark != rest.size()) {
    return ParseError("the term " + Quoted(term) + " has " + Quoted(rest.substr(mark)) +
                      " after its parenthesis");
  }
  out.parity = ParityOf(mark > 0, options);
  const Config c = ReadConfig(config);
  if (!OuterL(c, m.l, reason) || !CoreTerm(c, m.L1, m.S1, reason)) {
    out.reason = reason;
    return {};
  }
  if (c.has_parent && c.parent.has_j && !(c.parent.j == m.J1)) {
    out.reason = "the core's j1 is " + MomentumText(c.parent.j) + " in the configuration and " +
                 MomentumText(m.J1) + " in the term";
    return {};
  }
  const Orbital& o = c.orbitals.back();
  if (o.has_j && !(o.j == m.j2)) {
    out.reason = "the outer electron's j2 is " + MomentumText(o.j) +
                 " in the configuration and " + MomentumText(m.j2) + " in the term";
    return {};
  }
  SetFactor(out, options);
  return {};
}

// "n=4", also with blanks around the "=" ("n= 4", as lists align it).
bool IsHydrogenic(std::string_view term) {
  if (term.empty() || term[0] != 'n') return false;
  std::string_view rest = Trim(term.substr(1));
  if (rest.empty() || rest[0] != '=') return false;
  rest = Trim(rest.substr(1));
  if (rest.empty()) return false;
  for (char c : rest) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool LooksMolecular(std::string_view term) {
  for (const char* w : {"Sigma", "Pi", "Delta", "Phi", "\xCE\xA3", "\xCE\xA0", "\xCE\x94",
                        "\xCE\xA6"}) {
    if (term.find(w) != std::string_view::npos) return true;
  }
  return false;
}

// The scheme an empty coupling code stands for, told from the term.
Coupling InferCoupling(std::string_view config, std::string_view term) {
  if (!term.empty() && term[0] == '(') return Coupling::kJJ;
  const std::size_t open = term.find('[');
  if (open == std::string_view::npos) return Coupling::kLS;
  const std::string_view before = Trim(term.substr(0, open));
  if (!before.empty() && LetterValue(before[0], true) >= 0) return Coupling::kLK;
  const Config c = ReadConfig(config);
  return c.problem.empty() && c.final_letter >= 0 ? Coupling::kLK : Coupling::kJK;
}

}  // namespace

Error ParseJ(std::string_view text, Rat& J) {
  std::string reason;
  if (!ParseMomentum(Trim(text), "J", J, reason, false)) return ParseError(reason);
  return {};
}

Error ParseDesignation(std::string_view coupling, std::string_view configuration,
                       std::string_view term, std::string_view j_text,
                       const DesignationOptions& options, DesignatedLevel& out) {
  DesignatedLevel r;
  r.configuration = std::string(Trim(configuration));
  r.term = std::string(Trim(term));
  // A hydrogenic level aligned with a blank, "n= 4", split into a
  // configuration "n=" and a term "4" by the list's last blank.
  if (!r.configuration.empty() && r.configuration.back() == '=' &&
      IsHydrogenic(r.configuration + " " + r.term)) {
    r.term = r.configuration + " " + r.term;
    r.configuration.clear();
  }
  Error e = ParseJ(j_text, r.J);
  if (!e.ok()) return e;
  r.momenta.J = r.J;
  r.parity = options.unmarked;
  const std::string_view code = Trim(coupling);
  const std::string_view t = r.term;
  const std::string_view c = r.configuration;
  if (IsHydrogenic(t)) {
    r.coupling = Coupling::kHydrogenic;
  } else if (code.empty()) {
    r.coupling = InferCoupling(c, t);
  } else if (code == "LS") {
    r.coupling = Coupling::kLS;
  } else if (code == "JK") {
    r.coupling = Coupling::kJK;
  } else if (code == "LK") {
    r.coupling = Coupling::kLK;
  } else if (code == "JJ") {
    r.coupling = Coupling::kJJ;
  } else {
    r.coupling = Coupling::kOther;
  }
  r.momenta.coupling = r.coupling;
  if (r.coupling == Coupling::kHydrogenic || r.coupling == Coupling::kOther) {
    r.parity = Parity::kUnknown;
  }
  switch (r.coupling) {
    case Coupling::kLS:
      if (t.empty()) return ParseError("the term is empty");
      if (LooksMolecular(t)) {
        r.coupling = Coupling::kOther;
        r.momenta.coupling = Coupling::kOther;
        r.parity = Parity::kUnknown;
        r.reason = "a molecular level has no atomic Lande factor";
        break;
      }
      e = ReadLs(t, options, r);
      break;
    case Coupling::kJK: e = ReadJk(c, t, options, r); break;
    case Coupling::kLK: e = ReadLk(c, t, options, r); break;
    case Coupling::kJJ: e = ReadJj(c, t, options, r); break;
    case Coupling::kHydrogenic:
      r.reason = "a hydrogenic level (" + r.term + ") has no Lande factor of its own";
      break;
    case Coupling::kOther:
      r.reason = LooksMolecular(t) ? "a molecular level has no atomic Lande factor"
                                   : "the coupling " + Quoted(code) +
                                         " is not one of LS, JK, LK, JJ, so the level has no "
                                         "Lande factor here";
      break;
  }
  if (!e.ok()) return e;
  out = std::move(r);
  return {};
}

namespace {

// ---- gfall labels -------------------------------------------------------

constexpr std::size_t kLabelWidth = 10;

// An orbital letter as labels write them (s p d f g h i k); -1 otherwise.
int LabelOrbital(char c) {
  const int l = LetterValue(c, false);
  return l >= 0 && l <= 7 ? l : -1;
}

// The parity the multiplet tables' letter in front of a term gives:
// a-k even, s-z odd; unknown for the letters between.
Parity LetterParity(char c) {
  if (c >= 'a' && c <= 'k') return Parity::kEven;
  if (c >= 's' && c <= 'z') return Parity::kOdd;
  return Parity::kUnknown;
}

Parity ParityOfSum(std::int64_t sum) { return sum % 2 == 0 ? Parity::kEven : Parity::kOdd; }

// A term inside a label's configuration at `i`: an optional letter of the
// multiplet tables (not an orbital letter), the multiplicity, the letter of
// L, an index, an odd mark ("3G", "a3F", "5D", "2D1").  Its end, or npos.
std::size_t LabelTermAt(std::string_view c, std::size_t i, char& prefix, std::int64_t& mult,
                        bool& odd) {
  prefix = 0;
  std::size_t j = i;
  if (c[j] >= 'a' && c[j] <= 'z' && LabelOrbital(c[j]) < 0 && j + 1 < c.size() &&
      IsDigit(c[j + 1])) {
    prefix = c[j++];
  }
  const std::size_t digits = Digits(c.substr(j), mult);
  if (digits == 0 || j + digits >= c.size() || LetterValue(c[j + digits], true) < 0) {
    return std::string_view::npos;
  }
  j += digits + 1;
  while (j < c.size() && IsDigit(c[j])) ++j;
  const std::size_t mark = MarkLength(c.substr(j));
  odd = mark > 0;
  return j + mark;
}

// Whether the digits `d` after an orbital of l `prev_l` (written with its
// n where `prev_n`) are its occupancy, given what follows them: an orbital
// letter makes them that orbital's n where they can be one ("4s7f",
// "2p4f"; "s5g"), its occupancy where the label writes no n ("s2p2",
// "d2p2"); a term's letter makes them the term's multiplicity ("5s5F").
bool IsOccupancy(std::int64_t d, int prev_l, bool prev_n, char next) {
  if (LetterValue(next, true) >= 0) return false;
  const int next_l = LabelOrbital(next);
  if (next_l < 0) return true;
  const bool fits = d <= 2 * (2 * prev_l + 1);
  if (!prev_n && fits) return true;
  return d <= next_l;  // no n of the next orbital
}

// The parity of the electrons a label's configuration shows,
// (-1)^(sum of l), or unknown where it cannot be told safely:
//  - a parent term at the front stands for a configuration the label does
//    not show: even where its multiplicity is odd (an even number of
//    electrons in an open shell is even), by its letter where it has one,
//    unknown otherwise (p3 and f7 cores are odd, d5 ones even);
//  - a term after orbitals is the coupling of what is shown: no parity of
//    its own;
//  - the number of electrons shown (with such a parent's) must be odd
//    exactly where J is half-whole: else the label hides an open shell with
//    an odd number of electrons (a front cut off, "s7S)5s", or a core left
//    out, "9p 0+[1+]"), whose parity it does not give.
Parity ConfigurationParity(std::string_view c, Rat J) {
  std::int64_t sum = 0, electrons = 0;
  bool orbitals = false;
  std::size_t i = 0;
  while (i < c.size()) {
    const char ch = c[i];
    if (IsBlank(ch) || ch == '.' || ch == '(' || ch == ')') {
      ++i;
      continue;
    }
    char prefix = 0;
    std::int64_t mult = 0;
    bool odd = false;
    if (const std::size_t end = LabelTermAt(c, i, prefix, mult, odd);
        end != std::string_view::npos) {
      if (!orbitals) {
        const Parity p = prefix != 0 ? LetterParity(prefix)
                         : odd        ? Parity::kOdd
                         : mult % 2 == 1 ? Parity::kEven
                                         : Parity::kUnknown;
        if (p == Parity::kUnknown || mult == 0) return Parity::kUnknown;
        sum += p == Parity::kOdd ? 1 : 0;
        electrons += mult % 2 == 0 ? 1 : 0;
      }
      i = end;
      continue;
    }
    std::int64_t n = 0;
    const std::size_t nd = Digits(c.substr(i), n);
    std::size_t k = i + nd;
    const int l = k < c.size() ? LabelOrbital(c[k]) : -1;
    if (l < 0 || (nd > 0 && n <= l)) return Parity::kUnknown;
    ++k;
    std::int64_t occupancy = 1, d = 0;
    const std::size_t od = Digits(c.substr(k), d);
    if (od > 0 && IsOccupancy(d, l, nd > 0, k + od < c.size() ? c[k + od] : ' ')) {
      occupancy = d;
      k += od;
    }
    if (occupancy == 0 || occupancy > 2 * (2 * l + 1)) return Parity::kUnknown;
    sum += l * occupancy;
    electrons += occupancy;
    orbitals = true;
    i = k;
  }
  if (!orbitals || (electrons % 2 == 1) != (J.den == 2)) return Parity::kUnknown;
  return ParityOfSum(sum);
}

// A label split into its configuration and its term (the last word).
struct LabelParts {
  std::string_view label, configuration, term;
  bool full = false;  // the label fills its 10 columns: it may be cut there
};

LabelParts SplitLabel(std::string_view label) {
  LabelParts p;
  p.full = label.size() >= kLabelWidth && !IsBlank(label[kLabelWidth - 1]);
  p.label = Trim(label);
  const std::size_t blank = p.label.find_last_of(" \t");
  p.term = blank == std::string_view::npos ? p.label : p.label.substr(blank + 1);
  if (blank != std::string_view::npos) p.configuration = Trim(p.label.substr(0, blank));
  return p;
}

// The configuration as the JK reader takes it: a parent term whose opening
// parenthesis the label's width cut off ("5D)4f", "s7S)5s") is written
// whole again, without what stood before it.
std::string CoreConfiguration(std::string_view c) {
  const std::size_t close = c.find(')');
  if (close == std::string_view::npos || c.substr(0, close).find('(') != std::string_view::npos) {
    return std::string(c);
  }
  std::size_t begin = close;
  while (begin > 0 && IsDigit(c[begin - 1])) --begin;  // an index
  if (begin == 0 || LetterValue(c[begin - 1], true) < 0) return std::string(c);
  const std::size_t letter = --begin;
  while (begin > 0 && IsDigit(c[begin - 1])) --begin;
  if (begin == letter) return std::string(c);
  return "(" + std::string(c.substr(begin, close - begin)) + ")" + std::string(c.substr(close + 1));
}

// A JK label: J1 before the bracket, K in it, the core's term the parent
// just before the outer electron.  A bracket the label's width cut off
// ("1[3") is closed again: its K stands where J1, l and J allow it (a K
// that lost digits does not, and the level then says the label is cut).
void ReadLabelJk(const LabelParts& p, const DesignationOptions& options, DesignatedLevel& r) {
  const bool cut = p.term.find(']') == std::string_view::npos;
  std::string term(p.term);
  if (cut && p.full) term += ']';
  const Error e = ReadJk(CoreConfiguration(p.configuration), term, options, r);
  r.coupling = Coupling::kJK;
  r.momenta.coupling = Coupling::kJK;
  if (e.ok() && r.g) return;
  r.g.reset();
  r.parts.reset();
  const std::string label = Quoted(p.label);
  if (cut && p.full) {
    r.reason = "the label " + label + " is cut off inside its JK term";
  } else if (!e.ok()) {
    r.reason = "the label " + label + " has a JK term that is not read: " + e.reason;
  } else if (r.reason.rfind("the configuration", 0) == 0) {
    r.reason = "the label " + label + " gives a JK term without the core's LS term";
  }
}

}  // namespace

Parity LabelParity(std::string_view label, std::string_view j_text) {
  const LabelParts p = SplitLabel(label);
  const std::string_view t = p.term;
  if (t.size() >= 2 && t[0] >= 'a' && t[0] <= 'z' && IsDigit(t[1])) {
    const Parity letter = LetterParity(t[0]);
    if (letter != Parity::kUnknown) return letter;
  }
  Rat J;
  if (!ParseJ(j_text, J).ok()) return Parity::kUnknown;
  return ConfigurationParity(p.configuration, J);
}

Error ParseGfallLabel(std::string_view label, std::string_view j_text,
                      const DesignationOptions& options, DesignatedLevel& out) {
  DesignatedLevel r;
  Error e = ParseJ(j_text, r.J);
  if (!e.ok()) return e;
  r.momenta.J = r.J;
  r.parity = options.unmarked;
  const LabelParts p = SplitLabel(label);
  r.configuration = std::string(p.configuration);
  r.term = std::string(p.term);
  r.coupling = Coupling::kOther;
  r.momenta.coupling = Coupling::kOther;
  LsTerm ls;
  std::string reason;
  if (p.label.empty()) {
    r.reason = "the label is empty";
  } else if (IsHydrogenic(p.label)) {
    r.coupling = Coupling::kHydrogenic;
    r.momenta.coupling = Coupling::kHydrogenic;
    r.parity = Parity::kUnknown;
    r.configuration.clear();
    r.term = std::string(p.label);
    r.reason = "a hydrogenic level (" + r.term + ") has no Lande factor of its own";
  } else if (ParseLsTerm(p.term, ls, reason, true)) {
    e = ReadLs(p.term, options, r, true);
    r.coupling = Coupling::kLS;
    if (!e.ok()) return e;
  } else if (p.term.find('[') != std::string_view::npos) {
    ReadLabelJk(p, options, r);
  } else if (p.full) {
    r.reason = "the label " + Quoted(p.label) + " is cut off before its term is complete";
  } else {
    r.reason = "the label " + Quoted(p.label) + " does not end in an LS term" +
               (p.configuration.empty() && p.term == p.label ? std::string() : ": " + reason);
  }
  out = std::move(r);
  return {};
}

DesignatedLevel LevelOfTerm(const TermLevel& level, std::string_view term, Rat gs) {
  DesignatedLevel d;
  d.coupling = Coupling::kLS;
  d.term = std::string(Trim(term));
  d.parity = level.parity;
  // ParseTermPair gives whole and half-whole values below 100.
  d.J = RatHalves(std::llround(2 * level.J));
  const Rat L = RatHalves(std::llround(2 * level.L));
  const Rat S = RatHalves(std::llround(2 * level.S));
  d.L = L;
  d.S = S;
  d.momenta.coupling = Coupling::kLS;
  d.momenta.J = d.J;
  d.momenta.L1 = L;
  d.momenta.S1 = S;
  DesignationOptions options;
  options.gs = gs;
  SetFactor(d, options);
  return d;
}

const char* LineKindName(LineKind kind) {
  switch (kind) {
    case LineKind::kE1: return "E1";
    case LineKind::kIntercombination: return "intercombination";
    case LineKind::kParityForbidden: return "parity-forbidden";
    case LineKind::kJForbidden: return "J-forbidden";
    case LineKind::kUnknown: return "unknown";
  }
  return "unknown";
}

LineKind ClassifyLine(const DesignatedLevel& lower, const DesignatedLevel& upper) {
  const Result<Rat> dJ = RatSub(upper.J, lower.J);
  if (!dJ.ok() || dJ->den != 1 || dJ->num > 1 || dJ->num < -1 ||
      (lower.J.num == 0 && upper.J.num == 0)) {
    return LineKind::kJForbidden;
  }
  if (lower.parity == Parity::kUnknown || upper.parity == Parity::kUnknown) {
    return LineKind::kUnknown;
  }
  if (lower.parity == upper.parity) return LineKind::kParityForbidden;
  if (lower.L && lower.S && upper.L && upper.S) {
    if (!(*lower.S == *upper.S)) return LineKind::kIntercombination;
    const Result<Rat> dL = RatSub(*upper.L, *lower.L);
    if (!dL.ok() || dL->num > 1 || dL->num < -1 || (lower.L->num == 0 && upper.L->num == 0)) {
      return LineKind::kIntercombination;
    }
  }
  return LineKind::kE1;
}

}  // namespace zeeman
