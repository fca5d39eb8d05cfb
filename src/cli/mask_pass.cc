/*
 * Gathers one line mask from one or several inputs and writes it to standard output. Each input is
 * opened, filtered by the command's selection and joined to one shared sink, which fills a string
 * in memory; that string is written only once every input has succeeded, so a failed input leaves
 * the output empty. The verdict counts and the unread flag are carried from input to input. The
 * excluded regions are part of the selection, so LoadRegions has to run before RunMask.
 */
#include "cli/mask_pass.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/line_loop.h"
#include "files/reader.h"
#include "select/selected_source.h"
#include "sources/line_source.h"

namespace zeeman {

namespace {

constexpr int kExitBad = 1;

int FailedWrite(const Writer& out) {
  const Error& e = WriteError(out);
  // A reader that closed the pipe is a quiet end with code 0; otherwise the errno itself becomes
  // the exit code.
  if (e.errnum == EPIPE) return 0;
  WriteStderr(ErrorLine(e));
  return e.errnum;
}

}  // namespace

bool LoadRegions(CommandLine& cmd, int& code) {
  if (cmd.regions_file.empty()) return true;
  Reader in;
  if (const Error e = in.Open(cmd.regions_file.c_str()); !e.ok()) {
    WriteStderr(ErrorLine(SystemError(e.errnum, {}, cmd.regions_file)));
    code = kExitBad;
    return false;
  }
  std::string text;
  TextLine line;
  while (in.ReadLfLine(line)) {
    text.append(line.view());
    text += '\n';
  }
  // The loop ends alike at the end of the file and on a failed read; without this check a partly
  // read file would be parsed as a shorter list of regions.
  if (in.failed()) {
    const Error e = in.TakeError();
    WriteStderr(ErrorLine(SystemError(e.errnum, {}, cmd.regions_file)));
    code = e.errnum;
    return false;
  }
  Result<std::vector<Region>> regions = ParseRegions(text);
  if (!regions.ok()) {
    Error e = regions.error();
    // ParseRegions is given only the text, so the file's name is added here for the message.
    e.file = cmd.regions_file;
    WriteStderr(ErrorLine(e));
    code = kExitBad;
    return false;
  }
  cmd.selection.regions = std::move(*regions);
  return true;
}

namespace {

// The inputs of the mask, in order.
std::vector<std::string> MaskInputs(const CommandLine& cmd) {
  return cmd.files.empty() ? std::vector<std::string>{cmd.file} : cmd.files;
}

// The lines of one input into the sink, its verdicts added to `counts`:
// the exit code of a failure that leaves the mask unwritten (said on
// standard error), or 0.
int MaskInput(const std::string& name, const CommandLine& cmd, MaskSink& sink,
              VerdictCounts& counts, bool& unread) {
  FileSource in;
  if (const Error e = in.Open(name.c_str(), cmd.format, ListOptionsOf(cmd)); !e.ok()) {
    WriteStderr(ErrorLine(SystemError(e.errnum, {}, name)));
    return kExitBad;
  }
  if (!in.refusal().empty()) {
    WriteStderr(ErrorLine(ParseError(in.refusal(), in.name())));
    return kExitBad;
  }
  if (!in.notice().empty() && in.format() != ListFormat::kValdShort) {
    WriteStderr(ErrorLine(ParseError("note: " + in.notice(), in.name())));
  }
  SelectedSource selected(in, cmd.selection);
  JoinOptions o;
  o.whole = false;  // the mask is written at the end of all inputs
  // JoinLines stands left of the || so that it runs for each input; with `unread` first, one bad
  // record would keep the later inputs from being read.
  unread = JoinLines(selected, sink, o).unread || unread;
  for (int v = 0; v < kVerdicts; ++v) counts[v] += selected.counts()[v];
  if (!selected.stop_error().ok()) {
    WriteStderr(ErrorLine(selected.stop_error()));
    return kExitBad;
  }
  if (const Error& read = in.read_error(); !read.ok()) {
    WriteStderr(ErrorLine(SystemError(read.errnum, {}, in.name())));
    return read.errnum;
  }
  return 0;
}

}  // namespace

int RunMask(const CommandLine& cmd) {
  std::string text;
  MaskSink sink(text, cmd.selection);
  VerdictCounts counts{};
  bool unread = false;
  for (const std::string& name : MaskInputs(cmd)) {
    // With three files and the second one missing, the third is not opened and nothing reaches
    // standard output.
    if (const int code = MaskInput(name, cmd, sink, counts, unread); code != 0) return code;
  }
  (void)sink.End();
  Writer out;
  OpenWriterFd(out, STDOUT_FILENO);
  Write(out, text);
  if (!FlushText(out).ok()) return FailedWrite(out);
  WriteStderr(MaskReport(sink.summary(), counts));
  return unread ? kExitBad : 0;
}

}  // namespace zeeman
