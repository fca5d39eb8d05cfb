// The console: the text screen and the keyboard, as one object.
//
// Console is the interface the program talks to: it writes code page 866
// text with a text attribute (foreground in bits 0-3, background in bits
// 4-6, blink in bit 7), reads keys and edited lines, and notices the break
// key.  TerminalConsole is the real one (standard output and input of the
// process); MemoryConsole (terminal/memory_console.h) keeps its output in
// memory and takes its keys from a list, for tests.
//
// TerminalConsole converts text with iconv to the charset of the user's
// locale and maps attributes to ECMA-48 SGR colours; the attribute found at
// the start stands for the terminal's own colours.  When standard output is
// not a terminal no escape sequence is written at all.  A locale whose
// charset is plain ASCII gets plain ASCII: the program's texts go through
// the fixed transliteration of text/translit.h, and no byte above 0x7F
// is written (an 8-bit terminal would take 0x80-0x9F for control functions).
//
// The break key also ends the program in a blocked open, read or write of a
// file (files/fileio.h) or of the console's output.
//
// The break key is the terminal's interrupt (Ctrl-C, SIGINT).  It is noticed
// at every key wait and line read and at every CheckBreak: the program's
// termination hooks run (so a graphics screen is left first), the console
// writes "^C" and a line end, and the program ends with exit code 255.  A
// SIGINT that was ignored when the process started stays ignored.
//
// The console reports the modes it sets and the colours it selects to the
// terminal's owner (terminal/terminal.h) and undoes neither itself: the
// owner's restore puts them back at every end (before the break key's "^C")
// and at a stop (Ctrl-Z), before the process stops; after it continues, a
// key wait or line read goes on in its own modes, the colours are selected
// again, and the screen hook redraws.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/hook.h"
#include "terminal/term_reply.h"

namespace zeeman {

// Attribute that stands for the terminal's default colours (the start value).
inline constexpr std::uint8_t kDefaultAttr = 0x07;
// Bright white on red.
inline constexpr std::uint8_t kFatalAttr = 0x4F;

class Console {
 public:
  virtual ~Console() = default;

  // Output side.  Write puts code page 866 text at the cursor with the
  // current attribute; WriteLine adds a line end (CR LF), itself in the
  // default colours so that a line that scrolls the screen does not paint the
  // new line with the text's background.  WriteRaw writes bytes that are
  // already in the terminal's charset (drawing characters, escape sequences).
  virtual void Write(std::string_view cp866) = 0;
  virtual void WriteLine(std::string_view cp866) = 0;
  virtual void WriteRaw(std::string_view bytes) = 0;
  // True when the output is a terminal (escape sequences allowed).
  virtual bool IsTerminal() const = 0;
  // True when only ASCII reaches the screen: text echoed from the input is
  // then to show '?' for its other bytes (MaskNonAscii, text/translit.h).
  virtual bool AsciiOnly() const { return false; }

  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t attr) { attr_ = attr; }

  // Input side.  ReadKey waits for one key without echo; the bytes that
  // arrived with it (a cursor key's escape sequence) wait for the next
  // ReadKey.  False at the end of input (and at every call after it).
  virtual bool ReadKey(char& key) = 0;
  // True when a further key is already waiting.
  virtual bool KeyPressed() = 0;
  // Reads one edited, echoed line ended by Enter, without the line end; at
  // most cap - 1 bytes are kept (NUL-terminated), the rest is dropped.
  // Returns the length.  End of input before the line began ends the program
  // like the break key, after a line end on the console.
  virtual std::size_t ReadLine(char* buf, std::size_t cap) = 0;
  // Ends the program like the break key if it was pressed since the last
  // check.
  virtual void CheckBreak() = 0;

  // Sends `request` to the terminal and reads its answers (console/
  // term_reply.h) without echo until the device attributes answer has come
  // or `timeout_ms` has passed.  Keys typed meanwhile stay for the next
  // ReadKey.  When the time runs out first, answers that arrive later are
  // recognised at the key waits and dropped, never taken as keys.  False
  // (and nothing sent) when input and output are not the one terminal.
  virtual bool QueryTerminal(std::string_view request, int timeout_ms, TermReplies& replies) {
    (void)request;
    (void)timeout_ms;
    (void)replies;
    return false;
  }

