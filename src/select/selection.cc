#include "select/selection.h"

#include <cmath>

#include "sources/list_fields.h"

namespace zeeman {

namespace {

bool Matches(const std::vector<ElementChoice>& choices, const ElementCode& e) {
  for (const ElementChoice& c : choices) {
    if (c.z == e.z && (c.spectrum == 0 || c.spectrum == e.charge + 1)) return true;
  }
  return false;
}

bool Vacuum(const ListData& list) {
  return list.wavelength_unit.find("vacuum") != std::string::npos ||
         list.wavelength_unit == "cm⁻¹";
}

// The verdict of the species' options.
Verdict JudgeSpecies(const Line& line, const Selection& s) {
  const bool asks = s.atoms_only || !s.elements.empty() || !s.excluded.empty();
  if (!asks) return Verdict::kKept;
  const std::optional<ElementCode> sp =
      line.list ? ElementOf(line.list->species) : std::optional<ElementCode>();
  if (!sp) {  // a molecule, or a line without a species
    return s.atoms_only ? Verdict::kMolecule
                        : (s.elements.empty() ? Verdict::kKept : Verdict::kElement);
  }
  if (s.atoms_only && sp->z == 1) return Verdict::kHydrogen;
  if (!s.elements.empty() && !Matches(s.elements, *sp)) return Verdict::kElement;
  if (Matches(s.excluded, *sp)) return Verdict::kExcludedElement;
  return Verdict::kKept;
}

std::string Shown(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  }
  return s;
}

}  // namespace

bool Selection::any() const {
  return depth_min || range || !elements.empty() || !excluded.empty() || g_min || g_max ||
         transition || atoms_only || needs_g || (regions && drop_excluded);
}

const char* VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kKept: return "kept";
    case Verdict::kUnread: return "could not be read";
    case Verdict::kMolecule: return "not atoms (molecules)";
    case Verdict::kHydrogen: return "hydrogen";
    case Verdict::kElement: return "not of the elements asked for";
    case Verdict::kExcludedElement: return "of an excluded element";
    case Verdict::kNoWavelength: return "without a wavelength";
    case Verdict::kRange: return "outside the wavelength range";
    case Verdict::kNoDepth: return "without a central depth";
    case Verdict::kDepth: return "below the depth cutoff";
    case Verdict::kNoEnergy: return "without the lower level's energy";
    case Verdict::kTransition: return "of another transition verdict";
    case Verdict::kNoG: return "without g_eff";
    case Verdict::kG: return "g_eff outside --g-min/--g-max";
    case Verdict::kRegion: return "in an exclusion region";
  }
  return "";
}

std::optional<double> DepthOf(const Line& line) {
  return line.list ? line.list->listed.depth : std::nullopt;
}

std::optional<ChosenG> ChooseG(const Line& line, const Selection& s) {
  const bool has_listed = line.list && line.list->listed_g_eff.has_value();
  const double listed = has_listed ? *line.list->listed_g_eff : 0.0;
  if (s.listed_g_first && has_listed) return ChosenG{listed, {}};
  if (line.g_eff) {
    // The short format's g_eff is the listed mean itself, not an exact one.
    if (line.g_eff_source != nullptr) return ChosenG{RatToDouble(*line.g_eff), {}};
    return ChosenG{RatToDouble(*line.g_eff), line.g_eff};
  }
  if (has_listed) return ChosenG{listed, {}};
  if (s.default_g) return ChosenG{*s.default_g, {}};
  return std::nullopt;
}

std::optional<double> SelectedG(const Line& line, const Selection& s) {
  const std::optional<ChosenG> g = ChooseG(line, s);
  return g ? std::optional<double>(g->value) : std::nullopt;
}

std::optional<double> ExcitationEV(const Line& line) {
  // gfall marks a predicted level by a negative energy.
  const std::optional<double> e = EnergyEV(line.lower);
  return e ? std::optional<double>(std::fabs(*e)) : std::nullopt;
}

const Region* ExcludedRegion(const Line& line, const Selection& s) {
  if (!s.regions || !line.list || !line.list->wavelength_A) return nullptr;
  return RegionOf(*s.regions, AirNanometres(*line.list->wavelength_A, Vacuum(*line.list)));
}

