/*
 * Lets the inner sink append to the shared text, then edits only the bytes past the size noted
 * before the call. Begin names the CSV column, and Put adds the name to each CSV row or to the one
 * JSON object, so nothing else may write to or empty the text during a call.
 */
#include "sinks/file_column.h"

#include <algorithm>

#include "text/json_csv.h"

namespace zeeman {

namespace {

long Commas(std::string_view s) { return static_cast<long>(std::count(s.begin(), s.end(), ',')); }

}  // namespace

FileColumnSink::FileColumnSink(LineSink& inner, std::string& text, bool csv, long padding)
    : inner_(inner), text_(text), csv_(csv) {
  if (csv_ && padding > 0) padding_.assign(static_cast<std::size_t>(padding), ',');
}

long FileColumnSink::Padding(std::string_view list_header, std::string_view header) {
  // Each comma separates two columns, so "a,b,c,d" against "a,b" gives 3 - 1 = 2 empty fields.
  return Commas(list_header) - Commas(header);
}

Error FileColumnSink::Begin() {
  const std::size_t from = text_.size();
  Error e = inner_.Begin();
  if (csv_ && text_.size() > from) text_.insert(from, "file,");
  return e;
}

const std::string& FileColumnSink::Prefix(const std::string& file) {
  // An empty prefix_ means none is built yet, since even an empty file name equals the initial
  // file_.
  if (file == file_ && !prefix_.empty()) return prefix_;
  file_ = file;
  prefix_.clear();
  if (csv_) {
    CsvRow row(prefix_);
    row.Text(file);
  } else {
    std::string object;
    JsonWriter w(object);
    w.BeginObject().Key("file").Text(file).End();
    // From {"file":"a"}, 12 bytes, this keeps the 10 between the braces.
    prefix_.assign(object, 1, object.size() - 2);  // the member without the braces
  }
  prefix_ += ',';
  return prefix_;
}

Error FileColumnSink::Put(const Line& line) {
  const std::size_t from = text_.size();
  Error e = inner_.Put(line);
  // With nothing appended there is no '{' to insert after.
  if (text_.size() == from) return e;
  const std::string& prefix = Prefix(line.origin.file);
  if (!csv_) {
    text_.insert(from + 1, prefix);  // after the object's '{'
    return e;
  }
  // Every row the line wrote (one per component), each ending in LF.
  std::string rows;
  std::size_t at = from;
  while (at < text_.size()) {
    std::size_t lf = text_.find('\n', at);
    if (lf == std::string::npos) lf = text_.size();
    rows += prefix;
    rows.append(text_, at, lf - at);
    // The padding goes before the LF, so the empty fields end the same row.
    if (!line.list) rows += padding_;
    if (lf < text_.size()) rows += '\n';
    at = lf + 1;
  }
  text_.replace(from, std::string::npos, rows);
  return e;
}

}  // namespace zeeman
