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
  long next = 1;  // the number of the next line to read
};

// Reads the head of `in` into `head` and returns the format DetectFormat
// tells from it.  A regular file: up to 64 lines or 8 KB; any other input
// (a pipe, a terminal): up to its first line with text (not blank, not a
// '#' comment), so that nothing waits for lines still to come.
ListFormat ReadHead(Reader& in, bool regular, HeadLines& head);

// True for a descriptor of a regular file.
bool IsRegularFile(int fd);

// The input's format: `given` where set, else told from its head (a reader
// of memory counts as a regular file).
ListFormat InputFormat(Reader& in, const std::optional<ListFormat>& given, HeadLines& head);

}  // namespace zeeman
