#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <clocale>

#include "platform/progend.h"
#include "platform/terminal.h"

namespace zeeman {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Output side.
iconv_t converter = kNoConverter;
bool charset_chosen = false;
bool out_broken = false;             // standard output failed; drop output
std::uint8_t text_attr = kDefaultAttr;
std::uint8_t shown_attr = kDefaultAttr;  // the colours the terminal shows now
std::string* capture = nullptr;

// Input side.
constexpr std::size_t kKeyBufSize = 64;
char key_buf[kKeyBufSize];
std::size_t key_pos = 0;
std::size_t key_len = 0;
bool input_ended = false;
KeyWaitHook key_wait_hook = nullptr;
ScreenHook screen_hook = nullptr;
// An answer of the terminal may still come (a query timed out).
bool late_replies = false;
// How long the rest of a late answer may trail its start.
constexpr int kReplyGraceMs = 100;

// How long the rest of an escape sequence may trail its ESC and still count
// as the same key.
constexpr int kEscapeGraceMs = 30;

// The break key.  The handler records it and wakes the poll of a waiting read
// through the pipe; the pipe's ends are non-blocking.
volatile sig_atomic_t break_pressed = 0;
// The screen changed (SIGWINCH, SIGCONT); same pipe.
volatile sig_atomic_t screen_changed = 0;
int break_pipe[2] = {-1, -1};
bool initialised = false;

constexpr char kBreakText[] = "^C\r\n";
constexpr char kLineEnd[] = "\r\n";

void OnBreak(int) {
  int saved_errno = errno;
  break_pressed = 1;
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

void OnResumed() {
  screen_changed = 1;
  Wake();
}

void InstallScreenHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnScreenChange;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  TerminalHandleStop(&OnResumed);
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
  struct sigaction sa {};
  sa.sa_handler = OnBreak;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

// Asked at every change of colours: cheap, and right even when standard
// output is redirected after the start (tests do).
bool OutIsTty() { return isatty(STDOUT_FILENO) == 1; }

// Writes bytes to standard output, whole or not at all once it has failed.
void Emit(const char* p, std::size_t left) {
  while (left > 0 && !out_broken) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
      if (poll(&pfd, 1, -1) < 0 && errno != EINTR) out_broken = true;
    } else {
      out_broken = true;  // EPIPE, EIO, ...: the console is gone
    }
  }
}

void Emit(std::string_view s) { Emit(s.data(), s.size()); }

void EnsureCharset() {
  if (!charset_chosen) SetConsoleCharset("UTF-8");
}

void EmitConverted(std::string_view cp866) {
  EnsureCharset();
  if (converter == kNoConverter) {
    Emit(cp866);
    return;
  }
  char out[1024];
  char* in = const_cast<char*>(cp866.data());
  std::size_t in_left = cp866.size();
  while (in_left > 0) {
    char* dst = out;
    std::size_t out_left = sizeof out;
    std::size_t rc = iconv(converter, &in, &in_left, &dst, &out_left);
    int err = errno;
    Emit(out, static_cast<std::size_t>(dst - out));
    if (rc != static_cast<std::size_t>(-1) || err == E2BIG) continue;
    // A character the charset lacks (and cannot transliterate): one byte of
    // code page 866 is one character.
    Emit("?", 1);
    ++in;
    --in_left;
  }
  char* dst = out;
  std::size_t out_left = sizeof out;
  iconv(converter, nullptr, nullptr, &dst, &out_left);  // back to the initial state
  Emit(out, static_cast<std::size_t>(dst - out));
}

// Makes the terminal show `attr` (no escape sequence off a terminal).
void ShowAttr(std::uint8_t attr) {
  if (attr == shown_attr || !OutIsTty()) return;
  if (attr != kDefaultAttr) TerminalNoteColours(true);
  Emit(SgrFor(attr));
  if (attr == kDefaultAttr) TerminalNoteColours(false);
  shown_attr = attr;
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

// Keys come from a terminal whose modes the program may change.
bool KeysFromTerminal() { return TerminalSaved() && TerminalFd() == STDIN_FILENO; }

[[noreturn]] void EndByBreak() {
  EndProgramSaying(255, STDOUT_FILENO, out_broken ? "" : kBreakText);
}

// Waits until standard input has something to read (data, its end or an
// error) or `timeout_ms` has passed (-1: no limit); false on the timeout.
// The break key ends the program from here.
bool WaitInput(int timeout_ms) {
  for (;;) {
    CheckBreak();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {break_pipe[0], POLLIN, 0}};
    int n = poll(fds, 2, timeout_ms);
    CheckBreak();
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // let the read report it
    if (n == 0) return false;
    if (fds[1].revents != 0) DrainWakePipe();
    if (screen_changed) {
      screen_changed = 0;
      if (screen_hook != nullptr) screen_hook();
      if (key_wait_hook != nullptr) key_wait_hook();
    }
    if (fds[0].revents != 0) return true;
  }
}

