#include "figure/figure_out.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/constants.h"

#include "core/level.h"
#include "files/fileio.h"
#include "text/cp866.h"

namespace zeeman {

namespace {

// A list's level as the list writes it: configuration, term (or gfall's
// label) and J, each where given.
std::string ListLevelText(const WrittenLevel& level, ListFormat format) {
  std::string out;
  auto add = [&out](std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += ' ';
    out += part;
  };
  add(level.configuration);
  add(level.term.empty() ? level.label : level.term);
  if (!level.j.empty() && format != ListFormat::kTermPairs) add("J=" + level.j);
  return out;
}

}  // namespace

FigureNames FigureNamesOf(const Line& line) {
  FigureNames names;
  const std::string place = line.origin.command_line ? "--line " : "line ";
  names.source = place + std::to_string(line.origin.number);
  if (line.list) {
    names.lower = ListLevelText(DesignationOf(line.lower).written, line.origin.format);
    names.upper = ListLevelText(DesignationOf(line.upper).written, line.origin.format);
    names.species = SpectrumName(line.list->species);
  } else if (!line.origin.command_line) {
    const std::string_view kept = std::string_view(line.origin.text).substr(0, kMaxLine);
    names.lower = Cp866AsClosedUtf8(LowerDesignation(kept));
    names.upper = Cp866AsClosedUtf8(UpperDesignation(kept));
  }
  return names;
}

namespace {

// A double as a rational of at most `digits` decimals.
Rat Rounded(double v, double scale) {
  const Result<Rat> r = MakeRat(static_cast<__int128>(std::llround(v * scale)),
                                static_cast<__int128>(scale));
  return r.value_or(Rat{});
}

// The components at the field instead of the weak field's: their places
// (a blend's from its mean) in Lorentz units, rounded, the Runge notation
// (a weak field's) dropped, the source saying so.
void FieldComponents(const FieldPattern& f, double field_G, FigureInput& in) {
  const double u = kLorentzWavenumber * field_G;
  in.components.clear();
  for (const FieldComponent& c : f.line.components) {
    const double place = c.shift + (u > 0 ? c.offset / u : 0);
    in.components.push_back({c.Ml, c.Mu, c.dM, Rounded(place, 1e4), Rounded(c.strength, 1e6)});
  }
  in.runge.clear();
  in.rounded = true;
  in.source += in.source.empty() ? "Paschen\u2013Back" : ", Paschen\u2013Back";
}

}  // namespace

FigureInput FigureInputOfLine(const Line& line, const FigureNames& names) {
  FigureInput in;
  in.lower = names.lower.empty() ? DesignationOf(line.lower).term : names.lower;
  in.upper = names.upper.empty() ? DesignationOf(line.upper).term : names.upper;
  in.source = names.source;
  in.species = names.species;
  if (line.list) {
    in.wavelength = line.list->wavelength;
    in.wavelength_unit = line.list->wavelength_unit;
    in.field_gauss = line.list->field_G;
  }
  if (!line.read) {
    in.problem = line.error.reason;
    return in;
  }
  in.g_lower = line.lower.g;  // none for a level the line does not give
  in.g_upper = line.upper.g;
  if (line.g_eff && line.g_eff_source == nullptr) {
    in.g_eff = line.g_eff;
    in.G = line.G;  // exact wherever g_eff is
  }
  if (line.pattern && line.pattern->runge) {
    TIRunge runge;
    RungeOf(*line.pattern->runge, runge);
    in.runge = RungeNotation(runge);
  }
  in.components = ComponentsOf(line);
  if (line.field && line.field->regime == Regime::kPaschenBack && line.list && line.list->field_G) {
    FieldComponents(*line.field, *line.list->field_G, in);
  }
  if (in.components.empty()) {
    // Why: what failed, else what the line lacks (the short format's note).
    in.problem = !line.error.ok()    ? line.error.reason
                 : line.note.empty() ? std::string("no components")
                                     : line.note;
  }
  return in;
}

std::string FigureFileName(long line) { return "line-" + std::to_string(line) + ".svg"; }

std::string SafeFileName(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 120)) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '_' || c == '+' || c == '-';
    // No ".." anywhere: a dot after a dot is a "_".
    if (c == '.' && !out.empty() && out.back() == '.') keep = false;
    out += keep ? c : '_';
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '-')) out[0] = '_';
  return out;
}

std::string FigureStem(const Line& line) {
  if (!line.list || line.list->species.empty() || !line.list->wavelength) return "";
  const double w = *line.list->wavelength;
  if (!std::isfinite(w)) return "";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, w);
  std::string number(buf, r.ec == std::errc() ? r.ptr : buf);
  if (number.empty()) return "";
  return SafeFileName(SpectrumName(line.list->species) + "_" + number);
}

}  // namespace zeeman
