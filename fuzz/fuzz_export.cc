// Fuzz target: the export's line reader and the JSON and CSV it writes.
//
// The input is a file read by the export: its lines are compared with the
// line rules restated here (LF ends a line, a CR before it or before the end
// is dropped, Ctrl-Z ends the text, 255 characters are kept, a line of
// blanks and tabs reads as empty, a byte-order mark at the start is passed),
// and the line of a Ctrl-Z with text after it is named; then the file is
// exported as JSON and as CSV.  There must be one JSON line per line
// that is neither empty nor a comment, numbered as in the file, holding
// only printable ASCII, with balanced brackets outside its strings; every
// CSV row must have the header's 15 fields.  Then the same bytes go through
// the format's detection and the line lists' parsers (with --g listed, a
// field and a gs chosen by the first byte): every JSON line is printable
// ASCII with balanced brackets, starts with its line number and format, the
// numbers rise and lie inside the file, and every CSV row has the fields of
// the header the format has (15, or 15 and the lists' columns).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "files/reader.h"
#include "files/writer.h"
#include "core/coupling.h"
#include "cli/export_pass.h"
#include "sinks/csv_sink.h"
#include "sinks/json_sink.h"
#include "sources/line_source.h"

namespace zeeman {
namespace {

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xef\xbb\xbf") bytes.remove_prefix(3);
  return bytes;
}

// The line of the Ctrl-Z that ends the text when text follows it, else 0.
long ModelCtrlZLine(std::string_view bytes) {
  bytes = WithoutByteOrderMark(bytes);
  const std::size_t z = bytes.find('\x1a');
  if (z == std::string_view::npos) return 0;
  const std::string_view after = bytes.substr(z + 1);
  if (after.find_first_not_of(std::string_view(" \t\r\n\0\x1a", 6)) == after.npos) return 0;
  // Line ends before it: LF, CR LF and a CR alone.
  const std::string_view before = bytes.substr(0, z);
  long ends = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\n' || (before[i] == '\r' && (i + 1 == before.size() || before[i + 1] != '\n')))
      ++ends;
  }
  return 1 + ends;
}

std::vector<std::string> ModelLines(std::string_view bytes, std::size_t keep = kMaxLine,
                                    std::vector<bool>* cut = nullptr) {
  bytes = WithoutByteOrderMark(bytes);
  const std::size_t z = bytes.find('\x1a');
  if (z != std::string_view::npos) bytes = bytes.substr(0, z);
  std::vector<std::string> lines;
  // A line ends at LF, at CR LF or at a CR alone.
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    std::string line(bytes.substr(0, end));
    if (cut != nullptr) cut->push_back(line.size() > keep);
    line = line.substr(0, keep);
    if (line.find_first_not_of(" \t") == std::string::npos) line.clear();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    bytes.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    out.push_back(text.substr(start, lf - start));
  }
  FUZZ_CHECK(start == text.size());
  return out;
}

void CheckJsonLine(const std::string& line, long number, bool list = false) {
  if (!list) {
    const std::string head = "{\"line\":" + std::to_string(number) + ",\"text\":\"";
    FUZZ_CHECK(line.compare(0, head.size(), head) == 0);
  }
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    if (in_string) {
      if (c == '\\') {
        ++i;
        FUZZ_CHECK(i < line.size());
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
      FUZZ_CHECK(depth >= 0);
    }
  }
  FUZZ_CHECK(!in_string && depth == 0 && line.back() == '}');
}

int CsvFields(const std::string& row) {
  int fields = 1;
  bool quoted = false;
  for (char c : row) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  FUZZ_CHECK(!quoted);
  return fields;
}

std::string Export(std::string_view bytes, RunMode mode) {
  FileSource in;
  in.OpenMemory(bytes, "fuzz", ListFormat::kFixed, {});
  Writer out;
  OpenGrowingText(out);
  const int code = ExportLines(in, mode, out, false);
  FUZZ_CHECK(code == 0 || code == 1);
  return std::string(GrownText(out));
}

int Count(const std::string& header) { return CsvFields(header.substr(0, header.size() - 1)); }

std::string ExportDetected(std::string_view bytes, RunMode mode, const CommandLine& options,
                           int helpers = 0, int* exit_code = nullptr) {
  CommandLine cmd = options;
  cmd.mode = mode;
  FileSource in;
  in.OpenMemory(bytes, "fuzz", cmd.format, ListOptionsOf(cmd));
  Writer out;
  OpenGrowingText(out);
  const int code = ExportInput(in, cmd, out, false, helpers);
  FUZZ_CHECK(code == 0 || code == 1);
  if (exit_code != nullptr) *exit_code = code;
  return std::string(GrownText(out));
}

