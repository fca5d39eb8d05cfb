// The inputs of lines, one way for all: a source gives its lines one at a
// time, in order, as the model holds them (line/line.h, made by
// sources/line_builder.h).
//
// FileSource reads a file (or standard input, "-", or bytes in memory) in
// every format the program reads: the format told from the file's first
// lines as the export tells it (sources/list_head.h), or given; then the
// fixed columns line by line (empty lines and lines beginning with '#'
// skipped), a list through its parser (its frame skipped: header, trailer,
// blank lines, comments).  PairSource gives the --line texts: as LS levels
// of term symbols, or with list options as term pairs of a list.
//
// Contract:
//  - a source gives each line exactly as the export writes it, with the
//    input's name as its origin's file;
//  - it holds at most the head lines and the records of one input line at
//    a time: a file of any length is read with constant memory;
//  - Next returns false at the end of the input or at a failed read;
//    read_error() then says which (ok() at the end).  A list's record cut
//    short by a failed read is given as the parser's error record (as by
//    the file's end) unless set_finish_after_failed_read(false).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "files/reader.h"
#include "line/line.h"
#include "sources/line_builder.h"
#include "sources/list_head.h"
#include "sources/lists.h"

namespace zeeman {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line into `line` (all of it replaced); false at the end.
  virtual bool Next(Line& line) = 0;
  // The error of a failed read (ok() when none failed).
  virtual const Error& read_error() const = 0;
};

class FileSource : public LineSource {
 public:
  // Opens `path` ("-": standard input) and tells its format unless given;
  // the error of a file that cannot be opened.
  Error Open(const char* path, std::optional<ListFormat> format, const ListOptions& options);
  // The same for bytes in memory (kept by the caller), named `name`.
  void OpenMemory(std::string_view bytes, std::string_view name,
                  std::optional<ListFormat> format, const ListOptions& options);

  bool Next(Line& line) override;
  const Error& read_error() const override { return read_error_; }

  // The list records of the next input lines, appended to `out` until it
  // holds `count` or the input ends (false once nothing is left to read).
  // For a reader that makes the lines elsewhere (LineFromList, the list
  // options() and the name()): a list's records only, not mixed with Next.
  bool NextRecords(std::vector<ListRecord>& out, std::size_t count);

  // The export gives a record cut short by a failed read (true, the
  // start); --svg and the viewer stop at the failure (false).
  void set_finish_after_failed_read(bool finish) { finish_after_failed_read_ = finish; }

  ListFormat format() const { return format_; }
  const ListOptions& options() const { return options_; }
  const std::string& name() const { return name_; }
  int fd() const { return in_.fd(); }
  // Why the input is not read at all: it is none of the formats (binary
  // bytes, a web page), in words that say what it looks like and which
  // formats are read; empty for an input that reads as a format (or whose
  // format was given).  Next then gives no line.
  const std::string& refusal() const { return refusal_; }
  // The list parser's remark about the whole file (ListParser::notice).
  const std::string& notice() const { return notice_; }
  // The line of text after a Ctrl-Z line (Reader::TextAfterCtrlZLine).
  long text_after_ctrl_z() const { return in_.TextAfterCtrlZLine(); }
  void Close() { in_.Close(); }

 private:
  void Start(std::optional<ListFormat> format, const ListOptions& options);
  // The next input line and its number, and whether the reader cut it;
  // false at the end (read_error_ set when reading failed).
  bool NextText(std::string_view& text, long& number, bool& cut);
  // A line into the list's parser, and its end; the records made are
  // UTF-8 (RecordAsUtf8).
  void FeedLine(std::string_view text, long number, bool cut, std::vector<ListRecord>& out);
  void FinishList(std::vector<ListRecord>& out);
  void Utf8Records(std::vector<ListRecord>& out, std::size_t from);
  // Feeds the list's parser until it gives records or the input ends (then
  // its last ones, and finished_).
  void FeedList();

  Reader in_;
  std::string name_;
  ListFormat format_ = ListFormat::kFixed;
  ListOptions options_;
  std::optional<ListParser> parser_;
  std::string notice_;
  std::string refusal_;
  long high_line_ = 0;  // the last line fed with a byte above 0x7F
  HeadLines head_;
  std::size_t head_at_ = 0;
  long next_ = 1;
  TextLine text_;
  bool finished_ = false;
  bool finish_after_failed_read_ = true;
  Error read_error_;
  // List records made, not yet given, and the memo of their lines.
  std::vector<ListRecord> lists_;
  std::size_t list_at_ = 0;
  LineMemo memo_;
};

class PairSource : public LineSource {
 public:
  // The texts are kept by the caller.  With `options`, each is read as a
  // term pair of a list (its lines carry the list's data).
  explicit PairSource(const std::vector<std::string>& texts, const ListOptions* options = nullptr);

  bool Next(Line& line) override;
  const Error& read_error() const override { return none_; }

 private:
  const std::vector<std::string>& texts_;
  std::optional<ListOptions> options_;
  std::size_t at_ = 0;
  Error none_;
};

// The lines of list records read before (a batch of a list's records that
// another thread read and parsed), each made by LineFromList with the
// options and the memo given, named `file`; all kept by the caller.
class RecordsSource : public LineSource {
 public:
  RecordsSource(const std::vector<ListRecord>& records, const ListOptions& options,
                std::string_view file, LineMemo* memo)
      : records_(records), options_(options), file_(file), memo_(memo) {}

  bool Next(Line& line) override;
  const Error& read_error() const override { return none_; }

 private:
  const std::vector<ListRecord>& records_;
  const ListOptions& options_;
  std::string_view file_;
  LineMemo* memo_;
  std::size_t at_ = 0;
  Error none_;
};

// The line of a --line text read as a term pair of a list (a blank text
// gives a line that is not read), `number` its place.
void PairListLine(long number, const std::string& text, const ListOptions& options, Line& out);

}  // namespace zeeman
