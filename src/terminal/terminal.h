// The one owner of the terminal's modes.
//
// TerminalSave records the modes of the terminal before anything changes
// them: standard input's, or, where standard input is not a terminal (input
// from a file or a pipe), those of standard output or standard error, so that
// the terminal the user types Ctrl-C on is still the one that is restored.
// TerminalRestore puts them back and resets the text colours; it is idempotent
// and async-signal-safe, so it can run at every end of the program, from
// signal handlers too.
#pragma once

#include <termios.h>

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

// Applies `modes` to the saved terminal at once (no-op without a terminal).
void TerminalApply(const termios& modes);

// Restores the saved modes and, when colours were changed, writes an SGR
// reset to standard output.  Safe to call twice and from a signal handler.
void TerminalRestore();

// The hooks of the stop and continue handlers (os/hook.h) are
// async-signal-safe ones only.  They are held process-wide, as the modes
// are: the handlers have nothing else to start from.  `*hook` must stay as
// it is while it is installed.

// Called on SIGTSTP before the saved modes are restored (the graphics screen
// puts the text screen back); nullptr for none.
void SetTerminalLeaveHook(const Hook* hook);

// The leave hook installed now (nullptr for none).
const Hook* TerminalLeaveHook();

// Installs the handlers of SIGTSTP and SIGCONT (a SIGTSTP ignored at the start
// stays ignored).  `resumed` (nullptr for none) runs from the SIGCONT handler
// after the modes are applied again.
void TerminalHandleStop(const Hook* resumed);

// Marks that an SGR attribute other than the default is active, so that the
// restore writes a reset.
void TerminalNoteColours(bool changed);

// True while colours other than the default are marked (a restore clears
// the mark).
bool TerminalColoursNoted();

}  // namespace zeeman
