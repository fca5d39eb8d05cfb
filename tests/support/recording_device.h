// A graphics device for tests: a 640 x 480 screen (another size on request)
// that records the lines drawn on it and every call the kernel makes; and
// the surface of a graphics screen entered for a test.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph.h"
#include "graph/graphics.h"

namespace zeeman {

struct DrawnLine {
  int x1, y1, x2, y2;
  bool operator==(const DrawnLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnLine& l) {
  return os << "(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
}

class RecordingDevice : public GraphDevice {
 public:
  // Outcomes of the coming Opens, first to last; kOk once they run out.
  std::deque<GraphError> open_results;
  int max_x = 639;
  int max_y = 479;

  std::vector<std::string> open_dirs;  // the driver directory of every Open
  std::vector<DrawnLine> lines;        // lines drawn since the last Open
  std::vector<std::vector<DrawnLine>> screens;  // the lines of every closed screen
  std::vector<std::vector<DrawnLine>> flushed;  // the lines shown at every Flush
  std::vector<GraphNotes> notes;       // the notes given since the last Open
  int opens = 0;                       // successful Opens
  int closes = 0;                      // Closes of an active screen
  int flushes = 0;
  int refreshes = 0;
  bool active = false;

  GraphError Open(std::string_view dir) override {
    open_dirs.emplace_back(dir);
    GraphError rc = GraphError::kOk;
    if (!open_results.empty()) {
      rc = open_results.front();
      open_results.pop_front();
    }
    if (rc == GraphError::kOk) {
      ++opens;
      active = true;
      lines.clear();
      notes.clear();
    }
    return rc;
  }
  int MaxX() const override { return max_x; }
  int MaxY() const override { return max_y; }
  void Line(int x1, int y1, int x2, int y2) override {
    lines.push_back({x1, y1, x2, y2});
  }
  void Annotate(const GraphNotes& n) override { notes.push_back(n); }
  void Flush() override {
    ++flushes;
    flushed.push_back(lines);
  }
  // A new size is taken from max_x and max_y; the picture starts empty.
  GraphError Refresh() override {
    ++refreshes;
    lines.clear();
    notes.clear();
    return GraphError::kOk;
  }
  void Close() override {
    if (!active) return;
    active = false;
    ++closes;
    screens.push_back(lines);
  }
};

// Enters graphics mode on `screen` (a failure fails the test) and returns
// its surface.
inline const Surface& OpenedSurface(Console& console, GraphicsScreen& screen) {
  EXPECT_EQ(OpenGraphics(console, screen), GraphError::kOk);
  return screen.surface;
}

}  // namespace zeeman
