#include "figure/figure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/splitting.h"

namespace zeeman {

namespace {

constexpr double kMarginLeft = 40;   // room for the halves' "π" and "σ"
constexpr double kMarginRight = 14;
constexpr double kLabelSize = 10;
constexpr double kLabelLine = 12;    // baseline to baseline in a label
constexpr double kLabelRow = 26;     // one row of two-line labels
constexpr double kLabelGap = 3;      // between labels of one row
constexpr double kCaptionSize = 12;
constexpr double kCaptionLeading = 18;
constexpr int kMaxCaptionLines = 6;
constexpr double kTableSize = 10;
constexpr double kTableLeading = 13;
constexpr double kTableGap = 16;     // between the plot and the table
constexpr double kMaxTable = 260;
constexpr double kMinPlot = 200;
constexpr double kUnitSize = 11;     // the mA scale's unit (no scripts)     // a side table leaves the plot at least this

// The box and the sizes of the texts that carry scripts, by the look.
struct Sizes {
  double w, h;
  double caption, unit;
};
Sizes SizesOf(const FigureStyle& style) {
  if (style.look == FigureLook::kPaper) return {kPaperWidth, kPaperHeight, 13, 13};
  return {kFigureWidth, kFigureHeight, kCaptionSize, 11};
}

const char kMinus[] = "\u2212";
// Between the items of a caption line: no-break spaces, which no renderer
// collapses.
const char kItemGap[] = "\u00a0\u00a0\u00a0";

using Spans = std::vector<FigSpan>;

// ---- text measures ---------------------------------------------------------

// The advance of an ASCII character in units of the size: DejaVu Sans's
// (the widest of the families the renderers name), rounded up.
double AsciiAdvance(char c) {
  if (c >= '0' && c <= '9') return 0.64;
  if (c >= 'a' && c <= 'z') {
    switch (c) {
      case 'i': case 'j': case 'l': return 0.29;
      case 'f': case 't': case 'r': return 0.42;
      case 'm': return 0.98;
      case 'w': return 0.82;
      default: return 0.64;
    }
  }
  if (c >= 'A' && c <= 'Z') {
    switch (c) {
      case 'I': case 'J': return 0.3;
      case 'M': return 0.87;
      case 'W': return 1.0;
      default: return 0.79;
    }
  }
  switch (c) {
    case ' ': case '.': case ',': case ':': case ';': case '\'': case '!': case '|':
    case '/': case '\\':
      return 0.34;
    case '(': case ')': case '[': case ']': case '-': return 0.4;
    case '=': case '+': case '<': case '>': case '~': case '^': case '#': return 0.84;
    case '%': case '@': case '&': return 1.0;
    default: return 0.64;
  }
}

// Code points of UTF-8 text (a byte that starts no sequence counts as one).
template <typename F>
void ForEachCodePoint(const std::string& s, F f) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    f(s.substr(i, n));
    i += n;
  }
}

double Advance(const std::string& cp) {
  if (cp.size() == 1) return AsciiAdvance(cp[0]);
  if (cp == kMinus || cp == "\u00b1") return 0.84;
  if (cp == "\u00a0" || cp == "\u00b7") return 0.34;
  return 1.0;  // Greek, A with ring, dashes, super- and subscripts: at most an em
}

}  // namespace

double TextWidth(const Spans& spans, double size) {
  double w = 0;
  for (const FigSpan& s : spans) {
    double scale = s.script == FigScript::kNormal ? 1.0 : kScriptScale;
    ForEachCodePoint(s.text, [&](const std::string& cp) { w += Advance(cp) * size * scale; });
  }
  return w;
}

FigBox TextExtent(const FigText& t) {
  double w = TextWidth(t.spans, t.size);
  double x0 = t.anchor == FigAnchor::kStart ? t.x : t.anchor == FigAnchor::kMiddle ? t.x - w / 2 : t.x - w;
  bool sub = false, sup = false;
  for (const FigSpan& s : t.spans) {
    sub = sub || s.script == FigScript::kSub;
    sup = sup || s.script == FigScript::kSup;
  }
  double above = sup ? 1.07 : 0.95;
  double below = sub ? 0.48 : 0.25;
  return {x0, t.y - above * t.size, x0 + w, t.y + below * t.size};
}

std::string PlainText(const FigText& t) {
  std::string out;
  for (const FigSpan& s : t.spans) out += s.text;
  return out;
}

namespace {

// ---- numbers as text -------------------------------------------------------

std::string WithMinus(std::string s) {
  if (!s.empty() && s[0] == '-') s.replace(0, 1, kMinus);
  return s;
}

std::string Exact(const BigRat& r) { return WithMinus(RatText(r)); }

// Fixed with `decimals` places; "-0" becomes "0".
std::string Fixed(double v, int decimals) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, res.ec == std::errc() ? res.ptr : buf);
  bool zero = s.find_first_not_of("-0.") == std::string::npos;
  if (zero) s = s[0] == '-' ? s.substr(1) : s;
  return WithMinus(s);
}

