#include "cli/view_pass.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <unordered_map>

#include "cli/export_pass.h"
#include "core/level.h"
#include "figure/figure_out.h"
#include "files/fileio.h"
#include "sources/line_builder.h"
#include "sources/list_fields.h"
#include "terminal/console.h"
#include "text/cp866.h"

namespace zeeman {

namespace {

// The title of a line of the fixed columns, from its number and text alone.
std::string FixedTitle(long number, std::string_view text) {
  const std::string_view kept = text.substr(0, kMaxLine);
  std::string title = "line " + std::to_string(number) + ": " +
                      Cp866AsClosedUtf8(LowerDesignation(kept)) + " - " + Cp866AsClosedUtf8(UpperDesignation(kept));
  const std::string rest = kept.size() > 22 ? Cp866AsClosedUtf8(kept.substr(22)) : std::string();
  if (!rest.empty()) title += "  " + rest;
  return title;
}

std::string NumberText(double v) {
  char buf[32];
  const auto got = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, got.ptr);
}

// Whether the list's record itself could not be read (not a term pair
// whose symbols do not parse): a term-pairs record fails only for a text of
// fewer than two words.
bool RecordUnread(const Line& line) {
  if (line.read) return false;
  return line.origin.format != ListFormat::kTermPairs || ListWords(line.origin.text).size() < 2;
}

std::string ListTitle(const Line& line) {
  const ListData& list = *line.list;
  const FigureNames names = FigureNamesOf(line);
  std::string title = std::string(line.origin.command_line ? "--line" : "line") + " " +
                      std::to_string(line.origin.number) + ":";
  if (!list.species.empty()) title += " " + list.species;
  if (list.wavelength) title += " " + NumberText(*list.wavelength) + " " + list.wavelength_unit;
  if (!names.lower.empty() || !names.upper.empty()) {
    if (!list.species.empty() || list.wavelength) title += ":";
    title += " " + names.lower + " - " + names.upper;
  }
  if (RecordUnread(line) && names.lower.empty() && names.upper.empty() &&
      !line.origin.text.empty()) {
    title += " " + line.origin.text;
  }
  if (!list.comment.empty()) title += "  # " + list.comment;
  return title;
}

// The lines of a source as the viewer pulls them: kept by their number (a
// fixed line as its text).
struct SourceFeed {
  std::unique_ptr<LineSource> source;
  bool fixed;
  Line line;
  std::unordered_map<long, Line> kept;

  bool Next(ViewItem& item, Error& error) {
    if (!source->Next(line)) {
      error = source->read_error();
      return false;
    }
    item.line = line.origin.number;
    item.text = line.origin.text;
    if (!fixed) kept[item.line] = std::move(line);
    return true;
  }
  ViewEntry Entry(const ViewItem& item) {
    ViewEntry e;
    if (fixed) {
      e.line.origin.file = line.origin.file;
      LineFromFixed(item.line, item.text, e.line);
    } else {
      e.line = kept.at(item.line);
    }
    e.title = ViewTitle(e.line);
    return e;
  }
  std::string Title(const ViewItem& item) {
    return fixed ? FixedTitle(item.line, item.text) : ViewTitle(kept.at(item.line));
  }
};

// Standard input read whole, for `--view -` from a pipe or a file: the keys
// then come from the controlling terminal, which becomes standard input.
// False (with the errno) when it cannot be read or there is no terminal.
int TakeStdinForKeys(std::string& bytes) {
  char chunk[65536];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return errno;
  if (dup2(tty, STDIN_FILENO) < 0) return errno;
  close(tty);
  return 0;
}

// A source the caller keeps, as the feed owns its sources.
class Borrowed : public LineSource {
 public:
  explicit Borrowed(LineSource& source) : source_(source) {}
  bool Next(Line& line) override { return source_.Next(line); }
  const Error& read_error() const override { return source_.read_error(); }

 private:
  LineSource& source_;
};

}  // namespace

