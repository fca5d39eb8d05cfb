// Placeholder until the module is written.
#include "platform/console.h"
#include <string>

namespace zeeman {
void ConsoleInit() {}
void ConsoleWrite(std::string_view) {}
void ConsoleWriteLine(std::string_view) {}
void ConsoleWriteRaw(std::string_view) {}
std::uint8_t TextAttr() { return kDefaultAttr; }
void SetTextAttr(std::uint8_t) {}
bool ConsoleIsTerminal() { return false; }
bool ReadKey(char&) { return false; }
bool KeyPressed() { return false; }
std::size_t ReadConsoleLine(char*, std::size_t) { return 0; }
void CheckBreak() {}
void SetKeyWaitHook(KeyWaitHook) {}
void SetConsoleCapture(std::string*) {}
}  // namespace zeeman
