#include "platform/graph_term.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

// term.h defines macros named after every capability (lines, columns, ...);
// it comes last and the names below avoid them.
#include <term.h>

#include "platform/console.h"
#include "platform/writeall.h"

namespace zeeman {

namespace {

std::string StringCap(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

bool FlagCap(const char* name) { return tigetflag(name) > 0; }

int NumberCap(const char* name) {
  int value = tigetnum(name);
  return value > 0 ? value : 0;
}

// Sets TERMINFO for the lifetime of the object when `dir` is not empty, and
// puts the previous value (or its absence) back afterwards.
class ScopedTerminfo {
 public:
  explicit ScopedTerminfo(std::string_view dir) : active_(!dir.empty()) {
    if (!active_) return;
    const char* old = std::getenv("TERMINFO");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TERMINFO", std::string(dir).c_str(), 1);
  }
  ~ScopedTerminfo() {
    if (!active_) return;
    if (had_old_) {
      setenv("TERMINFO", old_.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
  }
  ScopedTerminfo(const ScopedTerminfo&) = delete;
  ScopedTerminfo& operator=(const ScopedTerminfo&) = delete;

 private:
  bool active_;
  bool had_old_ = false;
  std::string old_;
};

void Append(char* buf, std::size_t cap, std::size_t& len, const std::string& s) {
  for (char c : s) {
    if (len < cap) buf[len++] = c;
  }
}

}  // namespace

int LoadTermCaps(const char* term, std::string_view dir, int fd, TermCaps& caps) {
  ScopedTerminfo terminfo(dir);
  // Read the description into a terminal record of our own and put back
  // whatever record was current, so that nothing else sees a change.
  TERMINAL* previous = cur_term;
  int err = 0;
  int rc = setupterm(term, fd, &err);
  if (rc != 0) {  // ERR
    TERMINAL* made = set_curterm(previous);
    if (made != nullptr && made != previous) del_curterm(made);
    // err 1: found, but a hardcopy terminal; 0 and -1: no description.
    return err == 1 ? kGrNotDetected : kGrFileNotFound;
  }
  caps = TermCaps{};
  caps.cup = StringCap("cup");
  caps.smcup = StringCap("smcup");
  caps.rmcup = StringCap("rmcup");
  caps.civis = StringCap("civis");
  caps.cnorm = StringCap("cnorm");
  caps.clear = StringCap("clear");
  caps.sgr0 = StringCap("sgr0");
  caps.rmam = StringCap("rmam");
  caps.smam = StringCap("smam");
  caps.am = FlagCap("am");
  caps.xenl = FlagCap("xenl");
  caps.cols = NumberCap("cols");
  caps.rows = NumberCap("lines");
  TERMINAL* made = set_curterm(previous);
  if (made != nullptr && made != previous) del_curterm(made);
  return caps.cup.empty() ? kGrNotDetected : kGrOk;
}

int TermDevice::Open(std::string_view dir) {
  const char* term = std::getenv("TERM");
  if (!isatty(fd_) || term == nullptr || *term == '\0') return kGrNotDetected;
  TermCaps caps;
  int rc = LoadTermCaps(term, dir, fd_, caps);
  if (rc != kGrOk) return rc;
  int cols = caps.cols > 0 ? caps.cols : 80;
  int rows = caps.rows > 0 ? caps.rows : 24;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
  PixelMode mode = LocaleIsUtf8() ? PixelMode::kBraille : PixelMode::kPlain;
  return OpenWith(caps, mode, cols, rows);
}

int TermDevice::OpenWith(const TermCaps& caps, PixelMode mode, int cols, int rows) {
  caps_ = caps;
  ResetCanvas(canvas_, mode, cols, rows);
  shown_.assign(canvas_.dots.size(), 0);
  cursor_row_ = cursor_col_ = -1;
  bool alternate = !caps_.smcup.empty() && !caps_.rmcup.empty();
  // A terminal that wraps as soon as the last column is written scrolls when
  // the bottom-right cell is written: switch the margins off, or never write
  // that cell.
  bool wraps_early = caps_.am && !caps_.xenl;
  bool margins_off = wraps_early && !caps_.rmam.empty() && !caps_.smam.empty();
  skip_last_cell_ = wraps_early && !margins_off;
  out_.clear();
  if (alternate) out_ += caps_.smcup;
  out_ += caps_.civis;
  out_ += caps_.sgr0;
  if (margins_off) out_ += caps_.rmam;
  if (!caps_.clear.empty()) {
    out_ += caps_.clear;
  } else {
    for (int row = 0; row < canvas_.rows; ++row) {
      MoveTo(row, 0);
      out_.append(static_cast<std::size_t>(canvas_.cols - (row + 1 == canvas_.rows)), ' ');
      cursor_row_ = -1;
    }
  }
  PrepareClose(margins_off);
  // Active before the first byte goes out: a signal from here on finds the
  // closing bytes ready and leaves graphics mode (also after a failed write).
  active_ = true;
  bool written = WriteAll(fd_, out_.data(), out_.size(), EndIfBreakPressed) == 0;
  out_.clear();
  return written ? kGrOk : kGrIoError;
}

void TermDevice::PrepareClose(bool margins_off) {
  std::size_t len = 0;
  if (margins_off) Append(close_, sizeof close_, len, caps_.smam);
  Append(close_, sizeof close_, len, caps_.cnorm);
  bool alternate = !caps_.smcup.empty() && !caps_.rmcup.empty();
  Append(close_, sizeof close_, len, alternate ? caps_.rmcup : caps_.clear);
  close_len_ = len;
}

void TermDevice::Line(int x1, int y1, int x2, int y2) {
  if (active_) DrawLine(canvas_, x1, y1, x2, y2);
}

void TermDevice::MoveTo(int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  const char* move = tiparm(caps_.cup.c_str(), row, col);
  if (move != nullptr) out_ += move;
  cursor_row_ = row;
  cursor_col_ = col;
}

void TermDevice::Flush() {
  if (!active_) return;
  for (int row = 0; row < canvas_.rows; ++row) {
    for (int col = 0; col < canvas_.cols; ++col) {
      std::size_t cell = static_cast<std::size_t>(row) * canvas_.cols + col;
      std::uint8_t dots = canvas_.dots[cell];
      if (dots == shown_[cell]) continue;
      if (skip_last_cell_ && row + 1 == canvas_.rows && col + 1 == canvas_.cols) continue;
      MoveTo(row, col);
      char text[kMaxCellBytes];
      out_.append(text, CellText(canvas_.mode, dots, text));
      shown_[cell] = dots;
      // At the last column the cursor stays or wraps, depending on the
      // terminal: address the next cell afresh.
      cursor_col_ = col + 1 < canvas_.cols ? col + 1 : -1;
    }
  }
  WriteAll(fd_, out_.data(), out_.size(), EndIfBreakPressed);
  out_.clear();
}

void TermDevice::Close() {
  if (!active_) return;
  WriteAll(fd_, close_, close_len_);
  active_ = false;
}

}  // namespace zeeman
