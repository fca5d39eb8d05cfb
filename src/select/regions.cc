#include "select/regions.h"

#include <cmath>

#include "core/constants.h"
#include "sources/list_fields.h"

namespace zeeman {

namespace {

// The region of +-500 km/s around a line at `centre_nm`.
Region Around(double centre_nm) {
  constexpr double kHalfWidth = 500e3 / kSpeedOfLight;
  return {centre_nm * (1 - kHalfWidth), centre_nm * (1 + kHalfWidth), "balmer"};
}

std::vector<Region> MakeDefault() {
  std::vector<Region> r;
  // H-alpha, H-beta, H-gamma, H-delta, H-epsilon (air, nm); H8 and the
  // higher members lie inside the Balmer jump's region.
  for (double centre : {656.279, 486.135, 434.047, 410.174, 397.007}) r.push_back(Around(centre));
  r.push_back({360.0, 392.0, "balmer"});
  r.push_back({686.0, 690.0, "telluric"});    // O2 B band
  r.push_back({716.0, 735.0, "telluric"});    // H2O near 720 nm
  r.push_back({758.5, 770.0, "telluric"});    // O2 A band
  r.push_back({809.0, 840.0, "telluric"});    // H2O near 820 nm
  r.push_back({890.0, 1100.0, "telluric"});   // H2O from 890 nm
  return r;
}

}  // namespace

const std::vector<Region>& DefaultRegions() {
  static const std::vector<Region> regions = MakeDefault();
  return regions;
}

Result<std::vector<Region>> ParseRegions(std::string_view text) {
  std::vector<Region> out;
  long number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    const std::vector<std::string_view> words = ListWords(line);
    if (words.empty() || words[0].front() == '#') continue;
    const auto fail = [number](const std::string& why) {
      return ParseError(why, {}, number);
    };
    if (words.size() < 2 || words.size() > 3) {
      return fail("a region is START STOP [TYPE] in nm, not " + std::to_string(words.size()) +
                  (words.size() == 1 ? " word" : " words"));
    }
    const std::optional<double> from = ListNumber(words[0]), to = ListNumber(words[1]);
    if (!from || !to) return fail("START and STOP must be numbers (nm)");
    if (*from <= 0 || *to < *from) return fail("a region needs 0 < START <= STOP");
    out.push_back({*from, *to, words.size() == 3 ? std::string(words[2]) : std::string()});
  }
  return out;
}

double AirNanometres(double lambda_A, bool vacuum) {
  const double nm = lambda_A / 10;
  if (!vacuum || nm < 200) return nm;
  const double s2 = (1e3 / nm) * (1e3 / nm);  // vacuum wavenumber in um^-1, squared
  const double n =
      1 + kAirIndexA + kAirIndexB / (kAirIndexC - s2) + kAirIndexD / (kAirIndexE - s2);
  return nm / n;
}

const Region* RegionOf(const std::vector<Region>& regions, double air_nm) {
  for (const Region& r : regions) {
    if (air_nm >= r.from_nm && air_nm <= r.to_nm) return &r;
  }
  return nullptr;
}

}  // namespace zeeman
