/*
 * Turns the lines put into it into a mask text and the figures of its closing report. Put only
 * checks a line and stores an entry; nothing reaches the caller's text until End, because the
 * first line of the mask is the count and the rows are sorted. End then writes the rows and sums
 * the used ones into the summary that Put began with its counts, and MaskReport words that
 * summary. Rounding works on decimal digits or on whole-number division, so a tie is settled by
 * the value as written and not by its binary neighbour.
 */
#include "sinks/mask_sink.h"

#include <algorithm>
#include <charconv>
#include <cmath>


namespace zeeman {

namespace {

// `v` / 10^shift with `decimals` places, right-aligned in `width`: the
// shortest decimal that reads back as the double (the list's own text for
// a value it lists), its point moved, rounded half away from zero; never
// "-0.000".
void AppendDecimal(std::string& out, double v, int width, int decimals, int shift = 0) {
  // The fixed form of a finite double fits: at most 309 digits before the point, and about 326
  // characters for the smallest magnitudes.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v, std::chars_format::fixed);
  std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t point = t.find('.');
  std::string digits(t.substr(0, point));
  if (point != std::string_view::npos) digits += t.substr(point + 1);
  // The point is moved by counting, not by dividing. 5000.1235 with shift 1 and 4 decimals gives
  // the digits 50001235 and whole = 3; keep is 7, the eighth digit 5 rounds up, and the result is
  // 500.0124.
  long whole = static_cast<long>(point == std::string_view::npos ? t.size() : point) - shift;
  // digits, with the point after `whole` of them; the first decimals + whole kept
  while (whole < 1) {
    // Leaves at least one digit before the point: 0.5 with shift 1 goes from "05" to "005" with
    // whole = 1, so 0.05.
    digits.insert(digits.begin(), '0');
    ++whole;
  }
  const std::size_t keep = static_cast<std::size_t>(whole + decimals);
  // One digit beyond those kept must exist, since it decides the rounding.
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    // The carry ran through every digit: 9.9996 to 3 decimals keeps 9999, which turns to 0000 and
    // then 10000, and the point moves along to give 10.000.
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++whole;
    } else {
      ++digits[i - 1];
    }
  }
  std::string s(digits, 0, static_cast<std::size_t>(whole));
  const std::size_t lead = s.find_first_not_of('0');
  s = lead == std::string::npos ? "0" : s.substr(lead);
  if (decimals > 0) s += "." + digits.substr(static_cast<std::size_t>(whole));
  // The sign is decided on the rounded text, so -0.0004 to 3 decimals loses it.
  if (v < 0 && s.find_first_not_of("0.") != std::string::npos) s.insert(0, "-");
  if (static_cast<int>(s.size()) < width) out.append(static_cast<std::size_t>(width) - s.size(), ' ');
  out += s;
}

// A list in wavenumbers counts as vacuum; otherwise the unit's own text has to name the medium.
std::string_view Medium(const ListData& list) {
  if (list.wavelength_unit == "cm⁻¹" || list.wavelength_unit.find("vacuum") != std::string::npos) {
    return "vacuum";
  }
  if (list.wavelength_unit.find("air") != std::string::npos) return "air";
  return "medium not given";
}

// For the report only: this rounds the double's binary value, where the mask's rows go through
// AppendDecimal.
std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// The set is ordered, so a mixed mask reads "air and vacuum" whatever the order of its lines.
std::string Media(const MaskSummary& s) {
  std::string out;
  for (const std::string& m : s.media) out += (out.empty() ? "" : " and ") + m;
  return out.empty() ? "none" : out;
}

}  // namespace

std::string FixedOfRat(const BigRat& r, int width, int decimals) {
  // The scale fits 128 bits up to 38 decimals.
  __int128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = RatSign(r) < 0;
  const BigInt den = r.den();
  BigInt q, rem;
  // The magnitude is scaled and divided in whole numbers, so the remainder tells a tie exactly:
  // 1/16 to 3 decimals is 1000/16 = 62 remainder 8, and 8 + 8 >= 16 makes it 63.
  DivMod(r.num().Abs() * BigInt::Of(scale), den, q, rem);
  if (Compare(rem + rem, den) >= 0) q = q + BigInt::Of(1);  // half away from zero
  std::string digits = q.Text();
  // Pads to one digit more than the decimals, so that 63 becomes "0063" and then 0.063.
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string s = negative && !q.IsZero() ? "-" : "";
  s += digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) s += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string MaskLineText(const MaskEntry& e) {
  std::string s;
  // Widths are minimums: a longer value pushes the row wider and is not cut.
  if (e.lambda_A) {
    AppendDecimal(s, *e.lambda_A, 9, 4, 1);
  } else {
    AppendDecimal(s, e.lambda_nm, 9, 4);
  }
  s += ' ';
  AppendDecimal(s, e.code, 6, 2);
  s += ' ';
  AppendDecimal(s, e.depth, 6, 3);
  s += ' ';
  AppendDecimal(s, e.excitation_eV, 6, 3);
  s += ' ';
  if (e.g_exact) {
    s += FixedOfRat(*e.g_exact, 6, 3);
  } else {
    AppendDecimal(s, e.g, 6, 3);
  }
  s += e.used ? "  1\n" : "  0\n";
  return s;
}

