// Wavelength regions a line mask leaves out (marks unused): the wings of
// the Balmer lines, the Balmer jump and the strongest telluric bands, or a
// user's own table.
//
// Regions are in nm, in air.  A vacuum wavelength is taken to air (the
// index of standard air, core/constants.h) before it is compared.
//
// Pure: the text of a regions file is parsed here, read elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zeeman {

struct Region {
  double from_nm = 0, to_nm = 0;  // from <= to
  std::string type;               // "balmer", "telluric", or a file's word; may be empty
};

// The built-in table (`--exclude-regions default`): H-alpha to H-epsilon
// +-500 km/s, the Balmer jump and the higher series members (360-392 nm), the
// O2 B and A bands and the H2O bands near 720 and 820 nm and from 890 nm.
const std::vector<Region>& DefaultRegions();

// A regions file: one region a line, "START STOP [TYPE]" in nm (blanks or
// tabs between, START <= STOP, both positive); blank lines and lines
// starting with '#' skipped.  The error names the line ("N: reason"; the
// caller names the file).
Result<std::vector<Region>> ParseRegions(std::string_view text);

// The air wavelength in nm of a line at `lambda_A` Å, in vacuum or not.
double AirNanometres(double lambda_A, bool vacuum);

// The region that holds `air_nm`, or null.
const Region* RegionOf(const std::vector<Region>& regions, double air_nm);

}  // namespace zeeman
