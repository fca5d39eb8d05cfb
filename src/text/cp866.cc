#include "text/cp866.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/translit.h"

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

namespace {

// The upper half of the code page, converted once by iconv.
struct UpperHalf {
  char32_t point[128];
  UpperHalf() {
    iconv_t cd = iconv_open("UTF-32LE", "CP866");
    for (int i = 0; i < 128; ++i) {
      point[i] = 0xFFFD;
      if (cd == reinterpret_cast<iconv_t>(-1)) continue;
      char in_byte = static_cast<char>(0x80 + i);
      unsigned char out[4] = {};
      char* in = &in_byte;
      std::size_t in_left = 1;
      char* dst = reinterpret_cast<char*>(out);
      std::size_t out_left = sizeof out;
      if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1) &&
          out_left == 0) {
        point[i] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t Cp866CodePoint(unsigned char byte) {
  if (byte < 0x80) return byte;
  static const UpperHalf table;
  return table.point[byte - 0x80];
}

void AppendCp866AsUtf8(std::string_view cp866, std::string& out) {
  for (char c : cp866) AppendUtf8(Cp866CodePoint(static_cast<unsigned char>(c)), out);
}

std::string Cp866ToCharset(std::string_view cp866, const char* codeset) {
  if (IsAsciiCodeset(codeset)) {  // as the console writes it: no byte above 0x7F
    std::string ascii(4 * cp866.size(), '\0');
    ascii.resize(Cp866ToAscii(cp866, ascii.data(), ascii.size()));
    return ascii;
  }
  std::string utf8;
  AppendCp866AsUtf8(cp866, utf8);
  if (std::strcmp(codeset, "UTF-8") == 0) return utf8;
  std::string name = std::string(codeset) + "//TRANSLIT";
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  char* in = utf8.data();
  std::size_t in_left = utf8.size();
  char buf[1024];
  while (in_left > 0) {
    char* dst = buf;
    std::size_t out_left = sizeof buf;
    const std::size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
    const int err = errno;
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (rc != static_cast<std::size_t>(-1) || err == E2BIG) continue;
    out += '?';  // skip one UTF-8 character
    do {
      ++in;
      --in_left;
    } while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
  }
  iconv_close(cd);
  return out;
}

const char* UseEnvironmentLocale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  return nl_langinfo(CODESET);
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

std::string Cp866AsClosedUtf8(std::string_view cp866) {
  std::string utf8;
  AppendCp866AsUtf8(cp866, utf8);
  std::string out;
  for (char c : utf8) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace zeeman
