#include "sources/line_source.h"

namespace zeeman {

Error FileSource::Open(const char* path, std::optional<ListFormat> format,
                       const ListOptions& options) {
  if (Error e = in_.Open(path); !e.ok()) return e;
  name_ = path;
  Start(format, options);
  return {};
}

void FileSource::OpenMemory(std::string_view bytes, std::string_view name,
                            std::optional<ListFormat> format, const ListOptions& options) {
  in_.OpenMemory(bytes);
  name_ = name;
  Start(format, options);
}

void FileSource::Start(std::optional<ListFormat> format, const ListOptions& options) {
  options_ = options;
  format_ = InputFormat(in_, format, head_);
  next_ = head_.next;
  if (!head_.refusal.empty()) {
    refusal_ = "the input is not a line list: it looks like " + head_.refusal + "; " +
               kFormatsRead;
    finished_ = true;
    return;
  }
  if (format_ != ListFormat::kFixed) {
    parser_.emplace(format_);
    notice_ = parser_->notice();
  }
}

bool FileSource::NextText(std::string_view& text, long& number) {
  if (head_at_ < head_.lines.size()) {
    text = head_.lines[head_at_];
    number = head_.numbers[head_at_++];
    return true;
  }
  if (in_.is_open() && in_.ReadLfLine(text_)) {
    text = text_.view();
    number = next_++;
    return true;
  }
  if (in_.failed()) read_error_ = in_.TakeError();
  return false;
}

bool FileSource::Next(Line& line) {
  for (;;) {
    if (list_at_ < lists_.size()) {
      if (line.origin.file != name_) line.origin.file = name_;
      line.origin.command_line = false;
      LineFromList(lists_[list_at_++], options_, line, &memo_);
      return true;
    }
    lists_.clear();
    list_at_ = 0;
    if (finished_) return false;
    if (parser_) {
      FeedList();
      continue;
    }
    std::string_view text;
    long n = 0;
    if (!NextText(text, n)) {
      finished_ = true;
      continue;
    }
    if (text.empty() || text[0] == '#') continue;
    if (line.origin.file != name_) line.origin.file = name_;
    line.origin.command_line = false;
    LineFromFixed(n, text, line);
    return true;
  }
}

void FileSource::FeedList() {
  while (lists_.empty() && head_at_ < head_.lines.size()) {
    parser_->Feed(head_.lines[head_at_], head_.numbers[head_at_], lists_);
    ++head_at_;
  }
  while (lists_.empty() && in_.is_open() && in_.ReadLfLine(text_)) {
    parser_->Feed(text_.view(), next_++, lists_);
  }
  if (!lists_.empty()) return;
  if (in_.failed()) read_error_ = in_.TakeError();
  finished_ = true;
  if (read_error_.ok() || finish_after_failed_read_) parser_->Finish(lists_);
}

bool FileSource::NextRecords(std::vector<ListRecord>& out, std::size_t count) {
  if (finished_ || !parser_) return false;
  for (; out.size() < count && head_at_ < head_.lines.size(); ++head_at_) {
    parser_->Feed(head_.lines[head_at_], head_.numbers[head_at_], out);
  }
  while (out.size() < count) {
    if (!in_.is_open() || !in_.ReadLfLine(text_)) {
      if (in_.failed()) read_error_ = in_.TakeError();
      finished_ = true;
      if (read_error_.ok() || finish_after_failed_read_) parser_->Finish(out);
      break;
    }
    parser_->Feed(text_.view(), next_++, out);
  }
  return true;
}

PairSource::PairSource(const std::vector<std::string>& texts, const ListOptions* options)
    : texts_(texts) {
  if (options != nullptr) options_ = *options;
}

bool PairSource::Next(Line& line) {
  if (at_ >= texts_.size()) return false;
  const long n = static_cast<long>(++at_);
  line.origin.file.clear();
  line.origin.command_line = true;
  if (options_) {
    PairListLine(n, texts_[at_ - 1], *options_, line);
  } else {
    LineFromPair(n, texts_[at_ - 1], line);
  }
  return true;
}

bool RecordsSource::Next(Line& line) {
  if (at_ >= records_.size()) return false;
  if (line.origin.file != file_) line.origin.file.assign(file_);
  line.origin.command_line = false;
  LineFromList(records_[at_++], options_, line, memo_);
  return true;
}

void PairListLine(long number, const std::string& text, const ListOptions& options, Line& out) {
  ListParser parser(ListFormat::kTermPairs);
  std::vector<ListRecord> got;
  parser.Feed(text, number, got);
  parser.Finish(got);
  if (got.empty()) {  // a blank text: ParseTermPair has refused it before
    ListRecord blank;
    blank.line = number;
    blank.text = text;
    blank.error = ParseError("a transition needs two designations, the lower and the upper level");
    got.push_back(blank);
  }
  out.origin.command_line = true;
  LineFromList(got[0], options, out);
}

}  // namespace zeeman
