#include "batch/report_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/fileio.h"
#include "os/progend.h"

namespace zeeman {

namespace {

bool SameFile(int fd, const Reader& other) {
  struct stat a, b;
  return other.fd() >= 0 && fstat(fd, &a) == 0 && fstat(other.fd(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The directory part of `path` with its slash ("" for none).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new temporary beside `target`; its path in `temp`.  -1 with
// errno when none can be made.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temp) {
  const std::string stem =
      DirectoryOf(target) + BaseOf(target) + "." + std::to_string(getpid());
  for (int n = 0; n < 100; ++n) {
    temp = stem + (n == 0 ? std::string() : "." + std::to_string(n)) + ".tmp";
    const int fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Holds the end signals and the break key back for its life.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

// At the program's end (also from a signal handler): only unlink.
void ReportFile::RemoveAtEnd(void* context) {
  ReportFile& file = *static_cast<ReportFile*>(context);
  SetExitProc(file.saved_exit_);
  if (!file.temp_.empty()) unlink(file.temp_.c_str());
}

ReportFile::~ReportFile() {
  if (!temp_.empty()) unlink(temp_.c_str());
  Forget();
  if (fd_ >= 0) close(fd_);
}

void ReportFile::Forget() {
  if (ExitProc() == &exit_hook_) SetExitProc(saved_exit_);
  temp_.clear();
}

Error ReportFile::Open(const char* name, const Reader& input) {
  name_ = name;
  int fd = OpenRetrying(name, O_WRONLY, 0);
  struct stat st {};
  if (fd < 0 && errno == ENOENT && lstat(name, &st) == 0) {
    // A link to nothing: created through the link, as always.
    fd = OpenRetrying(name, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return SystemError(errno, "open", name);
    st = {};
  } else if (fd < 0 && errno != ENOENT) {
    return SystemError(errno, "open", name);
  }
  if (fd >= 0) {
    if (SameFile(fd, input)) {
      close(fd);
      return SystemError(EBUSY, "open", name);
    }
    if (fstat(fd, &st) != 0) {
      const int err = errno;
      close(fd);
      return SystemError(err, "open", name);
    }
  }
  const bool existing = fd >= 0;
  if (!existing || S_ISREG(st.st_mode)) {
    char resolved[PATH_MAX];
    target_ = existing && realpath(name, resolved) != nullptr ? std::string(resolved) : name_;
    // No end signal between the temporary's creation and its exit hook.
    const EndSignalsHeld held;
    const int tmp = CreateTemporary(target_, existing ? 0600 : 0666, temp_);
    if (tmp >= 0) {
      if (existing) {
        if (fchown(tmp, st.st_uid, st.st_gid) != 0) {
          // Not the owner's to give: the run's own user keeps it.
        }
        (void)fchmod(tmp, st.st_mode & 07777);
        close(fd);
      }
      fd = tmp;
      exit_hook_ = Hook{&RemoveAtEnd, this};
      saved_exit_ = ExitProc();
      SetExitProc(&exit_hook_);
    } else {
      const int err = errno;
      temp_.clear();
      // Nowhere to put a temporary beside an existing report: in place.
      if (!existing) return SystemError(err, "open", name);
      if (st.st_size > 0) {
        if (const int cut = TruncateRetrying(fd); cut != 0) {
          close(fd);
          return SystemError(cut, "open", name);
        }
      }
    }
  }
  fd_ = fd;
  OpenWriterFd(writer_, fd_, name_);
  return {};
}

Error ReportFile::Close() {
  if (fd_ < 0) return {};
  Error e = CloseText(writer_);
  if (close(fd_) != 0 && errno != EINTR && e.ok()) e = SystemError(errno, "close", name_);
  fd_ = -1;
  if (!temp_.empty()) {
    if (e.ok() && rename(temp_.c_str(), target_.c_str()) != 0) {
      e = SystemError(errno, "rename", name_);
    }
    if (!e.ok()) unlink(temp_.c_str());
  }
  Forget();
  return e;
}

}  // namespace zeeman
