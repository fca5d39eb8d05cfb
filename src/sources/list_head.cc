#include "sources/list_head.h"

#include <sys/stat.h>

namespace zeeman {

namespace {

constexpr std::size_t kDetectLines = 64;
constexpr std::size_t kDetectBytes = 8192;

bool IsText(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t') return c != '#';
  }
  return false;
}

}  // namespace

ListFormat ReadHead(Reader& in, bool regular, HeadLines& head) {
  std::string sample;
  int with_text = 0;
  TextLine line;
  while ((regular ? head.lines.size() < kDetectLines && sample.size() < kDetectBytes
                  : with_text == 0) &&
         in.ReadLfLine(line)) {
    head.lines.emplace_back(line.view());
    head.numbers.push_back(head.next++);
    sample.append(line.view());
    sample += '\n';
    if (IsText(line.view())) ++with_text;
  }
  return DetectFormat(sample);
}

bool IsRegularFile(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

ListFormat InputFormat(Reader& in, const std::optional<ListFormat>& given, HeadLines& head) {
  if (given) return *given;
  return ReadHead(in, in.fd() < 0 || IsRegularFile(in.fd()), head);
}

}  // namespace zeeman
