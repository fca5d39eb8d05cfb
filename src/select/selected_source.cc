#include "select/selected_source.h"

namespace zeeman {

Error NoDepthsError(const std::string& file, std::string_view asked_by) {
  return ParseError(std::string(asked_by) +
                        " needs the lines' central depths, which this list does not give; "
                        "a VALD \"extract stellar\" request (long or short format) writes them",
                    file);
}

bool SelectedSource::Next(Line& line) {
  while (stop_.ok() && inner_.Next(line)) {
    if (!line.read) {
      ++counts_[static_cast<int>(Verdict::kUnread)];
      return true;
    }
    if (selection_.needs_depth() && (!judged_ || judged_file_ != line.origin.file)) {
      judged_ = true;
      judged_file_ = line.origin.file;
      if (!DepthOf(line)) {
        stop_ = NoDepthsError(line.origin.command_line
                                  ? "--line " + std::to_string(line.origin.number)
                                  : line.origin.file,
                              selection_.depth_asked_by());
        return false;
      }
    }
    const Verdict v = Judge(line, selection_);
    ++counts_[static_cast<int>(v)];
    if (v == Verdict::kKept) return true;
  }
  return false;
}

}  // namespace zeeman