  // The console's hooks (os/hook.h), kept as copies; Hook{} removes one.
  // They run in the program's own flow, never from a signal handler.  The
  // key wait hook runs before every key wait and line read (the graphics
  // screen flushes its drawing there).  The screen hook runs at a key wait
  // or line read after the screen changed under the program (its size,
  // SIGWINCH; a return from a stop, SIGCONT), before the key wait hook: the
  // picture on the screen is drawn again there.
  void SetKeyWaitHook(Hook hook) { key_wait_hook_ = hook; }
  void SetScreenHook(Hook hook) { screen_hook_ = hook; }

 protected:
  void RunKeyWaitHook() { key_wait_hook_.Run(); }
  void RunScreenHook() { screen_hook_.Run(); }

 private:
  std::uint8_t attr_ = kDefaultAttr;
  Hook key_wait_hook_;
  Hook screen_hook_;
};

// Ends the program like the break key (hooks, "^C" on standard output, exit
// code 255) when it was pressed; nothing otherwise.  The InterruptHook
// (os/writeall.h) of writers that have no console at hand.
void EndIfBreakPressed();

// The ECMA-48 SGR sequence that selects `attr`: "\x1b[0m" for kDefaultAttr,
// otherwise "\x1b[0;<fg>;<bg>m" (";5" added for blink) with the PC colours
// 0-7 as black, blue, green, cyan, red, magenta, brown, light grey mapped to
// their ANSI numbers and 8-15 to the bright ones (90-97).
std::string SgrFor(std::uint8_t attr);

// The console of the process: text to descriptor `out_fd`, keys and lines
// from `in_fd` (standard output and input unless a test says otherwise).
class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(int in_fd = 0, int out_fd = 1);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Starts the process for the program (ProgramStart, os/progend.h),
  // sets the locale from the environment (numbers keep the C locale), takes
  // the locale's charset, saves the terminal's modes, switches off the
  // terminal's own ^C echo for the run and installs the break key's handler.
  // Once per process; the real console calls it first thing.
  void Start();

  // Converts text to `codeset` (a name from nl_langinfo(CODESET)) from now
  // on; plain ASCII ("ANSI_X3.4-1968", "ASCII", "US-ASCII", or none) means
  // the transliteration to ASCII.  Characters another charset lacks are
  // transliterated by iconv or shown as '?'.  False when iconv cannot
  // convert to it; the previous charset then stays.  Until it is called the
  // console writes UTF-8.
  bool SetCharset(const char* codeset);

  void Write(std::string_view cp866) override;
  void WriteLine(std::string_view cp866) override;
  void WriteRaw(std::string_view bytes) override;
  bool IsTerminal() const override;
  bool AsciiOnly() const override { return ascii_; }
  bool ReadKey(char& key) override;
  bool KeyPressed() override;
  std::size_t ReadLine(char* buf, std::size_t cap) override;
  void CheckBreak() override;
  bool QueryTerminal(std::string_view request, int timeout_ms, TermReplies& replies) override;

 private:
  void Emit(const char* p, std::size_t n);
  void Emit(std::string_view s) { Emit(s.data(), s.size()); }
  void AppendConverted(std::string_view cp866, std::string& text);
  void AppendAttr(std::uint8_t attr, std::string& text);
  void EmitText(const std::string& text);
  std::string& ClearedText();
  bool KeysFromTerminal() const;
  [[noreturn]] void EndByBreak();
  bool WaitInput(int timeout_ms);
  long ReadKeyBytes(bool terminal);
  long ReadTerminalLine(char* buf, std::size_t cap);
  long ReadStreamLine(char* buf, std::size_t cap);
  void DropLateReplies();
  void KeepKeys(std::string_view keys);

  static constexpr std::size_t kKeyBufSize = 64;
  // ReadKeyBytes: keys were kept in key_buf_ while it waited.
  static constexpr long kKeptKeys = -2;

  int in_fd_, out_fd_;
  iconv_t converter_;
  bool ascii_ = false;  // plain ASCII out, by the fixed table
  bool out_broken_ = false;  // the output failed (a closed pipe): drop it
  std::string text_;  // the bytes of one Write or WriteLine, sent in one piece
  std::uint8_t shown_attr_ = kDefaultAttr;  // the colours the terminal shows
  char key_buf_[kKeyBufSize];
  std::size_t key_pos_ = 0, key_len_ = 0;
  bool input_ended_ = false;
  bool late_replies_ = false;  // an answer of the terminal may still come
  bool in_key_wait_ = false;   // ReadKey is waiting (its modes are the key modes)
};

}  // namespace zeeman
