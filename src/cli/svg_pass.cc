#include "cli/svg_pass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "figure/figure.h"
#include "figure/svg.h"
#include "files/fileio.h"
#include "files/reader.h"
#include "os/writeall.h"
#include "sources/lists.h"
#include "sources/list_head.h"
#include "sources/list_record.h"
#include "cli/view_pass.h"

namespace zeeman {

namespace {

constexpr int kExitBadLine = 1;
constexpr int kExitOpen = 1;

Error WriteSvgFile(const std::string& path, const FigureInput& input) {
  const std::string svg = FigureSvg(LayoutFigure(input));
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SystemError(errno, "open", path);
  if (int err = WriteAll(fd, svg.data(), svg.size()); err != 0) {
    close(fd);
    return SystemError(err, "write", path);
  }
  if (close(fd) != 0) return SystemError(errno, "close", path);
  return {};
}

// The message and exit code of a failed write.
int Failed(const Error& e) {
  WriteStderr(ErrorLine(SystemError(e.errnum, {}, e.file)));
  return e.errnum != 0 ? e.errnum : 1;
}

// Makes the directory `dir` unless it is one already.
Error MakeDirectory(const std::string& dir) {
  if (mkdir(dir.c_str(), 0777) == 0) return {};
  int err = errno;
  struct stat st;
  if (err == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return SystemError(err == EEXIST ? ENOTDIR : err, "mkdir", dir);
}

std::string InDirectory(const std::string& dir, long line) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + FigureFileName(line);
}

int SvgPairs(const CommandLine& cmd) {
  if (const Error e = ParseLinePairs(cmd.lines); !e.ok()) {
    WriteStderr("zeeman: " + ErrorText(e) + "\n");
    return kExitUsage;
  }
  const bool one = cmd.lines.size() == 1;
  if (!one) {
    if (Error e = MakeDirectory(cmd.svg); !e.ok()) return Failed(e);
  }
  const ListOptions options = ListOptionsOf(cmd);
  for (std::size_t i = 0; i < cmd.lines.size(); ++i) {
    const long n = static_cast<long>(i + 1);
    const ViewItem item{n, cmd.lines[i]};
    const ViewEntry entry = cmd.list_options() ? PairListEntry(item, options) : PairEntry(item);
    const std::string path = one ? cmd.svg : InDirectory(cmd.svg, n);
    if (Error e = WriteSvgFile(path, entry.input); !e.ok()) return Failed(e);
  }
  return 0;
}

// The figures of a file in the columns of KAPTST.DAT, `head` first.
// `bad`: a line did not parse.
Error SvgFixed(const CommandLine& cmd, Reader& in, const HeadLines& head, bool& bad) {
  auto one = [&](std::string_view text, long n) -> Error {
    if (text.empty() || text[0] == '#') return {};
    ExportRecord r;
    RecordFromLine(n, text, r);
    if (r.parse_error != nullptr) {
      bad = true;
      WriteStderr(ErrorLine(ParseError(r.parse_error, cmd.file, n)));
      return {};
    }
    if (r.components.empty()) return {};
    const ViewEntry entry = FileLineEntry(ViewItem{n, std::string(text)});
    return WriteSvgFile(InDirectory(cmd.svg, n), entry.input);
  };
  for (std::size_t i = 0; i < head.lines.size(); ++i) {
    if (Error e = one(head.lines[i], head.numbers[i]); !e.ok()) return e;
  }
  TextLine line;
  for (long n = head.next; in.ReadLfLine(line); ++n) {
    if (Error e = one(line.view(), n); !e.ok()) return e;
  }
  return {};
}

// The figures of a line list in `format`, `head` first: one per record
// with a pattern; a record that cannot be read is said as by --json.
Error SvgList(const CommandLine& cmd, ListFormat format, Reader& in, const HeadLines& head,
              bool& bad) {
  ListParser parser(format);
  if (!parser.notice().empty()) {
    WriteStderr(ErrorLine(ParseError("note: " + parser.notice(), cmd.file)));
  }
  const ListOptions options = ListOptionsOf(cmd);
  std::vector<ListRecord> got;
  auto drain = [&]() -> Error {
    for (const ListRecord& lr : got) {
      ExportRecord r;
      RecordFromList(lr, options, r);
      if (r.parse_error != nullptr) {
        bad = true;
        WriteStderr(ErrorLine(ParseError(r.list->error, cmd.file, lr.line)));
        continue;
      }
      if (r.components.empty()) continue;
      const ViewEntry entry = ListRecordEntry(lr, options);
      if (Error e = WriteSvgFile(InDirectory(cmd.svg, lr.line), entry.input); !e.ok()) return e;
    }
    got.clear();
    return {};
  };
  for (std::size_t i = 0; i < head.lines.size(); ++i) {
    parser.Feed(head.lines[i], head.numbers[i], got);
    if (Error e = drain(); !e.ok()) return e;
  }
  TextLine line;
  for (long n = head.next; in.ReadLfLine(line); ++n) {
    parser.Feed(line.view(), n, got);
    if (Error e = drain(); !e.ok()) return e;
  }
  if (!in.failed()) parser.Finish(got);
  return drain();
}

int SvgFile(const CommandLine& cmd) {
  Reader in;
  if (const Error e = in.Open(cmd.file.c_str()); !e.ok()) {
    WriteStderr(ErrorLine(SystemError(e.errnum, {}, cmd.file)));
    return kExitOpen;
  }
  if (Error e = MakeDirectory(cmd.svg); !e.ok()) return Failed(e);
  HeadLines head;
  const ListFormat format = InputFormat(in, cmd.format, head);
  bool bad = false;
  const Error written = format == ListFormat::kFixed ? SvgFixed(cmd, in, head, bad)
                                                     : SvgList(cmd, format, in, head, bad);
  if (!written.ok()) return Failed(written);
  if (in.failed()) {
    const Error read = in.TakeError();
    WriteStderr(ErrorLine(SystemError(read.errnum, {}, cmd.file)));
    return read.errnum;
  }
  return bad ? kExitBadLine : 0;
}

}  // namespace

int RunSvg(const CommandLine& cmd) { return cmd.lines.empty() ? SvgFile(cmd) : SvgPairs(cmd); }

}  // namespace zeeman
