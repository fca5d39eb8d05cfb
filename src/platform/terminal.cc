// Placeholder until the module is written.
#include "platform/terminal.h"

namespace zeeman {
bool TerminalSave() { return false; }
bool TerminalSaved() { return false; }
const termios& SavedModes() { static termios t{}; return t; }
void TerminalApply(const termios&) {}
void TerminalRestore() {}
void TerminalNoteColours(bool) {}
}  // namespace zeeman
