// Fuzz target: the command line and the term symbols of --line.
//
// The input is split at NUL bytes into the arguments (at most 16).  The
// parser must end with a consistent result: a usage error has its words; a
// run has a mode that fits what was given.  Every --line text goes through
// the term-symbol parser: a refused text has its reason, an accepted one
// gives levels within the parser's ranges that read back the same when
// written as term symbols again.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "core/term.h"
#include "cli/cmdline.h"

namespace zeeman {
namespace {

std::string TermOf(const TermLevel& t) {
  const char* letters = "SPDFGHIKL";
  std::string s = std::to_string(static_cast<int>(2 * t.S + 1));
  s += letters[static_cast<int>(t.L)];
  const int twice = static_cast<int>(2 * t.J);
  s += twice % 2 == 0 ? std::to_string(twice / 2) : std::to_string(twice) + "/2";
  return s;
}

void CheckLevel(const TermLevel& t) {
  FUZZ_CHECK(t.S >= 0 && t.S <= 49 && 2 * t.S == std::trunc(2 * t.S));
  FUZZ_CHECK(t.L >= 0 && t.L <= 8 && t.L == std::trunc(t.L));
  FUZZ_CHECK(t.J >= 0 && t.J <= 99 && 2 * t.J == std::trunc(2 * t.J));
}

void FuzzTerms(const std::string& text) {
  TermLevel lo{-1, -1, -1}, up{-1, -1, -1};
  const zeeman::Error error = ParseTermPair(text, lo, up);
  if (!error.ok()) {
    FUZZ_CHECK(!error.reason.empty());
    FUZZ_CHECK(lo.J == -1 && up.J == -1);
    return;
  }
  CheckLevel(lo);
  CheckLevel(up);
  TermLevel lo2, up2;
  FUZZ_CHECK(ParseTermPair(TermOf(lo) + " " + TermOf(up), lo2, up2).ok());
  FUZZ_CHECK(lo2.J == lo.J && lo2.L == lo.L && lo2.S == lo.S);
  FUZZ_CHECK(up2.J == up.J && up2.L == up.L && up2.S == up.S);
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"zeeman"};
  std::string arg;
  for (std::size_t i = 0; i < size && args.size() < 17; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (args.size() < 17) args.push_back(arg);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  zeeman::CommandLine cmd;
  const zeeman::Error e = zeeman::ParseCommandLine(static_cast<int>(args.size()), argv.data(), cmd);
  if (!e.ok()) {
    const std::string line = zeeman::UsageErrorLine(e);
    FUZZ_CHECK(!e.reason.empty() && e.errnum == 0 && e.file.empty() && e.line == 0);
    FUZZ_CHECK(line.find('\n') == line.size() - 1);
  } else {
    FUZZ_CHECK(cmd.mode != zeeman::RunMode::kLineText || !cmd.lines.empty());
    FUZZ_CHECK(cmd.lines.empty() || cmd.file == "KAPTST.DAT");
    FUZZ_CHECK(cmd.files.empty() ? cmd.file == "KAPTST.DAT" : cmd.file == cmd.files[0]);
    FUZZ_CHECK(cmd.files.size() <= 1 || cmd.mode == zeeman::RunMode::kJson ||
               cmd.mode == zeeman::RunMode::kCsv || cmd.mode == zeeman::RunMode::kCsvLines ||
               cmd.mode == zeeman::RunMode::kHelp ||
               cmd.mode == zeeman::RunMode::kVersion);
    FUZZ_CHECK(cmd.mode != zeeman::RunMode::kSvg || !cmd.svg.empty());
    // The line lists' options: in range, and only where they apply.
    FUZZ_CHECK(!cmd.format || cmd.lines.empty());
    FUZZ_CHECK(cmd.gs.den > 0 && cmd.gs.num >= cmd.gs.den && cmd.gs.num <= 3 * cmd.gs.den);
    FUZZ_CHECK(!cmd.field_G || (std::isfinite(*cmd.field_G) && *cmd.field_G >= 0));
    if (cmd.format || cmd.list_options()) {
      FUZZ_CHECK(cmd.mode != zeeman::RunMode::kLineText);
    }
    // The regime needs the field, the levels and energies the regime.
    FUZZ_CHECK(!cmd.regime || cmd.field_G);
    FUZZ_CHECK((cmd.levels.empty() && cmd.energies.empty()) || cmd.regime);
    FUZZ_CHECK(!cmd.regime_options);
  }
  for (const std::string& a : args) {
    double gauss = -1;
    const zeeman::Error f = zeeman::ParseField(a, gauss);
    FUZZ_CHECK(f.ok() ? std::isfinite(gauss) && gauss >= 0 : !f.reason.empty() && gauss == -1);
  }
  for (const std::string& a : args) zeeman::FuzzTerms(a);
  for (const std::string& l : cmd.lines) zeeman::FuzzTerms(l);
  return 0;
}
