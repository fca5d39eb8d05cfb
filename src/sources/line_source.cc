/*
 * Turns a file, bytes in memory, command-line texts or ready records into Lines, one for each
 * successful call of Next. A file is opened first, which settles its format from its head. Its
 * lines then come through NextText, and either go straight to LineFromFixed or through a parser
 * whose records wait in a queue for LineFromList. NextRecords hands out the parser's records
 * themselves instead, past that queue. Open and read failures are kept apart: Open returns its
 * own, while a failed read ends the lines and is held in read_error_.
 */
#include "sources/line_source.h"

#include "sources/list_fields.h"

namespace zeeman {

namespace {

// A record's texts as UTF-8 (ListTextAsUtf8): a list's text is UTF-8 where
// valid, else Latin-1.
void RecordAsUtf8(ListRecord& r) {
  for (std::string* s :
       {&r.species, &r.text, &r.comment, &r.error.reason, &r.note, &r.listed.reference})
    ListTextAsUtf8(*s);
  for (ListLevel* l : {&r.lower, &r.upper}) {
    for (std::string* s : {&l->j, &l->coupling, &l->configuration, &l->term, &l->label})
      ListTextAsUtf8(*s);
  }
}

}  // namespace

Error FileSource::Open(const char* path, std::optional<ListFormat> format,
                       const ListOptions& options) {
  if (Error e = in_.Open(path); !e.ok()) return e;
  in_.set_long_lines(kMaxListLine);
  name_ = path;
  Start(format, options);
  return {};
}

void FileSource::OpenMemory(std::string_view bytes, std::string_view name,
                            std::optional<ListFormat> format, const ListOptions& options) {
  in_.OpenMemory(bytes);
  in_.set_long_lines(kMaxListLine);
  name_ = name;
  Start(format, options);
}

void FileSource::Start(std::optional<ListFormat> format, const ListOptions& options) {
  options_ = options;
  // Finding the format may take lines off the input; they stay in head_ for NextText to give
  // again, and next_ carries on the numbering after them.
  format_ = InputFormat(in_, format, head_);
  next_ = head_.next;
  if (!head_.refusal.empty()) {
    // Finishing here makes Next and NextRecords return false at once, so nothing of a refused
    // input is handed out.
    refusal_ = "the input is not a line list: it looks like " + head_.refusal + "; " +
               kFormatsRead;
    finished_ = true;
    return;
  }
  // Whether parser_ is set is what Next and NextRecords go by later; fixed columns have none.
  if (format_ != ListFormat::kFixed) {
    parser_.emplace(format_);
    notice_ = parser_->notice();
  }
}

bool FileSource::NextText(std::string_view& text, long& number, bool& cut) {
  if (head_at_ < head_.lines.size()) {
    text = head_.lines[head_at_];
    cut = head_.cut[head_at_] != 0;
    number = head_.numbers[head_at_++];
    if (HasHighByte(text)) high_line_ = number;
    return true;
  }
  if (in_.is_open() && in_.ReadLfLine(text_)) {
    text = text_.view();
    cut = text_.cut;
    number = next_++;
    if (text_.high) high_line_ = number;
    return true;
  }
  // The end of the input and a failed read both return false; read_error_ tells them apart.
  if (in_.failed()) read_error_ = in_.TakeError();
  return false;
}

bool FileSource::Next(Line& line) {
  for (;;) {
    // The queue is emptied before finished_ is looked at, since FeedList sets finished_ and may
    // still queue the last records.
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
    bool cut = false;
    if (!NextText(text, n, cut)) {
      finished_ = true;
      continue;
    }
    if (text.empty() || text[0] == '#') continue;
    text = text.substr(0, kMaxLine);  // of a fixed line the first 255 characters count
    if (line.origin.file != name_) line.origin.file = name_;
    line.origin.command_line = false;
    LineFromFixed(n, text, line);
    return true;
  }
}

void FileSource::FeedLine(std::string_view text, long number, bool cut,
                          std::vector<ListRecord>& out) {
  // `out` may already hold records of earlier lines, which must not be converted a second time.
  const std::size_t had = out.size();
  if (cut) {
    parser_->FeedOverlong(number, out);
  } else {
    parser_->Feed(text, number, out);
  }
  if (high_line_ != 0) Utf8Records(out, had);
}

void FileSource::FinishList(std::vector<ListRecord>& out) {
  const std::size_t had = out.size();
  parser_->Finish(out);
  if (high_line_ != 0) Utf8Records(out, had);
}

// A record's lines run from its first to the last line fed: only one that
// holds the last line with a byte above 0x7F can have text to convert.
void FileSource::Utf8Records(std::vector<ListRecord>& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    if (high_line_ >= out[i].line) RecordAsUtf8(out[i]);
  }
}

void FileSource::FeedList() {
  std::string_view text;
  long number = 0;
  bool cut = false;
  while (lists_.empty() && NextText(text, number, cut)) FeedLine(text, number, cut, lists_);
  if (!lists_.empty()) return;
  finished_ = true;
  // After a failed read the parser is finished only if finish_after_failed_read_ is set; otherwise
  // what it still holds is not given.
  if (read_error_.ok() || finish_after_failed_read_) FinishList(lists_);
}

// `count` is the size of `out` at which reading stops, counting what it held before, and not a
// cap, as one line may add several records. The call that meets the end still returns true, even
// with nothing added; the next returns false.
bool FileSource::NextRecords(std::vector<ListRecord>& out, std::size_t count) {
  if (finished_ || !parser_) return false;
  std::string_view text;
  long number = 0;
  bool cut = false;
  while (out.size() < count) {
    if (!NextText(text, number, cut)) {
      finished_ = true;
      if (read_error_.ok() || finish_after_failed_read_) FinishList(out);
      break;
    }
    FeedLine(text, number, cut, out);
  }
  return true;
}

PairSource::PairSource(const std::vector<std::string>& texts, const ListOptions* options)
    : texts_(texts) {
  if (options != nullptr) options_ = *options;
}

bool PairSource::Next(Line& line) {
  if (at_ >= texts_.size()) return false;
  // Numbers start at 1, so the text is at n - 1.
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
  // One text makes one line, so just the first record is used, and without a memo.
  LineFromList(got[0], options, out);
}

}  // namespace zeeman
