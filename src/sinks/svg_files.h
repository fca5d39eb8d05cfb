// --svg's files: the figure of each line (figure/figure_out.h) as an SVG
// document (figure/svg.h), written through files/writer.h, and where asked
// as PNG and PDF beside it (figure/svg_render.h).
//
// Into a directory: each line's figure in a file named after the line,
// FigureStem ("Fe_I_6302.4936.svg") where the line has a species and a
// wavelength, else FigureFileName(N) ("line-3.svg"); a name that an earlier
// line of this run took gets "_line-N" before its extension.  The directory
// is made at Begin where it is missing (mode 0777 before the umask), and with
// `with_pattern` only the lines that parse and have components get a file.
// A file of the directory is created afresh (O_CREAT | O_EXCL, so a
// symbolic link planted under its name is never followed): one that is
// there already is an error (EEXIST) unless `force`, which removes it (the
// link, not what it points to) first.  Into one file: every line's figure
// goes to that file (the last one stays), created or replaced as the user
// named it, its PNG and PDF beside it (its name with .png or .pdf for a
// ".svg" at its end).  Files get mode 0644 before the umask.  A line whose
// field part (--regime) knows its two terms' energies also gets its levels
// against the field (figure/levels_diagram.h) in the same name with
// "-levels" before its extension, made as its figure is.  Errors: the Error
// of the mkdir, open, write or close that failed, its file the path; a PNG
// or PDF that cannot be rendered, the renderer's reason with the path.
#pragma once

#include <set>
#include <string>

#include "figure/figure.h"
#include "sinks/sink.h"

namespace zeeman {

struct FigureFiles {
  FigureStyle style;
  bool force = false;  // a directory's files replace those there
  bool png = false;    // FILE.png beside FILE.svg
  bool pdf = false;    // FILE.pdf beside FILE.svg
};

class SvgFiles : public LineSink {
 public:
  // The figures into the directory `dir`.
  static SvgFiles Directory(std::string dir, bool with_pattern, FigureFiles files = {});
  // The figure into the one file `path`.
  static SvgFiles File(std::string path, FigureFiles files = {});

  Error Begin() override;
  Error Put(const Line& line) override;

 private:
  SvgFiles(std::string path, bool directory, bool with_pattern, FigureFiles files)
      : path_(std::move(path)), directory_(directory), with_pattern_(with_pattern),
        files_(files) {}

  std::string NameOf(const Line& line);
  Error WriteFigure(const std::string& svg_path, const std::string& svg, bool fresh);

  std::string path_;
  bool directory_;
  bool with_pattern_;
  FigureFiles files_;
  std::set<std::string> taken_;  // the names written in this run
};

// Writes `text` to the file `path` (created or replaced, mode 0644 before
// the umask) through the program's writer.
Error WriteTextFile(const std::string& path, std::string_view text);

// Writes `text` to a file `path` made afresh: never through a symbolic
// link, never over a file that is there (EEXIST) unless `force`, which
// removes that one first.  Mode 0644 before the umask.
Error WriteNewFile(const std::string& path, std::string_view text, bool force);

}  // namespace zeeman
