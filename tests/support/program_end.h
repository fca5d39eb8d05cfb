// Observing a program end from a test.
//
// Code that ends the program (EndProgram, FatalMessage) runs inside a gtest
// death test; there CaptureUntilEnd captures the console and registers an
// exit hook that writes what was captured, and a note of the test's own, to a
// file, which the test reads back after the child has ended.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/progend.h"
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

  // In the child: capture the console from now on; at the end write the
  // capture, then "|", then note() if one is given, to the file.
  void CaptureUntilEnd(std::string (*note)() = nullptr) {
    State().path = path_;
    State().note = note;
    State().console.clear();
    SetConsoleCapture(&State().console);
    SetExitProc(&WriteAtEnd);
  }

  // In the parent: what the child wrote.
  std::string Read() const { return ReadFile(path_).value_or(""); }

 private:
  struct Shared {
    std::string path;
    std::string console;
    std::string (*note)() = nullptr;
  };
  static Shared& State() {
    static Shared shared;
    return shared;
  }
  static void WriteAtEnd() {
    SetExitProc(nullptr);
    std::string text = State().console + "|";
    if (State().note != nullptr) text += State().note();
    int fd = open(State().path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t written = write(fd, text.data(), text.size());
    close(fd);
  }

  std::string path_;
};

}  // namespace zeeman