// Fixed, trailing zeros dropped.
std::string Short(double v, int decimals) {
  std::string s = Fixed(v, decimals);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// A strength with at least one significant digit.
std::string ShortStrength(double v) {
  int decimals = 3;
  while (decimals < 8 && v > 0 && v < 0.5 * std::pow(10.0, -decimals)) ++decimals;
  return Short(v, decimals);
}

// The round step (1, 2, 2.5 or 5 times a power of ten) that puts at most
// `max_ticks` ticks on -half ... half; `decimals` gets the places its
// numbers need.
double NiceStep(double half, int max_ticks, int& decimals) {
  double base = std::pow(10.0, std::floor(std::log10(half / max_ticks)) - 1);
  for (;;) {
    for (double m : {1.0, 2.0, 2.5, 5.0}) {
      double step = m * base;
      if (2 * std::floor(half / step + 1e-9) + 1 <= max_ticks) {
        int p = static_cast<int>(-std::floor(std::log10(base) + 1e-9));
        decimals = std::max(0, p + (m == 2.5 ? 1 : 0));
        return step;
      }
    }
    base *= 10;
  }
}

// ---- text pieces -------------------------------------------------------------

FigText Text(double x, double y, double size, FigAnchor a, FigRole role, Spans spans) {
  FigText t;
  t.x = x;
  t.y = y;
  t.size = size;
  t.anchor = a;
  t.role = role;
  t.spans = std::move(spans);
  return t;
}

Spans Plain(std::string s) { return {FigSpan{std::move(s), FigScript::kNormal}}; }

// "g" with a subscript, then the value.
Spans Factor(const char* sub, const std::optional<BigRat>& v) {
  Spans s{{"g", FigScript::kNormal}, {sub, FigScript::kSub}};
  s.push_back({v ? " = " + Exact(*v) : ": none", FigScript::kNormal});
  return s;
}

// Splits `text` into words, each no wider than `max_w` (a longer word is
// broken between code points).
std::vector<Spans> Words(const std::string& text, double size, double max_w) {
  std::vector<Spans> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back(Plain(word));
    word.clear();
  };
  ForEachCodePoint(text, [&](const std::string& cp) {
    if (cp == " " || cp == "\t") {
      flush();
      return;
    }
    if (TextWidth(Plain(word + cp), size) > max_w) flush();
    word += cp;
  });
  flush();
  return out;
}

// Packs items into lines no wider than `max_w`, `sep` between two items
// of a line.
std::vector<Spans> Pack(const std::vector<Spans>& items, const std::string& sep, double size,
                        double max_w) {
  std::vector<Spans> lines;
  for (const Spans& item : items) {
    if (!lines.empty()) {
      Spans joined = lines.back();
      joined.push_back({sep, FigScript::kNormal});
      joined.insert(joined.end(), item.begin(), item.end());
      if (TextWidth(joined, size) <= max_w) {
        lines.back() = std::move(joined);
        continue;
      }
    }
    lines.push_back(item);
  }
  return lines;
}

// ---- the wavelength -------------------------------------------------------

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The wavelength in A, where the unit tells how.
std::optional<double> Angstrom(const FigureInput& in) {
  if (!in.wavelength || !std::isfinite(*in.wavelength) || *in.wavelength <= 0) return std::nullopt;
  const std::string& u = in.wavelength_unit;
  double v = *in.wavelength;
  std::optional<double> a;
  if (StartsWith(u, "\u00c5") || StartsWith(u, "\u212b") || u == "A" || StartsWith(u, "A ")) a = v;
  if (StartsWith(u, "nm")) a = v * 10;
  if (StartsWith(u, "cm")) a = kAngstromCm / v;
  if (a && !(std::isfinite(*a) && *a > 0 && *a < 1e12)) a.reset();
  return a;
}

// ---- the caption ------------------------------------------------------------

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }

// A J as a physicist writes it: a list's "2.0" as 2, "2.5" as 5/2.
std::string JText(const std::string& j) {
  std::size_t dot = j.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 4) return j;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (i != dot && !Digit(j[i])) return j;
  }
  std::string frac = j.substr(dot + 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  int whole = std::stoi(j.substr(0, dot));
  if (frac.empty()) return std::to_string(whole);
  if (frac == "5") return std::to_string(2 * whole + 1) + "/2";
  return j;
}

void AddSpan(Spans& out, std::string text, FigScript script) {
  if (text.empty()) return;
  if (!out.empty() && out.back().script == script) {
    out.back().text += text;
  } else {
    out.push_back({std::move(text), script});
  }
}

// A term "a5D1", "2S1/2", "z7D*": prefix letters, multiplicity, the letter
// of L, an odd-parity mark, J; false for any other word.
bool TermSpans(const std::string& w, Spans& out) {
  std::size_t i = 0;
  while (i < w.size() && Lower(w[i])) ++i;
  std::size_t m = i;
  while (i < w.size() && Digit(w[i])) ++i;
  if (i == m || i >= w.size() || !Upper(w[i])) return false;
  std::size_t l = i++;
  bool odd = i < w.size() && (w[i] == '*' || w[i] == 'o');
  if (odd) ++i;
  std::string j = w.substr(i);
  for (char c : j) {
    if (!Digit(c) && c != '/' && c != '.') return false;
  }
  AddSpan(out, w.substr(0, m), FigScript::kNormal);
  AddSpan(out, w.substr(m, l - m), FigScript::kSup);
  AddSpan(out, w.substr(l, 1), FigScript::kNormal);
  if (odd) AddSpan(out, "o", FigScript::kSup);
  AddSpan(out, JText(j), FigScript::kSub);
  return true;
}