Verdict Judge(const Line& line, const Selection& s) {
  if (!line.read) return Verdict::kUnread;
  if (const Verdict v = JudgeSpecies(line, s); v != Verdict::kKept) return v;
  if (s.range) {
    const std::optional<double> w = line.list ? line.list->wavelength_A : std::nullopt;
    if (!w) return Verdict::kNoWavelength;
    if (*w < s.range->from_A || *w > s.range->to_A) return Verdict::kRange;
  }
  if (s.depth_min) {
    const std::optional<double> d = DepthOf(line);
    if (!d) return Verdict::kNoDepth;
    if (*d < *s.depth_min) return Verdict::kDepth;
  }
  if (s.depth_needed) {
    if (!line.list || !line.list->wavelength_A) return Verdict::kNoWavelength;
    if (!DepthOf(line)) return Verdict::kNoDepth;
    if (!ExcitationEV(line)) return Verdict::kNoEnergy;
  }
  if (s.transition) {
    const LineKind kind = line.list ? line.list->kind : LineKind::kUnknown;
    if (kind != *s.transition) return Verdict::kTransition;
  }
  if (s.needs_g || s.g_min || s.g_max) {
    const std::optional<double> g = SelectedG(line, s);
    if (!g) return Verdict::kNoG;
    if ((s.g_min && *g < *s.g_min) || (s.g_max && *g > *s.g_max)) return Verdict::kG;
  }
  if (s.drop_excluded && ExcludedRegion(line, s) != nullptr) return Verdict::kRegion;
  return Verdict::kKept;
}

Error ParseRange(std::string_view text, WavelengthRange& out) {
  const std::string shown = Shown(text);
  const auto fail = [&](const char* why) {
    return ParseError("--range '" + shown + "': " + why);
  };
  std::string_view t = TrimBlanks(text);
  double scale = 0;
  for (const auto& [unit, s] : {std::pair<std::string_view, double>{"nm", 10.0},
                                {"Å", 1.0}, {"A", 1.0}}) {
    if (t.size() > unit.size() && t.substr(t.size() - unit.size()) == unit) {
      scale = s;
      t = TrimBlanks(t.substr(0, t.size() - unit.size()));
      break;
    }
  }
  if (scale == 0) return fail("needs a unit, nm or A (370-1000nm, 5000-6000A)");
  const std::size_t dash = t.find('-', 1);
  if (dash == std::string_view::npos) return fail("is not FROM-TO with a unit (370-1000nm)");
  const std::optional<double> from = ListNumber(t.substr(0, dash));
  const std::optional<double> to = ListNumber(t.substr(dash + 1));
  if (!from || !to) return fail("FROM and TO must be numbers (370-1000nm)");
  if (*from <= 0 || *to <= *from) return fail("needs 0 < FROM < TO");
  out.from_A = *from * scale;
  out.to_A = *to * scale;
  return {};
}

Error ParseElements(std::string_view option, std::string_view text,
                    std::vector<ElementChoice>& out) {
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = TrimBlanks(rest.substr(0, comma));
    std::size_t letters = 0;
    while (letters < item.size() && std::isalpha(static_cast<unsigned char>(item[letters]))) {
      ++letters;
    }
    const std::string_view symbol = item.substr(0, letters);
    const std::string_view number = TrimBlanks(item.substr(letters));
    const auto fail = [&](const std::string& why) {
      return ParseError(std::string(option) + " '" + Shown(text) + "': " + why);
    };
    if (item.empty()) return fail("an element is missing (Fe,Si or Fe2)");
    ElementChoice c;
    c.z = ElementNumber(symbol);
    if (c.z == 0) return fail("'" + Shown(symbol) + "' is no element's symbol (Fe, Si, Ca)");
    if (!number.empty()) {
      const std::optional<double> n = ListNumber(number);
      if (!n || *n < 1 || *n > 100 || *n != std::floor(*n) ||
          number.find_first_not_of("0123456789") != std::string_view::npos) {
        return fail("the spectrum after the symbol is a whole number from 1 (Fe2 is Fe II)");
      }
      c.spectrum = static_cast<int>(*n);
    }
    out.push_back(c);
    if (comma == std::string_view::npos) return {};
    rest = rest.substr(comma + 1);
  }
}

Error ParseTransition(std::string_view text, LineKind& out) {
  for (LineKind k : {LineKind::kE1, LineKind::kIntercombination, LineKind::kParityForbidden,
                     LineKind::kJForbidden, LineKind::kUnknown}) {
    if (text == LineKindName(k)) {
      out = k;
      return {};
    }
  }
  return ParseError("--transition '" + Shown(text) +
                    "' is not one of E1 intercombination parity-forbidden J-forbidden unknown");
}

Error ParseNumberOption(std::string_view option, std::string_view text, double& out) {
  const std::optional<double> v = ListNumber(text);
  if (!v) return ParseError(std::string(option) + " '" + Shown(text) + "' is not a number");
  out = *v;
  return {};
}

}  // namespace zeeman
