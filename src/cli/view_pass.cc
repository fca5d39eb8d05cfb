#include "cli/view_pass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <unordered_map>

#include "terminal/console.h"
#include "files/fileio.h"
#include "core/term.h"
#include "sources/lists.h"
#include "core/level.h"
#include "files/reader.h"
#include "text/cp866.h"

namespace zeeman {

namespace {

// Text of the file (code page 866) as UTF-8, its blanks closed up to one
// and none at either end.
std::string Designation(std::string_view cp866) {
  std::string utf8;
  AppendCp866AsUtf8(cp866, utf8);
  std::string out;
  for (char c : utf8) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace


namespace {

// The names of a file's line and its title.
FigureSource FileLineSource(const ViewItem& item, std::string& title) {
  TextLine held;
  held.len = std::min(item.text.size(), kMaxLine);
  std::copy_n(item.text.data(), held.len, held.text);
  FigureSource src;
  src.lower = Designation(LowerDesignation(held.view()));
  src.upper = Designation(UpperDesignation(held.view()));
  src.source = "line " + std::to_string(item.line);
  std::string rest;
  if (held.len > 22) rest = Designation(std::string_view(held.text + 22, held.len - 22));
  title = src.source + ": " + src.lower + " - " + src.upper;
  if (!rest.empty()) title += "  " + rest;
  return src;
}

}  // namespace

ViewEntry FileLineEntry(const ViewItem& item) {
  ExportRecord r;
  RecordFromLine(item.line, item.text, r);
  ViewEntry e;
  e.input = FigureInputOfRecord(r, FileLineSource(item, e.title));
  return e;
}

std::string FileLineTitle(const ViewItem& item) {
  std::string title;
  FileLineSource(item, title);
  return title;
}

ViewEntry PairEntry(const ViewItem& item) {
  ExportRecord r;
  r.line = item.line;
  r.text = item.text;
  TermLevel lo, up;
  FigureSource src;
  src.source = "--line " + std::to_string(item.line);
  if (const Error e = ParseTermPair(item.text, lo, up); !e.ok()) {
    // Refused before the viewer starts; kept for a caller that does not.
    r.parse_error = "the term symbols do not parse";
    src.lower = item.text;
  } else {
    RecordFromLevels(Transition{lo.J, lo.L, lo.S, up.J, up.L, up.S}, r);
  }
  ViewEntry e;
  e.input = FigureInputOfRecord(r, src);
  e.title = src.source + ": " + item.text + " " + e.input.lower + " - " + e.input.upper;
  return e;
}

namespace {

// The lines of `in` after those of `head`, with their numbers.
struct LineFeed {
  LineFeed(Reader* r, HeadLines h) : in(r), head(std::move(h)) {}
  Reader* in;
  HeadLines head;
  std::size_t at = 0;
  TextLine line;
  // The next line and its number; false at the end or when reading failed
  // (`error` then set).
  bool Next(std::string_view& text, long& number, Error& error) {
    if (at < head.lines.size()) {
      text = head.lines[at];
      number = head.numbers[at++];
      return true;
    }
    if (!in->ReadLfLine(line)) {
      if (in->failed()) error = in->TakeError();
      return false;
    }
    text = line.view();
    number = head.next++;
    return true;
  }
};

}  // namespace

ViewInput FileViewInput(Reader& in, HeadLines head) {
  auto feed = std::make_shared<LineFeed>(&in, std::move(head));
  ViewInput v;
  v.next = [feed](ViewItem& item, Error& error) {
    std::string_view text;
    long number = 0;
    for (;;) {
      if (!feed->Next(text, number, error)) return false;
      if (text.empty() || text[0] == '#') continue;
      item.line = number;
      item.text.assign(text);
      return true;
    }
  };
  v.entry = &FileLineEntry;
  v.title = &FileLineTitle;
  return v;
}

ViewInput PairsViewInput(const std::vector<std::string>& lines, const ListOptions* options) {
  auto next = std::make_shared<std::size_t>(0);
  ViewInput v;
  v.next = [&lines, next](ViewItem& item, Error&) {
    if (*next >= lines.size()) return false;
    item.text = lines[*next];
    item.line = static_cast<long>(++*next);
    return true;
  };
  if (options != nullptr) {
    v.entry = [o = *options](const ViewItem& item) { return PairListEntry(item, o); };
  } else {
    v.entry = &PairEntry;
  }
  return v;
}

ListOptions ListOptionsOf(const CommandLine& cmd) {
  ListOptions o;
  o.gs = cmd.gs;
  o.listed_g = cmd.listed_g;
  o.field_G = cmd.field_G;
  return o;
}

namespace {

// A level as the list writes it: configuration, term (or gfall's label)
// and J, each where given.
std::string LevelText(const ListRecord& lr, const ListLevel& level) {
  std::string out;
  auto add = [&out](std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += ' ';
    out += part;
  };
  add(level.configuration);
  add(level.term.empty() ? level.label : level.term);
  if (!level.j.empty() && lr.format != ListFormat::kTermPairs) add("J=" + level.j);
  return out;
}

std::string NumberText(double v) {
  char buf[32];
  const auto got = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, got.ptr);
}

}  // namespace

std::string ListRecordTitle(const ListRecord& lr, const char* place) {
  std::string title = std::string(place) + " " + std::to_string(lr.line) + ":";
  if (!lr.species.empty()) title += " " + lr.species;
  if (lr.wavelength) title += " " + NumberText(*lr.wavelength) + " " + lr.wavelength_unit;
  const std::string lower = LevelText(lr, lr.lower), upper = LevelText(lr, lr.upper);
  if (!lower.empty() || !upper.empty()) {
    if (!lr.species.empty() || lr.wavelength) title += ":";
    title += " " + lower + " - " + upper;
  }
  if (!lr.error.ok() && lower.empty() && upper.empty() && !lr.text.empty()) {
    title += " " + lr.text;
  }
  if (!lr.comment.empty()) title += "  # " + lr.comment;
  return title;
}

ViewEntry ListRecordEntry(const ListRecord& lr, const ListOptions& options, const char* place) {
  ExportRecord r;
  RecordFromList(lr, options, r);
  FigureSource src;
  src.lower = LevelText(lr, lr.lower);
  src.upper = LevelText(lr, lr.upper);
  src.source = std::string(place) + " " + std::to_string(lr.line);
  if (!lr.species.empty()) src.source += ", " + lr.species;
  src.wavelength = lr.wavelength;
  src.wavelength_unit = lr.wavelength_unit;
  src.field_gauss = options.field_G;
  ViewEntry e;
  e.input = FigureInputOfRecord(r, src);
  e.title = ListRecordTitle(lr, place);
  return e;
}

ViewEntry PairListEntry(const ViewItem& item, const ListOptions& options) {
  ListParser parser(ListFormat::kTermPairs);
  std::vector<ListRecord> got;
  parser.Feed(item.text, item.line, got);
  parser.Finish(got);
  if (got.empty()) {  // a blank text: refused before the viewer starts
    ListRecord blank;
    blank.line = item.line;
    blank.text = item.text;
    blank.error = ParseError("a transition needs two designations, the lower and the upper level");
    got.push_back(blank);
  }
  return ListRecordEntry(got[0], options, "--line");
}

namespace {

// A line list's records as the viewer pulls them.
struct ListFeed {
  ListFeed(Reader* in, HeadLines head, ListFormat format, const ListOptions& o)
      : lines(in, std::move(head)), parser(format), options(o) {}
  LineFeed lines;
  ListParser parser;
  ListOptions options;
  std::vector<ListRecord> ready;
  std::size_t taken = 0;
  bool finished = false;
  std::unordered_map<long, ListRecord> records;  // by the line where each starts

