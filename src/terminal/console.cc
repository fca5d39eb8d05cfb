#include "terminal/console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>

#include "text/cp866.h"
#include "os/progend.h"
#include "terminal/terminal.h"
#include "files/fileio.h"
#include "text/translit.h"
#include "os/writeall.h"

namespace zeeman {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// How long the rest of an escape sequence may trail its ESC and still count
// as the same key.
constexpr int kEscapeGraceMs = 30;
// How long the rest of a late answer of the terminal may trail its start.
constexpr int kReplyGraceMs = 100;

// The break key belongs to the process: the handler records it and wakes the
// poll of a waiting read through the pipe, whose ends are non-blocking.
volatile sig_atomic_t break_pressed = 0;
// The screen changed under the program (SIGWINCH, SIGCONT); same pipe.
volatile sig_atomic_t screen_changed = 0;
int break_pipe[2] = {-1, -1};
bool process_started = false;

constexpr char kBreakText[] = "^C\r\n";
constexpr char kLineEnd[] = "\r\n";

void OnBreak(int) {
  int saved_errno = errno;
  break_pressed = 1;
  // In a call on a file that may block for ever the program ends here; the
  // end is async-signal-safe.
  if (InBreakableCall()) EndProgramSaying(255, STDOUT_FILENO, kBreakText);
  if (break_pipe[1] >= 0) {
    ssize_t ignored = write(break_pipe[1], "", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void Wake() {
  if (break_pipe[1] >= 0) {
    ssize_t ignored = write(break_pipe[1], "", 1);
    (void)ignored;
  }
}

void OnScreenChange(int) {
  int saved_errno = errno;
  screen_changed = 1;
  Wake();
  errno = saved_errno;
}

// Needs no context: the flag and the wake pipe are the process's, as the
// handlers that set them are.
void OnResumed(void*) {
  screen_changed = 1;
  Wake();
}
const Hook kResumedHook{&OnResumed, nullptr};

void InstallScreenHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnScreenChange;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  TerminalHandleStop(&kResumedHook);
}

void DrainWakePipe() {
  char junk[64];
  while (break_pipe[0] >= 0 && read(break_pipe[0], junk, sizeof junk) > 0) {
  }
}

void InstallBreakHandler() {
  if (pipe2(break_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    break_pipe[0] = break_pipe[1] = -1;
  }
  // Ignored at the start (a background job of a shell without job
  // control): the break key is not this program's then.
  struct sigaction old {};
  if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  // Without SA_RESTART: a call that blocks (the open of a FIFO, a read or a
  // write) returns EINTR, and its loop ends the program through the check.
  struct sigaction sa {};
  sa.sa_handler = OnBreak;
  sa.sa_flags = 0;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  SetFileInterruptHook(EndIfBreakPressed);
}

// The modes of the run: those found at the start, without the terminal's
// own echo of control characters (the console writes "^C" itself).
termios RunModes() {
  termios t = SavedModes();
  t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  return t;
}

termios KeyModes() {
  termios t = RunModes();
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

termios LineModes() {
  termios t = RunModes();
  t.c_lflag |= ICANON | ECHO;
  t.c_iflag |= ICRNL;
  return t;
}

}  // namespace

void EndIfBreakPressed() {
  if (break_pressed) EndProgramSaying(255, STDOUT_FILENO, kBreakText);
}

std::string SgrFor(std::uint8_t attr) {
  if (attr == kDefaultAttr) return "\x1b[0m";
  // PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
  // light grey) in ANSI order.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string(((fg & 0x08) != 0 ? 90 : 30) + kAnsi[fg & 0x07]);
  s += ';';
  s += std::to_string(40 + kAnsi[bg]);
  if ((attr & 0x80) != 0) s += ";5";
  s += 'm';
  return s;
}

TerminalConsole::TerminalConsole(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), converter_(kNoConverter) {
  SetCharset("UTF-8");
}

TerminalConsole::~TerminalConsole() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

void TerminalConsole::Start() {
  if (!process_started) {
    process_started = true;
    ProgramStart();
    InstallBreakHandler();
    if (TerminalSave()) TerminalApply(RunModes());
    InstallScreenHandlers();
  }
  // A charset iconv does not know keeps the UTF-8 of the start.
  SetCharset(UseEnvironmentLocale());
}

bool TerminalConsole::SetCharset(const char* codeset) {
  if (IsAsciiCodeset(codeset)) {
    ascii_ = true;
    return true;
  }
  const char* target = codeset;
  char name[128];
  std::size_t n = strlen(target);
  if (n + sizeof "//TRANSLIT" > sizeof name) return false;
  memcpy(name, target, n);
  memcpy(name + n, "//TRANSLIT", sizeof "//TRANSLIT");
  iconv_t cd = iconv_open(name, "CP866");
  if (cd == kNoConverter) cd = iconv_open(target, "CP866");
  if (cd == kNoConverter) return false;
  if (converter_ != kNoConverter) iconv_close(converter_);
  converter_ = cd;
  ascii_ = false;
  return true;
}

// Writes bytes to the output, whole or not at all once it has failed.
void TerminalConsole::Emit(const char* p, std::size_t n) {
  if (out_broken_ || n == 0) return;
  // A terminal that takes no more (stopped output, a pty nobody reads) may
  // block the write for ever: a break key during it ends the program there.
  // One pressed before is left to the next check, so that the text goes
  // out first.
  BreakableCall breakable(nullptr);
  if (WriteAll(out_fd_, p, n, EndIfBreakPressed) != 0) out_broken_ = true;  // EPIPE, EIO: gone
}

void TerminalConsole::AppendConverted(std::string_view cp866, std::string& text) {
  if (ascii_) {
    // At most four bytes of ASCII per character.
    char out[4 * 256];
    for (std::size_t at = 0; at < cp866.size(); at += 256)
      text.append(out, Cp866ToAscii(cp866.substr(at, 256), out, sizeof out));
    return;
  }
  if (converter_ == kNoConverter) {
    text.append(cp866);
    return;
  }
  char out[1024];
  char* in = const_cast<char*>(cp866.data());
  std::size_t in_left = cp866.size();
  while (in_left > 0) {
    char* dst = out;
    std::size_t out_left = sizeof out;
    std::size_t rc = iconv(converter_, &in, &in_left, &dst, &out_left);
    int err = errno;
    text.append(out, static_cast<std::size_t>(dst - out));
    if (rc != static_cast<std::size_t>(-1) || err == E2BIG) continue;
    // A character the charset lacks (and cannot transliterate): one byte of
    // code page 866 is one character.
    text += '?';
    ++in;
    --in_left;
  }
  char* dst = out;
  std::size_t out_left = sizeof out;
  iconv(converter_, nullptr, nullptr, &dst, &out_left);  // back to the initial state
  text.append(out, static_cast<std::size_t>(dst - out));
}

// Appends what makes the terminal show `attr` (no escape sequence off a
// terminal).  Asked at every change of colours: cheap, and right even when
// the output is redirected after the start.
void TerminalConsole::AppendAttr(std::uint8_t attr, std::string& text) {
  // A stop put the terminal's colours back (TerminalRestore).
  if (shown_attr_ != kDefaultAttr && !TerminalColoursNoted()) shown_attr_ = kDefaultAttr;
  if (attr == shown_attr_ || !IsTerminal()) return;
  if (attr != kDefaultAttr) TerminalNoteColours(out_fd_, true);
  text += SgrFor(attr);
  shown_attr_ = attr;
}

// Writes `text` in one piece; once the terminal shows its own colours again
// a stop need not restore them.
void TerminalConsole::EmitText(const std::string& text) {
  Emit(text);
  if (shown_attr_ == kDefaultAttr) TerminalNoteColours(out_fd_, false);
}

std::string& TerminalConsole::ClearedText() {
  text_.clear();
  return text_;
}

void TerminalConsole::Write(std::string_view cp866) {
  if (cp866.empty()) return;
  std::string& text = ClearedText();
  AppendAttr(TextAttr(), text);
  AppendConverted(cp866, text);
  EmitText(text);
}

// The colours, the text, the colours back and the line end in one write: a
// signal that ends the program cannot leave half a line.
void TerminalConsole::WriteLine(std::string_view cp866) {
  std::string& text = ClearedText();
  if (!cp866.empty()) {
    AppendAttr(TextAttr(), text);
    AppendConverted(cp866, text);
  }
  AppendAttr(kDefaultAttr, text);
  text.append(kLineEnd, sizeof kLineEnd - 1);
  EmitText(text);
}

void TerminalConsole::WriteRaw(std::string_view bytes) { Emit(bytes); }

bool TerminalConsole::IsTerminal() const { return isatty(out_fd_) == 1; }

// Keys come from a terminal whose modes the program may change.
bool TerminalConsole::KeysFromTerminal() const {
  return TerminalSaved() && TerminalFd() == in_fd_;
}

void TerminalConsole::EndByBreak() {
  EndProgramSaying(255, out_fd_, out_broken_ ? "" : kBreakText);
}

void TerminalConsole::CheckBreak() {
  if (break_pressed) EndByBreak();
}

// Waits until the input has something to read (data, its end or an error)
// or `timeout_ms` has passed (-1: no limit); false on the timeout.  The
// break key ends the program from here.
bool TerminalConsole::WaitInput(int timeout_ms) {
  for (;;) {
    CheckBreak();
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {break_pipe[0], POLLIN, 0}};
    int n = poll(fds, 2, timeout_ms);
    CheckBreak();
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // let the read report it
    if (n == 0) return false;
    if (fds[1].revents != 0) DrainWakePipe();
    // The screen is drawn again at the waits for a key or a line, not at
    // the short waits for the rest of a sequence.
    if (screen_changed && timeout_ms < 0) {
      screen_changed = 0;
      RunScreenHook();
      RunKeyWaitHook();
      // Drawing may have asked the terminal, and keys typed meanwhile are
      // kept: they are the input now.
      if (key_pos_ < key_len_) return true;
    }
    if (fds[0].revents != 0) return true;
  }
}

// Drops the terminal's late answers from key_buf_[key_pos_, key_len_),
// reading on briefly when one is cut off at the end.
void TerminalConsole::DropLateReplies() {
  if (!late_replies_ || key_pos_ >= key_len_) return;
  std::string keys;
  TermReplies ignored;
  std::string input(key_buf_ + key_pos_, key_len_ - key_pos_);
  std::size_t used = SplitReplies(input, ignored, keys);
  while (used < input.size() && input.size() < kKeyBufSize && WaitInput(kReplyGraceMs)) {
    char more[kKeyBufSize];
    ssize_t n = read(in_fd_, more, kKeyBufSize - input.size());
    if (n <= 0) break;
    input.append(more, static_cast<std::size_t>(n));
    keys.clear();
    used = SplitReplies(input, ignored, keys);
  }
  keys.append(input, used, std::string::npos);  // never completed: keys after all
  key_pos_ = 0;
  key_len_ = std::min(keys.size(), kKeyBufSize);
  keys.copy(key_buf_, key_len_);
}

// Puts `keys` after the keys waiting in key_buf_ (as many as fit).
void TerminalConsole::KeepKeys(std::string_view keys) {
  if (key_pos_ > 0) {
    memmove(key_buf_, key_buf_ + key_pos_, key_len_ - key_pos_);
    key_len_ -= key_pos_;
    key_pos_ = 0;
  }
  std::size_t n = std::min(keys.size(), kKeyBufSize - key_len_);
  memcpy(key_buf_ + key_len_, keys.data(), n);
  key_len_ += n;
}

// One read for ReadKey: all bytes that are there (terminal) or one byte.
long TerminalConsole::ReadKeyBytes(bool terminal) {
  for (;;) {
    WaitInput(-1);
    if (key_pos_ < key_len_) return kKeptKeys;
    ssize_t n = read(in_fd_, key_buf_, terminal ? kKeyBufSize : 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (terminal && n == 1 && key_buf_[0] == '\x1b' && WaitInput(kEscapeGraceMs)) {
      ssize_t more = read(in_fd_, key_buf_ + 1, kKeyBufSize - 1);
      if (more > 0) n += more;
    }
    return n;
  }
}

// Reads a line from a terminal in canonical mode.  Returns the bytes kept,
// or -1 at the end of input before the line began.
long TerminalConsole::ReadTerminalLine(char* buf, std::size_t cap) {
  std::size_t len = 0;
  bool began = false;
  for (;;) {
    WaitInput(-1);
    char chunk[256];
    ssize_t n = read(in_fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return began ? static_cast<long>(len) : -1;
    began = true;
    std::size_t got = static_cast<std::size_t>(n);
    bool ended = chunk[got - 1] == '\n';
    if (ended) --got;
    for (std::size_t i = 0; i < got && len + 1 < cap; ++i) buf[len++] = chunk[i];
    // A short read without LF is a line ended by the end-of-file key.
    if (ended || got < sizeof chunk) return static_cast<long>(len);
  }
}

// Reads a line from a file or a pipe byte by byte, so that nothing after it
// is taken from the input.
long TerminalConsole::ReadStreamLine(char* buf, std::size_t cap) {
  std::size_t len = 0;
  bool began = false;
  for (;;) {
    WaitInput(-1);
    char c;
    ssize_t n = read(in_fd_, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return began ? static_cast<long>(len) : -1;
    began = true;
    if (c == '\n') break;
    if (len + 1 < cap) buf[len++] = c;
  }
  if (len > 0 && buf[len - 1] == '\r') --len;
  return static_cast<long>(len);
}

bool TerminalConsole::ReadKey(char& key) {
  CheckBreak();
  RunKeyWaitHook();
  if (key_pos_ < key_len_) {
    key = key_buf_[key_pos_++];
    return true;
  }
  if (input_ended_) return false;
  bool terminal = KeysFromTerminal();
  if (terminal) TerminalApply(KeyModes());
  in_key_wait_ = true;
  long n = 0;
  do {
    n = ReadKeyBytes(terminal);
    if (n == kKeptKeys) break;
    key_pos_ = 0;
    key_len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (terminal) DropLateReplies();
  } while (n > 0 && key_len_ == 0);  // only answers of the terminal came
  in_key_wait_ = false;
  if (terminal) TerminalApply(RunModes());
  if (n <= 0 && n != kKeptKeys) {
    input_ended_ = true;
    return false;
  }
  key = key_buf_[key_pos_++];
  return true;
}

bool TerminalConsole::KeyPressed() {
  CheckBreak();
  if (key_pos_ < key_len_) return true;
  if (input_ended_ || !KeysFromTerminal()) return false;
  // Typed-ahead bytes become readable only outside canonical mode.
  TerminalApply(KeyModes());
  bool waiting = WaitInput(0);
  if (waiting && late_replies_) {
    // Only what is left after the terminal's answers counts.
    ssize_t n = read(in_fd_, key_buf_, kKeyBufSize);
    key_pos_ = 0;
    key_len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    DropLateReplies();
    waiting = key_len_ > 0;
  }
  TerminalApply(RunModes());
  return waiting;
}

bool TerminalConsole::QueryTerminal(std::string_view request, int timeout_ms,
                                    TermReplies& replies) {
  if (!KeysFromTerminal() || !IsTerminal() || input_ended_ || out_broken_) return false;
  TerminalApply(KeyModes());
  Emit(request);
  std::string input;
  std::string keys;
  std::size_t used = 0;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (replies.attributes || elapsed >= timeout_ms) break;
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {break_pipe[0], POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(timeout_ms - elapsed));
    CheckBreak();
    if (n <= 0) continue;
    if (fds[1].revents != 0) DrainWakePipe();
    if (fds[0].revents == 0) continue;
    char chunk[256];
    ssize_t got = read(in_fd_, chunk, sizeof chunk);
    if (got <= 0) break;
    input.append(chunk, static_cast<std::size_t>(got));
    used += SplitReplies(std::string_view(input).substr(used), replies, keys);
  }
  if (!replies.attributes) late_replies_ = true;
  // A cut-off answer is dropped (a late rest of it is answer-shaped too),
  // but a lone ESC is the Escape key.
  std::string_view left = std::string_view(input).substr(used);
  if (left == "\x1b" || !StartsReply(left)) keys.append(left);
  KeepKeys(keys);
  TerminalApply(in_key_wait_ ? KeyModes() : RunModes());
  return true;
}

std::size_t TerminalConsole::ReadLine(char* buf, std::size_t cap) {
  CheckBreak();
  RunKeyWaitHook();
  key_pos_ = key_len_ = 0;  // leftovers of a key are not part of the line
  long len = -1;
  if (!input_ended_) {
    if (KeysFromTerminal()) {
      TerminalApply(LineModes());
      len = ReadTerminalLine(buf, cap);
      TerminalApply(RunModes());
    } else {
      len = ReadStreamLine(buf, cap);
    }
  }
  if (len < 0) {
    // The restore at the end puts the colours back before the line end.
    input_ended_ = true;
    EndProgramSaying(255, out_fd_, out_broken_ ? "" : kLineEnd);
  }
  if (cap > 0) buf[len] = '\0';
  return static_cast<std::size_t>(len);
}

}  // namespace zeeman
