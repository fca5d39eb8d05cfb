#include "display/graphics.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/progend.h"

namespace zeeman {

int MaxX, MaxY, MidX, MidY;

namespace {

constexpr std::string_view kErrorPrefix = "Graphics error: ";
constexpr std::string_view kPrompt =
    "Enter full path to BGI driver or type <Ctrl-Break> to quit:";

// The hook that was registered before OpenGraphics put its own in place.
ExitHook g_saved_hook = nullptr;

// Runs at the program's end while graphics mode may be active.  Only
// async-signal-safe work: it can run from a signal handler.
void GraphicsExitHook() { CloseGraphics(); }

void TakeGeometry() {
  MaxX = GetMaxX();
  MaxY = GetMaxY();
  MidX = MaxX >> 1;
  MidY = MaxY >> 1;
}

}  // namespace

void OpenGraphics() {
  // Console text has one output path here, so there is no switch of the
  // console's output to make before graphics mode.
  g_saved_hook = ExitProc();
  SetExitProc(&GraphicsExitHook);
  // The directory the user types lives only for this entry.
  char dir[256] = "";
  std::size_t dir_len = 0;
  for (;;) {
    int driver = kDetect;
    int mode = 0;
    InitGraph(driver, mode, std::string_view(dir, dir_len));
    int code = GraphResult();
    if (code == kGrOk) break;
    std::string line(kErrorPrefix);
    line += GraphErrorMsg(code);
    ConsoleWriteLine(line);
    if (code != kGrFileNotFound) EndProgram(1);
    ConsoleWriteLine(kPrompt);
    dir_len = ReadConsoleLine(dir, sizeof dir);
    ConsoleWriteLine("");
  }
  TakeGeometry();
}

bool RefreshGraphics() {
  if (!RefreshGraph()) return false;
  TakeGeometry();
  return true;
}

void CloseGraphics() {
  SetExitProc(g_saved_hook);
  CloseGraph();
}

}  // namespace zeeman
