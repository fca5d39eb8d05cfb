#include "graph/graph.h"

#include <atomic>

namespace zeeman {

namespace {

int ModeOf(PixelMode mode) {
  return mode == PixelMode::kBraille ? kBrailleMode : kPlainMode;
}

// Opens `device` on `surface`.  The surface has it from before its Open, so
// that a termination hook that closes the surface closes it even when the
// program ends half-way through.  The fences keep the compiler from moving
// the store past the calls a signal handler may interrupt.
GraphError TryOpen(Surface& surface, GraphDevice* device, std::string_view dir) {
  surface.device = device;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return device->Open(dir);
}

// Opens the device that `driver` selects; sets driver and mode to the one
// that was opened.
GraphError OpenDevice(GraphKernel& kernel, Surface& surface, int& driver, int& mode,
                      std::string_view dir) {
  if (driver == kDetect && kernel.given != nullptr) {
    driver = kUserDriver;
    mode = kPlainMode;
    return TryOpen(surface, kernel.given, dir);
  }
  if (driver == kDetect || driver == kTerminalDriver) {
    GraphError rc = TryOpen(surface, &kernel.terminal, dir);
    if (rc != GraphError::kNotDetected || driver == kTerminalDriver) {
      driver = kTerminalDriver;
      mode = ModeOf(kernel.terminal.mode());
      return rc;
    }
    // Not a terminal to draw on: it has nothing to put back.
    surface.device = nullptr;
    driver = kStreamDriver;
  }
  if (driver == kStreamDriver) {
    GraphError rc = TryOpen(surface, &kernel.stream, dir);
    mode = ModeOf(kernel.stream.mode());
    return rc;
  }
  return GraphError::kInvalidDriver;
}

// The surface's size from its device.
void TakeSize(Surface& surface) {
  surface = SurfaceOfSize(surface.device, surface.device->MaxX(), surface.device->MaxY());
}

}  // namespace

GraphError InitGraph(GraphKernel& kernel, Surface& surface, int& driver, int& mode,
                     std::string_view dir) {
  CloseGraph(surface);
  kernel.result = OpenDevice(kernel, surface, driver, mode, dir);
  if (kernel.result != GraphError::kOk) {
    // A device that got half-way (its terminal would not take the output)
    // puts back what it can.
    CloseGraph(surface);
    surface = Surface{};
    return kernel.result;
  }
  TakeSize(surface);
  return GraphError::kOk;
}

std::string_view GraphErrorMsg(GraphError error) {
  switch (error) {
    case GraphError::kOk:
      return "Graphics mode is working";
    case GraphError::kNotInitialised:
      return "Graphics mode has not been started";
    case GraphError::kNotDetected:
      return "No terminal to draw on";
    case GraphError::kFileNotFound:
      return "Cannot find the description of this terminal (TERM)";
    case GraphError::kInvalidDriver:
      return "No such graphics driver";
    case GraphError::kIoError:
      return "Cannot write to the terminal";
  }
  return "Graphics failed for an unknown reason";
}

void DrawLine(const Surface& surface, int x1, int y1, int x2, int y2) {
  if (surface.device != nullptr) surface.device->Line(x1, y1, x2, y2);
}

void AnnotateGraph(const Surface& surface, const GraphNotes& notes) {
  if (surface.device != nullptr) surface.device->Annotate(notes);
}

void FlushGraph(const Surface& surface) {
  if (surface.device != nullptr) surface.device->Flush();
}

GraphError RefreshGraph(Surface& surface) {
  if (surface.device == nullptr) return GraphError::kNotInitialised;
  if (const GraphError e = surface.device->Refresh(); e != GraphError::kOk) return e;
  TakeSize(surface);
  return GraphError::kOk;
}

// The device is forgotten only after it closed, so that a signal arriving in
// the middle of closing closes it again from its hook (Close is idempotent).
void CloseGraph(Surface& surface) {
  GraphDevice* device = surface.device;
  if (device == nullptr) return;
  device->Close();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  surface.device = nullptr;
}

}  // namespace zeeman
