#include "cli/export_pass.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "sources/lists.h"
#include "os/processors.h"
#include "core/term.h"
#include "text/cp866.h"
#include "line/line_record.h"
#include "batch/line_text.h"
#include "sources/list_head.h"
#include "cli/list_pipeline.h"
#include "sources/list_record.h"
#include "sources/record_source.h"
#include "batch/warnings.h"
#include "cli/svg_pass.h"
#include "cli/view_pass.h"

namespace zeeman {

namespace {

constexpr int kExitBadLine = 1;
constexpr int kExitOpen = 1;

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
int InputFailed(const Error& e, const char* name, int code) {
  WriteStderr(ErrorLine(SystemError(e.errnum, {}, name)));
  return code;
}

void Append(const ExportRecord& r, RunMode mode, std::string& text) {
  if (mode == RunMode::kCsv) {
    AppendCsv(r, text);
  } else {
    AppendJson(r, text);
  }
}

bool Emit(Writer& out, std::string_view text, bool flush) {
  Write(out, text);
  if (flush) (void)FlushText(out);
  return !WriteFailed(out);
}

// A --line text as a term pair of a line list (its record carries the
// list's fields): read by the list's own parser, one line at a time.
void PairRecord(const std::string& line, long n, const ListOptions& options, ExportRecord& r) {
  ListParser parser(ListFormat::kTermPairs);
  std::vector<ListRecord> got;
  parser.Feed(line, n, got);
  parser.Finish(got);
  if (got.empty()) {  // a blank text: ParseTermPair has refused it before
    ListRecord blank;
    blank.line = n;
    blank.text = line;
    blank.error = ParseError("a transition needs two designations, the lower and the upper level");
    got.push_back(blank);
  }
  RecordFromList(got[0], options, r);
}

int ExportPairs(const CommandLine& cmd, const std::vector<Transition>& pairs, Writer& out) {
  std::string text;
  const bool as_list = cmd.list_options();
  if (cmd.mode == RunMode::kCsv) text = as_list ? kCsvListHeader : kCsvHeader;
  const ListOptions options = ListOptionsOf(cmd);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    ExportRecord r;
    r.line = static_cast<long>(i + 1);
    r.text = cmd.lines[i];
    if (as_list) {
      PairRecord(cmd.lines[i], r.line, options, r);
    } else {
      RecordFromLevels(pairs[i], r);
    }
    Append(r, cmd.mode, text);
    if (!Emit(out, text, false)) return FailedWriteCode(out);
    text.clear();
  }
  return FlushText(out).ok() ? 0 : FailedWriteCode(out);
}

// The --line texts as report blocks; a transition without a pattern says
// why on standard error ("zeeman: --line N: reason").
int ShowPairs(const CommandLine& cmd, const std::vector<Transition>& pairs, Writer& out) {
  const char* codeset = UseEnvironmentLocale();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (!Emit(out, LineText(cmd.lines[i], pairs[i], codeset, static_cast<int>(i + 1),
                                  static_cast<int>(pairs.size())), true)) return FailedWriteCode(out);
    ExportRecord r;
    RecordFromLevels(pairs[i], r);
    const char* why = r.parse_error != nullptr ? r.parse_error
                      : !r.error.ok()           ? r.error.reason.c_str()
                                                : nullptr;
    if (why != nullptr) {
      WriteStderr(ErrorLine(ParseError(why, "--line " + std::to_string(i + 1))));
    }
  }
  return 0;
}

// The export of KAPTST.DAT's columns, as it has always been.
class FixedExport {
 public:
  FixedExport(const char* name, RunMode mode) : name_(name), mode_(mode) {}
  void Header(std::string& text) const {
    if (mode_ == RunMode::kCsv) text = kCsvHeader;
  }
  void Line(std::string_view line, long n, std::string& text) {
    if (line.empty() || line[0] == '#') return;
    ExportRecord r;
    RecordFromLine(n, line, r);
    if (r.parse_error != nullptr) {
      bad = true;
      WriteStderr(ErrorLine(ParseError(r.parse_error, name_, n)));
    }
    Append(r, mode_, text);
  }
  void Finish(std::string&) {}
  bool bad = false;

