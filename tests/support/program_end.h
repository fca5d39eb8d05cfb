// Observing a program end from a test.
//
// Code that ends the program (EndProgram, EndPasses) runs inside a gtest
// death test on a MemoryConsole; there CaptureUntilEnd registers an exit hook
// that writes the console's output, and a note of the test's own, to a file,
// which the test reads back after the child has ended.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "terminal/memory_console.h"
#include "os/progend.h"
#include "support/testing.h"

namespace zeeman {

class ProgramEnd {
 public:
  ProgramEnd() {
    char name[] = "/tmp/zeeman-end-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
  }
  ~ProgramEnd() { std::remove(path_.c_str()); }

  // In the child: at the end write `console.out`, then "|", then note() if
  // one is given, to the file.  `console` must live until the program ends.
  void CaptureUntilEnd(const MemoryConsole& console, std::string (*note)() = nullptr) {
    State().path = path_;
    State().note = note;
    State().console = &console;
    static const Hook kWriteAtEnd{&WriteAtEnd};
    SetExitProc(&kWriteAtEnd);
  }

  // In the parent: what the child wrote.
  std::string Read() const { return ReadFile(path_).value_or(""); }

 private:
  struct Shared {
    std::string path;
    const MemoryConsole* console = nullptr;
    std::string (*note)() = nullptr;
  };
  static Shared& State() {
    static Shared shared;
    return shared;
  }
  static void WriteAtEnd(void*) {
    SetExitProc(nullptr);
    std::string text = State().console->out + "|";
    if (State().note != nullptr) text += State().note();
    int fd = open(State().path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t written = write(fd, text.data(), text.size());
    close(fd);
  }

  std::string path_;
};

}  // namespace zeeman
