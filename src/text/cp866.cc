#include "text/cp866.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cerrno>
#include <cstring>

#include "text/json_csv.h"
#include "text/translit.h"

namespace zeeman {

namespace {

// The upper half of the code page (0x80-0xFF), as the system's converters
// have it; built in, so that the program's own texts need no converter
// (nor its memory) when they are made before main.
constexpr char32_t kUpperHalf[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

}  // namespace

long Utf8ToCp866(std::string_view utf8, char* out, std::size_t cap) {
  std::size_t len = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t n = Utf8Length(utf8, i, c);
    if (n == 0 || len == cap) return -1;
    i += n;
    if (c < 0x80) {
      out[len++] = static_cast<char>(c);
      continue;
    }
    int found = -1;
    for (int k = 0; k < 128 && found < 0; ++k) {
      if (kUpperHalf[k] == c) found = k;
    }
    if (found < 0) return -1;
    out[len++] = static_cast<char>(0x80 + found);
  }
  return static_cast<long>(len);
}

namespace {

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
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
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
  const std::string_view text(utf8);
  for (std::size_t i = 0; i < text.size() && size_ < sizeof bytes_;) {
    char32_t c = 0;
    std::size_t n = Utf8Length(text, i, c);
    char byte[1] = {'?'};
    if (n == 0) {
      n = 1;
    } else if (Utf8ToCp866(text.substr(i, n), byte, 1) != 1) {
      byte[0] = '?';
    }
    bytes_[size_++] = byte[0];
    i += n;
  }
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
