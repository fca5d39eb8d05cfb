// An output of lines: the JSON and CSV exports, the SVG files, the --line
// text picture.  The command line joins one source of lines
// (sources/line_source.h) to one sink: Begin, then Put for every line in
// the source's order, then End.  A sink that fails returns the Error; the
// caller stops there.
#pragma once

#include "base/error.h"
#include "line/line.h"

namespace zeeman {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual Error Begin() { return {}; }
  virtual Error Put(const Line& line) = 0;
  virtual Error End() { return {}; }
};

}  // namespace zeeman
