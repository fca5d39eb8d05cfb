#include "cli/mask_pass.h"

#include <unistd.h>

#include <cerrno>

#include "cli/line_loop.h"
#include "files/reader.h"
#include "select/selected_source.h"
#include "sources/line_source.h"

namespace zeeman {

namespace {

constexpr int kExitBad = 1;

int FailedWrite(const Writer& out) {
  const Error& e = WriteError(out);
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
  if (in.failed()) {
    const Error e = in.TakeError();
    WriteStderr(ErrorLine(SystemError(e.errnum, {}, cmd.regions_file)));
    code = e.errnum;
    return false;
  }
  Result<std::vector<Region>> regions = ParseRegions(text);
  if (!regions.ok()) {
    Error e = regions.error();
    e.file = cmd.regions_file;
    WriteStderr(ErrorLine(e));
    code = kExitBad;
    return false;
  }
  cmd.selection.regions = std::move(*regions);
  return true;
}

int RunMask(const CommandLine& cmd) {
  FileSource in;
  if (const Error e = in.Open(cmd.file.c_str(), cmd.format, ListOptionsOf(cmd)); !e.ok()) {
    WriteStderr(ErrorLine(SystemError(e.errnum, {}, cmd.file)));
    return kExitBad;
  }
  if (!in.notice().empty() && in.format() != ListFormat::kValdShort) {
    WriteStderr(ErrorLine(ParseError("note: " + in.notice(), in.name())));
  }
  Writer out;
  OpenWriterFd(out, STDOUT_FILENO);
  SelectedSource selected(in, cmd.selection);
  std::string text;
  MaskSink sink(text, cmd.selection);
  JoinOptions o;
  o.whole = false;  // the mask is written at its end, and not at all after a refusal
  const JoinResult joined = JoinLines(selected, sink, o);
  if (!selected.stop_error().ok()) {
    WriteStderr(ErrorLine(selected.stop_error()));
    return kExitBad;
  }
  if (const Error& read = in.read_error(); !read.ok()) {
    WriteStderr(ErrorLine(SystemError(read.errnum, {}, in.name())));
    return read.errnum;
  }
  (void)sink.End();
  Write(out, text);
  if (!FlushText(out).ok()) return FailedWrite(out);
  WriteStderr(MaskReport(sink.summary(), selected.counts()));
  return joined.unread ? kExitBad : 0;
}

}  // namespace zeeman
