/*
 * Turns the arguments into a CommandLine with one run mode and its options, or into a usage error.
 * ParseCommandLine works in two stages: a getopt_long loop takes the values and notes in Seen
 * which kinds of option were given, and then checks refuse combinations that do not go together,
 * which has to wait because options may come in any order. A bad value therefore ends the parse
 * before a combination is looked at. The mode is chosen last. ParseField, ListOptionsOf and
 * ParseLinePairs stand apart from that parse and can be called by themselves.
 */
#include "cli/cmdline.h"

#include <getopt.h>

#include <charconv>
#include <cmath>

#include "core/coupling.h"
#include "core/term.h"
#include "text/visible.h"

namespace zeeman {

// UsageErrorLine puts this in brackets after the error, so it holds no line feed and the message
// stays one line.
const char kUsageLine[] =
    "usage: zeeman {--json | --csv | --csv-lines | --view | --svg FILE|DIR | --mask} [OPTIONS] "
    "[FILE | -]... | "
    "[--json | --csv | --view | --svg FILE|DIR] [OPTIONS] --line 'LOWER UPPER'... | --help | --version";

// Kept by hand beside kOptions: nothing here is derived from the table, so a new or changed option
// has to be entered in both, and in kUsageLine where it belongs there.
const char kHelpText[] =
    "usage: zeeman                      report KAP.DAT from KAPTST.DAT, then show the patterns\n"
    "       zeeman --json [OPTIONS] [FILE|-]...  every transition as one JSON object per line\n"
    "       zeeman --csv  [OPTIONS] [FILE|-]...  one CSV row per Zeeman component, with a header\n"
    "       zeeman --csv-lines [OPTIONS] [FILE|-]...  one CSV row per line, without the components\n"
    "       zeeman [--json|--csv] [OPTIONS] --line 'LOWER UPPER' ...\n"
    "                                   transitions as term symbols (repeatable; not with FILE)\n"
    "       zeeman --view [OPTIONS] [FILE|-]  the figures on the terminal (keys: ? for help)\n"
    "       zeeman --svg FILE|DIR [OPTIONS] [FILE|-]  the figures as SVG: one FILE for one --line,\n"
    "                                   else one per transition with a pattern in DIR, named\n"
    "                                   after the line (Fe_I_6302.4936.svg, else line-N.svg)\n"
    "       zeeman --mask [OPTIONS] [FILE|-]...  an LSD line mask of VALD \"extract stellar\" lists\n"
    "       zeeman --help | --version\n"
    "\n"
    "OPTIONS (with --json, --csv, --view, --svg or --mask):\n"
    "  --format NAME   vald-long, vald-short, gfall, term-pairs, fixed or mask (default: told\n"
    "                  from the file's content; not with --line)\n"
    "  --gs VALUE      the electron's spin factor as an exact decimal (default 2)\n"
    "  --g listed      each level's factor from the list where it gives one\n"
    "  --field B       the components' shifts in mA at B (G, kG, mT or T: 3kG); the\n"
    "                  figures of a line with a wavelength get an mA scale and table\n"
    "  --regime NAME   with --field: weak, paschen-back or auto (by each line's verdict);\n"
    "                  every record gets the regime's verdict and the pattern used\n"
    "  --levels [SPECIES=]FILE  the terms' energies and observed g from a levels table\n"
    "                  (tab-separated or CSV, as atomic databases export it)\n"
    "  --energies TERM=E1,E2,...  a term's energies in cm-1, J from |L-S| up ('5P=0,2,5')\n"
    "OPTIONS of --svg:\n"
    "  --style paper   a narrower figure whose texts keep 6 pt printed 8.5 cm wide\n"
    "                  (--style screen: the default)\n"
    "  --table         a table of every component beside the figure\n"
    "  --png, --pdf    the figure as PNG and PDF too, beside each SVG\n"
    "  --force         replace files that are in DIR already (else they are an error)\n"
    "\n"
    "SELECTION (with --json, --csv, --view, --svg or --mask):\n"
    "  --depth-min D   central depth >= D (a VALD \"extract stellar\" list)\n"
    "  --range FROM-TO the wavelength in a range with its unit: 370-1000nm, 5000-6000A\n"
    "  --element LIST  only these elements, or spectra: Fe,Si or Fe2 (Fe II)\n"
    "  --exclude-element LIST  leave these out: He or Fe2\n"
    "  --g-min G, --g-max G    g_eff within G ... G\n"
    "  --transition V  the electric-dipole verdict: E1, intercombination,\n"
    "                  parity-forbidden, J-forbidden or unknown\n"
    "  --exclude-regions default|FILE  with --drop-excluded, leave out the lines in\n"
    "                  these regions (FILE: lines 'START STOP [TYPE]' in nm)\n"
    "MASK (with --mask): atoms only, no hydrogen, lines with a g_eff; the\n"
    "  exact g_eff of the levels, with --g listed the list's mean first\n"
    "  --default-g X   a g_eff for the lines without one\n"
    "  --all-species   keep hydrogen and molecules\n"
    "  --exclude-regions default|FILE  mark (use 0) the lines in these regions;\n"
    "                  --drop-excluded leaves them out\n"
    "\n"
    "FILE is a line list (VALD long or short, gfall, term pairs, a mask) or has the fixed\n"
    "columns of KAPTST.DAT (default: KAPTST.DAT; '-': standard input, as in\n"
    "cat LIST | zeeman --json -).  --json and --csv take several FILEs: each record\n"
    "then names its file (JSON \"file\", CSV column file).  A term\n"
    "symbol is multiplicity, letter and J: '2S1/2 2P3/2', '3P2-3D3'.  With --line\n"
    "alone each transition is shown as its report block and a text picture of its\n"
    "pattern.  Exit codes: 0 done, 1 a record could not be read or FILE cannot be\n"
    "opened, 2 usage (a --line that does not parse too), 9 standard output closed,\n"
    "otherwise the error number of a failed read or write.\n";

const char kVersionText[] = "zeeman 1.1\n";

namespace {

// The ids start above the range of character codes, so the result for a long option cannot be
// taken for 'h', ':' or '?', which getopt_long returns as characters.
enum OptionId {
  kOptJson = 1000,
  kOptCsv,
  kOptCsvLines,
  kOptLine,
  kOptVersion,
  kOptFormat,
  kOptGs,
  kOptG,
  kOptField,
  kOptView,
  kOptSvg,
  kOptMask,
  kOptDepthMin,
  kOptRange,
  kOptElement,
  kOptExcludeElement,
  kOptGMin,
  kOptGMax,
  kOptTransition,
  kOptDefaultG,
  kOptAllSpecies,
  kOptExcludeRegions,
  kOptDropExcluded,
  kOptStyle,
  kOptTable,
  kOptForce,
  kOptPng,
  kOptPdf,
  kOptRegime,
  kOptLevels,
  kOptEnergies
};

// With an optional argument, getopt_long takes a value only from the same word, as in --json=FILE;
// in "--json FILE" the name stays an operand and is taken after the loop. It also accepts a
// shortened name that fits one entry alone, so a new entry can make a short form ambiguous. The
// entry of zeros ends the table and must stay last.
const option kOptions[] = {
    {"json", optional_argument, nullptr, kOptJson},
    {"csv", optional_argument, nullptr, kOptCsv},
    {"csv-lines", optional_argument, nullptr, kOptCsvLines},
    {"line", required_argument, nullptr, kOptLine},
    {"format", required_argument, nullptr, kOptFormat},
    {"gs", required_argument, nullptr, kOptGs},
    {"g", required_argument, nullptr, kOptG},
    {"field", required_argument, nullptr, kOptField},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kOptVersion},
    {"view", optional_argument, nullptr, kOptView},
    {"svg", required_argument, nullptr, kOptSvg},
    {"mask", optional_argument, nullptr, kOptMask},
    {"depth-min", required_argument, nullptr, kOptDepthMin},
    {"range", required_argument, nullptr, kOptRange},
    {"element", required_argument, nullptr, kOptElement},
    {"exclude-element", required_argument, nullptr, kOptExcludeElement},
    {"g-min", required_argument, nullptr, kOptGMin},
    {"g-max", required_argument, nullptr, kOptGMax},
    {"transition", required_argument, nullptr, kOptTransition},
    {"default-g", required_argument, nullptr, kOptDefaultG},
    {"all-species", no_argument, nullptr, kOptAllSpecies},
    {"exclude-regions", required_argument, nullptr, kOptExcludeRegions},
    {"drop-excluded", no_argument, nullptr, kOptDropExcluded},
    {"style", required_argument, nullptr, kOptStyle},
    {"table", no_argument, nullptr, kOptTable},
    {"force", no_argument, nullptr, kOptForce},
    {"png", no_argument, nullptr, kOptPng},
    {"pdf", no_argument, nullptr, kOptPdf},
    {"regime", required_argument, nullptr, kOptRegime},
    {"levels", required_argument, nullptr, kOptLevels},
    {"energies", required_argument, nullptr, kOptEnergies},
    {nullptr, 0, nullptr, 0},
};

// Which kinds of option were met, for the checks after the loop. The flags are needed beside
// CommandLine because a given value may equal the default: "--style screen" leaves `paper` false
// but still needs --svg.
struct Seen {
  bool json = false, csv = false, help = false, version = false, view = false, svg = false;
  bool mask = false;
  bool csv_lines = false;      // --csv-lines: the CSV's rows per line
  bool list_option = false;    // --format, --gs, --g or --field
  bool select_option = false;  // --depth-min, --range, ...
  bool mask_option = false;    // --default-g, --all-species
  bool regions = false, drop_excluded = false;
  bool figure_option = false;  // --style, --table, --force, --png or --pdf
  int files = 0;
};

// An argument as a usage error shows it: control characters quoted
// visibly, so that the message stays one line.
std::string Shown(const char* arg) { return VisibleText(arg); }

void TakeFile(const char* name, CommandLine& out, Seen& seen) {
  // `file` keeps the first name and `files` has them all in order. Names given as --json=FILE come
  // in during the loop, ahead of the operands.
  if (out.files.empty()) out.file = name;
  out.files.emplace_back(name);
  ++seen.files;
}

// The value of one of the list options, or a usage error.
Error TakeListOption(int c, const char* value, CommandLine& out) {
  const std::string shown = Shown(value);
  switch (c) {
    case kOptFormat:
      out.format = ParseFormatName(value);
      if (!out.format) {
        return ParseError("--format '" + shown +
                          "' is not one of vald-long vald-short gfall term-pairs fixed mask");
      }
      return {};
    case kOptGs:
      if (Error e = ParseGs(value, out.gs); !e.ok()) {
        return ParseError("--gs '" + shown + "': " + e.reason);
      }
      // Noted apart from the value, since --gs with the default value would otherwise look like no
      // --gs at all.
      out.gs_given = true;
      return {};
    case kOptG:
      if (std::string_view(value) == "listed") {
        out.listed_g = true;
      } else if (std::string_view(value) != "coupling") {
        return ParseError("--g '" + shown + "' is not 'listed' or 'coupling'");
      }
      return {};
    // Just --field is left here, as ParseCommandLine passes four options to this function. The
    // value goes into field_G only after it parsed, and --regime later tests whether field_G is
    // set.
    default: {
      double gauss = 0;
      if (Error e = ParseField(value, gauss); !e.ok()) {
        return ParseError("--field '" + shown + "': " + e.reason);
      }
      out.field_G = gauss;
      return {};
    }
  }
}

// The value of one of the selection or mask options, or a usage error.
Error TakeSelectOption(int c, const char* value, CommandLine& out, Seen& seen) {
  Selection& sel = out.selection;
  double number = 0;
  switch (c) {
    case kOptRange: {
      // Parsed into a local first, so that a bad range leaves the selection as it was.
      WavelengthRange range;
      if (Error e = ParseRange(value, range); !e.ok()) return e;
      sel.range = range;
      return {};
    }
    case kOptElement:
      return ParseElements("--element", value, sel.elements);
    case kOptExcludeElement:
      return ParseElements("--exclude-element", value, sel.excluded);
    case kOptTransition: {
      LineKind kind;
      if (Error e = ParseTransition(value, kind); !e.ok()) return e;
      sel.transition = kind;
      return {};
    }
    case kOptExcludeRegions:
      // Both accepted forms set the regions and the file name together, so the last
      // --exclude-regions wins: 'default' after a FILE clears the name, and a FILE after 'default'
      // empties the list.
      seen.regions = true;
      if (std::string_view(value) == "default") {
        sel.regions = DefaultRegions();
        out.regions_file.clear();
      } else if (*value == '\0') {
        return ParseError("--exclude-regions needs 'default' or a FILE");
      } else {
        sel.regions = std::vector<Region>();  // read by the run
        out.regions_file = value;
      }
      return {};
    default:
      break;
  }
  // The options that reach this point take one plain number, and the name serves the error text.
  // --default-g is what remains when the others do not match, so another numeric option needs its
  // own arm here as well as its own assignment below.
  const char* name = c == kOptDepthMin ? "--depth-min"
                     : c == kOptGMin   ? "--g-min"
                     : c == kOptGMax   ? "--g-max"
                                       : "--default-g";
  if (Error e = ParseNumberOption(name, value, number); !e.ok()) return e;
  if (c == kOptDepthMin) sel.depth_min = number;
  if (c == kOptGMin) sel.g_min = number;
  if (c == kOptGMax) sel.g_max = number;
  if (c == kOptDefaultG) sel.default_g = number;
  return {};
}

// The checks of the selection and mask options once all are read.
Error CheckSelectOptions(const Seen& seen, CommandLine& out) {
  const bool output = seen.json || seen.csv || seen.view || seen.svg || seen.mask;
  // Help and version excuse a missing output, because they win the choice of the mode whatever
  // else was given.
  if (seen.select_option && !output && !seen.help && !seen.version) {
    return ParseError(
        "--depth-min, --range, --element, --exclude-element, --g-min, --g-max and "
        "--transition need --json, --csv, --view, --svg or --mask");
  }
  if (seen.mask_option && !seen.mask && !seen.help && !seen.version) {
    return ParseError("--default-g and --all-species need --mask");
  }
  if (seen.drop_excluded && !seen.regions) {
    return ParseError("--drop-excluded needs --exclude-regions");
  }
  if (seen.regions && !seen.help && !seen.version) {
    if (!output) return ParseError("--exclude-regions needs --mask, or an output and --drop-excluded");
    if (!seen.mask && !seen.drop_excluded) {
      return ParseError("--exclude-regions marks lines in a --mask only; "
                        "with another output add --drop-excluded");
    }
  }
  Selection& sel = out.selection;
  sel.drop_excluded = seen.drop_excluded;
  // Compared here and not as each value is read, since the two may come in either order. Equal
  // limits pass.
  if (sel.g_min && sel.g_max && *sel.g_min > *sel.g_max) {
    return ParseError("--g-min is above --g-max");
  }
  if (seen.mask) {
    if (!out.lines.empty()) return ParseError("--mask reads a FILE, not --line");
    // The mask's own rules are set after the loop because --g listed and --all-species may follow
    // --mask on the command line. Without --mask these fields are left alone.
    sel.needs_g = true;
    sel.depth_needed = true;
    sel.listed_g_first = out.listed_g;
    sel.atoms_only = !out.all_species;
  }
  return {};
}

}  // namespace

