#include "graph/graph_term.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "text/visible.h"
#include "graph/graph_image.h"

// term.h defines macros named after every capability (lines, columns, ...);
// it comes last and the names below avoid them.
#include <term.h>

#include "terminal/console.h"
#include "terminal/terminal.h"
#include "os/writeall.h"

namespace zeeman {

namespace {

std::string StringCap(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return DropPadding(value);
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

}  // namespace

GraphError LoadTermCaps(const char* term, std::string_view dir, int fd, TermCaps& caps) {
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
    return err == 1 ? GraphError::kNotDetected : GraphError::kFileNotFound;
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
  return caps.cup.empty() ? GraphError::kNotDetected : GraphError::kOk;
}

std::string DropPadding(std::string_view cap) {
  std::string out;
  std::size_t i = 0;
  while (i < cap.size()) {
    if (cap.compare(i, 2, "$<") == 0) {
      // $< digits [. digit] [*] [/] >
      std::size_t j = i + 2;
      bool digits = false;
      while (j < cap.size() && ((cap[j] >= '0' && cap[j] <= '9') || cap[j] == '.')) {
        digits = digits || cap[j] != '.';
        ++j;
      }
      while (j < cap.size() && (cap[j] == '*' || cap[j] == '/')) ++j;
      if (digits && j < cap.size() && cap[j] == '>') {
        i = j + 1;
        continue;
      }
    }
    out += cap[i++];
  }
  return out;
}

bool KnownTermFamily(std::string_view term) {
  static constexpr std::string_view kPrefixes[] = {"xterm", "kitty", "alacritty", "foot",
                                                   "wezterm", "rxvt", "screen", "tmux", "vte"};
  for (std::string_view prefix : kPrefixes) {
    if (term.substr(0, prefix.size()) == prefix) return true;
  }
  constexpr std::string_view k256 = "-256color";
  return term.size() > k256.size() && term.substr(term.size() - k256.size()) == k256;
}

TermCaps BuiltinAnsiCaps() {
  TermCaps caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.smcup = "\x1b[?1049h";
  caps.rmcup = "\x1b[?1049l";
  caps.civis = "\x1b[?25l";
  caps.cnorm = "\x1b[?25h";
  caps.clear = "\x1b[H\x1b[2J";
  caps.sgr0 = "\x1b[0m";
  caps.rmam = "\x1b[?7l";
  caps.smam = "\x1b[?7h";
  caps.am = true;
  caps.xenl = true;
  return caps;
}

bool InMultiplexer(const char* term) {
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return true;
  std::string_view t = term != nullptr ? term : "";
  return t.substr(0, 6) == "screen" || t.substr(0, 4) == "tmux";
}

ImagePlace FitImage(int cols, int rows, int cell_w, int cell_h, int max_w, int max_h) {
  ImagePlace place{std::max(cols, 0), std::max(rows, 0), 0, 0};
  if (cell_w < 1 || cell_h < 1) return place;
  const long long w = static_cast<long long>(place.cols) * cell_w;
  const long long h = static_cast<long long>(place.rows) * cell_h;
  // The scale is the smaller of max / size across and down, at most 1:
  // cols * max_w / w cells across when the width limits it, and so on.
  long long num = 1, den = 1;
  auto limit = [&](long long max, long long size) {
    if (max > 0 && size > max && max * den < num * size) {
      num = max;
      den = size;
    }
  };
  limit(max_w, w);
  limit(max_h, h);
  place.cols = static_cast<int>(place.cols * num / den);
  place.rows = static_cast<int>(place.rows * num / den);
  place.origin_col = (cols - place.cols) / 2;
  place.origin_row = (rows - place.rows) / 2;
  return place;
}

bool GraphicsFromName(const char* value, TermGraphics& graphics) {
  if (value == nullptr) return false;
  static constexpr struct {
    const char* name;
    TermGraphics graphics;
  } kNames[] = {{"kitty", TermGraphics::kKitty},
                {"sixel", TermGraphics::kSixel},
                {"braille", TermGraphics::kBraille},
                {"ascii", TermGraphics::kAscii}};
  for (const auto& n : kNames) {
    if (std::string_view(value) == n.name) {
      graphics = n.graphics;
      return true;
    }
  }
  return false;
}

TermGraphics GraphicsFromReplies(const TermReplies& replies, bool utf8) {
  if (replies.kitty) return TermGraphics::kKitty;
  if (replies.sixel) return TermGraphics::kSixel;
  return utf8 ? TermGraphics::kBraille : TermGraphics::kAscii;
}

bool CellEstimate(int pixels, int cells, int& cell) {
  if (pixels < 1 || cells < 1 || pixels < cells) return false;
  cell = std::min((pixels - kBorderAllowance) / (cells + 1) + 1, pixels / cells);
  cell = std::max(cell, 1);
  return true;
}

bool CellFromReplies(const TermReplies& replies, int cols, int rows, int& cell_w, int& cell_h) {
  if (replies.cell_w > 0 && replies.cell_h > 0) {
    cell_w = replies.cell_w;
    cell_h = replies.cell_h;
    return true;
  }
  if (cols < 1 || rows < 1) return false;
  const int sizes[2][2] = {{replies.window_w, replies.window_h},
                           {replies.graphics_w, replies.graphics_h}};
  for (const auto& size : sizes) {
    if (size[0] >= cols && size[1] >= rows && size[0] % cols == 0 && size[1] % rows == 0) {
      cell_w = size[0] / cols;
      cell_h = size[1] / rows;
      return true;
    }
  }
  return false;
}

bool PixelsFromReplies(const TermReplies& replies, int& width, int& height) {
  if (replies.window_w > 0 && replies.window_h > 0) {
    width = replies.window_w;
    height = replies.window_h;
    return true;
  }
  if (replies.graphics_w > 0 && replies.graphics_h > 0) {
    width = replies.graphics_w;
    height = replies.graphics_h;
    return true;
  }
  return false;
}

namespace {

// No answer at all must not hold the program up for longer than this.
constexpr int kQueryTimeoutMs = 200;
constexpr int kImageId = 1;

// Writes a frame whole: a stop (SIGTSTP) waits until its last byte is out,
// so that the text screen is never put back in the middle of an image's
// escape sequence.
int WriteFrame(int fd, const std::string& bytes) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTSTP);
  sigprocmask(SIG_BLOCK, &block, &old);
  int rc = WriteAll(fd, bytes.data(), bytes.size(), EndIfBreakPressed);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return rc;
}

std::string PixelQueries() {
  std::string q(kCellPixelsQuery);
  q += kWindowPixelsQuery;
  q += kSixelGeometryQuery;
  q += kSixelMaximumQuery;
  q += kAttributesQuery;
  return q;
}

// SGR of the texts over an image: the image's own colours.
constexpr std::string_view kOnImage = "\x1b[0;97;40m";

}  // namespace

