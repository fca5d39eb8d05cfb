#include "sinks/svg_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "figure/figure_out.h"
#include "figure/levels_diagram.h"
#include "figure/svg.h"
#include "files/writer.h"

namespace zeeman {

namespace {

// Makes the directory `dir` unless it is one already.
Error MakeDirectory(const std::string& dir) {
  if (mkdir(dir.c_str(), 0777) == 0) return {};
  int err = errno;
  struct stat st;
  if (err == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return SystemError(err == EEXIST ? ENOTDIR : err, "mkdir", dir);
}

std::string InDirectory(const std::string& dir, long line) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + FigureFileName(line);
}

}  // namespace

SvgFiles SvgFiles::Directory(std::string dir, bool with_pattern) {
  return SvgFiles(std::move(dir), true, with_pattern);
}

SvgFiles SvgFiles::File(std::string path) { return SvgFiles(std::move(path), false, false); }

Error SvgFiles::Begin() { return directory_ ? MakeDirectory(path_) : Error{}; }

// The file of a line's levels diagram beside its figure's: "line-3.svg" ->
// "line-3-levels.svg", "out.svg" -> "out-levels.svg", "out" -> "out-levels".
std::string LevelsPath(const std::string& figure) {
  const std::size_t slash = figure.rfind('/');
  const std::size_t dot = figure.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return figure + "-levels";
  return figure.substr(0, dot) + "-levels" + figure.substr(dot);
}

Error SvgFiles::Put(const Line& line) {
  if (with_pattern_ && (!line.read || ComponentsOf(line).empty())) return {};
  const std::string svg = FigureSvg(LayoutFigure(FigureInputOfLine(line)));
  const std::string path = directory_ ? InDirectory(path_, line.origin.number) : path_;
  if (Error e = WriteTextFile(path, svg); !e.ok()) return e;
  const FieldPattern* f = line.field.get();
  if (f == nullptr || !f->lower_term || !f->upper_term || !line.list || !line.list->field_G) return {};
  const FigureNames names = FigureNamesOf(line);
  const std::string caption = names.lower + " \xE2\x80\x93 " + names.upper +
                              (names.source.empty() ? "" : ", " + names.source);
  return WriteTextFile(LevelsPath(path),
                       LevelsDiagramSvg(*f->lower_term, *f->upper_term, *line.list->field_G,
                                        RatToDouble(f->gs), caption));
}

Error WriteTextFile(const std::string& path, std::string_view text) {
  Writer w;
  if (Error e = OpenWriter(w, path.c_str(), nullptr, 0644); !e.ok()) return e;
  Write(w, text);
  return CloseText(w);
}

}  // namespace zeeman
