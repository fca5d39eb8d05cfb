// The first lines of an input, read to tell its format (sources/lists.h) before
// any record is made of it; the export, the viewer and --svg feed them first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/reader.h"
#include "sources/lists.h"

namespace zeeman {

// The lines read before the format is known, to be fed first.
struct HeadLines {
  std::vector<std::string> lines;
  std::vector<long> numbers;
  std::vector<char> cut;  // the reader cut the line (TextLine::cut)
  long next = 1;  // the number of the next line to read
  // What the input looks like where it is none of the formats (the
  // detection's refusal); empty for one that reads as a format, or whose
  // format was given.
  std::string refusal;
};

// Reads the head of `in` into `head` and returns the format FormatDetector
// tells from it: lines until one decides, at most 64 lines or 8 KB.  The
// same for every input (a regular file, a pipe, a FIFO, a terminal): no
// line is read after the one that decides, so nothing waits for lines
// still to come once the format is known.
ListFormat ReadHead(Reader& in, HeadLines& head);

// True for a descriptor of a regular file.
bool IsRegularFile(int fd);

// The input's format: `given` where set (nothing read, no refusal), else
// told from its head (ReadHead).
ListFormat InputFormat(Reader& in, const std::optional<ListFormat>& given, HeadLines& head);

}  // namespace zeeman
