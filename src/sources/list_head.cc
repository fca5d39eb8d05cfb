/*
 * Feeds an input's first lines to the format detector and keeps each with its number and cut mark,
 * so the caller can still parse them afterwards.
 */
#include "sources/list_head.h"

#include <sys/stat.h>

namespace zeeman {

namespace {

constexpr std::size_t kDetectLines = 64;
constexpr std::size_t kDetectBytes = 8192;

}  // namespace

ListFormat ReadHead(Reader& in, HeadLines& head) {
  FormatDetector detector;
  std::size_t bytes = 0;
  TextLine line;
  // The read comes last, so no line is taken and then dropped; the final one may overrun the byte
  // limit.
  while (!detector.decided() && head.lines.size() < kDetectLines && bytes < kDetectBytes &&
         in.ReadLfLine(line)) {
    head.lines.emplace_back(line.view());
    head.numbers.push_back(head.next++);
    head.cut.push_back(line.cut ? 1 : 0);
    // The added 1 counts the line's end, so empty lines use up the limit too.
    bytes += line.view().size() + 1;
    detector.Feed(line.view());
  }
  head.refusal = detector.refusal();
  return detector.format();
}

bool IsRegularFile(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

ListFormat InputFormat(Reader& in, const std::optional<ListFormat>& given, HeadLines& head) {
  // The head stays untouched here, so numbering still starts at its first line.
  if (given) return *given;
  return ReadHead(in, head);
}

}  // namespace zeeman
