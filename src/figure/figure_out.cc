#include "figure/figure_out.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "figure/figure.h"
#include "figure/svg.h"
#include "os/writeall.h"
#include "line/line_record.h"

namespace zeeman {

FigureInput FigureInputOfRecord(const ExportRecord& r, const FigureSource& src) {
  FigureInput in;
  in.lower = src.lower.empty() ? r.lower.term : src.lower;
  in.upper = src.upper.empty() ? r.upper.term : src.upper;
  in.source = src.source;
  in.wavelength = src.wavelength;
  in.wavelength_unit = src.wavelength_unit;
  in.field_gauss = src.field_gauss;
  const bool list_why = r.list.has_value() && !r.list->error.empty();
  if (r.parse_error != nullptr) {
    in.problem = list_why ? r.list->error : r.parse_error;
    return in;
  }
  if (r.lower.exact.problem.ok()) in.g_lower = r.lower.exact.g;
  if (r.upper.exact.problem.ok()) in.g_upper = r.upper.exact.g;
  if (r.has_factors) {
    in.g_eff = r.g_eff;
    in.G = r.G;
  }
  if (r.has_runge) in.runge = RungeNotation(r.runge);
  in.components = r.components;
  if (in.components.empty()) {
    in.problem = list_why ? r.list->error : !r.error.ok() ? r.error.reason : "no components";
  }
  return in;
}

FigureInput FigureInputOf(const Transition& t, const FigureSource& src) {
  ExportRecord r;
  RecordFromLevels(t, r);
  return FigureInputOfRecord(r, src);
}

bool HasFigurePattern(const Transition& t) {
  ExportRecord r;
  RecordFromLevels(t, r);
  return r.parse_error == nullptr && !r.components.empty();
}

std::string TransitionSvg(const Transition& t, const FigureSource& src) {
  return FigureSvg(LayoutFigure(FigureInputOf(t, src)));
}

Error WriteFigureSvg(const std::string& path, const Transition& t, const FigureSource& src) {
  std::string svg = TransitionSvg(t, src);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SystemError(errno, "open", path);
  int err = WriteAll(fd, svg.data(), svg.size());
  if (err != 0) {
    close(fd);
    return SystemError(err, "write", path);
  }
  if (close(fd) != 0) return SystemError(errno, "close", path);
  return {};
}

std::string FigureFileName(long line) { return "line-" + std::to_string(line) + ".svg"; }

}  // namespace zeeman
