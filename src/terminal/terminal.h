// The one owner of the terminal's state.
//
// Whatever the program changes on the terminal is reported here, before the
// change reaches the terminal:
//   - its modes: TerminalSave records them as the user had them, before
//     anything changes them; TerminalApply sets those of the moment (the
//     console's run, key and line modes);
//   - the text colours (TerminalNoteColours: the console selected some other
//     than the terminal's own);
//   - the graphics screen (TerminalNoteScreen: the graphics device entered
//     the alternate screen, hid the cursor, switched the auto margins off,
//     writes an image), each change with the bytes that undo it, since only
//     the device knows the terminal's description.
// TerminalRestore puts all of it back, the screen first, then the colours,
// then the modes.  It is the one restore of the program: the final exit hook
// (os/progend.h) runs it at every end (EndProgram, the end signals SIGTERM,
// SIGHUP and SIGQUIT, the break key), and the stop handler runs it before the
// process stops (SIGTSTP).  It is idempotent and async-signal-safe.
//
// The modes saved are standard input's, or, where standard input is not a
// terminal (input from a file or a pipe), those of standard output or
// standard error, so that the terminal the user types Ctrl-C on is still the
// one that is restored.  The state is the process's, as the terminal is: the
// signal handlers have nothing else to start from.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

#include "os/hook.h"

namespace zeeman {

// Saves the modes once (later calls keep the first record); returns false
// when none of the three standard descriptors is a terminal.
bool TerminalSave();

// True after a successful TerminalSave.
bool TerminalSaved();

// The descriptor whose modes were saved (-1 before a successful save).
int TerminalFd();

// The modes saved at the start (valid when TerminalSaved()).
const termios& SavedModes();

// Applies `modes` to the saved terminal at once (no-op without a terminal);
// a return from a stop applies them again.
void TerminalApply(const termios& modes);

// Puts back everything reported: leaves the graphics screen
// (TerminalLeaveScreen), writes an SGR reset where colours were noted, and
// restores the saved modes.  Each mark is cleared as it is undone, so a
// second restore writes nothing.  Safe to call twice and from a signal
// handler.
void TerminalRestore();

// Marks whether an SGR attribute other than the default is active on the
// terminal written through `fd`, so that the restore writes a reset there.
void TerminalNoteColours(int fd, bool changed);

// True while colours other than the default are marked (a restore clears
// the mark: the console then selects its colours again).
bool TerminalColoursNoted();

// What the graphics screen changed on the terminal, each change as the bytes
// that undo it (empty: not changed).  The restore writes them in this order.
struct ScreenChange {
  // An image is shown or being written: the string terminator that closes
  // an image's escape string cut off by an end (it does nothing outside
  // one), and the command that deletes a kitty image.
  std::string_view image;
  // The auto margins were switched off: the bytes that switch them on.
  std::string_view margins;
  // The cursor was hidden: the bytes that show it.
  std::string_view cursor;
  // The alternate screen was entered: the bytes that leave it (without one,
  // those that clear the screen the picture was drawn on).
  std::string_view screen;
};

// The most bytes a ScreenChange may hold in all; more is cut.
inline constexpr std::size_t kMaxScreenUndo = 512;

// Notes that the graphics screen on the terminal written through `fd` is
// shown with `change`, or is about to be: the device reports it before its
// first byte.  There is one screen: a later note replaces the earlier one.
// A restore from a signal handler finds the note before or after, whole.
void TerminalNoteScreen(int fd, const ScreenChange& change);

// The screen shown was changed (another kind of picture): `change` is its
// undo from now on.  Nothing when no screen is shown (a stop left it while
// the device was busy drawing): it stays left.
void TerminalChangeScreen(int fd, const ScreenChange& change);

// Leaves the graphics screen: writes the noted undo and clears the note;
// nothing when none is noted.  The graphics device's own way out of
// graphics mode; part of TerminalRestore.  Async-signal-safe.
void TerminalLeaveScreen();

// True while a noted graphics screen is shown (neither left nor put back by
// a restore, as a stop does): the device then enters again to draw.
bool TerminalScreenShown();

// Installs the handlers of SIGTSTP and SIGCONT (a SIGTSTP ignored at the start
// stays ignored).  The stop handler runs TerminalRestore and stops the
// process; the continue handler applies the modes of the moment again and
// then runs `resumed` (nullptr for none; async-signal-safe, `*resumed` kept
// while installed).
void TerminalHandleStop(const Hook* resumed);

}  // namespace zeeman
