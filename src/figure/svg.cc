/*
 * Turns a laid-out figure into one SVG string by appending to a single output buffer. FigureSvg
 * sets the painting order: background, bars, white middles of open bars, frame, dashed marks, and
 * texts on top. Lines take their stroke from the group they are written in, so their class
 * attributes are labels and carry no styling here. Coordinates go through Num, which holds them
 * inside the figure, and text goes through AppendXmlText, which keeps the document well-formed
 * whatever bytes it is given.
 */
#include "figure/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zeeman {

namespace {

// Stands in for malformed bytes and for characters XML does not allow.
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at s[i] and its code point,
// or 0 for a malformed one.
std::size_t Utf8At(std::string_view s, std::size_t i, char32_t& cp) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t min;
  if (b < 0x80) {
    cp = b;
    // Lead bytes 0x80 to 0xC1 and those above 0xF4 fall through to the 0 below: they are
    // continuation bytes, overlong two-byte forms or beyond U+10FFFF.
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // An overlong form decodes below its length's minimum: E0 80 80 gives 0, less than 0x800.
  // Surrogates pass here and are refused by XmlAllows.
  if (cp < min || cp > 0x10FFFF) return 0;
  return n;
}

bool XmlAllows(char32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  return cp != 0xFFFE && cp != 0xFFFF;
}

// A coordinate inside 0 ... limit, with at most two decimals.
void Num(double v, double limit, std::string& out) {
  // This must come before the clamp, which would hand a NaN back unchanged.
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, 0.0, limit);
  char buf[32];
  // to_chars ignores the locale, so the decimal mark is a point. The two fixed decimals guarantee
  // that point, where the trimming of zeros stops: 100.00 becomes 100 and 12.50 becomes 12.5.
  auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  out += s;
}

// A size or a length (not a coordinate): positive, two decimals.
void Size(double v, std::string& out) { Num(v, 1e6, out); }

const char* StyleClass(FigStyle s) {
  switch (s) {
    case FigStyle::kBarPi: return "bar-pi";
    case FigStyle::kBarSigma: return "bar-sigma";
    case FigStyle::kAxis: return "axis";
    case FigStyle::kTick: return "tick";
    case FigStyle::kReference: return "reference";
    case FigStyle::kCentre: return "centre";
  }
  return "axis";
}

const char* RoleClass(FigRole r) {
  switch (r) {
    case FigRole::kCaption: return "caption";
    case FigRole::kMessage: return "message";
    case FigRole::kLabelShift: return "label-shift";
    case FigRole::kLabelStrength: return "label-strength";
    case FigRole::kHalf: return "half";
    case FigRole::kTickNumber: return "tick-number";
    case FigRole::kUnit: return "unit";
    case FigRole::kLegend: return "legend";
    case FigRole::kNote: return "note";
    case FigRole::kTable: return "table";
    case FigRole::kTableNote: return "note";
  }
  return "caption";
}

const char* Anchor(FigAnchor a) {
  switch (a) {
    case FigAnchor::kStart: return "start";
    case FigAnchor::kMiddle: return "middle";
    case FigAnchor::kEnd: return "end";
  }
  return "start";
}

// A given cls replaces both the style's class and the sigma-minus mark. Each end is clamped to the
// figure by coordinate, not clipped, so a slanted line that sticks out changes its slope.
void Line(const Figure& f, const FigLine& l, std::string& out, const char* cls = nullptr) {
  out += "<line class=\"";
  if (cls != nullptr) {
    out += cls;
  } else {
    out += StyleClass(l.style);
    if (l.open) out += " sigma-minus";
  }
  out += "\" x1=\"";
  Num(l.x1, f.width, out);
  out += "\" y1=\"";
  Num(l.y1, f.height, out);
  out += "\" x2=\"";
  Num(l.x2, f.width, out);
  out += "\" y2=\"";
  Num(l.y2, f.height, out);
  out += "\"/>\n";
}

// The baseline offset of a script, in units of the text's size.
double ScriptOffset(FigScript s) {
  // Positive is down in SVG: at size 10 a subscript drops by 3 and a superscript rises by 4.
  return s == FigScript::kSub ? 0.3 : s == FigScript::kSup ? -0.4 : 0.0;
}