// The screen's size: cells, and a cell in pixels (0: unknown).
struct TermDevice::Size {
  int cols = 80, rows = 24;
  int cell_w = 0, cell_h = 0;
  int pixels_w = 0, pixels_h = 0;  // the text area as reported, 0: not at all
};

namespace {

// The size in cells from TIOCGWINSZ (else the description, else 80 x 24),
// and a cell's pixels where its size in pixels is a whole number of cells.
}  // namespace

void TermDevice::ReadSize(Size& size) const {
  size = Size{};
  if (caps_.cols > 0) size.cols = caps_.cols;
  if (caps_.rows > 0) size.rows = caps_.rows;
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.cols = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      size.pixels_w = ws.ws_xpixel;
      size.pixels_h = ws.ws_ypixel;
      if (ws.ws_xpixel % ws.ws_col == 0 && ws.ws_ypixel % ws.ws_row == 0) {
        size.cell_w = ws.ws_xpixel / ws.ws_col;
        size.cell_h = ws.ws_ypixel / ws.ws_row;
      }
    }
  }
}

// Where nothing told the size of a cell exactly: the smallest one the
// reported pixels allow (CellEstimate).
void TermDevice::Estimate(Size& size) const {
  if (size.cell_w > 0 && size.cell_h > 0) return;
  int w = 0, h = 0;
  if (CellEstimate(size.pixels_w, size.cols, w) && CellEstimate(size.pixels_h, size.rows, h)) {
    size.cell_w = w;
    size.cell_h = h;
  }
}