// Drops the terminal's late answers from key_buf[key_pos, key_len), reading
// on briefly when one is cut off at the end.
void DropLateReplies() {
  if (!late_replies || key_pos >= key_len) return;
  std::string keys;
  TermReplies ignored;
  std::string input(key_buf + key_pos, key_len - key_pos);
  std::size_t used = SplitReplies(input, ignored, keys);
  while (used < input.size() && input.size() < kKeyBufSize && WaitInput(kReplyGraceMs)) {
    char more[kKeyBufSize];
    ssize_t n = read(STDIN_FILENO, more, kKeyBufSize - input.size());
    if (n <= 0) break;
    input.append(more, static_cast<std::size_t>(n));
    keys.clear();
    used = SplitReplies(input, ignored, keys);
  }
  keys.append(input, used, std::string::npos);  // never completed: keys after all
  key_pos = 0;
  key_len = keys.size();
  keys.copy(key_buf, key_len);
}

// Puts `keys` after the keys waiting in key_buf (as many as fit).
void KeepKeys(std::string_view keys) {
  if (key_pos > 0) {
    memmove(key_buf, key_buf + key_pos, key_len - key_pos);
    key_len -= key_pos;
    key_pos = 0;
  }
  std::size_t n = std::min(keys.size(), kKeyBufSize - key_len);
  memcpy(key_buf + key_len, keys.data(), n);
  key_len += n;
}

