// --svg's files: the figure of each line (figure/figure_out.h) as an SVG
// document (figure/svg.h), written through files/writer.h.
//
// Into a directory: each line's figure in FigureFileName(N) there, N the
// line's number; the directory is made at Begin where it is missing (mode
// 0777 before the umask), and with `with_pattern` only the lines that parse
// and have components get a file.  Into one file: every line's figure goes
// to that file (the last one stays).  A file is created or replaced with
// mode 0644 before the umask.  A line whose field part (--regime) knows its
// two terms' energies also gets its levels against the field
// (figure/levels_diagram.h) in the same name with "-levels" before its
// extension.  Errors: the Error of the mkdir, open, write
// or close that failed, its file the path.
#pragma once

#include <string>

#include "sinks/sink.h"

namespace zeeman {

class SvgFiles : public LineSink {
 public:
  // The figures into the directory `dir`.
  static SvgFiles Directory(std::string dir, bool with_pattern);
  // The figure into the one file `path`.
  static SvgFiles File(std::string path);

  Error Begin() override;
  Error Put(const Line& line) override;

 private:
  SvgFiles(std::string path, bool directory, bool with_pattern)
      : path_(std::move(path)), directory_(directory), with_pattern_(with_pattern) {}

  std::string path_;
  bool directory_;
  bool with_pattern_;
};

// Writes `text` to the file `path` (created or replaced, mode 0644 before
// the umask) through the program's writer.
Error WriteTextFile(const std::string& path, std::string_view text);

}  // namespace zeeman
