#include "cli/export_pass.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "batch/line_text.h"
#include "batch/warnings.h"
#include "cli/line_loop.h"
#include "cli/list_pipeline.h"
#include "cli/regime_setup.h"
#include "cli/svg_pass.h"
#include "cli/view_pass.h"
#include "os/ordered_stage.h"
#include "os/progend.h"
#include "sinks/csv_sink.h"
#include "sinks/file_column.h"
#include "sinks/json_sink.h"
#include "sources/list_head.h"

namespace zeeman {

namespace {

constexpr int kExitBadLine = 1;
constexpr int kExitOpen = 1;

// What follows the missing KAPTST.DAT of a run without FILE.
constexpr char kNoFileHint[] =
    " (no FILE was given, so KAPTST.DAT in the current directory is read; '-' reads standard "
    "input: cat LIST | zeeman --json -)";

void Say(const std::string& text) { WriteStderr("zeeman: " + text + "\n"); }

// The exit code after a failed write: quiet for a reader that went away.
int FailedWriteCode(const Writer& out) {
  const Error& e = WriteError(out);
  if (e.errnum == EPIPE) return 0;
  WriteStderr(ErrorLine(e));
  return e.errnum;
}

// The message and exit code of an input that cannot be opened or read:
// "zeeman: FILE: <system error>".
int InputFailed(const Error& e, const std::string& name, int code) {
  WriteStderr(ErrorLine(SystemError(e.errnum, {}, name)));
  return code;
}

// The sink of an export mode, writing into `text`, with the memos of its
// thread where given.
class ExportSink {
 public:
  ExportSink(RunMode mode, bool list_columns, std::string& text, HelperMemos* memos,
             bool regime = false)
      : json_(text, memos != nullptr ? &memos->json : nullptr),
        csv_(text, list_columns, memos != nullptr ? &memos->csv : nullptr,
             mode == RunMode::kCsvLines, regime),
        csv_mode_(mode == RunMode::kCsv || mode == RunMode::kCsvLines) {}
  LineSink& sink() { return csv_mode_ ? static_cast<LineSink&>(csv_) : json_; }

