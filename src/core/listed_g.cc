/*
 * Judges the Landé factors a list gives against the range its levels' coupling allows. SpanOf
 * makes the two ends of that range, ListedAgrees measures how far a listed value falls outside it,
 * and CheckListed and ListedSwapped build their verdicts on ListedAgrees alone.
 */
#include "core/listed_g.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"

namespace zeeman {

namespace {

// What a double's last bit may add to a decimal as written.
constexpr double kReadNoise = 1e-9;

}  // namespace

CouplingSpan SpanOf(const GParts& parts) {
  const double orbital = RatToDouble(parts.orbital), spin = RatToDouble(parts.spin);
  return {orbital + 2 * spin, orbital + kElectronGs * spin};
}

const char* ListedCheckName(ListedCheck check) {
  switch (check) {
    case ListedCheck::kAgrees: return "agrees";
    case ListedCheck::kDiffers: return "differs";
    case ListedCheck::kNone: break;
  }
  return nullptr;
}

double ListedRounding(double listed) {
  double unit = 0.01;
  for (int decimals = 2; decimals <= 3; ++decimals, unit /= 10) {
    // 1.33 scales to 133 and returns 0.005; 1.327 scales to 132.7, then to 1327, and returns
    // 0.0005.
    const double scaled = listed / unit;
    if (std::fabs(scaled - std::round(scaled)) <= kReadNoise * std::max(1.0, std::fabs(scaled))) {
      return unit / 2;
    }
  }
  return 0.0005;
}

bool ListedAgrees(double listed, const CouplingSpan& span) {
  if (!std::isfinite(listed)) return false;
  // A negative spin part makes at_electron the smaller end.
  const double low = std::min(span.at_dirac, span.at_electron);
  const double high = std::max(span.at_dirac, span.at_electron);
  const double off = listed < low ? low - listed : listed > high ? listed - high : 0;
  // The rounding is needed only between its two bounds.
  if (off <= 0.0005 + kReadNoise) return true;
  // Between the bounds only a value of at most two decimals agrees: 0.004 off, 1.33 passes and
  // 1.329 fails.
  if (off > 0.005 + kReadNoise) return false;
  return off <= ListedRounding(listed) + kReadNoise;
}

ListedCheck CheckListed(const std::optional<double>& listed,
                        const std::optional<CouplingSpan>& span) {
  // A listed NaN or infinity is present, so it yields kDiffers.
  if (!listed || !span) return ListedCheck::kNone;
  return ListedAgrees(*listed, *span) ? ListedCheck::kAgrees : ListedCheck::kDiffers;
}

bool ListedSwapped(double lower_listed, const CouplingSpan& lower, double upper_listed,
                   const CouplingSpan& upper) {
  return !ListedAgrees(lower_listed, lower) && !ListedAgrees(upper_listed, upper) &&
         ListedAgrees(lower_listed, upper) && ListedAgrees(upper_listed, lower);
}

}  // namespace zeeman
