// The console: standard output for text, standard input for keys and lines.
//
// Texts arrive in code page 866 and are converted with iconv to the charset of
// the user's locale (UTF-8 where the locale is plain ASCII) before they are
// written.  The text attribute (foreground in bits 0-3, background in bits
// 4-6, blink in bit 7) maps to ECMA-48 SGR colours; the attribute found at the
// start stands for the terminal's own colours.  When standard output is not a
// terminal no escape sequence is written at all.
//
// The break key is the terminal's interrupt (Ctrl-C, SIGINT).  It is noticed
// at every key wait and line read and at every CheckBreak: the console then
// writes "^C" and a line end, and the program ends with exit code 255 after
// its termination hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeeman {

// Attribute that stands for the terminal's default colours (the start value).
inline constexpr std::uint8_t kDefaultAttr = 0x07;
// Bright white on red.
inline constexpr std::uint8_t kFatalAttr = 0x4F;

// Sets the locale from the environment, opens the charset converter, saves
// the terminal's modes, switches off the terminal's own ^C echo and installs
// the signal handlers.  Call once, first thing.
void ConsoleInit();

// Writes code page 866 text at the cursor with the current attribute.
void ConsoleWrite(std::string_view cp866);
// ConsoleWrite(text), then a line end (CR LF).
void ConsoleWriteLine(std::string_view cp866);

// Writes bytes unchanged (already in the terminal's charset, e.g. drawing
// characters and escape sequences of the graphics screen).
void ConsoleWriteRaw(std::string_view bytes);

std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);

// True when standard output is a terminal (escape sequences allowed).
bool ConsoleIsTerminal();

// Waits for one key and returns it in `key`.  Without echo, non-canonical for
// the duration of the read only.  Returns false at once at the end of input.
// The break key ends the program.
bool ReadKey(char& key);

// True when a further key is already waiting (bytes that arrived with the
// last key, such as the rest of a cursor key's escape sequence, count).
bool KeyPressed();

// Reads one line, canonical and echoed, ended by Enter; the line end is not
// stored.  At most cap - 1 bytes are kept in `buf` (NUL-terminated); returns
// the length.  End of input ends the program like the break key.
std::size_t ReadConsoleLine(char* buf, std::size_t cap);

// Ends the program like the break key if it was pressed since the last check.
void CheckBreak();

// Called before every key wait and line read (the graphics screen flushes its
// drawing there); nullptr for none.
using KeyWaitHook = void (*)();
void SetKeyWaitHook(KeyWaitHook hook);

// Captures console text for tests: while set, ConsoleWrite* append the code
// page 866 bytes (no conversion, no escape sequences) to *sink instead of
// writing them.  nullptr restores normal output.
void SetConsoleCapture(std::string* sink);

}  // namespace zeeman
