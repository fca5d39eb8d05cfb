// Fixed texts of the program in code page 866.
//
// All of the program's own texts (report lines, console messages) are held in
// code page 866, the encoding of the report file.  They are written in the
// source as UTF-8 literals and converted once, at static initialisation, by
// the code page's built-in table (no converter, no memory); after that a text
// is a plain byte string with no further cost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeeman {

class Cp866Text {
 public:
  // Converts `utf8` to code page 866.  A literal that does not convert is a
  // programming error (tests/text/cp866_test.cc): its characters outside the
  // code page become '?', and a text longer than 256 bytes is cut.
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

// The Unicode code point of a code page 866 byte (ASCII below 0x80).
char32_t Cp866CodePoint(unsigned char byte);

// Appends the UTF-8 form of code page 866 text to `out`.
void AppendCp866AsUtf8(std::string_view cp866, std::string& out);

// Code page 866 text as UTF-8 with its runs of blanks and tabs closed up to
// one blank and none at either end (a designation of a file, for a title).
std::string Cp866AsClosedUtf8(std::string_view cp866);

// Code page 866 text in the character set `codeset` (a name from
// nl_langinfo(CODESET)) as the console writes it: plain ASCII by the fixed
// table of text/translit.h, other sets transliterated where they lack a
// character, else '?'.  UTF-8 when iconv does not know the set.
std::string Cp866ToCharset(std::string_view cp866, const char* codeset);

// Takes the locale from the environment (numbers keep the C locale) and
// returns its character set's name.
const char* UseEnvironmentLocale();

}  // namespace zeeman
