/*
 * Replays scripted input: ReadKey hands out a burst byte by byte through pending_, ReadLine takes
 * a whole entry, and both check for the break key before the key wait hook runs.
 */
#include "terminal/memory_console.h"

#include "os/progend.h"

namespace zeeman {

void MemoryConsole::WriteLine(std::string_view cp866) {
  attrs.push_back(TextAttr());
  out.append(cp866);
  out.append("\r\n");
}

bool MemoryConsole::ReadKey(char& key) {
  CheckBreak();
  RunKeyWaitHook();
  if (pending_.empty()) {
    if (ended_ || keys.empty()) return false;
    pending_ = keys.front();
    keys.pop_front();
    if (pending_.empty()) {  // an empty burst is the end of input, for good
      ended_ = true;
      return false;
    }
  }
  key = pending_.front();
  pending_.erase(0, 1);
  return true;
}

bool MemoryConsole::KeyPressed() {
  CheckBreak();
  // Bursts still in keys do not count: with "ab" queued this turns true only after ReadKey has
  // returned 'a'.
  return !pending_.empty();
}

std::size_t MemoryConsole::ReadLine(char* buf, std::size_t cap) {
  CheckBreak();
  RunKeyWaitHook();
  pending_.clear();
  if (ended_ || keys.empty()) {
    ended_ = true;
    out.append("\r\n");
    EndProgram(255);
  }
  std::string line = keys.front();
  keys.pop_front();
  std::size_t len = 0;
  for (char c : line) {
    // One place stays for the NUL: cap 4 keeps 3 bytes, cap 0 writes nothing.
    if (len + 1 >= cap) break;
    buf[len++] = c;
  }
  if (cap > 0) buf[len] = '\0';
  return len;
}

void MemoryConsole::CheckBreak() {
  if (!break_pending) return;
  out.append("^C\r\n");
  EndProgram(255);
}

std::vector<std::string> MemoryConsole::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = out.find("\r\n", start);
    // Text after the last CR LF is left out: "a\r\nb" gives only "a".
    if (end == std::string::npos) break;
    lines.push_back(out.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace zeeman