// A configuration "3d6.4s2", "3d7(4F)4s": each shell's occupation raised,
// a parent term's multiplicity raised.
Spans ConfigurationSpans(const std::string& w) {
  Spans out;
  for (std::size_t i = 0; i < w.size();) {
    char c = w[i];
    bool shell = Lower(c) && i > 0 && Digit(w[i - 1]);
    bool parent = c == '(' && i + 1 < w.size() && Digit(w[i + 1]);
    if (!shell && !parent) {
      AddSpan(out, std::string(1, c), FigScript::kNormal);
      ++i;
      continue;
    }
    AddSpan(out, std::string(1, c), FigScript::kNormal);
    std::size_t k = ++i;
    while (k < w.size() && Digit(w[k])) ++k;
    // A parent's multiplicity stands before its L; a shell's count anywhere.
    if (parent && !(k < w.size() && Upper(w[k]))) k = i;
    AddSpan(out, w.substr(i, k - i), FigScript::kSup);
    i = k;
  }
  return out;
}

const char* const kRoman[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
const char* const kRomanTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};

}  // namespace

std::vector<Spans> LevelWords(const std::string& level) {
  std::vector<Spans> words;
  bool term_without_j = false;
  std::size_t i = 0;
  while (i < level.size()) {
    while (i < level.size() && (level[i] == ' ' || level[i] == '\t')) ++i;
    std::size_t e = i;
    while (e < level.size() && level[e] != ' ' && level[e] != '\t') ++e;
    if (e == i) break;
    std::string w = level.substr(i, e - i);
    i = e;
    if (w.rfind("J=", 0) == 0 && w.size() > 2 && term_without_j) {
      term_without_j = false;
      AddSpan(words.back(), JText(w.substr(2)), FigScript::kSub);
      continue;
    }
    // A J written apart from its term ("2S 1/2").
    bool j_like = !w.empty() && Digit(w[0]) && w.find_first_not_of("0123456789/.") == std::string::npos;
    if (j_like && term_without_j) {
      AddSpan(words.back(), JText(w), FigScript::kSub);
      term_without_j = false;
      continue;
    }
    Spans spans;
    term_without_j = TermSpans(w, spans) && spans.back().script != FigScript::kSub;
    if (spans.empty()) spans = ConfigurationSpans(w);
    words.push_back(std::move(spans));
  }
  return words;
}

std::string SpectrumName(const std::string& species) {
  std::size_t blank = species.find(' ');
  if (blank == std::string::npos || blank == 0 || blank + 1 >= species.size()) return species;
  std::string number = species.substr(blank + 1);
  if (number.size() > 2 || !Digit(number[0]) || (number.size() == 2 && !Digit(number[1]))) {
    return species;
  }
  int n = std::stoi(number);
  if (n < 1) return species;
  for (std::size_t k = 0; k < blank; ++k) {
    if (!(Upper(species[k]) || Lower(species[k]))) return species;
  }
  return species.substr(0, blank) + " " + kRomanTens[n / 10] + kRoman[n % 10];
}