ListOptions ListOptionsOf(const CommandLine& cmd) {
  ListOptions o;
  o.gs = cmd.gs;
  o.listed_g = cmd.listed_g;
  o.field_G = cmd.field_G;
  // Taken from regime_options, not from `regime`, which is what --regime sets. ParseCommandLine
  // leaves regime_options at its default, so a caller that wants a regime must fill it in before
  // this call.
  o.regime = cmd.regime_options;
  return o;
}

Error ParseField(std::string_view text, double& gauss) {
  // The text is split at the first character that is neither a digit nor a point: "3kG" gives the
  // number 3 and the unit kG, together 3000 gauss. `gauss` is written on success only.
  std::size_t digits = 0;
  while (digits < text.size() &&
         ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.')) {
    ++digits;
  }
  const std::string_view number = text.substr(0, digits);
  // Refuses a missing number, a second point as in "1.2.3" and a point alone. A sign is not
  // collected above, so "-3kG" has an empty number and ends here; an exponent is not either, so
  // "1e3G" fails later with the unit "e3G".
  if (number.empty() || number.find('.') != number.rfind('.') || number == ".") {
    return ParseError("the field needs a number first, such as 3kG");
  }
  double value = 0;
  // from_chars does not depend on the locale, so the decimal sign is a point everywhere. The check
  // after it wants the whole number used and refuses one too large for a double.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) {
    return ParseError("the field needs a number first, such as 3kG");
  }
  std::string_view unit = text.substr(digits);
  while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
  // The factor to gauss: 1 T is 10000 G and 1 mT is 10 G. Upper and lower case count, so "kg" is
  // refused, and so is a number without a unit.
  double scale;
  if (unit == "G") {
    scale = 1;
  } else if (unit == "kG") {
    scale = 1e3;
  } else if (unit == "mT") {
    scale = 10;
  } else if (unit == "T") {
    scale = 1e4;
  } else {
    return ParseError("the field's unit is not one of G kG mT T");
  }
  const double g = value * scale;
  // The limit holds for the scaled value: 100000000T is exactly 1e12 gauss and still passes.
  // isfinite catches a product that overflowed.
  if (!std::isfinite(g) || g > 1e12) return ParseError("the field is too large");
  gauss = g;
  return {};
}

