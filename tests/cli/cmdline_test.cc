// The command line: the forms that run (mode, file, --line texts) and the
// usage errors with their words.
#include "cli/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeeman {
namespace {

// Runs ParseCommandLine on an argv built the way main receives one, so a test lists just the
// arguments after the program's name. The strings belong to this call and are gone when it
// returns, while the tests read `cmd` afterwards: a CommandLine must hold its own text and not
// point into argv.
bool Parse(std::vector<std::string> args, CommandLine& cmd, std::string& error) {
  // The name goes in before the loop takes a pointer. Inserting at the front shifts the strings
  // and may reallocate them, which would leave earlier pointers stale.
  args.insert(args.begin(), "zeeman");
  std::vector<char*> argv;
  // By reference, since data() of a copy would dangle after its turn of the loop. The non-const
  // string also gives the char* that argv wants.
  for (std::string& a : args) argv.push_back(a.data());
  // argv[argc] is null, as in main. The count passed below comes from `args`, so it leaves this
  // entry out: {"--json"} gives argc 2 and three pointers.
  argv.push_back(nullptr);
  const Error e = ParseCommandLine(static_cast<int>(args.size()), argv.data(), cmd);
  error = e.reason;
  return e.ok();
}

// What an accepted command line must yield. A case without a FILE still expects a `file`, the
// default KAPTST.DAT, even where the texts of --line are the input.
struct Good {
  std::vector<std::string> args;
  RunMode mode;
  std::string file;
  std::vector<std::string> lines;
};

TEST(CommandLine, FormsThatRun) {
  // The cases pin how options combine: --csv-lines beats --csv, --help beats --json, and --line
  // picks a mode of its own when no other is named. A value may follow its option or be joined to
  // it by '='. After "--" even "--odd name" is a FILE.
  const Good kCases[] = {
      {{"--json"}, RunMode::kJson, "KAPTST.DAT", {}},
      {{"--csv", "-"}, RunMode::kCsv, "-", {}},
      {{"--csv-lines", "-"}, RunMode::kCsvLines, "-", {}},
      {{"--csv-lines=lines.dat"}, RunMode::kCsvLines, "lines.dat", {}},
      {{"--csv", "--csv-lines", "--line", "1S0 1P1"}, RunMode::kCsvLines, "KAPTST.DAT", {"1S0 1P1"}},
      {{"--json", "lines.dat"}, RunMode::kJson, "lines.dat", {}},
      {{"--json=lines.dat"}, RunMode::kJson, "lines.dat", {}},
      {{"lines.dat", "--csv"}, RunMode::kCsv, "lines.dat", {}},
      {{"--json", "--", "--odd name"}, RunMode::kJson, "--odd name", {}},
      {{"--line", "2S1/2 2P3/2"}, RunMode::kLineText, "KAPTST.DAT", {"2S1/2 2P3/2"}},
      {{"--line=3P2-3D3", "--json", "--line", "x"}, RunMode::kJson, "KAPTST.DAT",
       {"3P2-3D3", "x"}},
      {{"--csv", "--line", "1S0 1P1"}, RunMode::kCsv, "KAPTST.DAT", {"1S0 1P1"}},
      {{"-h"}, RunMode::kHelp, "KAPTST.DAT", {}},
      {{"--json", "--help"}, RunMode::kHelp, "KAPTST.DAT", {}},
      {{"--version"}, RunMode::kVersion, "KAPTST.DAT", {}},
      {{"--view"}, RunMode::kView, "KAPTST.DAT", {}},
      {{"--view", "lines.dat"}, RunMode::kView, "lines.dat", {}},
      {{"--view=-"}, RunMode::kView, "-", {}},
      {{"--view", "--line", "5P1 5D0"}, RunMode::kView, "KAPTST.DAT", {"5P1 5D0"}},
      {{"--svg", "out", "lines.dat"}, RunMode::kSvg, "lines.dat", {}},
      {{"--svg=fe.svg", "--line", "5P1 5D0"}, RunMode::kSvg, "KAPTST.DAT", {"5P1 5D0"}},
      {{"--view", "--field", "3kG", "--gs", "2.0023", "a.vald"}, RunMode::kView, "a.vald", {}},
      {{"--svg", "out", "--format", "gfall", "--g", "listed", "a"}, RunMode::kSvg, "a", {}},
      {{"--view", "--field=3kG", "--line", "5P1 5D0"}, RunMode::kView, "KAPTST.DAT",
       {"5P1 5D0"}},
      {{"--mask", "a.vald"}, RunMode::kMask, "a.vald", {}},
      {{"--mask=-", "--depth-min", "0.02", "--g", "listed"}, RunMode::kMask, "-", {}},
      {{"--svg", "out", "--element", "Fe", "--line", "5P1 5D0"}, RunMode::kSvg, "KAPTST.DAT",
       {"5P1 5D0"}},
  };
  for (const Good& c : kCases) {
    // Fresh in each turn, so no case can pass on what an earlier one left.
    CommandLine cmd;
    std::string error;
    // Fatal, because the fields mean nothing after a failed parse. It leaves the whole test, so
    // the cases behind the failing one do not run.
    ASSERT_TRUE(Parse(c.args, cmd, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(cmd.mode, c.mode) << c.args[0];
    EXPECT_EQ(cmd.file, c.file) << c.args[0];
    EXPECT_EQ(cmd.lines, c.lines) << c.args[0];
    // Checks both directions: `svg` is filled in the figure mode and empty in the others. For
    // --view both sides are true, for --svg both are false.
    EXPECT_EQ(cmd.svg.empty(), c.mode != RunMode::kSvg) << c.args[0];
  }
}

// `error` is the complete message and is compared for equality, so a change of wording in the
// parser has to be made here too.
struct Bad {
  std::vector<std::string> args;
  std::string error;
};

TEST(CommandLine, UsageErrors) {
  // Some cases break two rules and fix which message wins. {"--format", "gfall", "a"} lacks a mode
  // for both the FILE and the list option, and the FILE's message comes out. In "-xh" the unknown
  // x is reported before h can ask for help. "--svg" lacks its argument, while "--svg=" has an
  // empty one, with different words.
  const Bad kCases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--json", "-q"}, "unknown option '-q'"},
      {{"--json", "-xh"}, "unknown option '-x'"},  // inside a cluster
      {{"--line"}, "option '--line' needs an argument"},
      {{"--json", "--csv"}, "--json and --csv exclude each other"},
      {{"--csv-lines", "--json"}, "--json and --csv-lines exclude each other"},
      {{"--json", "a", "--line", "1S0 1P1"}, "FILE and --line exclude each other"},
      {{"lines.dat"}, "FILE needs --json, --csv, --view, --svg or --mask"},
      {{"--"}, "nothing to do"},
      {{"--view", "--json"}, "--json, --csv, --view and --svg exclude each other"},
      {{"--svg", "out", "--view"}, "--json, --csv, --view and --svg exclude each other"},
      {{"--svg"}, "option '--svg' needs an argument"},
      {{"--svg="}, "--svg needs a FILE or DIR"},
      {{"--view", "a", "b"}, "more than one FILE (--view and --svg read one)"},
      {{"--svg", "out", "a", "b"}, "more than one FILE (--view and --svg read one)"},
      {{"--view", "a", "--line", "1S0 1P1"}, "FILE and --line exclude each other"},
      {{"--field", "3kG", "--line", "1S0 1P1"},
       "--format, --gs, --g and --field need --json, --csv, --view, --svg or --mask"},
      {{"--format", "gfall", "a"}, "FILE needs --json, --csv, --view, --svg or --mask"},
      {{"--view", "--format", "gfall", "--line", "1S0 1P1"}, "--format is for FILE, not --line"},
      {{"--mask", "--json"}, "--mask and --json, --csv, --view or --svg exclude each other"},
      {{"--mask", "--line", "1S0 1P1"}, "--mask reads a FILE, not --line"},
      {{"--range", "5000-6000A", "a"}, "FILE needs --json, --csv, --view, --svg or --mask"},
      {{"--depth-min", "0.1"},
       "--depth-min, --range, --element, --exclude-element, --g-min, --g-max and --transition "
       "need --json, --csv, --view, --svg or --mask"},
      {{"--json", "--range", "5000-6000"},
       "--range '5000-6000': needs a unit, nm or A (370-1000nm, 5000-6000A)"},
      {{"--json", "--element", "Xy"}, "--element 'Xy': 'Xy' is no element's symbol (Fe, Si, Ca)"},
      {{"--csv", "--depth-min", "deep"}, "--depth-min 'deep' is not a number"},
      {{"--json", "--g-min", "2", "--g-max", "1"}, "--g-min is above --g-max"},
      {{"--json", "--default-g", "1"}, "--default-g and --all-species need --mask"},
      {{"--json", "--all-species"}, "--default-g and --all-species need --mask"},
      {{"--mask", "--drop-excluded"}, "--drop-excluded needs --exclude-regions"},
      {{"--json", "--exclude-regions", "default"},
       "--exclude-regions marks lines in a --mask only; with another output add --drop-excluded"},
      {{"--view", "--transition", "M1"},
       "--transition 'M1' is not one of E1 intercombination parity-forbidden J-forbidden unknown"},
      {{"--svg", "out", "--style", "print", "a"}, "--style 'print' is not 'paper' or 'screen'"},
      {{"--view", "--png", "a"}, "--style, --table, --force, --png and --pdf need --svg"},
      {{"--json", "--force"}, "--style, --table, --force, --png and --pdf need --svg"},
  };
  for (const Bad& c : kCases) {
    CommandLine cmd;
    std::string error;
    // Not fatal, unlike the accepted forms: a wrong case is noted and the remaining ones still
    // run.
    EXPECT_FALSE(Parse(c.args, cmd, error)) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

TEST(CommandLine, TheFiguresOwnOptions) {
  CommandLine cmd;
  std::string error;
  ASSERT_TRUE(Parse({"--svg", "out", "--style", "paper", "--table", "--force", "--png", "--pdf", "a"},
                    cmd, error))
      << error;
  EXPECT_TRUE(cmd.paper && cmd.full_table && cmd.force && cmd.png && cmd.pdf);
  ASSERT_TRUE(Parse({"--svg", "out", "--style=screen", "a"}, cmd, error)) << error;
  // `cmd` still holds five true flags from the first parse. That they are false now shows that a
  // parse starts from the defaults and does not add to what it is given.
  EXPECT_FALSE(cmd.paper || cmd.full_table || cmd.force || cmd.png || cmd.pdf);
}

// --json and --csv take several FILEs, in order; the first is `file`.
TEST(CommandLine, SeveralFiles) {
  // `files` lists just what was named. The 2.5 after --gs is that option's value, so {"a",
  // "--csv", "--gs", "2.5", "b"} gives two files, on either side of the options.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> files;
  } kCases[] = {
      {{"--json"}, {}},
      {{"--json", "a"}, {"a"}},
      {{"--json", "a", "b", "-"}, {"a", "b", "-"}},
      {{"--json=a", "b"}, {"a", "b"}},
      {{"a", "--csv", "--gs", "2.5", "b"}, {"a", "b"}},
  };
  for (const auto& c : kCases) {
    CommandLine cmd;
    std::string error;
    ASSERT_TRUE(Parse(c.args, cmd, error)) << error;
    EXPECT_EQ(cmd.files, c.files);
    // With no FILE the two fields differ: `files` stays empty while `file` gets the default name.
    EXPECT_EQ(cmd.file, c.files.empty() ? "KAPTST.DAT" : c.files[0]);
  }
}

// The list options reach the viewer and the figures as they reach the export.
TEST(CommandLine, ListOptionsWithViewAndSvg) {
  // The joined form --svg=out keeps the mode and its argument in one string, so both modes fit the
  // same argument list.
  for (const char* mode : {"--view", "--svg=out"}) {
    CommandLine cmd;
    std::string error;
    ASSERT_TRUE(Parse({mode, "--field", "0.3 T", "--gs", "2.5", "--g", "listed", "--format",
                       "vald-long", "a"},
                      cmd, error))
        << mode << ": " << error;
    // Fatal, since the next check dereferences the optional.
    ASSERT_TRUE(cmd.field_G.has_value()) << mode;
    // The field is kept in gauss: 0.3 T times 10000 is 3000 G. The comparison allows for rounding,
    // as 0.3 has no exact double.
    EXPECT_DOUBLE_EQ(*cmd.field_G, 3000.0) << mode;
    // The decimal 2.5 is held as the exact fraction 5/2, not as a floating-point number.
    EXPECT_EQ(cmd.gs, (Rat{5, 2})) << mode;
    EXPECT_TRUE(cmd.listed_g) << mode;
    EXPECT_EQ(cmd.format, ListFormat::kValdLong) << mode;
  }
}

// The selection options fill one Selection for every output; --mask adds
// what a mask asks of every line.
TEST(CommandLine, SelectionOptions) {
  // One CommandLine goes through three parses, so the later checks also cover what an earlier
  // parse had set.
  CommandLine cmd;
  std::string error;
  ASSERT_TRUE(Parse({"--csv", "--depth-min", "0.02", "--range", "370-1000nm", "--element",
                     "Fe,Si2", "--exclude-element", "He", "--g-min", "0.5", "--g-max", "3",
                     "--transition", "E1", "--exclude-regions", "default", "--drop-excluded", "a"},
                    cmd, error))
      << error;
  // A reference into `cmd`, not a copy: the next Parse changes what it shows, so its checks stand
  // before that call.
  const Selection& s = cmd.selection;
  EXPECT_EQ(s.depth_min, 0.02);
  ASSERT_TRUE(s.range);
  // Wavelengths are kept in angstroms: 370 nm times 10 is 3700.
  EXPECT_DOUBLE_EQ(s.range->from_A, 3700);
  EXPECT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.excluded.size(), 1u);
  EXPECT_EQ(s.transition, LineKind::kE1);
  EXPECT_TRUE(s.regions && s.drop_excluded);
  // These three are demands of a mask, so they stay off for --csv whatever else is selected.
  EXPECT_FALSE(s.atoms_only || s.needs_g || s.depth_needed);
  ASSERT_TRUE(Parse({"--mask", "--g", "listed", "--exclude-regions", "regions.txt", "a"}, cmd,
                    error))
      << error;
  EXPECT_TRUE(cmd.selection.atoms_only && cmd.selection.needs_g && cmd.selection.depth_needed);
  EXPECT_TRUE(cmd.selection.listed_g_first);
  EXPECT_EQ(cmd.regions_file, "regions.txt");
  // Set by the first command line and absent from this one, so it must be back to false.
  EXPECT_FALSE(cmd.selection.drop_excluded);
  ASSERT_TRUE(Parse({"--mask", "--all-species", "--default-g", "1.2", "a"}, cmd, error)) << error;
  // --all-species lifts the restriction to atoms that --mask alone turned on above.
  EXPECT_FALSE(cmd.selection.atoms_only);
  EXPECT_EQ(cmd.selection.default_g, 1.2);
}

}  // namespace
}  // namespace zeeman
