#include "run/reading.h"

#include <algorithm>

#include "platform/console.h"

namespace zeeman {

namespace {
constexpr std::size_t kDesignation = 10;
constexpr std::size_t kUpperStart = 12;  // column 13, counted from 0
}  // namespace

bool NextTransition(Console& console, TextFile& input, TextLine& line) {
  console.CheckBreak();
  ReadLine(input, line);
  if (AtEof(input)) return false;
  return line.len >= kMinLine;
}

std::string_view LowerDesignation(const TextLine& line) {
  return line.view().substr(0, kDesignation);
}

std::string_view UpperDesignation(const TextLine& line) {
  if (line.len <= kUpperStart) return {};
  return line.view().substr(kUpperStart, kDesignation);
}

}  // namespace zeeman
