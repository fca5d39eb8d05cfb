/*
 * Draws figures through an SvgFiles sink, either from the --line pairs or from the lines of an
 * input file. Both paths pass their lines through the selection and JoinLines, then turn the
 * outcome into an exit code: the sink's error first, then the selection's stop, then, for a file,
 * its failed read and its unread lines.
 */
#include "cli/svg_pass.h"

#include <cerrno>
#include <string>

#include "cli/export_pass.h"
#include "cli/line_loop.h"
#include "files/fileio.h"
#include "select/selected_source.h"
#include "sinks/svg_files.h"
#include "sources/line_source.h"

namespace zeeman {

namespace {

constexpr int kExitBadLine = 1;
constexpr int kExitOpen = 1;

// The message and exit code of a failed write: a file of the directory
// that is there already says how to replace it.
int Failed(const Error& e) {
  // Without an errno the error is not the system's, so its own text is printed and the code is 1;
  // returning errnum here would report success.
  if (e.errnum == 0) {
    WriteStderr(ErrorLine(e));
    return 1;
  }
  std::string line = ErrorLine(SystemError(e.errnum, {}, e.file));
  // The hint goes in before the line's last character, its newline, so the message stays on one
  // line.
  if (e.errnum == EEXIST && e.op == "open") line.insert(line.size() - 1, " (--force replaces it)");
  WriteStderr(line);
  return e.errnum;
}

FigureFiles FilesOf(const CommandLine& cmd) {
  FigureFiles files;
  files.style.look = cmd.paper ? FigureLook::kPaper : FigureLook::kScreen;
  files.style.full_table = cmd.full_table;
  files.force = cmd.force;
  files.png = cmd.png;
  files.pdf = cmd.pdf;
  return files;
}

int SvgPairs(const CommandLine& cmd) {
  // The pairs are checked together before the sink is made, so a bad third pair ends the run
  // before the first two are drawn.
  if (const Error e = ParseLinePairs(cmd.lines); !e.ok()) {
    WriteStderr("zeeman: " + ErrorText(e) + "\n");
    return kExitUsage;
  }
  const ListOptions options = ListOptionsOf(cmd);
  PairSource pairs(cmd.lines, cmd.list_options() ? &options : nullptr);
  SelectedSource source(pairs, cmd.selection);
  // One pair makes cmd.svg the name of a file; two or more make it a directory.
  SvgFiles sink = cmd.lines.size() == 1 ? SvgFiles::File(cmd.svg, FilesOf(cmd))
                                        : SvgFiles::Directory(cmd.svg, false, FilesOf(cmd));
  // Default options leave `whole` true, so JoinLines calls the sink's Begin and End itself, unlike
  // in SvgFile.
  if (const JoinResult r = JoinLines(source, sink, {}); !r.error.ok()) return Failed(r.error);
  if (!source.stop_error().ok()) {
    WriteStderr(ErrorLine(source.stop_error()));
    return kExitBadLine;
  }
  return 0;
}

int SvgFile(const CommandLine& cmd) {
  FileSource in;
  if (const Error e = in.Open(cmd.file.c_str(), cmd.format, ListOptionsOf(cmd)); !e.ok()) {
    WriteStderr(InputOpenLine(cmd, e));
    return kExitOpen;
  }
  if (!in.refusal().empty()) {
    WriteStderr(ErrorLine(ParseError(in.refusal(), cmd.file)));
    return kExitBadLine;
  }
  in.set_finish_after_failed_read(false);
  SvgFiles sink = SvgFiles::Directory(cmd.svg, true, FilesOf(cmd));
  // The directory first: a list's notice follows only once it is there.
  if (Error e = sink.Begin(); !e.ok()) return Failed(e);
  if (!in.notice().empty()) {
    WriteStderr(ErrorLine(ParseError("note: " + in.notice(), cmd.file)));
  }
  JoinOptions o;
  o.whole = false;  // begun above; its end writes nothing
  SelectedSource selected(in, cmd.selection);
  const JoinResult r = JoinLines(selected, sink, o);
  if (!r.error.ok()) return Failed(r.error);
  if (!selected.stop_error().ok()) {
    WriteStderr(ErrorLine(selected.stop_error()));
    return kExitBadLine;
  }
  if (const Error& read = in.read_error(); !read.ok()) {
    WriteStderr(ErrorLine(SystemError(read.errnum, {}, cmd.file)));
    return read.errnum;
  }
  // Lines that did not parse were already reported by JoinLines and did not stop the run; they
  // only turn the final code into 1.
  return r.unread ? kExitBadLine : 0;
}

}  // namespace

// Given pairs take precedence: cmd.file is then not opened.
int RunSvg(const CommandLine& cmd) { return cmd.lines.empty() ? SvgFile(cmd) : SvgPairs(cmd); }

}  // namespace zeeman