// The environment's values (TERM, ZEEMAN_GRAPHICS) quoted visibly.
void TermDevice::Warn(std::string_view text) {
  const std::string shown = VisibleMessage(text);
  WriteAll(2, shown.data(), shown.size());
}

// The choice of the run where it is made before graphics mode: the
// environment's, and what cannot be shown inside a multiplexer.  True when
// the terminal is still to be asked which kind of picture it shows.
bool TermDevice::Choose(const char* term, bool utf8) {
  const char* named = std::getenv("ZEEMAN_GRAPHICS");
  if (GraphicsFromName(named, wanted_)) {
    if (wanted_ == TermGraphics::kKitty && InMultiplexer(term)) {
      Warn("zeeman: ZEEMAN_GRAPHICS=kitty cannot be shown inside tmux or screen; "
           "drawing with text cells\n");
      wanted_ = utf8 ? TermGraphics::kBraille : TermGraphics::kAscii;
    }
    return false;
  }
  if (named != nullptr && *named != '\0') {
    std::string text = "zeeman: ZEEMAN_GRAPHICS=";
    text += named;
    text += " is none of kitty, sixel, braille, ascii; asking the terminal\n";
    Warn(text);
  }
  return true;
}

// Asks the terminal: at the first entry (`first`) which kind of picture it
// shows, else only its sizes; takes the answers into `size` and the largest
// image.  False when the terminal could not be written.
bool TermDevice::Ask(bool first, bool mux, Size& size) {
  std::string q;
  if (first && !mux) q += kKittyQuery;
  q += PixelQueries();
  TermReplies replies;
  bool asked = console_ != nullptr && console_->QueryTerminal(q, kQueryTimeoutMs, replies);
  // Without answers: the cells of the locale.
  if (first) wanted_ = GraphicsFromReplies(replies, LocaleIsUtf8());
  if (!asked) return true;
  if (size.cell_w <= 0 || size.cell_h <= 0) {
    CellFromReplies(replies, size.cols, size.rows, size.cell_w, size.cell_h);
  }
  if (size.pixels_w <= 0 || size.pixels_h <= 0) {
    PixelsFromReplies(replies, size.pixels_w, size.pixels_h);
  }
  if (replies.graphics_max_w > 0 && replies.graphics_max_h > 0) {
    max_w_ = replies.graphics_max_w;
    max_h_ = replies.graphics_max_h;
  }
  if (mux && wanted_ == TermGraphics::kSixel && !replies.sixel) {
    // Chosen by ZEEMAN_GRAPHICS, and the multiplexer does not pass sixel
    // images on.
    wanted_ = LocaleIsUtf8() ? TermGraphics::kBraille : TermGraphics::kAscii;
    constexpr std::string_view kText =
        "zeeman: ZEEMAN_GRAPHICS=sixel cannot be shown inside tmux or screen "
        "(it lists no sixel graphics); drawing with text cells\n";
    later_len_ = kText.copy(later_, sizeof later_);
  }
  // A terminal that knows none of the requests may have shown them.
  return WriteAll(fd_, caps_.clear.data(), caps_.clear.size(), EndIfBreakPressed) == 0;
}