 private:
  JsonSink json_;
  CsvSink csv_;
  bool csv_mode_;
};

// The note of the lines whose two listed factors look swapped, once at the
// end; empty for none.
std::string SwappedNote(const std::string& name, long swapped) {
  if (swapped == 0) return {};
  const std::string count = std::to_string(swapped);
  return ErrorLine(ParseError(
      "note: " + count + (swapped == 1 ? " line lists its" : " lines list their") +
          " two Lande factors swapped, each the other level's (listed_g_swapped)",
      name));
}

// With --g listed, the note of the lines with a level that has no listed
// factor of its own, once at the end; empty for none.
std::string CouplingNote(const FileSource& in, long lines) {
  if (lines == 0 || !in.options().listed_g) return {};
  return ErrorLine(ParseError(
      "note: --g listed: " + std::to_string(lines) + (lines == 1 ? " line has" : " lines have") +
          " a level without a listed factor given to it, computed with its coupling's factor "
          "(g_source)",
      in.name()));
}

// The end of an export once its lines are out: the flush, the Ctrl-Z
// warning, the notes of the listed factors, a read error, the exit code.
int EndExport(const FileSource& in, Writer& out, bool bad, const JoinResult& counts) {
  if (!FlushText(out).ok()) return FailedWriteCode(out);
  EndAtRecordBoundary(out);
  WriteStderr(ExportCtrlZWarning(in.name().c_str(), in.text_after_ctrl_z()));
  WriteStderr(SwappedNote(in.name(), counts.swapped));
  WriteStderr(CouplingNote(in, counts.coupling_g));
  if (!in.read_error().ok()) return InputFailed(in.read_error(), in.name(), in.read_error().errnum);
  return bad ? kExitBadLine : 0;
}

// The export of a line list with helpers: the records go to them in
// batches, and each helper joins the lines of a batch to its own sink (see
// cli/list_pipeline.h).
int ExportOnHelpers(FileSource& in, ListPipeline& pipe, RunMode mode, Writer& out) {
  SetOutputAtBoundary(false);  // the batches end at EndAtRecordBoundary
  std::string header;
  ExportSink(mode, true, header, nullptr, in.options().regime != nullptr).sink().Begin();
  Write(out, header);
  if (WriteFailed(out)) return FailedWriteCode(out);  // before any helper writes
  ListBatch* b = &pipe.Fill();
  while (in.NextRecords(b->records, kBatchRecords)) {
    if (!pipe.Submit()) break;
    b = &pipe.Fill();
  }
  const bool bad = pipe.Finish();
  if (WriteFailed(out)) return FailedWriteCode(out);
  JoinResult counts;
  counts.swapped = pipe.swapped();
  counts.coupling_g = pipe.coupling_g();
  return EndExport(in, out, bad, counts);
}

// The formatting of a batch on a helper thread.
ListPipeline::Format BatchFormat(RunMode mode, const ListOptions& options, std::string name) {
  return [mode, options, name = std::move(name)](ListBatch& b, HelperMemos& memos) {
    RecordsSource source(b.records, options, name, &memos.lines);
    ExportSink sink(mode, true, b.text, &memos, options.regime != nullptr);
    JoinOptions o;
    o.notes = &b.notes;
    o.whole = false;
    const JoinResult joined = JoinLines(source, sink.sink(), o);
    b.bad = joined.unread;
    b.swapped = joined.swapped;
    b.coupling_g = joined.coupling_g;
  };
}

// The code of a run over several FILEs after one of them: a failed read's
// errno over a record that could not be read or a FILE that could not be
// opened (1), and the first of each kind.
int Worse(int code, int next) {
  if (code == 0 || (code == kExitBadLine && next != 0)) return next;
  return code;
}

// The export of several FILEs, one after the other, into one output: each
// record named by its file (sinks/file_column.h), one CSV header with the
// line lists' columns.  A FILE that cannot be opened or is none of the
// formats is said and passed; the run goes on with the next.
int ExportFiles(const CommandLine& cmd, Writer& out) {
  const ListOptions options = ListOptionsOf(cmd);
  std::string text;
  auto memos = std::make_unique<HelperMemos>();
  ExportSink base(cmd.mode, true, text, memos.get());
  const bool csv = cmd.mode == RunMode::kCsv || cmd.mode == RunMode::kCsvLines;
  const bool per_line = cmd.mode == RunMode::kCsvLines;
  FileColumnSink sink(base.sink(), text, csv,
                      FileColumnSink::Padding(per_line ? kCsvListLinesHeader : kCsvListHeader,
                                              per_line ? kCsvLinesHeader : kCsvHeader));
  (void)sink.Begin();
  Write(out, text);
  text.clear();
  int code = 0;
  for (const std::string& name : cmd.files) {
    FileSource in;
    if (const Error e = in.Open(name.c_str(), cmd.format, options); !e.ok()) {
      code = Worse(code, InputFailed(e, name, kExitOpen));
      continue;
    }
    if (!in.refusal().empty()) {
      WriteStderr(ErrorLine(ParseError(in.refusal(), in.name())));
      code = Worse(code, kExitBadLine);
      continue;
    }
    if (!in.notice().empty()) WriteStderr(ErrorLine(ParseError("note: " + in.notice(), name)));
    JoinOptions o;
    o.text = &text;
    o.out = &out;
    o.flush_each = name == "-" || IsTerminalFd(STDOUT_FILENO) || !IsRegularFile(in.fd());
    o.whole = false;
    o.whole_records = true;
    const JoinResult joined = JoinLines(in, sink, o);
    if (!joined.error.ok()) return FailedWriteCode(out);
    WriteStderr(ExportCtrlZWarning(in.name().c_str(), in.text_after_ctrl_z()));
    if (!in.read_error().ok()) {
      code = Worse(code, InputFailed(in.read_error(), in.name(), in.read_error().errnum));
    } else if (joined.unread) {
      code = Worse(code, kExitBadLine);
    }
  }
  (void)sink.End();
  Write(out, text);
  if (!FlushText(out).ok()) return FailedWriteCode(out);
  return code;
}

// The --line texts exported: each as the fixed columns' line of its terms,
// or with list options as a term pair of a list.
int ExportPairs(const CommandLine& cmd, Writer& out) {
  const ListOptions options = ListOptionsOf(cmd);
  PairSource source(cmd.lines, cmd.list_options() ? &options : nullptr);
  std::string text;
  ExportSink sink(cmd.mode, cmd.list_options(), text, nullptr, options.regime != nullptr);
  JoinOptions o;
  o.text = &text;
  o.out = &out;
  o.whole_records = true;
  if (!JoinLines(source, sink.sink(), o).error.ok()) return FailedWriteCode(out);
  return FlushText(out).ok() ? 0 : FailedWriteCode(out);
}

// The --line texts as report blocks and text frames.
int ShowPairs(const CommandLine& cmd, Writer& out) {
  PairSource source(cmd.lines);
  LineTextSink sink(out, static_cast<int>(cmd.lines.size()));
  JoinOptions o;
  o.say_unread = false;  // the sink says why a line has no pattern
  return JoinLines(source, sink, o).error.ok() ? 0 : FailedWriteCode(out);
}

}  // namespace

std::string InputOpenLine(const CommandLine& cmd, const Error& e) {
  std::string line = ErrorLine(SystemError(e.errnum, {}, cmd.file));
  // No FILE given and no KAPTST.DAT here: a list piped in needs '-'.
  if (cmd.files.empty() && e.errnum == ENOENT) line.insert(line.size() - 1, kNoFileHint);
  return line;
}

int ExportLines(FileSource& in, RunMode mode, Writer& out, bool flush_each) {
  CommandLine cmd;
  cmd.mode = mode;
  return ExportInput(in, cmd, out, flush_each);
}

int ExportInput(FileSource& in, const CommandLine& cmd, Writer& out, bool flush_each,
                int helpers) {
  const bool list = in.format() != ListFormat::kFixed;
  if (!in.notice().empty()) {
    WriteStderr(ErrorLine(ParseError("note: " + in.notice(), in.name())));
  }
  if (list && !flush_each) {
    // Under an address-space limit, the helpers' stacks and heaps must
    // leave the main thread room for its own.
    const int wanted = StageHelpers(helpers, kMaxListHelpers, kListMainReserve, kListHelperBytes);
    ListPipeline pipe(wanted, BatchFormat(cmd.mode, in.options(), in.name()), out);
    if (pipe.started() > 0) return ExportOnHelpers(in, pipe, cmd.mode, out);
  }
  std::string text;
  auto memos = list ? std::make_unique<HelperMemos>() : nullptr;
  ExportSink sink(cmd.mode, list, text, memos.get(), in.options().regime != nullptr);
  JoinOptions o;
  o.text = &text;
  o.out = &out;
  o.flush_each = flush_each;
  o.whole_records = true;
  const JoinResult joined = JoinLines(in, sink.sink(), o);
  if (!joined.error.ok()) return FailedWriteCode(out);
  return EndExport(in, out, joined.unread, joined);
}

int RunCommand(const CommandLine& given) {
  CommandLine cmd = given;
  if (const Error e = PrepareRegime(cmd); !e.ok()) {
    WriteStderr(ErrorLine(e));
    return kExitOpen;
  }
  Writer out;
  OpenWriterFd(out, STDOUT_FILENO);
  switch (cmd.mode) {
    case RunMode::kHelp:
      Write(out, kHelpText);
      return FlushText(out).ok() ? 0 : FailedWriteCode(out);
    case RunMode::kVersion:
      Write(out, kVersionText);
      return FlushText(out).ok() ? 0 : FailedWriteCode(out);
    case RunMode::kView:
      return RunView(cmd);
    case RunMode::kSvg:
      return RunSvg(cmd);
    default:
      break;
  }
  if (!cmd.lines.empty()) {
    if (cmd.mode != RunMode::kLineText) DeferEndSignals();
    if (const Error e = ParseLinePairs(cmd.lines); !e.ok()) {
      Say(ErrorText(e));
      return kExitUsage;
    }
    return cmd.mode == RunMode::kLineText ? ShowPairs(cmd, out) : ExportPairs(cmd, out);
  }
  // Ctrl-C, SIGTERM and SIGHUP end an export after a whole record.
  DeferEndSignals();
  if (cmd.files.size() > 1) return ExportFiles(cmd, out);
  FileSource in;
  if (const Error e = in.Open(cmd.file.c_str(), cmd.format, ListOptionsOf(cmd)); !e.ok()) {
    WriteStderr(InputOpenLine(cmd, e));
    return kExitOpen;
  }
  if (!in.refusal().empty()) {
    WriteStderr(ErrorLine(ParseError(in.refusal(), in.name())));
    return kExitBadLine;
  }
  // A FIFO, a pipe, a terminal or a socket: every line as it is read.
  const bool interactive =
      cmd.file == "-" || IsTerminalFd(STDOUT_FILENO) || !IsRegularFile(in.fd());
  return ExportInput(in, cmd, out, interactive);
}

}  // namespace zeeman