namespace {

// The title's words: the spectrum, the levels, where the line comes from
// (a --line's number says nothing on a figure of its own).
std::vector<Spans> TitleWords(const FigureInput& in, double max_w, double size) {
  std::vector<Spans> words;
  auto plain = [&](const std::string& text) {
    for (Spans& w : Words(text, size, max_w)) words.push_back(std::move(w));
  };
  auto level = [&](const std::string& text) {
    for (Spans& w : LevelWords(text)) {
      if (TextWidth(w, size) > max_w) {
        plain(PlainText(FigText{0, 0, size, FigAnchor::kStart, FigRole::kCaption, w}));
      } else {
        words.push_back(std::move(w));
      }
    }
  };
  plain(in.species);
  level(in.lower);
  plain("\u2013");
  level(in.upper);
  if (!in.source.empty() && in.source.rfind("--line", 0) != 0) plain("\u00b7 " + in.source);
  return words;
}

std::vector<Spans> CaptionLines(const FigureInput& in, double max_w, double size) {
  std::vector<Spans> lines = Pack(TitleWords(in, max_w, size), " ", size, max_w);

  std::vector<Spans> items = {Factor("l", in.g_lower), Factor("u", in.g_upper),
                              Factor("eff", in.g_eff)};
  items.push_back(Plain(in.G ? "G = " + Exact(*in.G) : "G: none"));
  if (!in.runge.empty()) {
    std::string runge;  // with the real minus sign
    for (std::size_t i = 0; i < in.runge.size(); ++i) {
      bool minus = in.runge[i] == '-' && i + 1 < in.runge.size() && in.runge[i + 1] >= '0' &&
                   in.runge[i + 1] <= '9';
      runge += minus ? std::string(kMinus) : std::string(1, in.runge[i]);
    }
    for (Spans& w : Words("Runge notation " + runge, size, max_w)) items.push_back(w);
  }
  // The Runge notation's words stay together where they fit.
  std::vector<Spans> factors(items.begin(), items.begin() + 4);
  std::vector<Spans> runge(items.begin() + 4, items.end());
  for (Spans& l : Pack(factors, kItemGap, size, max_w)) lines.push_back(l);
  if (!runge.empty()) {
    std::vector<Spans> r = Pack(runge, " ", size, max_w);
    Spans joined = lines.back();
    joined.push_back({kItemGap, FigScript::kNormal});
    joined.insert(joined.end(), r[0].begin(), r[0].end());
    if (r.size() == 1 && TextWidth(joined, size) <= max_w) {
      lines.back() = joined;
    } else {
      lines.insert(lines.end(), r.begin(), r.end());
    }
  }

  std::vector<std::string> wave;
  if (in.wavelength) {
    std::string unit = in.wavelength_unit.empty() ? "" : " " + in.wavelength_unit;
    wave.push_back("\u03bb = " + Short(*in.wavelength, 6) + unit);
  }
  if (in.field_gauss) wave.push_back("B = " + Short(*in.field_gauss, 3) + " G");
  std::vector<Spans> wl;
  for (const std::string& w : wave) {
    for (Spans& part : Pack(Words(w, size, max_w), " ", size, max_w)) {
      wl.push_back(part);
    }
  }
  for (Spans& l : Pack(wl, kItemGap, size, max_w)) lines.push_back(l);

  if (static_cast<int>(lines.size()) > kMaxCaptionLines) {
    lines.resize(kMaxCaptionLines);
    Spans& last = lines.back();
    last.push_back({"\u2026", FigScript::kNormal});
    while (TextWidth(last, size) > max_w && !last.empty()) {
      // Drop code points before the ellipsis until it fits.
      std::string& s = last[last.size() > 1 ? last.size() - 2 : 0].text;
      if (s.empty()) {
        last.erase(last.end() - 2);
        continue;
      }
      std::size_t i = s.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
      s.erase(i);
    }
  }
  return lines;
}

// Places the caption's lines at the bottom of the box; returns the
// baseline of its first line.
double PlaceCaption(const FigureInput& in, const Sizes& z, Figure& f) {
  std::vector<Spans> lines = CaptionLines(in, z.w - 16, z.caption);
  const double leading = z.caption * kCaptionLeading / kCaptionSize;
  double first = z.h - 9 - leading * static_cast<double>(lines.size() - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    f.texts.push_back(Text(z.w / 2, first + leading * static_cast<double>(i), z.caption,
                           FigAnchor::kMiddle, FigRole::kCaption, lines[i]));
  }
  return first;
}

// ---- the bars and their labels ---------------------------------------------

struct Bar {
  bool pi;
  BigRat shift;
  Rat strength;
  int dM = 0;
  double x = 0;
  // The label: exact or decimal, its row, whether it is shown.
  bool exact = true, shown = true;
  int row = 0;
  bool rounded = false;  // a value at the field: decimals only
};

std::vector<Bar> SummedBars(const std::vector<ZeemanComponent>& comps) {
  std::vector<Bar> bars;
  for (const ZeemanComponent& c : comps) {
    bool pi = c.dM == 0;
    int dm = c.dM > 0 ? 1 : c.dM < 0 ? -1 : 0;
    auto it = std::find_if(bars.begin(), bars.end(),
                           [&](const Bar& b) { return b.dM == dm && b.shift == c.shift; });
    if (it == bars.end()) {
      bars.push_back({pi, c.shift, c.strength, dm});
    } else {
      // Beyond 64 bits (no designation gets there) the bar keeps the last.
      it->strength = RatAdd(it->strength, c.strength).value_or(c.strength);
    }
  }
  std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
    if (a.pi != b.pi) return a.pi;
    if (a.shift != b.shift) return RatLess(a.shift, b.shift);
    return a.dM > b.dM;
  });
  return bars;
}

std::string ShiftText(const Bar& b) {
  return b.exact ? Exact(b.shift) : Short(RatToDouble(b.shift), 2);
}
std::string StrengthText(const Bar& b) {
  return b.exact ? Exact(b.strength) : ShortStrength(RatToDouble(b.strength));
}

double LabelWidth(const Bar& b) {
  return std::max(TextWidth(Plain(ShiftText(b)), kLabelSize),
                  TextWidth(Plain(StrengthText(b)), kLabelSize));
}

// The label's centre, kept inside lo ... hi.
double LabelCentre(const Bar& b, double lo, double hi) {
  double w = LabelWidth(b);
  return std::clamp(b.x, lo + w / 2, std::max(lo + w / 2, hi - w / 2));
}

bool Clash(const Bar& a, const Bar& b, double lo, double hi) {
  double gap = LabelCentre(b, lo, hi) - LabelCentre(a, lo, hi);
  return std::fabs(gap) < (LabelWidth(a) + LabelWidth(b)) / 2 + kLabelGap;
}

