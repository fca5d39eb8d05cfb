#include "os/filter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "os/writeall.h"

extern char** environ;

namespace zeeman {

namespace {

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// The whole content of the memory file `fd`, from its start.
Result<std::string> ReadAll(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return SystemError(errno, "fstat");
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError(errno, "read");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

std::string FirstLine(const std::string& s) {
  const std::size_t end = s.find('\n');
  return s.substr(0, end == std::string::npos ? s.size() : end);
}

}  // namespace

Result<std::string> RunFilter(const char* const argv[], std::string_view input,
                              std::string_view what) {
  Fd in{memfd_create("filter-in", MFD_CLOEXEC)}, out{memfd_create("filter-out", MFD_CLOEXEC)},
      err{memfd_create("filter-err", MFD_CLOEXEC)};
  if (in.fd < 0 || out.fd < 0 || err.fd < 0) return SystemError(errno, "memfd_create");
  if (const int e = WriteAll(in.fd, input.data(), input.size()); e != 0) {
    return SystemError(e, "write");
  }
  if (lseek(in.fd, 0, SEEK_SET) != 0) return SystemError(errno, "lseek");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd, STDERR_FILENO);
  // The child starts with the default dispositions and no signal blocked.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attr, const_cast<char* const*>(argv),
                                   environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned == ENOENT) return ParseError(std::string(what) + " is not installed");
  if (spawned != 0) return SystemError(spawned, "posix_spawn");
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return SystemError(errno, "waitpid");
  }
  if (WIFSIGNALED(status)) {
    return ParseError(std::string(argv[0]) + " was killed by signal " +
                      std::to_string(WTERMSIG(status)));
  }
  if (WEXITSTATUS(status) != 0) {
    const Result<std::string> said = ReadAll(err.fd);
    std::string reason = std::string(argv[0]) + " failed (exit code " +
                         std::to_string(WEXITSTATUS(status)) + ")";
    if (said.ok() && !FirstLine(*said).empty()) reason += ": " + FirstLine(*said);
    return ParseError(reason);
  }
  return ReadAll(out.fd);
}

}  // namespace zeeman
