// Standard input from given bytes for one scope (the console reads keys and
// lines from file descriptor 0).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zeeman {

class StdinFrom {
 public:
  explicit StdinFrom(const std::string& bytes) {
    char name[] = "/tmp/zeeman-stdin-XXXXXX";
    int fd = mkstemp(name);
    [[maybe_unused]] ssize_t written = write(fd, bytes.data(), bytes.size());
    lseek(fd, 0, SEEK_SET);
    std::remove(name);
    saved_ = dup(0);
    dup2(fd, 0);
    close(fd);
  }
  ~StdinFrom() {
    dup2(saved_, 0);
    close(saved_);
  }
  StdinFrom(const StdinFrom&) = delete;
  StdinFrom& operator=(const StdinFrom&) = delete;

 private:
  int saved_;
};

}  // namespace zeeman
