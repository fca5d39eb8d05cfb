// The one owner of the terminal's modes.
//
// TerminalSave records the modes of standard input (when it is a terminal)
// before anything changes them.  TerminalRestore puts them back and resets
// the text colours; it is idempotent and async-signal-safe, so it can run at
// every end of the program, from signal handlers too.
#pragma once

#include <termios.h>

namespace zeeman {

// Saves the modes; returns false when standard input is not a terminal.
bool TerminalSave();

// True after a successful TerminalSave.
bool TerminalSaved();

// The modes saved at the start (valid when TerminalSaved()).
const termios& SavedModes();

// Applies `modes` to standard input (no-op without a terminal).
void TerminalApply(const termios& modes);

// Restores the saved modes and, when colours were changed, writes an SGR
// reset to standard output.  Safe to call twice and from a signal handler.
void TerminalRestore();

// Marks that an SGR attribute other than the default is active, so that the
// restore writes a reset.
void TerminalNoteColours(bool changed);

}  // namespace zeeman