// One read for ReadKey: all bytes that are there (terminal) or one byte.
ssize_t ReadKeyBytes(bool terminal) {
  for (;;) {
    WaitInput(-1);
    ssize_t n = read(STDIN_FILENO, key_buf, terminal ? kKeyBufSize : 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (terminal && n == 1 && key_buf[0] == '\x1b' && WaitInput(kEscapeGraceMs)) {
      ssize_t more = read(STDIN_FILENO, key_buf + 1, kKeyBufSize - 1);
      if (more > 0) n += more;
    }
    return n;
  }
}

// Reads a line from a terminal in canonical mode.  Returns the bytes kept,
// or -1 at the end of input before the line began.
long ReadTerminalLine(char* buf, std::size_t cap) {
  std::size_t len = 0;
  bool began = false;
  for (;;) {
    WaitInput(-1);
    char chunk[256];
    ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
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
long ReadStreamLine(char* buf, std::size_t cap) {
  std::size_t len = 0;
  bool began = false;
  for (;;) {
    WaitInput(-1);
    char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return began ? static_cast<long>(len) : -1;
    began = true;
    if (c == '\n') break;
    if (len + 1 < cap) buf[len++] = c;
  }
  if (len > 0 && buf[len - 1] == '\r') --len;
  return static_cast<long>(len);
}

}  // namespace

void ConsoleInit() {
  if (initialised) return;
  initialised = true;
  ProgramStart();
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  if (!SetConsoleCharset(nl_langinfo(CODESET))) SetConsoleCharset("UTF-8");
  InstallBreakHandler();
  if (TerminalSave()) TerminalApply(RunModes());
  InstallScreenHandlers();
}

bool SetConsoleCharset(const char* codeset) {
  const char* target = codeset;
  if (target == nullptr || *target == '\0' || strcmp(target, "ANSI_X3.4-1968") == 0 ||
      strcmp(target, "ASCII") == 0 || strcmp(target, "US-ASCII") == 0) {
    target = "UTF-8";
  }
  char name[128];
  std::size_t n = strlen(target);
  if (n + sizeof "//TRANSLIT" > sizeof name) return false;
  memcpy(name, target, n);
  memcpy(name + n, "//TRANSLIT", sizeof "//TRANSLIT");
  iconv_t cd = iconv_open(name, "CP866");
  if (cd == kNoConverter) cd = iconv_open(target, "CP866");
  if (cd == kNoConverter) return false;
  if (converter != kNoConverter) iconv_close(converter);
  converter = cd;
  charset_chosen = true;
  return true;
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

void ConsoleWrite(std::string_view cp866) {
  if (capture != nullptr) {
    capture->append(cp866);
    return;
  }
  if (cp866.empty()) return;
  ShowAttr(text_attr);
  EmitConverted(cp866);
}

void ConsoleWriteLine(std::string_view cp866) {
  if (capture != nullptr) {
    capture->append(cp866);
    capture->append(kLineEnd);
    return;
  }
  ConsoleWrite(cp866);
  ShowAttr(kDefaultAttr);
  Emit(kLineEnd, sizeof kLineEnd - 1);
}

void ConsoleWriteRaw(std::string_view bytes) {
  if (capture != nullptr) {
    capture->append(bytes);
    return;
  }
  Emit(bytes);
}

std::uint8_t TextAttr() { return text_attr; }

void SetTextAttr(std::uint8_t attr) { text_attr = attr; }

bool ConsoleIsTerminal() { return OutIsTty(); }

bool ReadKey(char& key) {
  CheckBreak();
  if (key_wait_hook != nullptr) key_wait_hook();
  if (key_pos < key_len) {
    key = key_buf[key_pos++];
    return true;
  }
  if (input_ended) return false;
  bool terminal = KeysFromTerminal();
  if (terminal) TerminalApply(KeyModes());
  ssize_t n = 0;
  do {
    n = ReadKeyBytes(terminal);
    key_pos = 0;
    key_len = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (terminal) DropLateReplies();
  } while (n > 0 && key_len == 0);  // only answers of the terminal came
  if (terminal) TerminalApply(RunModes());
  if (n <= 0) {
    input_ended = true;
    return false;
  }
  key_pos = 1;
  key = key_buf[0];
  return true;
}

bool KeyPressed() {
  CheckBreak();
  if (key_pos < key_len) return true;
  if (input_ended || !KeysFromTerminal()) return false;
  // Typed-ahead bytes become readable only outside canonical mode.
  TerminalApply(KeyModes());
  bool waiting = WaitInput(0);
  if (waiting && late_replies) {
    // Only what is left after the terminal's answers counts.
    ssize_t n = read(STDIN_FILENO, key_buf, kKeyBufSize);
    key_pos = 0;
    key_len = n > 0 ? static_cast<std::size_t>(n) : 0;
    DropLateReplies();
    waiting = key_len > 0;
  }
  TerminalApply(RunModes());
  return waiting;
}

bool QueryTerminal(std::string_view request, int timeout_ms, TermReplies& replies) {
  if (!KeysFromTerminal() || !OutIsTty() || input_ended) return false;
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
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {break_pipe[0], POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(timeout_ms - elapsed));
    CheckBreak();
    if (n <= 0) continue;
    if (fds[1].revents != 0) DrainWakePipe();
    if (fds[0].revents == 0) continue;
    char chunk[256];
    ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) break;
    input.append(chunk, static_cast<std::size_t>(got));
    used += SplitReplies(std::string_view(input).substr(used), replies, keys);
  }
  if (!replies.attributes) late_replies = true;
  // A cut-off answer is dropped; a late rest of it is answer-shaped too.
  if (used < input.size() && !StartsReply(std::string_view(input).substr(used))) {
    keys.append(input, used, std::string::npos);
  }
  KeepKeys(keys);
  TerminalApply(RunModes());
  return true;
}

void SetScreenHook(ScreenHook hook) { screen_hook = hook; }

std::size_t ReadConsoleLine(char* buf, std::size_t cap) {
  CheckBreak();
  if (key_wait_hook != nullptr) key_wait_hook();
  key_pos = key_len = 0;  // leftovers of a key are not part of the line
  long len = -1;
  if (!input_ended) {
    if (KeysFromTerminal()) {
      TerminalApply(LineModes());
      len = ReadTerminalLine(buf, cap);
      TerminalApply(RunModes());
    } else {
      len = ReadStreamLine(buf, cap);
    }
  }
  if (len < 0) {
    input_ended = true;
    ShowAttr(kDefaultAttr);
    EndProgramSaying(255, STDOUT_FILENO, out_broken ? "" : kLineEnd);
  }
  if (cap > 0) buf[len] = '\0';
  return static_cast<std::size_t>(len);
}

void CheckBreak() {
  if (break_pressed) EndByBreak();
}

void SetKeyWaitHook(KeyWaitHook hook) { key_wait_hook = hook; }

void SetConsoleCapture(std::string* sink) { capture = sink; }

std::string* ConsoleCapture() { return capture; }

}  // namespace zeeman