void Text(const Figure& f, const FigText& t, std::string& out) {
  out += "<text xml:space=\"preserve\" class=\"";
  out += RoleClass(t.role);
  out += "\" x=\"";
  Num(t.x, f.width, out);
  out += "\" y=\"";
  Num(t.y, f.height, out);
  out += "\" font-size=\"";
  Size(t.size, out);
  out += "\"";
  if (t.anchor != FigAnchor::kStart) {
    out += " text-anchor=\"";
    out += Anchor(t.anchor);
    out += "\"";
  }
  out += ">";
  // A dy shift lasts beyond its tspan, so later spans must undo it. At size 10, a superscript, a
  // normal span and a subscript get dy -4, 4 and 3.
  double at = 0;  // the current baseline offset
  for (const FigSpan& s : t.spans) {
    double want = ScriptOffset(s.script) * t.size;
    // Normal text needs a tspan of its own only when it has to return to the baseline.
    if (s.script == FigScript::kNormal && want == at) {
      AppendXmlText(s.text, out);
      continue;
    }
    out += "<tspan";
    if (want != at) {
      out += " dy=\"";
      if (want - at < 0) out += '-';
      Size(std::fabs(want - at), out);
      out += "\"";
    }
    if (s.script != FigScript::kNormal) {
      out += " font-size=\"";
      Size(t.size * kScriptScale, out);
      out += "\"";
    }
    out += ">";
    AppendXmlText(s.text, out);
    out += "</tspan>";
    at = want;
  }
  out += "</text>\n";
}

}  // namespace

void AppendXmlText(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = Utf8At(text, i, cp);
    if (n == 0 || !XmlAllows(cp)) {
      out += kReplacement;
      // After a malformed byte decoding resumes at the very next one, so valid text behind it
      // survives; a well-formed but forbidden character is skipped whole.
      i += n == 0 ? 1 : n;
      continue;
    }
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // As references, tabs and line breaks survive in attribute values, where a parser would turn
      // the bare characters into blanks.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out.append(text.substr(i, n));
    }
    i += n;
  }
}

std::string FigureSvg(const Figure& f) {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 ";
  Size(f.width, out);
  out += ' ';
  Size(f.height, out);
  out += "\" width=\"";
  Size(f.width, out);
  out += "\" height=\"";
  Size(f.height, out);
  out += "\" font-family=\"";
  AppendXmlText(kSvgFontFamily, out);
  out += "\" xml:space=\"preserve\">\n";
  // The first caption line names the figure.
  for (const FigText& t : f.texts) {
    if (t.role != FigRole::kCaption) continue;
    out += "<title>";
    AppendXmlText(PlainText(t), out);
    out += "</title>\n";
    break;
  }
  out += "<rect x=\"0\" y=\"0\" width=\"";
  Size(f.width, out);
  out += "\" height=\"";
  Size(f.height, out);
  out += "\" fill=\"#ffffff\"/>\n";
  out += "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-linecap=\"butt\">\n";
  out += "<g class=\"bars\" stroke-width=\"2.5\">\n";
  for (const FigLine& l : f.lines) {
    if (l.style == FigStyle::kBarPi || l.style == FigStyle::kBarSigma) Line(f, l, out);
  }
  out += "</g>\n";
  // A sigma-minus bar is open: its middle drawn again in white.
  bool open = false;
  // The white group is written only if some line is open.
  for (const FigLine& l : f.lines) open = open || l.open;
  if (open) {
    out += "<g class=\"open\" stroke=\"#ffffff\" stroke-width=\"1.1\">\n";
    for (const FigLine& l : f.lines) {
      if (!l.open) continue;
      FigLine inner = l;
      // The trim has to shorten the bar whichever way it was drawn: from y 100 to 80, dir is -1
      // and the inner line runs from 98.8 to 81.2. Only y is trimmed, which suits upright bars.
      double dir = l.y2 >= l.y1 ? 1 : -1;
      // The trim takes 2.4 off the length, so a bar of 2.5 or less would have almost nothing left,
      // or be turned round; it stays solid.
      if (std::fabs(l.y2 - l.y1) <= 2.5) continue;  // too short to be open
      inner.y1 += 1.2 * dir;
      inner.y2 -= 1.2 * dir;
      Line(f, inner, out, "open");
    }
    out += "</g>\n";
  }
  out += "<g class=\"frame\">\n";
  for (const FigLine& l : f.lines) {
    if (l.style == FigStyle::kAxis || l.style == FigStyle::kTick) Line(f, l, out);
  }
  out += "</g>\n<g class=\"marks\" stroke-width=\"0.8\" stroke-dasharray=\"4 3\">\n";
  for (const FigLine& l : f.lines) {
    if (l.style == FigStyle::kReference) Line(f, l, out);
  }
  out += "</g>\n<g class=\"marks\" stroke-width=\"0.8\" stroke-dasharray=\"7 2.5 1.5 2.5\">\n";
  for (const FigLine& l : f.lines) {
    if (l.style == FigStyle::kCentre) Line(f, l, out);
  }
  // The stroke group closes before the texts, which are filled and would otherwise inherit its
  // outline.
  out += "</g>\n</g>\n<g fill=\"#000000\" stroke=\"none\">\n";
  for (const FigText& t : f.texts) Text(f, t, out);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace zeeman