Error MaskSink::Put(const Line& line) {
  // A line that lacks a needed value is no error, so the run goes on. The species alone may be
  // unknown; its code is then 0.
  if (!line.read || !line.list || !line.list->wavelength_A) return {};
  const std::optional<ElementCode> species = ElementOf(line.list->species);
  const std::optional<double> depth = DepthOf(line);
  const std::optional<double> excitation = ExcitationEV(line);
  const std::optional<ChosenG> g = ChooseG(line, selection_);
  if (!depth || !excitation || !g) return {};
  MaskEntry e;
  e.lambda_nm = *line.list->wavelength_A / 10;
  // A list in Å: its decimal moved by one place, not the double divided.
  if (line.list->wavelength && line.list->wavelength_unit.rfind("Å", 0) == 0) {
    // lambda_nm stays set as well, because the sort and the sums use it; lambda_A serves the
    // printed text.
    e.lambda_A = *line.list->wavelength;
  } else if (line.list->wavelength && line.list->wavelength_unit.rfind("nm", 0) == 0) {
    e.lambda_nm = *line.list->wavelength;
  }
  e.code = species ? species->code() : 0;
  e.depth = *depth;
  e.excitation_eV = *excitation;
  e.g = g->value;
  e.g_exact = g->exact;
  e.order = static_cast<long>(entries_.size());
  // The region is tested first, so a line that is also marked unused counts once, under
  // in_regions.
  if (ExcludedRegion(line, selection_) != nullptr) {
    e.used = false;
    ++summary_.in_regions;
  } else if (line.list->used && !*line.list->used) {
    e.used = false;
    ++summary_.unused_read;
  }
  summary_.media.insert(std::string(Medium(*line.list)));
  entries_.push_back(e);
  return {};
}

Error MaskSink::End() {
  // Sorted through their places, so that the entries themselves stay put.
  std::vector<std::size_t> order(entries_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Lines of equal wavelength keep the order in which they were put.
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return entries_[a].lambda_nm < entries_[b].lambda_nm;
  });
  std::vector<MaskEntry> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(entries_[i]);
  entries_.swap(sorted);
  MaskSummary& s = summary_;
  s.lines = static_cast<long>(entries_.size());
  double sum_l = 0, sum_d = 0, sum_g = 0, sum_dl = 0, sum_dg = 0, sum_dlg = 0;
  text_ += std::to_string(entries_.size()) + "\n";
  for (const MaskEntry& e : entries_) {
    text_ += MaskLineText(e);
    // An unused line still has its row and its place in the count above, but no part in the means.
    if (!e.used) continue;
    ++s.used;
    sum_l += e.lambda_nm;
    sum_d += e.depth;
    sum_g += e.g;
    sum_dl += e.depth * e.lambda_nm;
    sum_dg += e.depth * e.g;
    sum_dlg += e.depth * e.lambda_nm * e.g;
  }
  if (s.used > 0) {
    const double n = static_cast<double>(s.used);
    s.mean_lambda_nm = sum_l / n;
    s.mean_depth = sum_d / n;
    s.mean_g = sum_g / n;
  }
  // Used lines may all have depth 0; the weighted values then keep their 0 instead of dividing by
  // it.
  if (sum_d > 0) {
    s.lambda_d_nm = sum_dl / sum_d;
    s.g_d = sum_dg / sum_d;
    // The mean of the product, not the product of the means: equal depths at 500 nm with g 1 and
    // 600 nm with g 2 give 850, where 550 * 1.5 is 825.
    s.lambda_g_d_nm = sum_dlg / sum_d;
  }
  return {};
}

std::string MaskReport(const MaskSummary& s, const VerdictCounts& counts) {
  std::string out = "zeeman: mask: " + std::to_string(s.lines) + " lines, " +
                    std::to_string(s.used) + " used";
  if (s.in_regions > 0) out += ", " + std::to_string(s.in_regions) + " in exclusion regions (use 0)";
  if (s.unused_read > 0) out += ", " + std::to_string(s.unused_read) + " unused in the mask read";
  out += "; wavelengths in nm, " + Media(s) + "\n";
  long left = 0;
  std::string reasons;
  // Verdict 0 is passed over, so it does not count as a line left out.
  for (int v = 1; v < kVerdicts; ++v) {
    if (counts[v] == 0) continue;
    left += counts[v];
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(counts[v]) + " " +
               VerdictText(static_cast<Verdict>(v));
  }
  if (left > 0) out += "zeeman: mask: left out " + std::to_string(left) + ": " + reasons + "\n";
  if (s.used > 0) {
    out += "zeeman: mask: used lines: mean lambda " + Fixed(s.mean_lambda_nm, 4) + " nm, depth " +
           Fixed(s.mean_depth, 4) + ", g_eff " + Fixed(s.mean_g, 4) +
           "; depth-weighted (sum d*x / sum d): lambda " + Fixed(s.lambda_d_nm, 4) +
           " nm, g_eff " + Fixed(s.g_d, 4) + ", lambda*g_eff " + Fixed(s.lambda_g_d_nm, 4) +
           " nm\n";
  }
  return out;
}

}  // namespace zeeman