GraphError TermDevice::Open(std::string_view dir) {
  const char* term = std::getenv("TERM");
  if (!isatty(fd_) || term == nullptr || *term == '\0') return GraphError::kNotDetected;
  TermCaps caps;
  GraphError rc = LoadTermCaps(term, dir, fd_, caps);
  if (rc == GraphError::kFileNotFound) {
    const char* named = std::getenv("ZEEMAN_GRAPHICS");
    if ((named != nullptr && *named != '\0') || KnownTermFamily(term)) {
      caps = BuiltinAnsiCaps();
      rc = GraphError::kOk;
      if (!builtin_said_) {
        builtin_said_ = true;
        std::string text = "zeeman: no terminfo description of TERM=";
        text += term;
        text += "; using a built-in ANSI (xterm) one\n";
        Warn(text);
      }
    }
  }
  if (rc != GraphError::kOk) return rc;
  caps_ = caps;
  Size size;
  ReadSize(size);
  graphics_ = TermGraphics::kAscii;
  cols_ = size.cols;
  rows_ = size.rows;
  bool first = !chosen_;
  bool ask_kind = first && Choose(term, LocaleIsUtf8());
  chosen_ = true;
  if (!Enter()) return GraphError::kIoError;
  // Asked inside the alternate screen, so that a terminal that shows the
  // requests instead of answering them leaves nothing on the text screen.
  bool mux = InMultiplexer(term);
  bool image = wanted_ == TermGraphics::kSixel || wanted_ == TermGraphics::kKitty;
  if (ask_kind || (image && (first || size.cell_w <= 0))) {
    if (!Ask(ask_kind, mux, size)) return GraphError::kIoError;
  }
  Estimate(size);
  Layout(size.cols, size.rows, size.cell_w, size.cell_h);
  return GraphError::kOk;
}

GraphError TermDevice::OpenWith(const TermCaps& caps, TermGraphics graphics, int cols,
                                int rows, int pixels_w, int pixels_h) {
  caps_ = caps;
  chosen_ = true;
  wanted_ = graphics;
  graphics_ = TermGraphics::kAscii;
  cols_ = std::max(cols, 1);
  rows_ = std::max(rows, 1);
  if (!Enter()) return GraphError::kIoError;
  Layout(cols, rows, pixels_w / cols_, pixels_h / rows_);
  return GraphError::kOk;
}

// The screen of `graphics_`: an image where it can be had, else cells.
void TermDevice::Layout(int cols, int rows, int cell_w, int cell_h) {
  cols_ = std::max(cols, 1);
  rows_ = std::max(rows, 1);
  graphics_ = wanted_;
  place_ = ImagePlace{cols_, rows_, 0, 0};
  if (Image()) {
    cell_w_ = cell_w;
    cell_h_ = cell_h;
    if (cell_w_ >= 1 && cell_h_ >= 1 && rows_ >= 2) {
      // A sixel terminal that does not say its largest image gets the
      // smallest usual one (xterm's default).
      bool sixel = graphics_ == TermGraphics::kSixel;
      int max_w = sixel ? (max_w_ > 0 ? max_w_ : kUsualSixelMax) : 0;
      int max_h = sixel ? (max_h_ > 0 ? max_h_ : kUsualSixelMax) : 0;
      place_ = FitImage(cols_, rows_ - 1, cell_w_, cell_h_, max_w, max_h);
    }
    if (cell_w_ < 1 || cell_h_ < 1 || rows_ < 2 || place_.cols < 1 || place_.rows < 1) {
      graphics_ = LocaleIsUtf8() ? TermGraphics::kBraille : TermGraphics::kAscii;
      place_ = ImagePlace{cols_, rows_, 0, 0};
    }
  }
  if (Image()) {
    ResetCanvas(canvas_, PixelMode::kPlain, place_.cols * cell_w_, place_.rows * cell_h_);
  } else {
    PixelMode mode = graphics_ == TermGraphics::kBraille ? PixelMode::kBraille : PixelMode::kPlain;
    ResetCanvas(canvas_, mode, cols_, rows_);
    cell_w_ = CellWidth(mode);
    cell_h_ = CellHeight(mode);
  }
  shown_.assign(static_cast<std::size_t>(cols_) * rows_, " ");
  shown_image_.clear();
  image_drawn_ = true;
  notes_ = GraphNotes{};
  has_notes_ = false;
  // The kind of picture may have changed, and with it the undo.
  NoteScreen(false);
}