 private:
  const char* name_;
  RunMode mode_;
};

// Turns list records into their text and, for those that cannot be read,
// their lines for standard error.  True when one could not be read.  The
// memo is the calling thread's.
bool FormatListRecords(const std::vector<ListRecord>& records, const ListOptions& options,
                       RunMode mode, const char* name, PatternMemo& memo, std::string& text,
                       std::string& notes) {
  bool bad = false;
  for (const ListRecord& lr : records) {
    ExportRecord r;
    const bool csv = mode == RunMode::kCsv;
    RecordFromList(lr, options, r, csv || mode == RunMode::kJson ? &memo : nullptr,
                   csv ? MemoUse::kCsv : MemoUse::kJson);
    if (r.parse_error != nullptr) {  // the list's error, or a term pair refused
      bad = true;
      notes += ErrorLine(ParseError(r.list->error, name, lr.line));
    }
    Append(r, mode, text);
  }
  return bad;
}

// The export of a line list through its parser.
class ListExport {
 public:
  ListExport(ListFormat format, const char* name, RunMode mode, const ListOptions& options)
      : parser_(format), name_(name), mode_(mode), options_(options) {
    if (!parser_.notice().empty()) {
      WriteStderr(ErrorLine(ParseError("note: " + parser_.notice(), name_)));
    }
  }
  void Header(std::string& text) const {
    if (mode_ == RunMode::kCsv) text = kCsvListHeader;
  }
  void Line(std::string_view line, long n, std::string& text) {
    parser_.Feed(line, n, got_);
    Drain(text);
  }
  void Finish(std::string& text) {
    parser_.Finish(got_);
    Drain(text);
  }
  bool bad = false;

  ListParser& parser() { return parser_; }
  // The formatting of a batch on a helper thread.
  ListPipeline::Format BatchFormat() const {
    return [options = options_, mode = mode_, name = name_](ListBatch& b, PatternMemo& memo) {
      b.bad = FormatListRecords(b.records, options, mode, name, memo, b.text, b.notes);
    };
  }

 private:
  void Drain(std::string& text) {
    if (got_.empty()) return;
    std::string notes;
    if (FormatListRecords(got_, options_, mode_, name_, memo_, text, notes)) bad = true;
    if (!notes.empty()) WriteStderr(notes);
    got_.clear();
  }

  ListParser parser_;
  std::vector<ListRecord> got_;
  PatternMemo memo_;
  const char* name_;
  RunMode mode_;
  ListOptions options_;
};

// The end of an export once its records are out: the flush, the Ctrl-Z
// warning, a read error, the exit code.
int EndExport(Reader& in, const char* name, Writer& out, bool bad) {
  if (!FlushText(out).ok()) return FailedWriteCode(out);
  WriteStderr(ExportCtrlZWarning(name, in.TextAfterCtrlZLine()));
  if (in.failed()) {
    const Error read = in.TakeError();
    return InputFailed(read, name, read.errnum);
  }
  return bad ? kExitBadLine : 0;
}

// The export of a line list with helpers: the records go to them in
// batches, and they write the text (see cli/list_pipeline.h).
int ExportOnHelpers(ListExport& ex, ListPipeline& pipe, Reader& in, const HeadLines& head,
                    const char* name, Writer& out) {
  std::string header;
  ex.Header(header);
  if (!Emit(out, header, false)) return FailedWriteCode(out);  // before any helper writes
  ListBatch* b = &pipe.Fill();
  bool going = true;
  const auto feed = [&](std::string_view line, long n) {
    ex.parser().Feed(line, n, b->records);
    if (b->records.size() < kBatchRecords) return;
    going = pipe.Submit();
    if (going) b = &pipe.Fill();
  };
  for (std::size_t i = 0; going && i < head.lines.size(); ++i) feed(head.lines[i], head.numbers[i]);
  TextLine line;
  for (long n = head.next; going && in.ReadLfLine(line); ++n) feed(line.view(), n);
  if (going) {
    ex.parser().Finish(b->records);
    pipe.Submit();
  }
  const bool bad = pipe.Finish();
  if (WriteFailed(out)) return FailedWriteCode(out);
  return EndExport(in, name, out, bad);
}

