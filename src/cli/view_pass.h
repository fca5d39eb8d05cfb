// zeeman --view: the viewer (view/viewer.h) on the lines of a source
// (sources/line_source.h), and the titles it searches.
//
// The sources: a file (or standard input) whose format is told as the export
// tells it (--format names it): the columns of KAPTST.DAT, one line per
// transition as the export reads it; a line list (VALD long or short,
// gfall, term pairs) through its parser, one line per record with --gs, --g
// and --field, a record that cannot be read or has no pattern shown with its
// reason; or the --line pairs (read as term pairs of a list when --gs, --g
// or --field is given, as the export does).  The viewer pulls the lines as
// its keys need them and keeps them (a fixed line as its text, made again
// when shown; any other as its Line, whose shared parts a list's lines
// share), not their figures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/cmdline.h"
#include "line/line.h"
#include "sources/line_source.h"
#include "view/viewer.h"

namespace zeeman {

// What `/` searches and the viewer heads a line's figure with (UTF-8):
//  - a line of the fixed columns: "line N: LOWER - UPPER  REST", its
//    designations and the rest of the line as written, blanks closed up;
//  - a --line alone: "--line N: TEXT LOWER - UPPER" (the terms);
//  - a list's line: "PLACE N: SPECIES WAVELENGTH UNIT: LOWER - UPPER  #
//    COMMENT" (the parts the line has; PLACE "line" or "--line"), with the
//    record's text where one that cannot be read names no level.
std::string ViewTitle(const Line& line);

// The viewer's input of a source that stays open while the viewer runs.
ViewInput SourceViewInput(std::unique_ptr<LineSource> source, bool fixed_columns);

// The viewer's input of a file (kept open by the caller), in its format.
ViewInput FileViewInput(FileSource& in);

// The viewer's input of the --line texts (kept by the caller); with
// `options`, read as term pairs of a line list.
ViewInput PairsViewInput(const std::vector<std::string>& lines,
                         const ListOptions* options = nullptr);

// Runs --view and returns the exit code: 0, 2 (and a line on standard
// error) without a terminal on standard input and output, 1 when FILE
// cannot be opened, its errno when it cannot be read, 2 for a --line that
// does not parse (before the screen opens).  `--view -` with standard input
// not a terminal reads it whole first, then takes the keys from the
// controlling terminal (/dev/tty as standard input).
int RunView(const CommandLine& cmd);

}  // namespace zeeman