// Writes the bytes that enter graphics mode on a cleared screen.
bool TermDevice::Enter() {
  cursor_row_ = cursor_col_ = -1;
  bool alternate = !caps_.smcup.empty() && !caps_.rmcup.empty();
  // A terminal that wraps as soon as the last column is written scrolls when
  // the bottom-right cell is written: switch the margins off, or never write
  // that cell.
  bool wraps_early = caps_.am && !caps_.xenl;
  margins_off_ = wraps_early && !caps_.rmam.empty() && !caps_.smam.empty();
  skip_last_cell_ = wraps_early && !margins_off_;
  out_.clear();
  if (alternate) out_ += caps_.smcup;
  out_ += caps_.civis;
  out_ += caps_.sgr0;
  if (margins_off_) out_ += caps_.rmam;
  if (!caps_.clear.empty()) {
    out_ += caps_.clear;
  } else {
    int cols = cols_;
    int rows = rows_;
    for (int row = 0; row < rows; ++row) {
      MoveTo(row, 0);
      out_.append(static_cast<std::size_t>(cols - (row + 1 == rows)), ' ');
      cursor_row_ = -1;
    }
  }
  // Noted before the first byte goes out: an end or a stop from here on
  // leaves graphics mode (also after a failed write).
  NoteScreen(true);
  active_ = true;
  bool written = WriteAll(fd_, out_.data(), out_.size(), EndIfBreakPressed) == 0;
  out_.clear();
  return written;
}

// Reports what the screen changed on the terminal to its owner: entering,
// or, for a screen shown, another undo.
void TermDevice::NoteScreen(bool entering) {
  // An end in the middle of a frame's write (the break key, an end signal)
  // leaves an image's escape string open: the string terminator first
  // closes it (and does nothing outside one), so that the terminal takes
  // the bytes after it as commands again.
  std::string image;
  if (Image()) image = "\x1b\\";
  if (graphics_ == TermGraphics::kKitty) image += KittyDelete(kImageId);
  bool alternate = !caps_.smcup.empty() && !caps_.rmcup.empty();
  ScreenChange change{image, margins_off_ ? caps_.smam : std::string_view(), caps_.cnorm,
                      alternate ? caps_.rmcup : caps_.clear};
  if (entering) {
    TerminalNoteScreen(fd_, change);
  } else {
    TerminalChangeScreen(fd_, change);
  }
}

void TermDevice::Line(int x1, int y1, int x2, int y2) {
  if (!active_) return;
  DrawLine(canvas_, x1, y1, x2, y2);
  image_drawn_ = true;
}

void TermDevice::Annotate(const GraphNotes& notes) {
  if (!active_) return;
  notes_ = notes;
  has_notes_ = true;
  image_drawn_ = true;
  if (Image()) DrawNoteTicks(notes_, [this](int x, int y) { SetDimPixel(canvas_, x, y); });
  DrawNoteDots(notes_, [this](int x, int y) { SetPixel(canvas_, x, y); });
}

std::vector<std::string> TermDevice::Texts() const {
  if (!has_notes_) return std::vector<std::string>(static_cast<std::size_t>(cols_) * rows_);
  NoteLayout layout{cols_, rows_, cell_w_, cell_h_, true};
  layout.wrap = true;
  layout.ticks_under_axis = true;
  layout.marks_inside = true;
  layout.origin_col = place_.origin_col;
  layout.origin_row = place_.origin_row;
  layout.picture_cols = place_.cols;
  if (Image()) {
    // A cell over a lit pixel of the image (the grey marks do not count).
    layout.picture = [this](int col, int row) {
      int x0 = (col - place_.origin_col) * cell_w_;
      int y0 = (row - place_.origin_row) * cell_h_;
      for (int y = std::max(y0, 0); y < std::min(y0 + cell_h_, canvas_.rows); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x0 + cell_w_, canvas_.cols); ++x) {
          if ((CellDots(canvas_, x, y) & 1) != 0) return true;
        }
      }
      return false;
    };
  } else {
    layout.picture = [this](int col, int row) {
      return col < canvas_.cols && row < canvas_.rows && CellDots(canvas_, col, row) != 0;
    };
  }
  return NoteCells(notes_, layout);
}

bool TermDevice::OverImage(int row, int col) const {
  return row >= place_.origin_row && row < place_.origin_row + place_.rows &&
         col >= place_.origin_col && col < place_.origin_col + place_.cols;
}