// Rows and forms of the labels of one half (its bars in order of x):
// the fewest rows in which the labels fit, exact where they can; returns
// the rows used.
int PlaceLabels(std::vector<Bar*>& half, double lo, double hi) {
  for (int rows = 1; rows <= kMaxLabelRows; ++rows) {
    bool fits = true;
    for (Bar* b : half) b->exact = !b->rounded;
    for (std::size_t i = 0; i < half.size(); ++i) half[i]->row = static_cast<int>(i) % rows;
    for (std::size_t i = 0; fits && i + rows < half.size();) {
      Bar& a = *half[i];
      Bar& b = *half[i + rows];
      if (!Clash(a, b, lo, hi)) {
        ++i;
        continue;
      }
      Bar* wider = LabelWidth(a) >= LabelWidth(b) ? &a : &b;
      Bar* other = wider == &a ? &b : &a;
      if (wider->exact) {
        wider->exact = false;
      } else if (other->exact) {
        other->exact = false;
      } else {
        fits = false;
      }
      i = i >= static_cast<std::size_t>(rows) ? i - rows : 0;  // the one before may clash now
    }
    if (fits) return half.empty() ? 0 : rows;
  }
  // Decimals in every row, and what still clashes left out.
  int rows = kMaxLabelRows;
  std::vector<const Bar*> last(rows, nullptr);
  for (std::size_t i = 0; i < half.size(); ++i) {
    Bar& b = *half[i];
    b.exact = false;
    b.row = static_cast<int>(i) % rows;
    const Bar*& prev = last[b.row];
    b.shown = prev == nullptr || !Clash(*prev, b, lo, hi);
    if (b.shown) prev = &b;
  }
  return rows;
}

// ---- scales -------------------------------------------------------------------

struct Frame {
  double left, right;  // the axis's ends
  double centre, per_unit, half;
  double x(double shift) const { return centre + shift * per_unit; }
};

// Ticks at a round step across the axis at y, marks going `dir` (+1 down),
// numbers at number_y; value_of maps a tick's value to a shift.
template <typename F>
void Scale(Figure& f, const Frame& fr, double half_value, double y, double dir, double number_y,
           F shift_of) {
  int max_ticks = std::clamp(static_cast<int>((fr.right - fr.left) / 52), 3, 11);
  if (max_ticks % 2 == 0) --max_ticks;
  int decimals = 0;
  double step = NiceStep(half_value, max_ticks, decimals);
  int n = static_cast<int>(std::floor(half_value / step + 1e-9));
  f.lines.push_back({fr.left, y, fr.right, y, FigStyle::kAxis});
  for (int k = -n; k <= n; ++k) {
    double x = fr.x(shift_of(k * step));
    f.lines.push_back({x, y, x, y + 5 * dir, FigStyle::kTick});
    f.texts.push_back(Text(x, number_y, kLabelSize, FigAnchor::kMiddle, FigRole::kTickNumber,
                           Plain(Fixed(k * step, decimals))));
  }
}

// ---- the side table -------------------------------------------------------------

struct Table {
  std::vector<std::vector<std::string>> rows;  // kind, shift, delta lambda, lambda
  double col[4] = {0, 0, 0, 0};                // column widths
  double width = 0;
};

Table MakeTable(const std::vector<Bar>& bars, double angstrom, double mA_per_unit) {
  Table t;
  t.rows.push_back({"", "shift", "\u0394\u03bb/m\u00c5", "\u03bb/\u00c5"});
  double largest = 0;
  for (const Bar& b : bars) largest = std::max(largest, std::fabs(RatToDouble(b.shift)) * mA_per_unit);
  int dm = largest > 0 ? std::clamp(3 - static_cast<int>(std::floor(std::log10(largest))), 0, 6) : 1;
  int dl = std::min(dm + 3, 6);
  std::vector<const Bar*> order;
  for (const Bar& b : bars) order.push_back(&b);
  std::stable_sort(order.begin(), order.end(),
                   [](const Bar* a, const Bar* b) { return RatLess(a->shift, b->shift); });
  for (const Bar* b : order) {
    double dlambda = -RatToDouble(b->shift) * mA_per_unit;
    std::string shift = b->rounded ? Short(RatToDouble(b->shift), 3) : Exact(b->shift);
    if (TextWidth(Plain(shift), kTableSize) > 60) shift = Short(RatToDouble(b->shift), 3);
    t.rows.push_back({b->pi ? "\u03c0" : b->dM > 0 ? "\u03c3\u207a" : "\u03c3\u207b", shift, Fixed(dlambda, dm),
                      Fixed(angstrom + dlambda / 1000, dl)});
  }
  for (const auto& r : t.rows) {
    for (int c = 0; c < 4; ++c) t.col[c] = std::max(t.col[c], TextWidth(Plain(r[c]), kTableSize));
  }
  t.width = t.col[0] + t.col[1] + t.col[2] + t.col[3] + 3 * 10;
  return t;
}

// The table at x0 from baseline top down to bottom; rows that do not fit
// are counted in its last line.
void PlaceTable(Figure& f, const Table& t, double x0, double top, double bottom) {
  std::size_t fit = static_cast<std::size_t>(std::max(0.0, std::floor((bottom - top) / kTableLeading) + 1));
  std::size_t n = t.rows.size();
  std::size_t shown = n <= fit ? n : (fit > 1 ? fit - 1 : 0);
  double right[4];
  right[0] = x0 + t.col[0];
  for (int c = 1; c < 4; ++c) right[c] = right[c - 1] + 10 + t.col[c];
  for (std::size_t i = 0; i < shown; ++i) {
    double y = top + kTableLeading * static_cast<double>(i);
    for (int c = 0; c < 4; ++c) {
      if (t.rows[i][c].empty()) continue;
      f.texts.push_back(Text(c == 0 ? x0 : right[c], y, kTableSize,
                             c == 0 ? FigAnchor::kStart : FigAnchor::kEnd, FigRole::kTable,
                             Plain(t.rows[i][c])));
    }
  }
  if (shown < n && fit > 0) {
    f.texts.push_back(Text(x0, top + kTableLeading * static_cast<double>(shown), kTableSize,
                           FigAnchor::kStart, FigRole::kTableNote,
                           Plain("\u2026 " + std::to_string(n - shown) + " more")));
  }
}

