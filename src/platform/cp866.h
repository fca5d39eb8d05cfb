// Fixed texts of the program in code page 866.
//
// All of the program's own texts (report lines, console messages) are held in
// code page 866, the encoding of the report file.  They are written in the
// source as UTF-8 literals and converted once, at static initialisation, with
// iconv; after that a text is a plain byte string with no further cost.
#pragma once

#include <cstddef>
#include <string_view>

namespace zeeman {

class Cp866Text {
 public:
  // Converts `utf8` to code page 866.  A literal that does not convert is a
  // programming error: the program reports it on standard error and aborts.
  explicit Cp866Text(const char* utf8);

  std::string_view view() const { return {bytes_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  char bytes_[256];
  std::size_t size_ = 0;
};

// Converts UTF-8 text to code page 866 into `out` (capacity `cap`).  Returns
// the number of bytes written, or -1 when the text does not convert.
long Utf8ToCp866(std::string_view utf8, char* out, std::size_t cap);

}  // namespace zeeman