// Each line's JSON through one memo (its kept levels, patterns and the
// pieces of components) is the JSON of the line without it.
void CheckJsonMemo(std::string_view bytes, const CommandLine& cmd) {
  FileSource in;
  in.OpenMemory(bytes, "fuzz", cmd.format, ListOptionsOf(cmd));
  JsonMemo memo;
  Line line;
  while (in.Next(line)) {
    std::string with, without;
    AppendJson(line, with, &memo);
    AppendJson(line, without);
    FUZZ_CHECK(with == without);
  }
}

void CheckDetected(std::string_view bytes, std::size_t lines) {
  CommandLine cmd;
  const unsigned char first = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  cmd.listed_g = (first & 1) != 0;
  if ((first & 2) != 0) cmd.field_G = 3000;
  if ((first & 4) != 0) FUZZ_CHECK(ParseGs("2.00231930436", cmd.gs).ok());
  int code = -1, helped_code = -1;
  const std::string json_text = ExportDetected(bytes, RunMode::kJson, cmd, 0, &code);
  if ((first & 8) != 0) {  // helper threads write what one thread writes
    FUZZ_CHECK(ExportDetected(bytes, RunMode::kJson, cmd, 2, &helped_code) == json_text);
    FUZZ_CHECK(helped_code == code);
  }
  CheckJsonMemo(bytes, cmd);
  const std::vector<std::string> json = Split(json_text);
  long last = 0;
  bool list = false;
  for (const std::string& line : json) {
    FUZZ_CHECK(line.compare(0, 8, "{\"line\":") == 0);
    const long n = std::stol(line.substr(8));
    FUZZ_CHECK(n > last && n <= static_cast<long>(lines));
    last = n;
    const std::string after = "{\"line\":" + std::to_string(n) + ",";
    list = line.compare(after.size(), 9, "\"format\":") == 0;
    FUZZ_CHECK(list || line.compare(after.size(), 7, "\"text\":") == 0);
    CheckJsonLine(line, n, list);
  }
  const std::vector<std::string> csv = Split(ExportDetected(bytes, RunMode::kCsv, cmd));
  FUZZ_CHECK(!csv.empty());
  const int want = Count(csv[0] + "\n");
  FUZZ_CHECK(want == Count(kCsvHeader) || want == Count(kCsvListHeader));
  for (const std::string& row : csv) FUZZ_CHECK(CsvFields(row) == want);
  // One row per line: the header's fields on each, the lines of the JSON in
  // their order.
  const std::vector<std::string> rows = Split(ExportDetected(bytes, RunMode::kCsvLines, cmd));
  FUZZ_CHECK(rows.size() == json.size() + 1);
  const std::string header = rows[0] + "\n";
  FUZZ_CHECK(header == kCsvLinesHeader || header == kCsvListLinesHeader);
  FUZZ_CHECK((header == kCsvListLinesHeader) == (want == Count(kCsvListHeader)));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    FUZZ_CHECK(CsvFields(rows[i]) == Count(header));
    FUZZ_CHECK(rows[i].compare(0, rows[i].find(','), json[i - 1], 8,
                               json[i - 1].find(',') - 8) == 0);
  }
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> model = ModelLines(bytes);
  Reader in;
  in.OpenMemory(bytes);
  TextLine line;
  for (const std::string& want : model) {
    FUZZ_CHECK(in.ReadLfLine(line));
    FUZZ_CHECK(line.view() == want);
  }
  FUZZ_CHECK(!in.ReadLfLine(line) && !in.failed());
  FUZZ_CHECK(in.TextAfterCtrlZLine() == ModelCtrlZLine(bytes));
  // A reader that keeps longer lines, as a line list's: whole up to its
  // limit, and a longer line said to be cut.
  std::vector<bool> cut;
  const std::vector<std::string> longer = ModelLines(bytes, 300, &cut);
  Reader lists;
  lists.OpenMemory(bytes);
  lists.set_long_lines(300);
  for (std::size_t i = 0; i < longer.size(); ++i) {
    FUZZ_CHECK(lists.ReadLfLine(line));
    FUZZ_CHECK(line.view() == longer[i]);
    FUZZ_CHECK(line.cut == cut[i]);
  }
  FUZZ_CHECK(!lists.ReadLfLine(line) && !lists.failed());

  std::vector<long> numbers;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (!model[i].empty() && model[i][0] != '#') numbers.push_back(static_cast<long>(i + 1));
  }
  const std::vector<std::string> json = Split(Export(bytes, RunMode::kJson));
  FUZZ_CHECK(json.size() == numbers.size());
  for (std::size_t i = 0; i < json.size(); ++i) CheckJsonLine(json[i], numbers[i]);

  const std::vector<std::string> csv = Split(Export(bytes, RunMode::kCsv));
  FUZZ_CHECK(csv.size() >= numbers.size() + 1);
  for (const std::string& row : csv) FUZZ_CHECK(CsvFields(row) == 15);

  CheckDetected(bytes, model.size());
  return 0;
}
