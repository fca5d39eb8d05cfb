/*
 * Draws each line's figure as SVG, writes it to disk with the PNG and PDF asked for, and adds a
 * levels diagram where the field part has both terms. The two factories fix the mode: into a
 * directory, Begin makes the directory and NameOf gives each line a name not yet taken; into one
 * file, each figure replaces the one before. That mode also picks the writing function,
 * WriteNewFile for a directory's files and WriteTextFile for the named file. The first Error ends
 * a Put, and files already written stay.
 */
#include "sinks/svg_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "figure/figure_out.h"
#include "figure/levels_diagram.h"
#include "figure/svg.h"
#include "figure/svg_render.h"
#include "files/writer.h"

namespace zeeman {

namespace {

// Makes the directory `dir` unless it is one already.
Error MakeDirectory(const std::string& dir) {
  // Making it first and asking afterwards leaves no gap between a check and the mkdir. The stat
  // follows links, so a link to a directory is accepted.
  if (mkdir(dir.c_str(), 0777) == 0) return {};
  // Saved at once, since the stat below may change errno.
  int err = errno;
  struct stat st;
  if (err == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return SystemError(err == EEXIST ? ENOTDIR : err, "mkdir", dir);
}

// The path without ".svg" at its end.
std::string WithoutSvg(const std::string& path) {
  const std::string ext = ".svg";
  // The strict size test leaves a path that is just ".svg" whole.
  if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) {
    return path.substr(0, path.size() - ext.size());
  }
  return path;
}

}  // namespace

SvgFiles SvgFiles::Directory(std::string dir, bool with_pattern, FigureFiles files) {
  return SvgFiles(std::move(dir), true, with_pattern, files);
}

SvgFiles SvgFiles::File(std::string path, FigureFiles files) {
  return SvgFiles(std::move(path), false, false, files);
}

Error SvgFiles::Begin() { return directory_ ? MakeDirectory(path_) : Error{}; }

std::string SvgFiles::NameOf(const Line& line) {
  const std::string number = std::to_string(line.origin.number);
  // Names are compared without directory or extension, so one entry in taken_ covers the SVG, PNG,
  // PDF and levels file of a line.
  std::string stem = FigureStem(line);
  if (stem.empty()) stem = WithoutSvg(FigureFileName(line.origin.number));
  if (taken_.count(stem) > 0) stem += "_line-" + number;
  // Two lines of one number (several --line texts in one run never are).
  while (taken_.count(stem) > 0) stem += "_";
  taken_.insert(stem);
  std::string dir = path_;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + stem;
}

Error SvgFiles::WriteFigure(const std::string& svg_path, const std::string& svg, bool fresh) {
  auto write = [&](const std::string& path, std::string_view text) {
    return fresh ? WriteNewFile(path, text, files_.force) : WriteTextFile(path, text);
  };
  if (Error e = write(svg_path, svg); !e.ok()) return e;
  const std::string base = WithoutSvg(svg_path);
  for (RenderFormat format : {RenderFormat::kPng, RenderFormat::kPdf}) {
    const bool png = format == RenderFormat::kPng;
    if (!(png ? files_.png : files_.pdf)) continue;
    const std::string path = base + (png ? ".png" : ".pdf");
    // Both formats are rendered from the SVG text in memory, not from the file just written.
    Result<std::string> bytes = RenderSvg(svg, format);
    if (!bytes.ok()) {
      Error e = bytes.error();
      e.file = path;
      return e;
    }
    if (Error e = write(path, *bytes); !e.ok()) return e;
  }
  return {};
}

// The file of a line's levels diagram beside its figure's: "line-3.svg" ->
// "line-3-levels.svg", "out.svg" -> "out-levels.svg", "out" -> "out-levels".
std::string LevelsPath(const std::string& figure) {
  const std::size_t slash = figure.rfind('/');
  const std::size_t dot = figure.rfind('.');
  // A dot before the last slash belongs to a directory: "run.1/out" becomes "run.1/out-levels".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return figure + "-levels";
  return figure.substr(0, dot) + "-levels" + figure.substr(dot);
}

Error SvgFiles::Put(const Line& line) {
  if (with_pattern_ && (!line.read || ComponentsOf(line).empty())) return {};
  const std::string svg = FigureSvg(LayoutFigure(FigureInputOfLine(line), files_.style));
  const bool fresh = directory_;
  const std::string path = directory_ ? NameOf(line) + ".svg" : path_;
  if (Error e = WriteFigure(path, svg, fresh); !e.ok()) return e;
  const FieldPattern* f = line.field.get();
  // The diagram needs both terms and a field strength; without them the figure alone is a complete
  // result.
  if (f == nullptr || !f->lower_term || !f->upper_term || !line.list || !line.list->field_G) return {};
  const FigureNames names = FigureNamesOf(line);
  const std::string caption = (names.species.empty() ? "" : names.species + " ") + names.lower +
                              " \xE2\x80\x93 " + names.upper +
                              (names.source.empty() ? "" : ", " + names.source);
  const std::string levels = LevelsDiagramSvg(*f->lower_term, *f->upper_term, *line.list->field_G,
                                              RatToDouble(f->gs), caption);
  return fresh ? WriteNewFile(LevelsPath(path), levels, files_.force)
               : WriteTextFile(LevelsPath(path), levels);
}

Error WriteTextFile(const std::string& path, std::string_view text) {
  Writer w;
  if (Error e = OpenWriter(w, path.c_str(), nullptr, 0644); !e.ok()) return e;
  Write(w, text);
  return CloseText(w);
}

Error WriteNewFile(const std::string& path, std::string_view text, bool force) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST && force) {
    if (unlink(path.c_str()) != 0) return SystemError(errno, "unlink", path);
    // The same flags again: if another file appears under the name after the unlink, this open
    // fails with EEXIST and does not write over it.
    fd = open(path.c_str(), flags, 0644);
  }
  if (fd < 0) return SystemError(errno, "open", path);
  Writer w;
  OpenWriterFd(w, fd, path);
  Write(w, text);
  Error e = CloseText(w);
  // The descriptor was opened here and is closed here, after CloseText has finished with it. An
  // earlier error is kept, and a failing close is reported only where there was none.
  if (close(fd) != 0 && e.ok()) e = SystemError(errno, "close", path);
  return e;
}

}  // namespace zeeman
