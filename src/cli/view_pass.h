// zeeman --view: the viewer (view/viewer.h) on the records of the command
// line, and the figure inputs that the viewer and --svg make of them.
//
// The sources: a file (or standard input) whose format is told as the export
// tells it (sources/list_head.h; --format names it): the columns of KAPTST.DAT,
// read by the export's line rules (files/reader.h: every line, empty ones and
// those beginning with '#' skipped), one line per transition as the export
// reads it (RecordFromLine); a line list (VALD long or short, gfall, term
// pairs) through its parser, one entry per record (RecordFromList with
// --gs, --g and --field, then FigureInputOfRecord with the record's
// wavelength and the field), a record that cannot be read or has no pattern
// shown with its reason; or the --line pairs (read as term pairs of a list
// when --gs, --g or --field is given, as the export does).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/reader.h"
#include "cli/cmdline.h"
#include "line/line_record.h"
#include "figure/figure_out.h"
#include "sources/list_head.h"
#include "sources/list_record.h"
#include "view/viewer.h"

namespace zeeman {

// The viewer's entry of a line of a file in the columns of KAPTST.DAT (code
// page 866): its designations as written, "line N" as the source, the title
// "line N: LOWER - UPPER  REST" in UTF-8.
ViewEntry FileLineEntry(const ViewItem& item);
// Its title alone.
std::string FileLineTitle(const ViewItem& item);

// The entry of a --line text (item.line is its place, from 1).
ViewEntry PairEntry(const ViewItem& item);

// The list options of the command line.
ListOptions ListOptionsOf(const CommandLine& cmd);

// The entry of a record of a line list: "PLACE N" as its source (PLACE is
// "line" or "--line"), the levels' designations as the list writes them
// (configuration, term, J), the wavelength and unit of the record, the field
// of `options`; the reason of a record that cannot be read or has no pattern
// as the figure's problem.  Its title: "PLACE N: SPECIES WAVELENGTH UNIT:
// LOWER - UPPER  # COMMENT" (the parts the record has).
ViewEntry ListRecordEntry(const ListRecord& lr, const ListOptions& options,
                          const char* place = "line");
std::string ListRecordTitle(const ListRecord& lr, const char* place = "line");

// The entry of a --line text read as a term pair of a line list.
ViewEntry PairListEntry(const ViewItem& item, const ListOptions& options);

// The source of `in` (kept open by the caller while the viewer runs): the
// lines that hold a record, with their line numbers.
// `head`: lines already read from it (ReadHead), given first.
ViewInput FileViewInput(Reader& in, HeadLines head = {});

// The source of a line list in `format` read from `in` (kept open by the
// caller), `head` first: its records in order, each kept (a few hundred
// bytes) until the source is destroyed, by the line where it starts.
ViewInput ListViewInput(Reader& in, ListFormat format, HeadLines head,
                        const ListOptions& options);

// The source of the --line texts; with `options`, read as term pairs of a
// line list (PairListEntry).
ViewInput PairsViewInput(const std::vector<std::string>& lines,
                         const ListOptions* options = nullptr);

// Runs --view and returns the exit code: 0, 2 (and a line on standard
// error) without a terminal on standard input and output, 1 when FILE
// cannot be opened, its errno when it cannot be read, 2 for a --line that
// does not parse (before the screen opens).  `--view -` with standard input
// not a terminal reads it whole first, then takes the keys from the
// controlling terminal (/dev/tty as standard input).  The source's lines are
// kept as read (about 100 bytes each), not their figures.
int RunView(const CommandLine& cmd);

}  // namespace zeeman
