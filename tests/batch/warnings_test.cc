/*
 * Compares whole warning and error lines, including the final newline, with the text a user should
 * see. No input file is read: Stop and Line build the Reading and TextLine values by hand, and the
 * cases pass them to the message functions with a file name. An empty result means there is
 * nothing to report, and one Reading can yield two lines. The open failures expect the system's
 * own English error texts, so they depend on the platform and the locale.
 */
#include "batch/warnings.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace zeeman {
namespace {

// Leaves mixed, last and ctrl_z at the defaults of Reading. The cases built from Stop alone expect
// no word about mixed line ends or a Ctrl-Z, so those defaults have to mean that none was found.
Reading Stop(long line, StopReason stop, long unread) {
  Reading r;
  r.line = line;
  r.stop = stop;
  r.unread = unread;
  return r;
}

TEST(ReadingWarning, OneLinePerReasonAndNoneAtAnOrdinaryEnd) {
  struct Case {
    Reading reading;
    const char* text;
  };
  // The two kShortLine cases differ in more than the count: 1 unread line takes "line" and "was",
  // 12 take "lines" and "were". kLfOnly names no line number, since the whole file was read as a
  // single line.
  const Case cases[] = {
      {Stop(3, StopReason::kEnd, 0), ""},
      {Stop(1, StopReason::kLfOnly, 0),
       "zeeman: KAPTST.DAT: warning: the lines end with a line feed alone, without a "
       "carriage return, so the file was read as one single line and nothing was "
       "processed; convert it with sed -i 's/$/\\r/' KAPTST.DAT and make sure it ends "
       "with an empty line\n"},
      {Stop(4, StopReason::kLastLine, 0),
       "zeeman: KAPTST.DAT: warning: line 4 was not processed because no line follows "
       "it; add an empty line after it\n"},
      {Stop(2, StopReason::kShortLine, 1),
       "zeeman: KAPTST.DAT: warning: reading stopped at line 2, which has fewer than 20 "
       "characters; 1 line with text after it was not read\n"},
      {Stop(7, StopReason::kShortLine, 12),
       "zeeman: KAPTST.DAT: warning: reading stopped at line 7, which has fewer than 20 "
       "characters; 12 lines with text after it were not read\n"},
      {Stop(5, StopReason::kFormatError, 0),
       "zeeman: KAPTST.DAT: warning: the report ends at line 5: its level designations "
       "(columns 1-10 and 13-22) are not in the expected format; no later line was read "
       "and nothing is displayed\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingWarning("KAPTST.DAT", c.reading), c.text);
}

// Line feeds inside lines and a Ctrl-Z with text after it: each named with
// its line, and a stop that says the cause itself takes their place.
TEST(ReadingWarning, MixedLineEndsAndCtrlZ) {
  Reading mixed = Stop(2, StopReason::kEnd, 0);
  mixed.mixed = {1, 2, 1, 3};
  Reading last_lf = Stop(3, StopReason::kLastLineLf, 0);
  last_lf.last = {3, 2, 3, 4};
  // Both fields describe the same line, and the message for the stop must cover it without a
  // second warning about mixed line ends.
  last_lf.mixed = last_lf.last;
  Reading last_lf_alone = Stop(3, StopReason::kLastLineLf, 0);
  last_lf_alone.last = {3, 1, 3, 3};
  Reading z_stop = Stop(1, StopReason::kLastLine, 0);
  z_stop.ctrl_z = {2, 1, 0};
  Reading z_stop_text = z_stop;
  z_stop_text.ctrl_z.lines_after = 1;
  Reading z_in_line = Stop(1, StopReason::kEnd, 0);
  z_in_line.ctrl_z = {1, 12, 2};
  // Two separate causes give two lines, the short line first and the Ctrl-Z second, each with its
  // own prefix.
  Reading z_after_short = Stop(2, StopReason::kShortLine, 1);
  z_after_short.ctrl_z = {4, 1, 1};
  // The same position as in z_after_short, but with no text lost and an ordinary end, so no
  // warning is due.
  Reading z_nothing_after = Stop(3, StopReason::kEnd, 0);
  z_nothing_after.ctrl_z = {4, 1, 0};
  // A format error ends the reading for good, so the Ctrl-Z goes unmentioned even with 3 lines of
  // text after it.
  Reading z_format = Stop(2, StopReason::kFormatError, 0);
  z_format.ctrl_z = {4, 1, 3};
  const std::string W = "zeeman: KAPTST.DAT: warning: ";
  // Unlike the command for a file of bare line feeds, this one matches carriage returns already
  // there and replaces them with one. Lines that end correctly would otherwise get a second.
  const std::string convert = "convert the file with sed -i 's/\\r*$/\\r/' KAPTST.DAT";
  const struct {
    const char* name;
    Reading reading;
    std::string text;
  } cases[] = {
      {"text after line feeds", mixed,
       W + "line 1 (lines 1 to 3 in an editor) holds 2 line feeds without a carriage return "
           "before them: the file mixes line ends, so these lines were read as one line, of "
           "which only columns 1-22 hold a transition; " + convert + "\n"},
      {"last line with line feeds, said once", last_lf,
       W + "line 3 (lines 3 to 4 in an editor) was not processed: it holds 2 line feeds but "
           "no carriage return, and only a carriage return ends a line, so no line follows "
           "it; the file mixes line ends (lines added with echo >> end with a line feed "
           "alone), so an empty line added the same way does not help: " + convert +
           " and make sure it ends with an empty line\n"},
      {"last line ended by a line feed", last_lf_alone,
       W + "line 3 was not processed: it holds 1 line feed but no carriage return, and only "
           "a carriage return ends a line, so no line follows it; the file mixes line ends "
           "(lines added with echo >> end with a line feed alone), so an empty line added "
           "the same way does not help: " + convert + " and make sure it ends with an empty "
           "line\n"},
      {"Ctrl-Z after the last line", z_stop,
       W + "line 1 was not processed because the text ends at the Ctrl-Z at the start of "
           "line 2, so no line follows it; put an empty line before the Ctrl-Z\n"},
      {"Ctrl-Z after the last line, text after it", z_stop_text,
       W + "line 1 was not processed because the text ends at the Ctrl-Z at the start of "
           "line 2, so no line follows it, and what follows the Ctrl-Z was not read (1 line "
           "with text); remove the Ctrl-Z and make sure the file ends with an empty line\n"},
      {"Ctrl-Z inside a line", z_in_line,
       W + "the text ends at the Ctrl-Z in column 12 of line 1, so what follows it was not "
           "read (2 lines with text); remove the Ctrl-Z to have it read\n"},
      {"Ctrl-Z after a short line", z_after_short,
       W + "reading stopped at line 2, which has fewer than 20 characters; 1 line with text "
           "after it was not read\n" +
       W + "the text ends at the Ctrl-Z at the start of line 4, so what follows it was not "
           "read (1 line with text); remove the Ctrl-Z to have it read\n"},
      {"Ctrl-Z with nothing after it", z_nothing_after, ""},
      {"a format error reads no further", z_format,
       W + "the report ends at line 2: its level designations (columns 1-10 and 13-22) are "
           "not in the expected format; no later line was read and nothing is displayed\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadingWarning("KAPTST.DAT", c.reading), c.text) << c.name;
  // A line number of 0 stands for no Ctrl-Z.
  EXPECT_EQ(ExportCtrlZWarning("in.txt", 0), "");
  EXPECT_EQ(ExportCtrlZWarning("in.txt", 3),
            "zeeman: in.txt: warning: the text ends at the Ctrl-Z in line 3, so what follows "
            "it was not read; remove the Ctrl-Z to have it read\n");
}

TEST(FatalExplanation, OpenFailures) {
  const std::string hint = " (zeeman reads KAPTST.DAT in the current directory; see zeeman --help)\n";
  EXPECT_EQ(OpenFailureLine("KAPTST.DAT", true, ENOENT),
            "zeeman: KAPTST.DAT: No such file or directory" + hint);
  EXPECT_EQ(OpenFailureLine("KAPTST.DAT", true, EACCES),
            "zeeman: KAPTST.DAT: Permission denied" + hint);
  // EBUSY together with the name of the input means that the output is the input file itself, so
  // that is explained in place of the system's error text.
  EXPECT_EQ(OpenFailureLine("KAP.DAT", false, EBUSY, "KAPTST.DAT"),
            "zeeman: KAP.DAT: this is the input file KAPTST.DAT itself (a link to it), and "
            "the report would overwrite its own input, so nothing was written; remove "
            "KAP.DAT and run zeeman again\n");
  // Just the read-only case adds that the directory must be writable; for EISDIR below that advice
  // would not help.
  EXPECT_EQ(OpenFailureLine("KAP.DAT", false, EROFS),
            "zeeman: KAP.DAT: Read-only file system (zeeman writes its report KAP.DAT into "
            "the current directory, which must be writable; see zeeman --help)\n");
  EXPECT_EQ(OpenFailureLine("KAP.DAT", false, EISDIR),
            "zeeman: KAP.DAT: Is a directory (zeeman writes its report KAP.DAT into the "
            "current directory; see zeeman --help)\n");
}

// Copies the characters without a terminating zero, so len alone marks the end. The text must fit
// in line.text.
TextLine Line(const char* text) {
  TextLine line;
  line.len = std::strlen(text);
  std::memcpy(line.text, text, line.len);
  return line;
}

TEST(FatalExplanation, DisplayFailuresSayWhy) {
  const std::string end = "; the display ends at this line (the report is complete)\n";
  // The Failure passed in selects which rule is explained, and the numbers come from the line. 2S
  // 3/2 has S = 1/2 and L = 0, which allows just J = 1/2. In the last case 1P with J = 0 breaks
  // the coupling rule too, but kRunge reports the rule for the pair of J values. The levels must
  // sit in columns 1-10 and 13-22, so the spaces inside the strings count.
  const struct {
    const char* line;
    Failure failure;
    std::string text;
  } cases[] = {
      {"   2S  3/2     2P  3/2", Failure::kLowerFactor,
       "zeeman: KAPTST.DAT:12: the lower level (columns 1-10) cannot exist in LS coupling, "
       "so it has no Lande factor: J = 3/2, L = 0, S = 1/2: J must lie from |L - S| = 1/2 "
       "to L + S = 1/2" + end},
      {"   2P  3/2     2D  2  ", Failure::kUpperFactor,
       "zeeman: KAPTST.DAT:12: the upper level (columns 13-22) cannot exist in LS coupling, "
       "so it has no Lande factor: J = 2, L = 2, S = 1/2: J and S are not both whole or "
       "both half-whole" + end},
      {"   3P  0       3D  2  ", Failure::kRunge,
       "zeeman: KAPTST.DAT:12: the transition has no Zeeman pattern: J changes by more than "
       "1 (JL = 0, JU = 2)" + end},
      {"   1S  0       1P  0  ", Failure::kRunge,
       "zeeman: KAPTST.DAT:12: the transition has no Zeeman pattern: J = 0 to J = 0 has no "
       "line" + end},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayFailureLine("KAPTST.DAT", 12, Line(c.line), c.failure), c.text) << c.line;
  }
}

}  // namespace
}  // namespace zeeman
