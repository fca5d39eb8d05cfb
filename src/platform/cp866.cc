#include "platform/cp866.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

namespace zeeman {

long Utf8ToCp866(std::string_view utf8, char* out, std::size_t cap) {
  iconv_t cd = iconv_open("CP866", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* dst = out;
  std::size_t out_left = cap;
  std::size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || in_left != 0) return -1;
  return static_cast<long>(cap - out_left);
}

Cp866Text::Cp866Text(const char* utf8) {
  std::string_view text(utf8);
  long n = Utf8ToCp866(text, bytes_, sizeof bytes_);
  if (n < 0) {
    std::fprintf(stderr, "zeeman: cannot convert text to CP866: %s\n", utf8);
    std::abort();
  }
  size_ = static_cast<std::size_t>(n);
}

}  // namespace zeeman
