// Fuzz target: the texts of the selection, a regions file and the options.
//
// The first byte picks what the rest is: a regions file, a --range, or an
// --element list.  A regions file read gives one region per line that is
// neither blank nor a '#' comment, each with 0 < START <= STOP, and every
// region holds its own ends; a refused one names a line of the text.  A
// range read is 0 < FROM < TO in Å, equal to the same text read again; an
// element list read names elements of 1 ... 99 with a spectrum from 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "select/regions.h"
#include "select/selection.h"

namespace {

void CheckRegions(std::string_view text) {
  using namespace zeeman;
  long lines = 0, wanted = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    ++lines;
    const std::size_t first = line.find_first_not_of(" \t\r");
    wanted += first != std::string_view::npos && line[first] != '#';
  }
  Result<std::vector<Region>> r = ParseRegions(text);
  if (!r.ok()) {
    FUZZ_CHECK(r.error().line >= 1 && r.error().line <= lines && !r.error().reason.empty());
    return;
  }
  FUZZ_CHECK(static_cast<long>(r->size()) == wanted);
  for (const Region& g : *r) {
    FUZZ_CHECK(g.from_nm > 0 && g.from_nm <= g.to_nm);
    FUZZ_CHECK(RegionOf(*r, g.from_nm) != nullptr && RegionOf(*r, g.to_nm) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckRegions(text);
      break;
    case 1: {
      WavelengthRange r, again;
      const Error e = ParseRange(text, r);
      if (e.ok()) {
        FUZZ_CHECK(r.from_A > 0 && r.from_A < r.to_A);
        FUZZ_CHECK(ParseRange(text, again).ok() && again.from_A == r.from_A &&
                   again.to_A == r.to_A);
      } else {
        FUZZ_CHECK(e.reason.rfind("--range '", 0) == 0);
      }
      break;
    }
    default: {
      std::vector<ElementChoice> got;
      const Error e = ParseElements("--element", text, got);
      if (e.ok()) {
        FUZZ_CHECK(!got.empty());
        for (const ElementChoice& c : got) FUZZ_CHECK(c.z >= 1 && c.z <= 99 && c.spectrum >= 0);
      } else {
        FUZZ_CHECK(e.reason.rfind("--element '", 0) == 0);
      }
      break;
    }
  }
  return 0;
}
