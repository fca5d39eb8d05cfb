// The records of an input file one at a time, in every format the export
// reads: the format told from the file's first lines (or given), then each
// record as --json and --csv make it (RecordFromLine for the fixed columns,
// ListParser and RecordFromList for the line lists).
//
// Contract:
//  - the format is told as the export tells it (sources/list_head.h), and the
//    lines read for it are fed first;
//  - a RecordSource yields the records in the file's order, each exactly
//    what the export writes for it; the fixed columns skip empty lines and
//    lines beginning with '#', the lists their frame (header, trailer,
//    blank lines, comments);
//  - it holds at most the head lines and the records of one line at a time:
//    a file of any length is read with constant memory;
//  - Next returns false at the end of the input or at a failed read;
//    read_error() then says which (ok() at the end).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "files/reader.h"
#include "sources/lists.h"
#include "line/line_record.h"
#include "sources/list_head.h"
#include "sources/list_record.h"

namespace zeeman {

class RecordSource {
 public:
  // Opens `path` ("-": standard input) and tells its format unless given;
  // the error of a file that cannot be opened.
  Error Open(const char* path, std::optional<ListFormat> format, const ListOptions& options);

  // The next record into `r` (cleared first); false at the end.
  bool Next(ExportRecord& r);

  ListFormat format() const { return format_; }
  // The list parser's remark about the whole file (ListParser::notice).
  const std::string& notice() const { return notice_; }
  // The error of a failed read (ok() when none failed).
  const Error& read_error() const { return read_error_; }
  // The line of text after a Ctrl-Z line (Reader::TextAfterCtrlZLine).
  long text_after_ctrl_z() const { return in_.TextAfterCtrlZLine(); }
  void Close() { in_.Close(); }

 private:
  Reader in_;
  ListFormat format_ = ListFormat::kFixed;
  ListOptions options_;
  std::optional<ListParser> parser_;
  std::string notice_;
  HeadLines head_;
  std::size_t head_at_ = 0;
  long next_ = 1;
  bool finished_ = false;
  Error read_error_;
  // List records made, not yet given.
  std::vector<ListRecord> lists_;
  std::size_t list_at_ = 0;
};

}  // namespace zeeman
