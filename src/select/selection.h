// Which lines an output keeps: one predicate over a Line (line/line.h) that
// every run of the command line applies the same way (--json, --csv,
// --view, --svg and --mask), and the texts of its options.
//
// A line is judged by what its list gives: the central depth, the
// wavelength in Å (air or vacuum as the list gives it), the species, the
// effective Landé factor and the electric-dipole verdict.  A line without
// the value an option asks about is left out, with its own reason.  A mask
// asks more: atoms only (no hydrogen, no molecules) and a g_eff for every
// line.  The exclusion regions (select/regions.h) leave a line out only
// with drop_excluded; otherwise a mask keeps it, marked unused.
//
// Pure: no input or output.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/bigrat.h"
#include "core/designation.h"
#include "line/line.h"
#include "select/regions.h"

namespace zeeman {

struct WavelengthRange {
  double from_A = 0, to_A = 0;
};

// An element, or one spectrum of it: "Fe" (spectrum 0, any) or "Fe2".
struct ElementChoice {
  int z = 0;
  int spectrum = 0;
};

struct Selection {
  std::optional<double> depth_min;
  std::optional<WavelengthRange> range;
  std::vector<ElementChoice> elements;  // empty: every element
  std::vector<ElementChoice> excluded;
  std::optional<double> g_min, g_max;
  std::optional<LineKind> transition;
  // A mask's own: hydrogen and molecules left out, a g_eff needed (the
  // list's mean first where listed_g_first), default_g for a line without.
  bool atoms_only = false;
  bool needs_g = false;
  bool listed_g_first = false;
  std::optional<double> default_g;
  std::optional<std::vector<Region>> regions;
  bool drop_excluded = false;

  // Whether any option leaves a line out.
  bool any() const;
  bool depth_needed = false;  // a mask: every line's depth is written

  // Whether the lines need a central depth, and the option that asks.
  bool needs_depth() const { return depth_min.has_value() || depth_needed; }
  const char* depth_asked_by() const { return depth_needed ? "--mask" : "--depth-min"; }
};

// Why a line was left out, or kKept.  The order is the order of the
// checks, and of the reasons said at the end of a mask.
enum class Verdict {
  kKept,
  kUnread,        // the record could not be read
  kMolecule,
  kHydrogen,
  kElement,       // not one of --element
  kExcludedElement,
  kNoWavelength,
  kRange,
  kNoDepth,
  kDepth,
  kNoEnergy,      // a mask's line without its lower level's energy
  kTransition,
  kNoG,
  kG,             // g_eff outside --g-min ... --g-max
  kRegion,        // inside an exclusion region, with drop_excluded
};
inline constexpr int kVerdicts = static_cast<int>(Verdict::kRegion) + 1;

// The words of a reason, as the mask's closing lines say it ("below the
// depth cutoff").
const char* VerdictText(Verdict v);

// The line's central depth, where its list gives one.
std::optional<double> DepthOf(const Line& line);

// The line's g_eff as the selection and the mask take it: the exact g_eff
// of its levels, else the list's mean (with listed_g_first the other way
// round), else default_g; none without any.  `exact` is set where the
// value is the levels' exact g_eff.
struct ChosenG {
  double value = 0;
  std::optional<BigRat> exact;
};
std::optional<ChosenG> ChooseG(const Line& line, const Selection& s);
std::optional<double> SelectedG(const Line& line, const Selection& s);

// The lower level's energy in eV (a list's cm^-1 converted), where the line
// gives it: the excitation a mask writes.
std::optional<double> ExcitationEV(const Line& line);

// The region of the exclusion table that holds the line, or null.
const Region* ExcludedRegion(const Line& line, const Selection& s);

// The verdict on one line.  A line that was not read is kUnread (the run
// says its error as before).
Verdict Judge(const Line& line, const Selection& s);

// The counts of a run's verdicts.
using VerdictCounts = std::array<long, kVerdicts>;

// The option texts; each Error's reason says what is wrong, with the
// option's name.
//   "370-1000nm", "5000-6000A", "5000-6000Å", "370.5 - 1000 nm"
Error ParseRange(std::string_view text, WavelengthRange& out);
//   "Fe,Si", "Fe2", "Fe 2, Ca1" (for --element and --exclude-element)
Error ParseElements(std::string_view option, std::string_view text,
                    std::vector<ElementChoice>& out);
//   "E1", "intercombination", "parity-forbidden", "J-forbidden", "unknown"
Error ParseTransition(std::string_view text, LineKind& out);
//   a decimal number (no unit): --depth-min, --g-min, --g-max, --default-g
Error ParseNumberOption(std::string_view option, std::string_view text, double& out);

}  // namespace zeeman
