// The line-list tests' helper: a text fed to a parser line by line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sources/lists.h"

namespace zeeman {

struct Parsed {
  std::vector<ListRecord> records;
  long lines = 0;        // lines fed
  long frame_lines = 0;  // of which in no record
  std::string notice;
};

// Feeds `text` (lines separated by LF, a CR before it dropped) to a parser
// of `format`, then finishes it.
inline Parsed ParseList(ListFormat format, std::string_view text) {
  ListParser parser(format);
  Parsed p;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string line(text.substr(0, lf));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    parser.Feed(line, ++p.lines, p.records);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  parser.Finish(p.records);
  p.frame_lines = parser.frame_lines();
  p.notice = parser.notice();
  return p;
}

// The start lines of the error records, and of the records read.
inline std::vector<long> ErrorLines(const Parsed& p) {
  std::vector<long> out;
  for (const ListRecord& r : p.records) {
    if (!r.error.ok()) out.push_back(r.line);
  }
  return out;
}

inline std::vector<long> RecordLines(const Parsed& p) {
  std::vector<long> out;
  for (const ListRecord& r : p.records) {
    if (r.error.ok()) out.push_back(r.line);
  }
  return out;
}

// Every line fed is in one record or in the frame.
inline long AccountedLines(const Parsed& p) {
  long n = p.frame_lines;
  for (const ListRecord& r : p.records) n += r.lines;
  return n;
}

// A gfall line in the file's columns: F11.4,F7.3,F6.2,F12.3,F5.1,1X,A10,F12.3,
// F5.1,1X,A10,3F6.2,A4,2I2,I3,F6.3,I3,F6.3,2I5,1X,2A1,1X,2A1,I1,A3,2I5,I6.
inline std::string GfallLine(double nm, double log_gf, double code, double e1, double j1,
                             const char* label1, double e2, double j2, const char* label2,
                             int g_even, int g_odd) {
  char buf[256];
  std::snprintf(
      buf, sizeof buf,
      "%11.4f%7.3f%6.2f%12.3f%5.1f %-10s%12.3f%5.1f %-10s%6.2f%6.2f%6.2f%-4s%2d%2d%3d%6.3f%3d%6.3f"
      "%5d%5d %c%c %c%c%1d%-3s%5d%5d%6d",
      nm, log_gf, code, e1, j1, label1, e2, j2, label2, 8.19, -5.38, -7.59, "K88", 0, 0, 0, 0.0, 0,
      0.0, 0, 0, ' ', ' ', ' ', ' ', 0, "", g_even, g_odd, 0);
  return buf;
}

}  // namespace zeeman
