#include "sinks/svg_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "figure/figure_out.h"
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

Error SvgFiles::Put(const Line& line) {
  if (with_pattern_ && (!line.read || ComponentsOf(line).empty())) return {};
  const std::string svg = FigureSvg(LayoutFigure(FigureInputOfLine(line)));
  return WriteTextFile(directory_ ? InDirectory(path_, line.origin.number) : path_, svg);
}

Error WriteTextFile(const std::string& path, std::string_view text) {
  Writer w;
  if (Error e = OpenWriter(w, path.c_str(), nullptr, 0644); !e.ok()) return e;
  Write(w, text);
  return CloseText(w);
}

}  // namespace zeeman
