// A source of the lines a selection keeps (select/selection.h): the lines of
// another source, less those it leaves out, which it counts by reason.
// Lines that were not read pass, so that the run says their errors as
// before.  A line inside an exclusion region passes too unless the
// selection drops it (a mask marks it).
//
// Where the selection needs a central depth, the first line read of each
// input file is asked for one: without, the source ends there, since that
// list has none, and stop_error() says so (a list without depths is
// refused, not taken as empty).
#pragma once

#include <memory>
#include <string>

#include "select/selection.h"
#include "sources/line_source.h"

namespace zeeman {

class SelectedSource : public LineSource {
 public:
  // Both kept by the caller.
  SelectedSource(LineSource& inner, const Selection& selection)
      : inner_(inner), selection_(selection) {}
  // The same, owning the inner source.
  SelectedSource(std::unique_ptr<LineSource> inner, const Selection& selection)
      : owned_(std::move(inner)), inner_(*owned_), selection_(selection) {}

  bool Next(Line& line) override;
  const Error& read_error() const override { return inner_.read_error(); }

  // Why the source ended before its input did (a list without depths); ok()
  // where it did not.
  const Error& stop_error() const { return stop_; }
  const VerdictCounts& counts() const { return counts_; }

 private:
  std::unique_ptr<LineSource> owned_;
  LineSource& inner_;
  const Selection& selection_;
  VerdictCounts counts_{};
  std::string judged_file_;  // the input whose first line was asked for its depth
  bool judged_ = false;
  Error stop_;
};

// The error of a list without depths, named by its file.
Error NoDepthsError(const std::string& file, std::string_view asked_by);

}  // namespace zeeman
