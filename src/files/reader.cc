#include "files/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeeman {

namespace {

// The first CR or Ctrl-Z in [p, end), or end.
const char* FindCrOrEnd(const char* p, const char* end) {
  const std::size_t n = static_cast<std::size_t>(end - p);
  const char* cr = static_cast<const char*>(std::memchr(p, kCR, n));
  const char* stop = cr != nullptr ? cr : end;
  const char* z = static_cast<const char*>(
      std::memchr(p, kCtrlZ, static_cast<std::size_t>(stop - p)));
  return z != nullptr ? z : stop;
}

// True for a byte that is text where the rules no longer read: anything
// but the blanks, line ends and fillers an editor or a copy leaves there.
bool IsTextByte(char c) {
  return c != ' ' && c != '\t' && c != kCR && c != kLF && c != '\0' && c != kCtrlZ;
}

bool OnlyBlanks(const TextLine& line) {
  for (const char c : line.view()) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The first byte above 0x7F in [p, end), or end: 64 bytes at a time (their
// top bits OR-ed, then gathered by SSE2's movemask where there is one),
// then eight, then one.
const char* FindHighByte(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 64; p += 64) {
    const auto load = [p](int i) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    };
    const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#endif
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if ((w & 0x8080808080808080u) != 0) break;
  }
  while (p != end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

// Appends what of [p, p + n) still fits the line.
void Keep(TextLine& line, const char* p, std::size_t n) {
  const std::size_t room = kMaxLine - line.len;
  const std::size_t keep = n < room ? n : room;
  std::memcpy(line.text + line.len, p, keep);
  line.len += keep;
}

// Appends what of [p, p + n) still fits a line of at most `max` characters;
// past kMaxLine the line is held in `longer`.  Notes a cut.
void KeepLong(TextLine& line, const char* p, std::size_t n, std::size_t max) {
  if (line.len + n <= kMaxLine || max <= kMaxLine) {
    if (line.len + n > kMaxLine) line.cut = true;
    return Keep(line, p, n);
  }
  if (line.len <= kMaxLine) line.longer.assign(line.text, line.len);
  const std::size_t room = max - line.len;
  if (n > room) line.cut = true;
  line.longer.append(p, n < room ? n : room);
  line.len = line.longer.size();
}

}  // namespace

Reader::~Reader() { (void)Close(); }

Error Reader::Open(const char* name) {
  int fd = STDIN_FILENO;
  const bool own_fd = std::strcmp(name, "-") != 0;
  if (own_fd) {
    fd = OpenRetrying(name, O_RDONLY);
    if (fd < 0) return SystemError(errno, "open", name);
  }
  char* buf = static_cast<char*>(std::malloc(kTextBufSize));
  if (buf == nullptr) {
    if (own_fd) close(fd);
    return SystemError(ENOMEM, "open", name);
  }
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  (void)Close();
  open_ = true;
  fd_ = fd;
  regular_ = regular;
  own_fd_ = own_fd;
  own_buf_ = buf;
  buf_ = buf;
  name_ = name;
  return {};
}

void Reader::OpenMemory(std::string_view bytes) {
  (void)Close();
  open_ = true;
  buf_ = bytes.data();
  len_ = bytes.size();
  name_ = "(memory)";
}

Error Reader::Close() {
  if (!open_) return {};
  Error e;
  // The descriptor is released even when close reports EINTR; retrying
  // could close a descriptor opened meanwhile.
  if (own_fd_ && close(fd_) != 0 && errno != EINTR) e = SystemError(errno, "close", name_);
  std::free(own_buf_);
  own_buf_ = nullptr;
  open_ = false;
  own_fd_ = false;
  fd_ = -1;
  buf_ = nullptr;
  pos_ = len_ = 0;
  next_cr_ = next_z_ = next_high_ = nullptr;
  ended_ = false;
  regular_ = false;
  failed_ = 0;
  first_lf_line_ = true;
  skip_lf_ = false;
  lf_lines_ = 0;
  text_after_z_line_ = 0;
  return e;
}

bool Reader::Fill() {
  if (ended_) return false;
  if (fd_ < 0) {  // memory: all bytes were there from the start
    ended_ = true;
    return false;
  }
  const ssize_t n = ReadRetrying(fd_, own_buf_, kTextBufSize);
  if (n <= 0) {
    ended_ = true;
    if (n < 0) failed_ = errno;
    pos_ = len_ = 0;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(n);
  next_cr_ = next_z_ = next_high_ = nullptr;
  return true;
}

Error Reader::TakeError() {
  if (failed_ == 0) return {};
  const int err = failed_;
  failed_ = 0;
  return SystemError(err, "read", name_);
}

bool Reader::ReadCrLine(TextLine& line) {
  line.len = 0;
  line.ended_by_cr = false;
  while (HaveByte()) {
    const char* start = buf_ + pos_;
    const char* end = FindCrOrEnd(start, buf_ + len_);
    const std::size_t n = static_cast<std::size_t>(end - start);
    Keep(line, start, n);
    pos_ += n;
    if (pos_ == len_) continue;  // the line goes on in the next block
    if (buf_[pos_] == kCtrlZ) break;  // stays unread: the text ends here
    ++pos_;  // the CR
    line.ended_by_cr = true;
    if (HaveByte() && buf_[pos_] == kLF) ++pos_;
    break;
  }
  return failed_ == 0;
}

bool Reader::AtEof() { return !HaveByte() || buf_[pos_] == kCtrlZ; }

bool Reader::PassCtrlZ() {
  if (!CanLookPastEnd() || !AtCtrlZ()) return false;
  ++pos_;
  return true;
}

// Reads the rest of the input (the reader is then at its end) and says
// whether it holds text; a read error there is dropped with the bytes.
bool Reader::RestHoldsText() {
  bool text = false;
  while (!text && HaveByte()) {
    text = std::any_of(buf_ + pos_, buf_ + len_, IsTextByte);
    pos_ = len_;
  }
  failed_ = 0;
  ended_ = true;
  pos_ = len_;
  return text;
}

// Passes a byte-order mark at the start of the first block.
void Reader::SkipByteOrderMark() {
  first_lf_line_ = false;
  if (!HaveByte() || len_ - pos_ < 3) return;
  if (std::memcmp(buf_ + pos_, kByteOrderMark, 3) == 0) pos_ += 3;
}

bool Reader::ReadLfLine(TextLine& line) {
  if (!ReadLfText(line)) return false;
  ++lf_lines_;
  if (OnlyBlanks(line)) line.len = 0;
  return true;
}

// The Ctrl-Z at the reader's position ends the text: notes whether text
// follows it in the line being read, then leaves the reader at its end.
void Reader::EndAtCtrlZ() {
  ++pos_;
  if (CanLookPastEnd() && RestHoldsText()) text_after_z_line_ = lf_lines_ + 1;
  ended_ = true;
  pos_ = len_;
}

const char* Reader::NextOf(const char*& cache, char c, const char* start, const char* end) {
  if (cache == nullptr || cache < start) {
    cache = static_cast<const char*>(std::memchr(start, c, static_cast<std::size_t>(end - start)));
    if (cache == nullptr) cache = end;
  }
  return cache;
}

bool Reader::ReadLfText(TextLine& line) {
  line.len = 0;
  line.ended_by_cr = false;
  line.cut = false;
  line.high = false;
  if (first_lf_line_) SkipByteOrderMark();
  if (skip_lf_) {
    skip_lf_ = false;
    if (HaveByte() && buf_[pos_] == kLF) ++pos_;
  }
  if (!HaveByte()) {
    ended_ = true;
    pos_ = len_;
    return false;
  }
  if (buf_[pos_] == kCtrlZ) {
    EndAtCtrlZ();
    return false;
  }
  for (;;) {
    if (!HaveByte()) return failed_ == 0;  // the last line, without a line end
    const char* start = buf_ + pos_;
    const char* const end = buf_ + len_;
    const char* lf = static_cast<const char*>(std::memchr(start, kLF, len_ - pos_));
    const char* stop = lf != nullptr ? lf : end;
    // A block's next CR, Ctrl-Z and byte above 0x7F are looked for once, not
    // once a line: a list holds few or none of them.
    const char* cr = NextOf(next_cr_, kCR, start, end);
    cr = cr < stop ? cr : nullptr;
    if (cr != nullptr) stop = cr;
    const char* z = NextOf(next_z_, kCtrlZ, start, end);
    z = z < stop ? z : nullptr;
    if (z != nullptr) stop = z;
    if (next_high_ == nullptr || next_high_ < start) next_high_ = FindHighByte(start, end);
    if (next_high_ < stop) line.high = true;
    const std::size_t n = static_cast<std::size_t>(stop - start);
    KeepLong(line, start, n, max_lf_line_);
    pos_ += n;
    if (z != nullptr) {  // the text ends here; the line is its last
      EndAtCtrlZ();
      return true;
    }
    if (cr != nullptr) {  // CR, or the CR of CR LF
      ++pos_;
      if (pos_ < len_) {
        if (buf_[pos_] == kLF) ++pos_;
      } else {
        skip_lf_ = true;
      }
      return true;
    }
    if (lf != nullptr) {
      ++pos_;
      return true;
    }
  }
}

}  // namespace zeeman
