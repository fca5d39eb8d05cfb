// Placeholder until the module is written.
#include "platform/textfile.h"

namespace zeeman {
int OpenTextRead(TextFile&, const char*) { return 2; }
int OpenTextWrite(TextFile&, const char*) { return 2; }
void ReadLine(TextFile&, TextLine& l) { l.len = 0; }
bool AtEof(TextFile&) { return true; }
void Write(TextFile&, std::string_view) {}
void WriteLn(TextFile&) {}
void CloseText(TextFile&) {}
}  // namespace zeeman
