#include "sources/record_source.h"

namespace zeeman {

Error RecordSource::Open(const char* path, std::optional<ListFormat> format,
                         const ListOptions& options) {
  if (Error e = in_.Open(path); !e.ok()) return e;
  options_ = options;
  format_ = InputFormat(in_, format, head_);
  next_ = head_.next;
  if (format_ != ListFormat::kFixed) {
    parser_.emplace(format_);
    notice_ = parser_->notice();
  }
  return {};
}

bool RecordSource::Next(ExportRecord& r) {
  for (;;) {
    if (list_at_ < lists_.size()) {
      r = ExportRecord{};
      RecordFromList(lists_[list_at_++], options_, r);
      return true;
    }
    lists_.clear();
    list_at_ = 0;
    if (finished_) return false;
    std::string_view line;
    long n = 0;
    TextLine text;
    if (head_at_ < head_.lines.size()) {
      line = head_.lines[head_at_];
      n = head_.numbers[head_at_++];
    } else if (in_.is_open() && in_.ReadLfLine(text)) {
      line = text.view();
      n = next_++;
    } else {
      finished_ = true;
      if (in_.failed()) read_error_ = in_.TakeError();
      if (parser_) parser_->Finish(lists_);
      continue;
    }
    if (!parser_) {
      if (line.empty() || line[0] == '#') continue;
      r = ExportRecord{};
      RecordFromLine(n, line, r);
      return true;
    }
    parser_->Feed(line, n, lists_);
  }
}

}  // namespace zeeman
