/*
 * Samples the state energies of both terms on one shared grid of fields and writes them as
 * polylines into two boxes of a fixed 800 by 500 SVG. LevelsDiagramSvg picks the field range,
 * Curves solves a term at the grid's fields, and Panel scales the curves into its box and appends
 * the markup to the string being built. The panels share the horizontal scale, so one dashed
 * marker shows the given field in both, while the vertical scale is fitted to each term
 * separately.
 */
#include "figure/levels_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zeeman {

namespace {

// 121 samples make 120 equal steps, so the given field, two thirds of the range, falls on sample
// 80.
constexpr int kSamples = 121;
constexpr double kLeft = 80, kRight = 780, kTop = 40, kBottom = 450, kGap = 30;

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative;
        // control characters other than tab are dropped, line breaks included.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The energies (less the term's lowest zero-field level) of every state of
// the term at each field; states in SolveTerm's order.
std::vector<std::vector<double>> Curves(const LsTerm& t, const std::vector<double>& fields, double gs) {
  std::vector<std::vector<double>> out;
  const double base = *std::min_element(t.energy.begin(), t.energy.end());
  const int jmin = std::abs(t.twice_L - t.twice_S);
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const Result<TermInField> solved = SolveTerm(t, fields[f], gs);
    // One failed field gives up the whole term; Panel then draws its frame without curves,
    // labelled -0.05 to 1.05.
    if (!solved.ok()) return {};
    out.resize(solved->states.size());
    for (std::size_t i = 0; i < solved->states.size(); ++i) {
      const FieldState& s = solved->states[i];
      // Levels are indexed by J upwards from |L - S|, a step of one in J being two in twice_J:
      // with twice_L = 2 and twice_S = 1, jmin is 1 and J = 3/2 reads index 1.
      const double e0 = t.energy[static_cast<std::size_t>((s.twice_J - jmin) / 2)];
      out[i].push_back(e0 - base + s.shift);
    }
  }
  return out;
}

// One panel: its box from y0 to y1, the curves scaled into it, its name.
void Panel(const std::vector<std::vector<double>>& curves, double y0, double y1, double x_scale,
           const char* name, std::string& svg) {
  // Starting from 0 keeps the term's lowest zero-field level inside the range.
  double lo = 0, hi = 0;
  for (const auto& c : curves) {
    for (double e : c) {
      lo = std::min(lo, e);
      hi = std::max(hi, e);
    }
  }
  // Flat or missing curves would otherwise make y divide by zero.
  if (hi - lo <= 0) hi = lo + 1;
  const double pad = 0.05 * (hi - lo);
  lo -= pad;
  hi += pad;
  // SVG's y grows downwards, so higher energies are measured up from y1.
  auto y = [&](double e) { return y1 - (e - lo) / (hi - lo) * (y1 - y0); };
  svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(y0) + "\" width=\"" + Num(kRight - kLeft) +
         "\" height=\"" + Num(y1 - y0) + "\" fill=\"none\" stroke=\"black\"/>\n";
  svg += "<text x=\"" + Num(kLeft + 6) + "\" y=\"" + Num(y0 + 16) + "\" font-size=\"13\">" + name +
         "</text>\n";
  svg += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y0 + 12) +
         "\" font-size=\"11\" text-anchor=\"end\">" + Num(hi) + "</text>\n";
  svg += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y1) +
         "\" font-size=\"11\" text-anchor=\"end\">" + Num(lo) + "</text>\n";
  for (const auto& c : curves) {
    svg += "<polyline fill=\"none\" stroke=\"#1f4e9a\" stroke-width=\"1\" points=\"";
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (i > 0) svg += ' ';
      svg += Num(kLeft + static_cast<double>(i) * x_scale) + "," + Num(y(c[i]));
    }
    svg += "\"/>\n";
  }
}

}  // namespace

std::string LevelsDiagramSvg(const LsTerm& lower, const LsTerm& upper, double field_G, double gs,
                             std::string_view caption) {
  const double b_max = field_G > 0 && std::isfinite(field_G) ? 1.5 * field_G : 1000;
  std::vector<double> fields(kSamples);
  for (int i = 0; i < kSamples; ++i) fields[static_cast<std::size_t>(i)] = b_max * i / (kSamples - 1);
  const double x_scale = (kRight - kLeft) / (kSamples - 1);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\" viewBox=\"0 0 800 500\">\n"
      "<rect width=\"800\" height=\"500\" fill=\"white\"/>\n"
      "<text x=\"400\" y=\"22\" font-size=\"15\" text-anchor=\"middle\">" +
      Escaped(caption) + "</text>\n";
  const double middle = (kTop + kBottom) / 2;
  Panel(Curves(upper, fields, gs), kTop, middle - kGap / 2, x_scale, "upper term", svg);
  Panel(Curves(lower, fields, gs), middle + kGap / 2, kBottom, x_scale, "lower term", svg);
  // For 3000 G the axis ends at 4500 G and the marker stands at 80 + 700 * 2/3 = 546.67.
  const double at = kLeft + (kRight - kLeft) * (field_G > 0 ? field_G / b_max : 0);
  svg += "<line x1=\"" + Num(at) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(at) + "\" y2=\"" +
         Num(kBottom) + "\" stroke=\"#b03030\" stroke-dasharray=\"6,4\"/>\n";
  svg += "<text x=\"" + Num(kLeft) + "\" y=\"472\" font-size=\"12\">0</text>\n";
  svg += "<text x=\"" + Num(kRight) + "\" y=\"472\" font-size=\"12\" text-anchor=\"end\">" +
         Num(b_max / 1000) + " kG</text>\n";
  svg += "<text x=\"400\" y=\"490\" font-size=\"12\" text-anchor=\"middle\">B (kG); energies in "
         "cm\xE2\x81\xBB\xC2\xB9 from each term's lowest level</text>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace zeeman
