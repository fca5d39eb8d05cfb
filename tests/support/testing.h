// Small helpers the unit tests share: code page 866 texts, scratch
// directories, whole files, reading what a descriptor has to give,
// pipes, pseudo-terminals and checks inside death-test children.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/cp866.h"

namespace zeeman {

// UTF-8 text in code page 866 (a text it cannot convert fails the test).
inline std::string Cp866(const std::string& utf8) {
  std::string out(utf8.size() + 1, '\0');
  long n = Utf8ToCp866(utf8, out.data(), out.size());
  EXPECT_GE(n, 0) << utf8;
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

// Reads from `fd` until nothing more arrives for 50 ms or it ends.
inline std::string ReadAvailable(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

// The bytes of the file at `path`; nothing when it cannot be opened.
inline std::optional<std::string> ReadFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

// Makes the file at `path` hold exactly `bytes`.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size()) << path;
  EXPECT_EQ(std::fclose(f), 0) << path;
}

// A fresh directory in the test's temporary place (its name begins with
// `prefix`), removed with all it holds when the object goes.  path() is
// empty when it could not be made.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix) {
    std::string tmpl = ::testing::TempDir() + prefix + "-XXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// A pseudo-terminal pair.  With `raw_output` the slave passes output bytes
// unchanged (no LF -> CR LF), so the test sees exactly what was written.
struct Pty {
  int master = -1;
  int slave = -1;
  explicit Pty(bool raw_output = false) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
    if (raw_output) {
      termios t;
      tcgetattr(slave, &t);
      t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(slave, TCSANOW, &t);
    }
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Types `bytes` and gives the line discipline time to take them in.
  void Type(std::string_view bytes) const {
    if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    usleep(20 * 1000);
  }
  // Types `bytes` after `ms` milliseconds from a helper process, so that they
  // arrive while the caller waits for a key.
  void TypeLater(std::string_view bytes, int ms) const {
    if (fork() == 0) {
      usleep(ms * 1000);
      Type(bytes);
      _exit(0);
    }
  }
};

// A pipe whose write end stands in for a device's output; Take reads
// without waiting.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_ = fds[0];
    write_ = fds[1];
    fcntl(read_, F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close(read_);
    close(write_);
  }
  int fd() const { return write_; }
  // Everything written since the last Take.
  std::string Take() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(read_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int read_, write_;
};

// A check inside a death-test child: the failing condition is reported on
// standard error and the child ends with exit code 1.
#define CHILD_CHECK(cond)                                                          \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      std::fprintf(stderr, "child check failed: %s (line %d)\n", #cond, __LINE__); \
      _exit(1);                                                                    \
    }                                                                              \
  } while (0)

}  // namespace zeeman