Error ParseCommandLine(int argc, char** argv, CommandLine& out) {
  // Nothing of an earlier parse stays in `out`. After an error it holds what was read up to that
  // point and no chosen mode, so it is not to be used then.
  out = CommandLine{};
  Seen seen;
  optind = 0;  // start afresh (GNU): the parser may run more than once
  // Keeps getopt_long from printing messages of its own; errors go back to the caller as an Error.
  opterr = 0;
  for (;;) {
    // The leading colon makes a missing argument come back as ':' instead of '?', so that it gets
    // its own message and not the one for an unknown option.
    const int c = getopt_long(argc, argv, ":h", kOptions, nullptr);
    if (c == -1) break;
    // optind has already moved past the word just read, so the word before it is the one to quote
    // in the errors below.
    const char* arg = argv[optind - 1];
    switch (c) {
      case kOptJson:
      case kOptCsv:
      case kOptCsvLines:
        (c == kOptJson ? seen.json : seen.csv) = true;
        // --csv-lines sets `csv` as well, so the checks on outputs treat it as --csv; this flag
        // just picks the mode at the end and the wording of one error.
        if (c == kOptCsvLines) seen.csv_lines = true;
        if (optarg != nullptr) TakeFile(optarg, out, seen);
        break;
      case kOptView:
        seen.view = true;
        if (optarg != nullptr) TakeFile(optarg, out, seen);
        break;
      case kOptSvg:
        seen.svg = true;
        out.svg = optarg;
        break;
      case kOptMask:
        seen.mask = true;
        if (optarg != nullptr) TakeFile(optarg, out, seen);
        break;
      case kOptDepthMin:
      case kOptRange:
      case kOptElement:
      case kOptExcludeElement:
      case kOptGMin:
      case kOptGMax:
      case kOptTransition:
        seen.select_option = true;
        // The value is checked at once, so the first bad one on the command line is the one
        // reported.
        if (Error e = TakeSelectOption(c, optarg, out, seen); !e.ok()) return e;
        break;
      case kOptDefaultG:
        seen.mask_option = true;
        if (Error e = TakeSelectOption(c, optarg, out, seen); !e.ok()) return e;
        break;
      case kOptAllSpecies:
        seen.mask_option = true;
        out.all_species = true;
        break;
      case kOptExcludeRegions:
        if (Error e = TakeSelectOption(c, optarg, out, seen); !e.ok()) return e;
        break;
      case kOptDropExcluded:
        seen.drop_excluded = true;
        break;
      case kOptLine:
        // Repeated --line options gather in order; ParseLinePairs later names them by that order.
        out.lines.emplace_back(optarg);
        break;
      case kOptStyle:
        if (std::string_view(optarg) != "paper" && std::string_view(optarg) != "screen") {
          return ParseError("--style '" + Shown(optarg) + "' is not 'paper' or 'screen'");
        }
        // Set for both names, so that the last --style wins.
        out.paper = std::string_view(optarg) == "paper";
        seen.figure_option = true;
        break;
      case kOptTable:
      case kOptForce:
      case kOptPng:
      case kOptPdf:
        (c == kOptTable ? out.full_table : c == kOptForce ? out.force : c == kOptPng ? out.png : out.pdf) = true;
        seen.figure_option = true;
        break;
      case kOptRegime:
        seen.list_option = true;
        out.regime = ParseRegimeName(optarg);
        if (!out.regime) {
          return ParseError("--regime '" + Shown(optarg) + "' is not one of weak paschen-back auto");
        }
        break;
      case kOptLevels:
        seen.list_option = true;
        out.levels = optarg;
        break;
      case kOptEnergies:
        seen.list_option = true;
        // Repeated --energies gather, while a repeated --levels replaces the one before.
        out.energies.emplace_back(optarg);
        break;
      case kOptFormat:
      case kOptGs:
      case kOptG:
      case kOptField:
        seen.list_option = true;
        if (Error e = TakeListOption(c, optarg, out); !e.ok()) return e;
        break;
      // Serves --help as well, which the table maps to this letter.
      case 'h':
        seen.help = true;
        break;
      case kOptVersion:
        seen.version = true;
        break;
      case ':':
        return ParseError("option '" + Shown(arg) + "' needs an argument");
      default:
        // An unknown letter (also inside a cluster such as -xh, whose word
        // optind has not passed yet); 0 for an unknown long option.
        if (optopt != 0 && optopt < 256) {
          const char letter[2] = {static_cast<char>(optopt), '\0'};
          return ParseError("unknown option '-" + Shown(letter) + "'");
        }
        // An argument given to an option that takes none, as in --table=x, also gets here: optopt
        // is then the option's id from OptionId, above the letters, and the whole word is shown.
        return ParseError("unknown option '" + Shown(arg) + "'");
    }
  }
  // GNU getopt_long moves the operands behind the options, so a FILE may stand before, between or
  // after them, and those left from optind on are the names.
  for (int i = optind; i < argc; ++i) TakeFile(argv[i], out, seen);
  // Tested ahead of the general rule below so that the message can name --csv-lines when that was
  // the option given.
  if (seen.json && seen.csv) {
    return ParseError(seen.csv_lines ? "--json and --csv-lines exclude each other"
                                     : "--json and --csv exclude each other");
  }
  // Each flag adds 0 or 1, so a sum above 1 means that two different outputs were asked for; the
  // same one given twice is no error.
  if (seen.json + seen.csv + seen.view + seen.svg > 1) {
    return ParseError("--json, --csv, --view and --svg exclude each other");
  }
  if (seen.mask && seen.json + seen.csv + seen.view + seen.svg > 0) {
    return ParseError("--mask and --json, --csv, --view or --svg exclude each other");
  }
  // "--svg=" satisfies getopt_long with an argument of no characters, so the empty name has to be
  // caught here.
  if (seen.svg && out.svg.empty()) return ParseError("--svg needs a FILE or DIR");
  if (seen.files > 1 && (seen.view || seen.svg))
    return ParseError("more than one FILE (--view and --svg read one)");
  if (seen.files > 0 && !out.lines.empty()) return ParseError("FILE and --line exclude each other");
  if (seen.files > 0 && !seen.json && !seen.csv && !seen.view && !seen.svg && !seen.mask) {
    return ParseError("FILE needs --json, --csv, --view, --svg or --mask");
  }
  if (out.format && !out.lines.empty()) return ParseError("--format is for FILE, not --line");
  if (seen.list_option && !seen.json && !seen.csv && !seen.view && !seen.svg && !seen.mask &&
      !seen.help && !seen.version) {
    return ParseError("--format, --gs, --g and --field need --json, --csv, --view, --svg or --mask");
  }
  if (seen.figure_option && !seen.svg && !seen.help && !seen.version) {
    return ParseError("--style, --table, --force, --png and --pdf need --svg");
  }
  if (out.regime && !out.field_G) return ParseError("--regime needs --field");
  // Since the test above ties --regime to --field, energies are accepted only together with a
  // field.
  if ((!out.levels.empty() || !out.energies.empty()) && !out.regime) {
    return ParseError("--levels and --energies need --regime");
  }
  // More than a check: it also completes the selection with --drop-excluded and the mask's rules,
  // so it must run on the way to success.
  if (Error e = CheckSelectOptions(seen, out); !e.ok()) return e;
  // Help and then version come first, so "--json --help" shows the help. The outputs exclude each
  // other by now, so their order among themselves does not matter.
  if (seen.help) {
    out.mode = RunMode::kHelp;
  } else if (seen.version) {
    out.mode = RunMode::kVersion;
  } else if (seen.json) {
    out.mode = RunMode::kJson;
  } else if (seen.csv) {
    out.mode = seen.csv_lines ? RunMode::kCsvLines : RunMode::kCsv;
  } else if (seen.view) {
    out.mode = RunMode::kView;
  } else if (seen.svg) {
    out.mode = RunMode::kSvg;
  } else if (seen.mask) {
    out.mode = RunMode::kMask;
  } else if (!out.lines.empty()) {
    // --line without an output: the transitions are shown as text.
    out.mode = RunMode::kLineText;
  } else {
    // Having no arguments at all ends here too, so a caller that gives the bare command a meaning
    // must handle it before the parse.
    return ParseError("nothing to do");
  }
  return {};
}

std::string UsageErrorLine(const Error& e) {
  return "zeeman: " + ErrorText(e) + " (" + kUsageLine + ")\n";
}

Error ParseLinePairs(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Just a check: the parsed levels are dropped, and the first text that fails ends it. An empty
    // list passes.
    TermLevel lo, up;
    Error error = ParseTermPair(lines[i], lo, up);
    if (!error.ok()) {
      error.file = "--line " + std::to_string(i + 1);
      return error;
    }
  }
  return {};
}

}  // namespace zeeman
