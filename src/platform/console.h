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
// at every key wait and line read and at every CheckBreak: the program's
// termination hooks run (so a graphics screen is left first), the console
// writes "^C" and a line end, and the program ends with exit code 255.  A
// SIGINT that was ignored when the process started stays ignored.
//
// A stop (Ctrl-Z) puts the terminal back as the user had it before the
// process stops (platform/terminal.h); after it continues, a key wait or
// line read goes on in its own modes, and the screen hook redraws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/term_reply.h"

namespace zeeman {

// Attribute that stands for the terminal's default colours (the start value).
inline constexpr std::uint8_t kDefaultAttr = 0x07;
// Bright white on red.
inline constexpr std::uint8_t kFatalAttr = 0x4F;

// Starts the process (ProgramStart, platform/progend.h), sets the locale from
// the environment (numbers keep the C locale), opens the charset converter,
// saves the terminal's modes, switches off the terminal's own ^C echo for the
// run and installs the break key's handler.  Call once, first thing; later
// calls do nothing.
void ConsoleInit();

// Converts console text to `codeset` (a name from nl_langinfo(CODESET)) from
// now on; plain ASCII ("ANSI_X3.4-1968") means UTF-8.  Characters the charset
// lacks are transliterated or shown as '?'.  Returns false when iconv cannot
// convert to it; the previous charset then stays.  ConsoleInit calls it with
// the locale's codeset.
bool SetConsoleCharset(const char* codeset);

// The ECMA-48 SGR sequence that selects `attr`: "\x1b[0m" for kDefaultAttr,
// otherwise "\x1b[0;<fg>;<bg>m" (";5" added for blink) with the PC colours
// 0-7 as black, blue, green, cyan, red, magenta, brown, light grey mapped to
// their ANSI numbers and 8-15 to the bright ones (90-97).
std::string SgrFor(std::uint8_t attr);

// Writes code page 866 text at the cursor with the current attribute.  The
// text goes straight to standard output (write(2), converted per call); when
// standard output fails (a closed pipe), console output is dropped from then
// on and the program goes on.
void ConsoleWrite(std::string_view cp866);
// ConsoleWrite(text), then a line end (CR LF).  The line end itself is
// written in the terminal's default colours, so a line that scrolls the
// screen does not paint the new line with the text's background.
void ConsoleWriteLine(std::string_view cp866);

// Writes bytes unchanged (already in the terminal's charset, e.g. drawing
// characters and escape sequences of the graphics screen).
void ConsoleWriteRaw(std::string_view bytes);

std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);

// True when standard output is a terminal (escape sequences allowed).
bool ConsoleIsTerminal();

// Waits for one key and returns it in `key`.  Without echo, non-canonical for
// the duration of the read only.  All bytes that arrived together are taken,
// the first is the key and the rest wait for the next ReadKey (so a cursor
// key's escape sequence reads as one key and its tail).  When standard input
// is not a terminal exactly one byte is read.  Returns false at once at the
// end of input (and at every call after it).  The break key ends the program.
bool ReadKey(char& key);

// True when a further key is already waiting: bytes that arrived with the
// last key, such as the rest of a cursor key's escape sequence, or keys typed
// since.  Input that is not a terminal has no keys typed ahead: false.
bool KeyPressed();

// Reads one line, canonical and echoed, ended by Enter; the line end is not
// stored and the bytes are kept as typed (no charset conversion).  At most
// cap - 1 bytes are kept in `buf` (NUL-terminated; the rest of a longer line
// is dropped); returns the length.  Input that is not a terminal is read one
// byte at a time up to LF (a CR before it is dropped).  End of input before
// any byte of the line ends the program like the break key, exit code 255,
// after a line end on the console.
std::size_t ReadConsoleLine(char* buf, std::size_t cap);

// Ends the program like the break key if it was pressed since the last check.
void CheckBreak();

// Called before every key wait and line read (the graphics screen flushes its
// drawing there); nullptr for none.
using KeyWaitHook = void (*)();
void SetKeyWaitHook(KeyWaitHook hook);

// Sends `request` to the terminal and reads its answers (platform/
// term_reply.h) without echo until the device attributes answer has come or
// `timeout_ms` has passed.  Keys typed meanwhile stay for the next ReadKey.
// When the time runs out first, answers that arrive later are recognised at
// the key waits and dropped, never taken as keys.  False (and nothing sent)
// when standard input and output are not the one terminal.
bool QueryTerminal(std::string_view request, int timeout_ms, TermReplies& replies);

// Called at a key wait or line read after the screen changed under the
// program (its size, SIGWINCH; a return from a stop, SIGCONT), before the
// key wait hook; nullptr for none.  The graphics screen draws itself again
// there.
using ScreenHook = void (*)();
void SetScreenHook(ScreenHook hook);

// Captures console text for tests: while set, ConsoleWrite and
// ConsoleWriteLine append the code page 866 bytes (no conversion, no escape
// sequences) and ConsoleWriteRaw its bytes to *sink instead of writing them.
// nullptr restores normal output.  ConsoleCapture is the sink now set (or
// nullptr), so that a capture can be set for a while and the one before it
// restored.
void SetConsoleCapture(std::string* sink);
std::string* ConsoleCapture();

}  // namespace zeeman
