// A list's own Landé factors against those of the levels' coupling.
//
// A listed factor agrees with its level's where it lies within its
// rounding of the coupling's value at some gs from 2 to the electron's
// (kElectronGs): lists compute their factors with either.  Its rounding is
// half a unit of the last decimal it shows, but never below 0.0005 (three
// decimals, as gfall and VALD write them) nor above 0.005: a factor a list
// gives to two decimals (1.33, 2.00) is written 1.330, 2.000.
//
// The two listed factors of a line look swapped where each differs from its
// own level's and agrees with the other level's (the listed lower factor is
// the upper level's value and the reverse).
//
// Pure: doubles in, verdicts out.
#pragma once

#include <optional>

#include "core/coupling.h"

namespace zeeman {

// The coupling's factor of a level at gs = 2 and at the electron's gs.
struct CouplingSpan {
  double at_dirac = 0;
  double at_electron = 0;
};

// The span of the factor g = orbital + spin * gs.
CouplingSpan SpanOf(const GParts& parts);

enum class ListedCheck {
  kNone,     // no listed factor, or no factor of the coupling
  kAgrees,
  kDiffers,  // by more than its rounding and than gs explains
};

// "agrees", "differs"; null for kNone.
const char* ListedCheckName(ListedCheck check);

// Half a unit of the last decimal `listed` shows, within [0.0005, 0.005].
double ListedRounding(double listed);

bool ListedAgrees(double listed, const CouplingSpan& span);

ListedCheck CheckListed(const std::optional<double>& listed,
                        const std::optional<CouplingSpan>& span);

// Whether the two listed factors look swapped (see above).
bool ListedSwapped(double lower_listed, const CouplingSpan& lower, double upper_listed,
                   const CouplingSpan& upper);

}  // namespace zeeman