// ---- no pattern ---------------------------------------------------------------

void PlaceProblem(const FigureInput& in, double bottom, double W, Figure& f) {
  std::string reason = in.problem.empty() ? "no components" : in.problem;
  std::vector<Spans> lines = Pack(Words(reason, kCaptionSize, W - 80), " ", kCaptionSize, W - 80);
  if (lines.size() > 8) lines.resize(8);
  double y = std::max(40.0, bottom / 2 - 10 - 8 * static_cast<double>(lines.size()));
  f.texts.push_back(Text(W / 2, y, 16, FigAnchor::kMiddle, FigRole::kMessage,
                         Plain("No Zeeman pattern")));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    f.texts.push_back(Text(W / 2, y + 26 + 16 * static_cast<double>(i), kCaptionSize,
                           FigAnchor::kMiddle, FigRole::kMessage, lines[i]));
  }
}

// ---- the legend ---------------------------------------------------------------

constexpr double kKeyLeading = 14;

// What the bars' kinds and heights mean, in lines no wider than `max_w`.
std::vector<Spans> KeyLines(bool sigma, double max_w) {
  std::vector<Spans> items;
  if (sigma) {
    // sigma+ is dM = Mu - Ml = +1, on the side of positive shift (higher
    // energy) where g > 0.
    items.push_back(Plain("\u03c3\u207a = \u0394M +1, at \u0394E > 0 for g > 0,"));
    items.push_back(Plain("solid (\u0394M = M\u1d64 \u2212 M\u2097);"));
    items.push_back(Plain("\u03c3\u207b (\u0394M = \u22121) open;"));
  }
  items.push_back(Plain("strengths sum to 1 in each \u0394M group"));
  return Pack(items, " ", kLabelSize, std::max(max_w, 1.0));
}

std::string LeftOutNote(int left_out) {
  return std::to_string(left_out) + (left_out == 1 ? " label" : " labels") + " left out for room";
}

double LegendEnd(const Frame& fr) {
  return fr.left + 30 + TextWidth(Plain("normal triplet \u00b11"), kLabelSize) + 20 + 30 +
         TextWidth(Plain("line centre"), kLabelSize);
}

// Whether the count of the labels left out fits at the right end of the
// legend's row.
bool NoteOnLegendRow(const Frame& fr, int left_out) {
  return fr.right - TextWidth(Plain(LeftOutNote(left_out)), kLabelSize) >= LegendEnd(fr) + 12;
}

// The reference lines' legend at legend_y, the count of the labels left
// out at its right end (or in a row of its own under the key where that row
// has no room), and the key's lines from key_y down.
void PlaceLegend(Figure& f, const Frame& fr, double legend_y, double key_y, bool sigma,
                 int left_out) {
  double lx = fr.left;
  double ly = legend_y - 4;
  f.lines.push_back({lx, ly, lx + 24, ly, FigStyle::kReference});
  f.texts.push_back(Text(lx + 30, legend_y, kLabelSize, FigAnchor::kStart, FigRole::kLegend,
                         Plain("normal triplet \u00b11")));
  lx += 30 + TextWidth(Plain("normal triplet \u00b11"), kLabelSize) + 20;
  f.lines.push_back({lx, ly, lx + 24, ly, FigStyle::kCentre});
  f.texts.push_back(Text(lx + 30, legend_y, kLabelSize, FigAnchor::kStart, FigRole::kLegend,
                         Plain("line centre")));
  const std::vector<Spans> key = KeyLines(sigma, fr.right - fr.left);
  for (std::size_t i = 0; i < key.size(); ++i) {
    f.texts.push_back(Text(fr.left, key_y + kKeyLeading * static_cast<double>(i), kLabelSize,
                           FigAnchor::kStart, FigRole::kLegend, key[i]));
  }
  const std::string note = LeftOutNote(left_out);
  f.labels_left_out = left_out;
  f.note_x = fr.right;
  f.note_y = legend_y;
  if (!NoteOnLegendRow(fr, left_out)) {  // a row of its own under the key
    f.note_y = key_y + kKeyLeading * static_cast<double>(key.size());
  }
  if (left_out > 0) {
    f.texts.push_back(Text(f.note_x, f.note_y, kLabelSize, FigAnchor::kEnd, FigRole::kNote,
                           Plain(note)));
  }
}

// ---- the table of every component ------------------------------------------------

// Kind, shift and strength exact, and where there is a wavelength scale
// its delta lambda and lambda, of every bar in order of shift.
Table FullTable(const std::vector<Bar>& bars, double angstrom, double mA_per_unit) {
  Table t;
  const bool lambda = mA_per_unit > 0;
  t.rows.push_back({"", "shift", "strength"});
  if (lambda) {
    Table side = MakeTable(bars, angstrom, mA_per_unit);
    t.rows[0].push_back(side.rows[0][2]);
    t.rows[0].push_back(side.rows[0][3]);
  }
  std::vector<const Bar*> order;
  for (const Bar& b : bars) order.push_back(&b);
  std::stable_sort(order.begin(), order.end(),
                   [](const Bar* a, const Bar* b) { return RatLess(a->shift, b->shift); });
  Table side = lambda ? MakeTable(bars, angstrom, mA_per_unit) : Table{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Bar* b = order[i];
    std::vector<std::string> row = {
        b->pi ? "\u03c0" : b->dM > 0 ? "\u03c3\u207a" : "\u03c3\u207b", Exact(b->shift),
        Exact(b->strength)};
    if (lambda) {
      row.push_back(side.rows[i + 1][2]);
      row.push_back(side.rows[i + 1][3]);
    }
    t.rows.push_back(row);
  }
  return t;
}