std::string ViewTitle(const Line& line) {
  if (line.list) return ListTitle(line);
  if (!line.origin.command_line) return FixedTitle(line.origin.number, line.origin.text);
  const FigureInput in = FigureInputOfLine(line);
  return in.source + ": " + line.origin.text + " " + in.lower + " - " + in.upper;
}

ViewInput SourceViewInput(std::unique_ptr<LineSource> source, bool fixed_columns) {
  auto feed = std::make_shared<SourceFeed>();
  feed->source = std::move(source);
  feed->fixed = fixed_columns;
  ViewInput v;
  v.next = [feed](ViewItem& item, Error& error) { return feed->Next(item, error); };
  v.entry = [feed](const ViewItem& item) { return feed->Entry(item); };
  v.title = [feed](const ViewItem& item) { return feed->Title(item); };
  return v;
}

ViewInput FileViewInput(FileSource& in) {
  return SourceViewInput(std::make_unique<Borrowed>(in), in.format() == ListFormat::kFixed);
}

ViewInput PairsViewInput(const std::vector<std::string>& lines, const ListOptions* options) {
  return SourceViewInput(std::make_unique<PairSource>(lines, options), false);
}

int RunView(const CommandLine& cmd) {
  static std::string piped;  // standard input's text, kept while the viewer reads it
  const bool from_pipe = cmd.lines.empty() && cmd.file == "-" && !IsTerminalFd(STDIN_FILENO);
  if (from_pipe && IsTerminalFd(STDOUT_FILENO)) {
    if (int err = TakeStdinForKeys(piped); err != 0) {
      WriteStderr(ErrorLine(SystemError(err, {}, "-")));
      return err == ENXIO || err == ENOENT ? kExitUsage : err;
    }
  }
  if (!IsTerminalFd(STDIN_FILENO) || !IsTerminalFd(STDOUT_FILENO)) {
    WriteStderr("zeeman: --view needs a terminal on standard input and output"
                " (--svg writes the figures to files)\n");
    return kExitUsage;
  }
  if (const Error e = ParseLinePairs(cmd.lines); !e.ok()) {
    WriteStderr("zeeman: " + ErrorText(e) + "\n");
    return kExitUsage;
  }
  FileSource in;
  ViewInput input;
  const ListOptions options = ListOptionsOf(cmd);
  if (!cmd.lines.empty()) {
    input = PairsViewInput(cmd.lines, cmd.list_options() ? &options : nullptr);
  } else {
    if (from_pipe) {
      in.OpenMemory(piped, cmd.file, cmd.format, options);
    } else if (const Error e = in.Open(cmd.file.c_str(), cmd.format, options); !e.ok()) {
      WriteStderr(InputOpenLine(cmd, e));
      return 1;
    }
    if (!in.refusal().empty()) {
      WriteStderr(ErrorLine(ParseError(in.refusal(), cmd.file)));
      return 1;
    }
    in.set_finish_after_failed_read(false);
    input = FileViewInput(in);
  }
  if (options.regime && options.field_G) {
    const std::shared_ptr<const RegimeOptions> regime = options.regime;
    const Rat gs = options.gs;
    input.at_field = [regime, gs](const Line& line, double factor) {
      Line out = line;
      if (!out.list || !out.list->field_G) return out;
      out.list->field_G = *out.list->field_G * factor;
      ApplyRegime(*regime, *out.list->field_G, gs, out);
      return out;
    };
  }
  // Lives until the process ends: the break key and the termination hooks
  // may end the program from anywhere while it is in use.
  static TerminalConsole console;
  console.Start();
  const ViewResult result = RunViewer(console, input);
  if (result.graphics != GraphError::kOk) return 1;  // said on the console
  if (!result.error.ok()) {
    WriteStderr(ErrorLine(SystemError(result.error.errnum, {}, cmd.file)));
    return result.error.errnum != 0 ? result.error.errnum : 1;
  }
  return 0;
}

}  // namespace zeeman
