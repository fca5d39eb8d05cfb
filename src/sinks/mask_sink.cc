#include "sinks/mask_sink.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "select/species.h"

namespace zeeman {

namespace {

// `v` with `decimals` places, right-aligned in `width`: the correctly
// rounded decimal of the double (never "-0.000").
void AppendFixed(std::string& out, double v, int width, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
  if (static_cast<int>(s.size()) < width) out.append(static_cast<std::size_t>(width) - s.size(), ' ');
  out.append(s);
}

std::string_view Medium(const ListData& list) {
  if (list.wavelength_unit == "cm⁻¹" || list.wavelength_unit.find("vacuum") != std::string::npos) {
    return "vacuum";
  }
  if (list.wavelength_unit.find("air") != std::string::npos) return "air";
  return "medium not given";
}

}  // namespace

std::string FixedOfRat(Rat r, int width, int decimals) {
  __int128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = r.num < 0;
  const __int128 n = (negative ? -static_cast<__int128>(r.num) : r.num) * scale;
  __int128 q = n / r.den;
  if ((n % r.den) * 2 >= r.den) ++q;  // half away from zero
  std::string digits;
  for (__int128 v = q; v > 0 || static_cast<int>(digits.size()) <= decimals; v /= 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
  }
  std::string s = negative && q != 0 ? "-" : "";
  s += digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) s += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string MaskLineText(const MaskEntry& e) {
  std::string s;
  AppendFixed(s, e.lambda_nm, 9, 4);
  s += ' ';
  AppendFixed(s, e.code, 6, 2);
  s += ' ';
  AppendFixed(s, e.depth, 6, 3);
  s += ' ';
  AppendFixed(s, e.excitation_eV, 6, 3);
  s += ' ';
  if (e.g_exact) {
    s += FixedOfRat(*e.g_exact, 6, 3);
  } else {
    AppendFixed(s, e.g, 6, 3);
  }
  s += e.used ? "  1\n" : "  0\n";
  return s;
}

Error MaskSink::Put(const Line& line) {
  if (!line.read || !line.list || !line.list->wavelength_A) return {};
  const std::optional<ElementCode> species = ElementOf(line.list->species);
  const std::optional<double> depth = DepthOf(line);
  const std::optional<double> excitation = ExcitationEV(line);
  const std::optional<ChosenG> g = ChooseG(line, selection_);
  if (!depth || !excitation || !g) return {};
  MaskEntry e;
  e.lambda_nm = *line.list->wavelength_A / 10;
  e.code = species ? species->code() : 0;
  e.depth = *depth;
  e.excitation_eV = *excitation;
  e.g = g->value;
  e.g_exact = g->exact;
  e.order = static_cast<long>(entries_.size());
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
  std::stable_sort(entries_.begin(), entries_.end(), [](const MaskEntry& a, const MaskEntry& b) {
    return a.lambda_nm < b.lambda_nm;
  });
  MaskSummary& s = summary_;
  s.lines = static_cast<long>(entries_.size());
  double sum_l = 0, sum_d = 0, sum_g = 0, sum_dl = 0, sum_dg = 0, sum_dlg = 0;
  text_ += std::to_string(entries_.size()) + "\n";
  for (const MaskEntry& e : entries_) {
    text_ += MaskLineText(e);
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
  if (sum_d > 0) {
    s.lambda_d_nm = sum_dl / sum_d;
    s.g_d = sum_dg / sum_d;
    s.lambda_g_d_nm = sum_dlg / sum_d;
  }
  return {};
}

}  // namespace zeeman
