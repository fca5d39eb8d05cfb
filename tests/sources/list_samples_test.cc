// The real line lists of the shared sample folder, where it exists (beside
// the repository, or named by ZEEMAN_LINELISTS): each is detected as its
// kind and read whole, without an error record.  Skipped without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sources/list_testing.h"

namespace zeeman {
namespace {

namespace fs = std::filesystem;

// A set ZEEMAN_LINELISTS wins and is returned unchecked, so the caller tests that it is a
// directory. Otherwise three parent_path steps climb from this source file through sources and
// tests to the repository root. An empty path means that neither default folder exists.
fs::path SampleDir() {
  if (const char* env = std::getenv("ZEEMAN_LINELISTS")) return env;
  const fs::path repo = fs::path(__FILE__).parent_path().parent_path().parent_path();
  for (const fs::path& p : {repo.parent_path() / "shared" / "linelists",
                            repo.parent_path().parent_path() / "shared" / "linelists"}) {
    if (fs::is_directory(p)) return p;
  }
  return {};
}

// The kind comes from the file name alone, so it is independent of what DetectFormat finds in the
// text. A name that fits no pattern gives nullopt, and the caller passes over that file.
std::optional<ListFormat> KindOf(const std::string& name) {
  if (name.starts_with("gfall")) return ListFormat::kGfall;
  if (name.starts_with("short")) return ListFormat::kValdShort;
  if (name.starts_with("long") || name.ends_with(".lin")) return ListFormat::kValdLong;
  return std::nullopt;
}

TEST(Samples, EveryFileReadsWhole) {
  const fs::path dir = SampleDir();
  if (dir.empty() || !fs::is_directory(dir)) GTEST_SKIP() << "no sample line lists";
  int files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const std::optional<ListFormat> kind = KindOf(name);
    if (!kind) continue;
    SCOPED_TRACE(name);
    ++files;
    // Binary mode leaves CR LF line ends as they are; ParseList drops the CR itself.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // Detection gets only the first 4096 bytes, which may stop in the middle of a line.
    EXPECT_EQ(DetectFormat(std::string_view(text).substr(0, 4096)), *kind);
    const Parsed p = ParseList(*kind, text);
    for (const ListRecord& r : p.records)
      EXPECT_TRUE(r.error.ok()) << r.line << ": " << r.error.reason;
    EXPECT_FALSE(p.records.empty());
    EXPECT_EQ(AccountedLines(p), p.lines);
    for (const ListRecord& r : p.records) {
      EXPECT_FALSE(r.species.empty()) << r.line;
      EXPECT_TRUE(r.wavelength && !r.wavelength_unit.empty()) << r.line;
      EXPECT_TRUE(r.log_gf) << r.line;
      if (*kind == ListFormat::kValdLong) {
        EXPECT_TRUE(!r.lower.term.empty() && !r.upper.term.empty() && !r.lower.coupling.empty())
            << r.line;
        EXPECT_EQ(r.lines, 4) << r.line;
      }
      if (*kind == ListFormat::kGfall) {
        EXPECT_TRUE(r.listed_g_even && r.listed_g_odd) << r.line;
      }
    }
  }
  // A folder without one recognised name fails here; otherwise the loop would pass without having
  // checked anything.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zeeman
