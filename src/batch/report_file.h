// The report file, replaced whole: a run leaves either its complete report
// or the report that was there before, never a part of one.
//
// Open does what creating the report always did, with the same errors
// (op "open", the errno: 21 for a directory, 13 where it may not be
// written, 16 for the input itself, compared by device and inode before
// anything is changed), but writes into a temporary file beside the report
// ("KAP.DAT.<pid>.tmp" in the directory of the file the name leads to, so a
// symbolic link stays a link); Close renames it over the report once all of
// it is written and closed.  The temporary has the old report's mode (and
// owner, where the process may give it), or that of a new file (0666 less
// the umask).  A write, close or rename error, a stop of the pass, and the
// program's end by a signal (through the exit hook, os/progend.h) remove
// the temporary and leave the old report as it was.
//
// Where no temporary can be made beside an existing report (a directory
// that may not be written, a read-only file system) and for a report that
// is not a regular file (a device such as /dev/null or /dev/full, a FIFO),
// the report is written in place as before: cut to length 0 first.
#pragma once

#include <string>

#include "base/error.h"
#include "files/reader.h"
#include "files/writer.h"
#include "os/hook.h"

namespace zeeman {

class ReportFile {
 public:
  ReportFile() = default;
  // A temporary that was not renamed is removed.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens the report `name` for writing; `input` is the open input, which
  // the report must not be.
  Error Open(const char* name, const Reader& input);
  // The writer to write the report with (errors named by the report's name).
  Writer& writer() { return writer_; }
  // Flushes and closes; then the temporary becomes the report.  The first
  // error of a write, the close or the rename; after one the old report is
  // left as it was.
  Error Close();
  // The temporary's path while one is open; empty otherwise (tests).
  const std::string& temporary() const { return temp_; }

 private:
  void Forget();
  static void RemoveAtEnd(void* context);

  Writer writer_;
  int fd_ = -1;
  std::string name_;
  std::string temp_;    // the temporary being written; empty: in place
  std::string target_;  // the file the temporary replaces
  Hook exit_hook_;
  const Hook* saved_exit_ = nullptr;
};

}  // namespace zeeman