void TermDevice::MoveTo(int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  const char* move = tiparm(caps_.cup.c_str(), row, col);
  if (move != nullptr) out_ += move;
  cursor_row_ = row;
  cursor_col_ = col;
}

void TermDevice::Flush() {
  if (!active_ || !TerminalScreenShown()) return;
  if (Image()) {
    FlushImage();
  } else {
    FlushCells();
  }
}

void TermDevice::FlushCells() {
  std::vector<std::string> texts = Texts();
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      std::size_t cell = static_cast<std::size_t>(row) * cols_ + col;
      std::string text = texts[cell];
      if (text.empty()) {
        char dots[kMaxCellBytes];
        text.assign(dots, CellText(canvas_.mode, canvas_.dots[cell], dots));
      }
      if (text == shown_[cell]) continue;
      if (skip_last_cell_ && row + 1 == rows_ && col + 1 == cols_) continue;
      MoveTo(row, col);
      out_ += text;
      shown_[cell] = std::move(text);
      // At the last column the cursor stays or wraps, depending on the
      // terminal: address the next cell afresh.
      cursor_col_ = col + 1 < cols_ ? col + 1 : -1;
    }
  }
  if (!out_.empty()) WriteFrame(fd_, out_);
  out_.clear();
}

// The image and the texts over it, as one frame; nothing when it is the
// frame on the screen already.
void TermDevice::FlushImage() {
  // Nothing drawn since the last frame: no need to encode the image again
  // to find that it is the same.
  if (!image_drawn_) return;
  image_drawn_ = false;
  std::vector<std::string> texts = Texts();
  out_.clear();
  cursor_row_ = cursor_col_ = -1;
  MoveTo(place_.origin_row, place_.origin_col);
  out_ += graphics_ == TermGraphics::kKitty ? KittyImage(canvas_, kImageId) : SixelImage(canvas_);
  cursor_row_ = cursor_col_ = -1;
  bool on_image = false;  // the texts' colours are the image's
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      const std::string& text = texts[static_cast<std::size_t>(row) * cols_ + col];
      if (text.empty()) continue;
      if (OverImage(row, col) != on_image) {
        on_image = !on_image;
        out_ += on_image ? std::string(kOnImage) : caps_.sgr0;
      }
      MoveTo(row, col);
      out_ += text;
      cursor_col_ = col + 1 < cols_ ? col + 1 : -1;
    }
  }
  if (on_image) out_ += caps_.sgr0;
  if (out_ == shown_image_) {
    out_.clear();
    return;
  }
  shown_image_ = out_;
  std::string frame;
  if (graphics_ == TermGraphics::kKitty) frame += KittyDelete(kImageId);
  frame += caps_.clear;
  frame += out_;
  WriteFrame(fd_, frame);
  out_.clear();
}

GraphError TermDevice::Refresh() {
  if (!active_) return GraphError::kNotInitialised;
  if (!TerminalScreenShown()) {  // a stop left it
    if (!Enter()) return GraphError::kIoError;
  } else {
    std::string clear;
    if (graphics_ == TermGraphics::kKitty) clear += KittyDelete(kImageId);
    clear += caps_.clear;
    WriteAll(fd_, clear.data(), clear.size(), EndIfBreakPressed);
    cursor_row_ = cursor_col_ = -1;
  }
  Size size;
  ReadSize(size);
  bool image = wanted_ == TermGraphics::kSixel || wanted_ == TermGraphics::kKitty;
  if (image && !Ask(false, InMultiplexer(std::getenv("TERM")), size)) return GraphError::kIoError;
  Estimate(size);
  Layout(size.cols, size.rows, size.cell_w, size.cell_h);
  return GraphError::kOk;
}

void TermDevice::Close() {
  if (!active_) return;
  TerminalLeaveScreen();  // nothing more when a stop left it
  active_ = false;
  if (later_len_ > 0) {
    std::size_t len = later_len_;
    later_len_ = 0;
    WriteAll(2, later_, len);
  }
}

}  // namespace zeeman