// The table right of the box's figure: the box widened to hold it, and
// made taller where its rows need it.
void PlaceFullTable(Figure& f, const Table& t, double W) {
  const std::size_t cols = t.rows[0].size();
  std::vector<double> width(cols, 0);
  for (const auto& r : t.rows) {
    for (std::size_t c = 0; c < cols; ++c) width[c] = std::max(width[c], TextWidth(Plain(r[c]), kTableSize));
  }
  const double x0 = W;
  const double top = 24;
  double right = x0 + width[0];
  std::vector<double> ends = {right};
  for (std::size_t c = 1; c < cols; ++c) ends.push_back(right += 12 + width[c]);
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const double y = top + kTableLeading * static_cast<double>(i);
    for (std::size_t c = 0; c < cols; ++c) {
      if (t.rows[i][c].empty()) continue;
      f.texts.push_back(Text(c == 0 ? x0 : ends[c], y, kTableSize,
                             c == 0 ? FigAnchor::kStart : FigAnchor::kEnd, FigRole::kTable,
                             Plain(t.rows[i][c])));
    }
  }
  f.width = right + kMarginRight;
  f.height = std::max(f.height, top + kTableLeading * static_cast<double>(t.rows.size()));
}

}  // namespace

Figure LayoutFigure(const FigureInput& in, const FigureStyle& style) {
  const Sizes z = SizesOf(style);
  const double W = z.w;
  Figure f;
  f.width = z.w;
  f.height = z.h;
  double caption_top = PlaceCaption(in, z, f);
  if (in.components.empty()) {
    PlaceProblem(in, caption_top - 20, W, f);
    return f;
  }

  std::vector<Bar> bars = SummedBars(in.components);
  for (Bar& b : bars) b.rounded = in.rounded;
  double largest_shift = 1;
  Rat strongest = bars[0].strength;
  for (const Bar& b : bars) {
    largest_shift = std::max(largest_shift, std::fabs(RatToDouble(b.shift)));
    if (RatLess(strongest, b.strength)) strongest = b.strength;
  }

  // The wavelength scale and its table need lambda in A and B > 0.
  std::optional<double> angstrom = Angstrom(in);
  double field = in.field_gauss.value_or(0);
  bool lambda_scale = angstrom && std::isfinite(field) && field > 0;
  const bool air = in.wavelength_unit.find("air") != std::string::npos;
  double mA_per_unit = lambda_scale ? MilliAPerGauss(*angstrom, air) * field : 0;
  // A scale of 10^-3 mA or of a thousand A across shows nothing a reader can use.
  double mA_across = mA_per_unit * largest_shift;
  lambda_scale = lambda_scale && std::isfinite(mA_across) && mA_across >= 1e-3 && mA_across <= 1e7;

  Table table;
  double plot_right = W - kMarginRight;
  if (lambda_scale && !style.full_table) {
    table = MakeTable(bars, *angstrom, mA_per_unit);
    if (table.width <= kMaxTable && W - kMarginRight - table.width - kTableGap - kMarginLeft >= kMinPlot) {
      plot_right = W - kMarginRight - table.width - kTableGap;
    } else {
      table = Table{};
    }
  }

  Frame fr;
  fr.left = kMarginLeft;
  fr.right = plot_right;
  fr.half = largest_shift * 1.08;
  fr.centre = (fr.left + fr.right) / 2;
  fr.per_unit = (fr.right - fr.left) / (2 * fr.half);
  for (Bar& b : bars) b.x = fr.x(RatToDouble(b.shift));

  // Labels of each half.
  double label_lo = 4, label_hi = table.width > 0 ? plot_right + kTableGap / 2 : W - 4;
  std::vector<Bar*> pis, sigmas;
  for (Bar& b : bars) (b.pi ? pis : sigmas).push_back(&b);
  int rows_pi = PlaceLabels(pis, label_lo, label_hi);
  int rows_sigma = PlaceLabels(sigmas, label_lo, label_hi);

  // Vertical places, from the caption up.
  int left_out = 0;
  for (const Bar& b : bars) left_out += b.shown ? 0 : 1;
  const std::size_t key_rows = KeyLines(!sigmas.empty(), fr.right - fr.left).size() +
                               (left_out > 0 && !NoteOnLegendRow(fr, left_out) ? 1 : 0);
  double key_y = caption_top - 20 - kKeyLeading * static_cast<double>(key_rows - 1);
  double legend_y = key_y - kKeyLeading;
  double unit_y = legend_y - 15 - (z.unit - 11);
  double scale_y = unit_y - 30 - (z.unit - 11);
  double plot_bottom = scale_y - 8;
  double plot_top = lambda_scale ? 50 : 8;
  double band_pi = rows_pi * kLabelRow + (rows_pi ? 4 : 0);
  double band_sigma = rows_sigma * kLabelRow + (rows_sigma ? 4 : 0);
  double room = plot_bottom - plot_top - band_pi - band_sigma;
  double h = std::clamp(room / 2, 10.0, kMaxBar);
  double axis_y = plot_top + band_pi + h + std::max(0.0, (room - 2 * h) / 2);

  f.scale = {fr.centre, fr.per_unit, axis_y, fr.half};

  // The axis, the centre and the normal triplet, the bars.
  f.lines.push_back({fr.left, axis_y, fr.right, axis_y, FigStyle::kAxis});
  f.lines.push_back({fr.x(0), axis_y - h - 2, fr.x(0), axis_y + h + 2, FigStyle::kCentre});
  for (double s : {-1.0, 1.0}) {
    f.lines.push_back({fr.x(s), axis_y - h, fr.x(s), axis_y + h, FigStyle::kReference});
  }
  double top = RatToDouble(strongest);
  for (const Bar& b : bars) {
    double len = std::max(kMinBar, h * RatToDouble(b.strength) / top);
    f.lines.push_back({b.x, axis_y, b.x, b.pi ? axis_y - len : axis_y + len,
                       b.pi ? FigStyle::kBarPi : FigStyle::kBarSigma, b.dM < 0});
  }

  // The labels: row 0 next to the bars.
  for (const Bar& b : bars) {
    if (!b.shown) continue;
    double cx = LabelCentre(b, label_lo, label_hi);
    double shift_y, strength_y;
    if (b.pi) {
      strength_y = axis_y - h - 4 - kLabelRow * b.row - 3;
      shift_y = strength_y - kLabelLine;
    } else {
      shift_y = axis_y + h + 4 + kLabelRow * b.row + 10;
      strength_y = shift_y + kLabelLine;
    }
    f.texts.push_back(Text(cx, shift_y, kLabelSize, FigAnchor::kMiddle, FigRole::kLabelShift,
                           Plain(ShiftText(b))));
    f.texts.push_back(Text(cx, strength_y, kLabelSize, FigAnchor::kMiddle,
                           FigRole::kLabelStrength, Plain(StrengthText(b))));
  }

  // The halves.
  if (!pis.empty()) {
    f.texts.push_back(Text(kMarginLeft - 8, axis_y - h / 2 + 5, 14, FigAnchor::kEnd, FigRole::kHalf,
                           Plain("\u03c0")));
  }
  if (!sigmas.empty()) {
    f.texts.push_back(Text(kMarginLeft - 8, axis_y + h / 2 + 5, 14, FigAnchor::kEnd,
                           FigRole::kHalf, Plain("\u03c3")));
  }

  // The scale in Lorentz units, its unit and the legend.
  Scale(f, fr, fr.half, scale_y, 1, scale_y + 16, [](double v) { return v; });
  f.texts.push_back(Text(fr.centre, unit_y, z.unit, FigAnchor::kMiddle, FigRole::kUnit,
                         {{"\u0394E / \u03bc", FigScript::kNormal},
                          {"B", FigScript::kSub},
                          {"B (Lorentz units)", FigScript::kNormal}}));
  PlaceLegend(f, fr, legend_y, key_y, !sigmas.empty(), left_out);
  // The wavelength scale above, and the table beside.
  if (lambda_scale) {
    Scale(f, fr, fr.half * mA_per_unit, 40, 1, 33, [&](double v) { return -v / mA_per_unit; });
    // The unit and the scale's direction, in one line where it fits, else
    // at the two ends of the scale.
    const std::string unit = "\u0394\u03bb (m\u00c5) at B = " + Short(field, 3) + " G";
    const std::string way = "\u03bb decreases to the right";
    if (TextWidth(Plain(unit + "; " + way), kUnitSize) <= fr.right - fr.left) {
      f.texts.push_back(Text(fr.centre, 17, kUnitSize, FigAnchor::kMiddle, FigRole::kUnit,
                             Plain(unit + "; " + way)));
    } else {
      f.texts.push_back(Text(fr.left, 17, kLabelSize, FigAnchor::kStart, FigRole::kUnit, Plain(unit)));
      f.texts.push_back(Text(fr.right, 17, kLabelSize, FigAnchor::kEnd, FigRole::kUnit,
                             Plain("\u03bb decreases \u2192")));
    }
    if (table.width > 0) {
      PlaceTable(f, table, W - kMarginRight - table.width, plot_top + 10, scale_y);
      f.table = {W - kMarginRight, plot_top + 10, scale_y, kTableSize, table.rows};
    }
  }
  if (style.full_table) {
    PlaceFullTable(f, FullTable(bars, lambda_scale ? *angstrom : 0, mA_per_unit), W);
  }
  return f;
}

std::string RungeNotation(const TIRunge& p) {
  EntryRange e = EntriesOf(p);
  if (e.ncomp == 0) return "";
  std::string out;
  if (e.npi > 0) {
    out += '(';
    for (int i = 0; i < e.npi; ++i) {
      if (i > 0) out += ' ';
      out += std::to_string(p.Shift[i]);
    }
    out += ')';
  }
  for (int i = e.npi; i < e.ncomp; ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(p.Shift[i]);
  }
  out += " / " + std::to_string(p.ShiftDen);
  return out;
}

}  // namespace zeeman
