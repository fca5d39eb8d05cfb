// A console in memory, for tests and fuzz targets.
//
// Text goes to `out` as it is given (code page 866 bytes, raw bytes
// unchanged, CR LF line ends, no escape sequences); `attrs` holds, for every
// WriteLine, the attribute its text was written with.  Keys come from
// `keys`, one burst per entry: the first byte of a burst is the key and the
// rest waits for the next ReadKey (as a cursor key's sequence does); an
// empty burst, or no burst left, is the end of input for ReadKey from then
// on.  A line read takes a whole entry (an empty one is an empty line); with
// none left, or after the end of input, it ends the program like the end of
// a terminal's input.  The
// break key is `break_pending`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace zeeman {

class MemoryConsole final : public Console {
 public:
  std::string out;
  std::vector<std::uint8_t> attrs;
  std::deque<std::string> keys;
  bool terminal = false;
  bool break_pending = false;

  void Write(std::string_view cp866) override { out.append(cp866); }
  void WriteLine(std::string_view cp866) override;
  void WriteRaw(std::string_view bytes) override { out.append(bytes); }
  bool IsTerminal() const override { return terminal; }
  bool ReadKey(char& key) override;
  bool KeyPressed() override;
  std::size_t ReadLine(char* buf, std::size_t cap) override;
  // Ends the program with exit code 255 after "^C" and a line end in `out`
  // when `break_pending` is set.
  void CheckBreak() override;

  // The lines written so far, without their line ends.
  std::vector<std::string> Lines() const;

 private:
  std::string pending_;  // the rest of the last burst
  bool ended_ = false;
};

}  // namespace zeeman
