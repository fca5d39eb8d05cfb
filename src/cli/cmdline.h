// The command line of the program: the export modes, transitions given as
// term symbols, help and version.  Without arguments the program runs as it
// always has (report, then display); this module is for every other start.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "sources/lists.h"
#include "core/rational.h"
#include "select/selection.h"
#include "sources/line_builder.h"

namespace zeeman {

// The input and the report of the program without arguments; the input is
// also what the export reads when no FILE is given.
inline constexpr char kInputName[] = "KAPTST.DAT";
inline constexpr char kReportName[] = "KAP.DAT";
// Exit code of a command line that cannot be run as written.
inline constexpr int kExitUsage = 2;

enum class RunMode {
  kJson,      // --json [FILE|-]: one JSON object per transition
  kCsv,       // --csv [FILE|-]: one CSV row per component
  kCsvLines,  // --csv-lines [FILE|-]: one CSV row per line
  kLineText,  // --line alone: report blocks and text frames
  kView,      // --view [FILE|-]: the figures on the terminal, one at a time
  kSvg,       // --svg FILE|DIR: the figures as SVG files
  kMask,      // --mask [FILE|-]: an LSD line mask
  kHelp,
  kVersion,
};

struct CommandLine {
  RunMode mode = RunMode::kHelp;
  std::string file = kInputName;  // "-" is standard input; the first FILE
  std::vector<std::string> files;   // every FILE given, in order (--json, --csv: several)
  std::vector<std::string> lines;   // the --line texts, in order
  std::string svg;                  // --svg: the file or directory
  std::optional<ListFormat> format;  // --format NAME: no detection
  Rat gs{2, 1};                      // --gs VALUE
  bool gs_given = false;
  bool listed_g = false;             // --g listed
  std::optional<double> field_G;     // --field B, in gauss
  // The selection options (--depth-min, --range, --element, ...) and the
  // mask's (--default-g, --all-species, --exclude-regions, --drop-excluded);
  // the regions of a file are read by the run.
  Selection selection;
  std::string regions_file;          // --exclude-regions FILE
  bool all_species = false;          // --all-species
  std::optional<RegimeMode> regime;  // --regime NAME (needs --field)
  std::string levels;                // --levels [SPECIES=]FILE (needs --regime)
  std::vector<std::string> energies; // --energies TERM=E1,E2,... (needs --regime)
  // The regime's options once PrepareRegime made them (cli/regime_setup.h).
  std::shared_ptr<const RegimeOptions> regime_options;
  // --svg's own: --style paper, --table, --force, --png, --pdf.
  bool paper = false;
  bool full_table = false;
  bool force = false;
  bool png = false;
  bool pdf = false;
  // --gs, --g or --field given: the --line transitions are exported as term
  // pairs of a line list (their records carry the list's fields).
  bool list_options() const { return gs_given || listed_g || field_G.has_value(); }
};

// The list options of the command line: --gs, --g and --field.
ListOptions ListOptionsOf(const CommandLine& cmd);

// A field strength with its unit, "3kG", "0.3 T", "250mT", "1500G": a
// decimal number (no exponent), optional blanks, one of G kG mT T.  The
// value in gauss; an Error whose reason says what is wrong.
Error ParseField(std::string_view text, double& gauss);

// The one line of usage that follows a usage error.
extern const char kUsageLine[];
// The text of --help.
extern const char kHelpText[];
// The text of --version.
extern const char kVersionText[];

// Reads the options with getopt_long (in any order; "--" ends them; the
// arguments are permuted like getopt_long does).  Returns a usage error as
// an Error whose reason says what is wrong in a few words ("unknown option
// '--frob'"): an unknown option, a missing argument, two of --json, --csv,
// --view, --svg and --mask, a FILE with --line or without a mode, more than
// one FILE (but with --json, --csv and --mask), --mask with --line, a
// selection option that does not read or comes without a mode, a mask
// option without --mask, --drop-excluded without --exclude-regions,
// --exclude-regions without either,
// nothing to do, a --format name, --gs value, --g choice or --field that
// does not read, --format with --line, --format, --gs, --g or --field
// without --json, --csv, --view or --svg, a --style that is not paper or
// screen, and --style, --table, --force, --png or --pdf without --svg.
Error ParseCommandLine(int argc, char** argv, CommandLine& out);

// The --line texts checked as term pairs (ParseTermPair), before any
// output: the error of the first that does not parse, with "--line N" as
// its file.  The lines themselves come from PairSource
// (sources/line_source.h).
Error ParseLinePairs(const std::vector<std::string>& lines);

// The line of a usage error on standard error: ErrorLine's words followed
// by the usage, "zeeman: <reason> (usage: ...)" and a line end.
std::string UsageErrorLine(const Error& e);

}  // namespace zeeman
