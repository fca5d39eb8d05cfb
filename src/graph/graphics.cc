#include "graph/graphics.h"

#include <string>
#include <string_view>

namespace zeeman {

namespace {

constexpr std::string_view kErrorPrefix = "Graphics error: ";
constexpr std::string_view kPrompt =
    "Enter full path to BGI driver or type <Ctrl-Break> to quit:";

GraphicsScreen& ScreenOf(void* context) { return *static_cast<GraphicsScreen*>(context); }

// Runs at the program's end while graphics mode may be active.  Only
// async-signal-safe work: it can run from a signal handler.
void LeaveAtEnd(void* context) {
  GraphicsScreen& screen = ScreenOf(context);
  SetExitProc(screen.saved_exit);
  CloseGraph(screen.surface);
}

void FlushBeforeKeyWait(void* context) { FlushGraph(ScreenOf(context).surface); }

void InstallExitHook(GraphicsScreen& screen) {
  if (ExitProc() == &screen.exit_hook) return;
  screen.exit_hook = Hook{&LeaveAtEnd, &screen};
  screen.saved_exit = ExitProc();
  SetExitProc(&screen.exit_hook);
}

void TakeOutExitHook(GraphicsScreen& screen) {
  if (ExitProc() == &screen.exit_hook) SetExitProc(screen.saved_exit);
}

}  // namespace

GraphError OpenGraphics(Console& console, GraphicsScreen& screen) {
  // Console text has one output path here, so there is no switch of the
  // console's output to make before graphics mode.
  InstallExitHook(screen);
  // The directory the user types lives only for this entry.
  char dir[256] = "";
  std::size_t dir_len = 0;
  screen.kernel.terminal.SetConsole(&console);
  for (;;) {
    int driver = kDetect;
    int mode = 0;
    const GraphError e =
        InitGraph(screen.kernel, screen.surface, driver, mode, std::string_view(dir, dir_len));
    if (e == GraphError::kOk) break;
    std::string line(kErrorPrefix);
    line += GraphErrorMsg(e);
    console.WriteLine(line);
    if (e != GraphError::kFileNotFound) {
      // Graphics mode is off again (InitGraph): nothing for the hook to end.
      TakeOutExitHook(screen);
      return e;
    }
    console.WriteLine(kPrompt);
    dir_len = console.ReadLine(dir, sizeof dir);
    console.WriteLine("");
  }
  console.SetKeyWaitHook(Hook{&FlushBeforeKeyWait, &screen});
  return GraphError::kOk;
}

GraphError RefreshGraphics(GraphicsScreen& screen) { return RefreshGraph(screen.surface); }

// The screen is left before the hooks go: a signal in between finds the
// termination hook still there, and its close does nothing more.
void CloseGraphics(Console& console, GraphicsScreen& screen) {
  console.SetKeyWaitHook(Hook{});
  CloseGraph(screen.surface);
  TakeOutExitHook(screen);
}

}  // namespace zeeman