  bool Next(ViewItem& item, Error& error) {
    while (taken >= ready.size()) {
      ready.clear();
      taken = 0;
      if (finished) return false;
      std::string_view text;
      long number = 0;
      if (lines.Next(text, number, error)) {
        parser.Feed(text, number, ready);
      } else {
        if (!error.ok()) return false;
        parser.Finish(ready);
        finished = true;
      }
    }
    ListRecord& lr = ready[taken++];
    item.line = lr.line;
    item.text = lr.text;
    records[lr.line] = std::move(lr);
    return true;
  }
};

}  // namespace

ViewInput ListViewInput(Reader& in, ListFormat format, HeadLines head,
                        const ListOptions& options) {
  auto feed = std::make_shared<ListFeed>(&in, std::move(head), format, options);
  ViewInput v;
  v.next = [feed](ViewItem& item, Error& error) { return feed->Next(item, error); };
  v.entry = [feed](const ViewItem& item) {
    return ListRecordEntry(feed->records.at(item.line), feed->options);
  };
  v.title = [feed](const ViewItem& item) { return ListRecordTitle(feed->records.at(item.line)); };
  return v;
}

namespace {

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

}  // namespace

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
  Reader in;
  ViewInput input;
  const ListOptions options = ListOptionsOf(cmd);
  if (!cmd.lines.empty()) {
    input = PairsViewInput(cmd.lines, cmd.list_options() ? &options : nullptr);
  } else {
    if (from_pipe) {
      in.OpenMemory(piped);
    } else if (const Error e = in.Open(cmd.file.c_str()); !e.ok()) {
      WriteStderr(ErrorLine(SystemError(e.errnum, {}, cmd.file)));
      return 1;
    }
    HeadLines head;
    const ListFormat format = InputFormat(in, cmd.format, head);
    input = format == ListFormat::kFixed ? FileViewInput(in, std::move(head))
                                         : ListViewInput(in, format, std::move(head), options);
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
