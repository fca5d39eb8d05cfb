#include "cli/entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "terminal/console.h"
#include "files/fileio.h"
#include "os/progend.h"
#include "cli/cmdline.h"
#include "batch/display_pass.h"
#include "cli/export_pass.h"
#include "batch/report_pass.h"
#include "batch/warnings.h"

namespace zeeman {

namespace {

// The command line touches no console and no graphics screen: only the
// process start-up (a closed pipe then fails a write instead of killing).
// Its output is the point of its modes: a standard output that was closed
// when the program started (which the start-up would open on /dev/null) is
// an error, "zeeman: standard output: Bad file descriptor", exit code EBADF.
[[noreturn]] void RunCommandLine(int argc, char** argv) {
  const bool stdout_closed = fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
  ProgramStart();
  CommandLine cmd;
  if (const Error e = ParseCommandLine(argc, argv, cmd); !e.ok()) {
    WriteStderr(UsageErrorLine(e));
    EndProgram(kExitUsage);
  }
  if (stdout_closed) {
    WriteStderr(ErrorLine(SystemError(EBADF, {}, "standard output")));
    EndProgram(EBADF);
  }
  EndProgram(RunCommand(cmd));
}

}  // namespace

void EndPasses(const PassError& e) {
  if (e.fatal) EndProgram(1);
  if (!e.file.ok()) EndProgramSaying(e.file.errnum, STDERR_FILENO, ErrorLine(e.file));
  EndProgram(0);
}

int RunProgram(int argc, char** argv) {
  if (argc > 1) RunCommandLine(argc, argv);
  // Lives until the process ends: termination hooks and the break key may
  // end the program from anywhere while it is in use.
  static TerminalConsole console;
  console.Start();
  const ReportResult report = ReportPass(console, kInputName, kReportName);
  if (!report.error.ok()) EndPasses(report.error);
  WriteStderr(ReadingWarning(kInputName, report.reading));
  // A report that ended at its format-error line ends the program: 0.
  if (!report.complete) EndPasses({});
  EndPasses(DisplayPass(console, kInputName));
}

}  // namespace zeeman