template <class Export>
int ExportWith(Export& ex, Reader& in, const HeadLines& head, const char* name, Writer& out,
               bool flush_each) {
  std::string text;
  ex.Header(text);
  for (std::size_t i = 0; i < head.lines.size(); ++i) {
    ex.Line(head.lines[i], head.numbers[i], text);
    if (!Emit(out, text, flush_each && !text.empty())) return FailedWriteCode(out);
    text.clear();
  }
  TextLine line;
  for (long n = head.next; in.ReadLfLine(line); ++n) {
    ex.Line(line.view(), n, text);
    if (text.empty()) continue;
    if (!Emit(out, text, flush_each)) return FailedWriteCode(out);
    text.clear();
  }
  ex.Finish(text);
  if (!Emit(out, text, false)) return FailedWriteCode(out);
  return EndExport(in, name, out, ex.bad);
}

}  // namespace

int ExportLines(Reader& in, const char* name, RunMode mode, Writer& out,
                bool flush_each) {
  CommandLine cmd;
  cmd.mode = mode;
  cmd.format = ListFormat::kFixed;
  return ExportInput(in, name, cmd, out, flush_each);
}

int ExportInput(Reader& in, const char* name, const CommandLine& cmd, Writer& out,
                bool flush_each, int helpers) {
  HeadLines head;
  const ListFormat format = InputFormat(in, cmd.format, head);
  if (format == ListFormat::kFixed) {
    FixedExport ex(name, cmd.mode);
    return ExportWith(ex, in, head, name, out, flush_each);
  }
  ListExport ex(format, name, cmd.mode, ListOptionsOf(cmd));
  if (!flush_each) {
    // Under an address-space limit, the helpers' stacks and heaps must
    // leave the main thread room for its own.
    const int wanted = ThreadsWithinAddressLimit(HelperThreads(helpers, kMaxListHelpers),
                                                 kListMainReserve, kListHelperBytes);
    ListPipeline pipe(wanted, ex.BatchFormat(), out);
    if (pipe.started() > 0) return ExportOnHelpers(ex, pipe, in, head, name, out);
  }
  return ExportWith(ex, in, head, name, out, flush_each);
}

int RunCommand(const CommandLine& cmd) {
  Writer out;
  OpenWriterFd(out, STDOUT_FILENO);
  switch (cmd.mode) {
    case RunMode::kHelp:
      return Emit(out, kHelpText, true) ? 0 : FailedWriteCode(out);
    case RunMode::kVersion:
      return Emit(out, kVersionText, true) ? 0 : FailedWriteCode(out);
    case RunMode::kView:
      return RunView(cmd);
    case RunMode::kSvg:
      return RunSvg(cmd);
    default:
      break;
  }
  if (!cmd.lines.empty()) {
    std::vector<Transition> pairs;
    if (const Error e = ParseLinePairs(cmd.lines, &pairs); !e.ok()) {
      Say(ErrorText(e));
      return kExitUsage;
    }
    return cmd.mode == RunMode::kLineText ? ShowPairs(cmd, pairs, out)
                                          : ExportPairs(cmd, pairs, out);
  }
  Reader in;
  if (const Error e = in.Open(cmd.file.c_str()); !e.ok()) {
    return InputFailed(e, cmd.file.c_str(), kExitOpen);
  }
  // A FIFO, a pipe, a terminal or a socket: every record as it is read.
  const bool interactive =
      cmd.file == "-" || IsTerminalFd(STDOUT_FILENO) || !IsRegularFile(in.fd());
  return ExportInput(in, cmd.file.c_str(), cmd, out, interactive);
}

}  // namespace zeeman
