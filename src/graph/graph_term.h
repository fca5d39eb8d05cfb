// The terminal device: graphics on the terminal on standard output.
//
// The "driver file" is the terminal's terminfo description (TERM), read with
// libtinfo; a driver directory is searched before the usual places, as the
// TERMINFO variable does.  Padding in a description ($<5>) is taken out: the
// terminals drawn on need none, and written as it stands it would show.
// When no description is found and ZEEMAN_GRAPHICS is set, or TERM names a
// terminal of a known family (KnownTermFamily), a built-in ANSI (xterm)
// description is used instead, with one warning line on standard error.
//
// What the screen is made of is chosen once per run, at the first Open: the
// terminal is asked (terminal/term_reply.h; about 0.2 s at most when it does
// not answer) and a kitty graphics answer gives kitty images, a device
// attribute 4 sixel images, anything else character cells: braille cells of
// 2 x 4 pixels in a UTF-8 locale, one pixel per cell otherwise.
// ZEEMAN_GRAPHICS=kitty|sixel|braille|ascii chooses instead (another value
// gets a warning and the terminal is asked).  Inside a terminal multiplexer
// (InMultiplexer) the kitty query is not sent (tmux would take it for a pane
// title), kitty images are not drawn, and sixel images only where the
// multiplexer itself lists them; a choice of ZEEMAN_GRAPHICS that cannot be
// shown there is said on standard error and cells are drawn instead.
//
// An image needs the size of a cell in pixels: the terminal's answer to
// CSI 16 t, else a size of the text area in pixels (TIOCGWINSZ, CSI 14 t,
// the sixel geometry) that the cells divide evenly; without it the cells are
// used.  An image covers every row but the last, whole cells only, and no
// more than the largest sixel image the terminal says it shows (XTSMGRAPHICS
// read-maximum): a larger screen gets the picture scaled into it and centred
// (FitImage).  It is drawn white on black with its tick marks grey, and the
// notes' texts over it are written white on black too, so that they read the
// same on a terminal of any colours.  The size in cells (TIOCGWINSZ, else
// the description) and in pixels is taken at every Open and Refresh.
//
// Open enters the alternate screen where the description has one, hides the
// cursor and clears the screen; Close shows the cursor and leaves the
// alternate screen, so the text screen returns as it was (without an
// alternate screen the screen is cleared on entry and on exit).  What the
// device changes on the terminal it reports to the terminal's owner
// (TerminalNoteScreen, terminal/terminal.h) with the bytes that undo it,
// before the first byte of the change: Close leaves the screen through the
// owner, and the owner's restore leaves it at every end and at a stop of
// the process.  Lines go into
// a cell buffer (or the image's bitmap); Flush writes, in one write, only the
// cells that changed since the last Flush, with cursor addressing, or the
// whole image with its texts when anything in it changed.  Writing the
// bottom-right cell never scrolls: auto margins are switched off while
// graphics mode is active when the terminal would wrap there, and where that
// cannot be done the cell is left unwritten.  After a stop (the owner's
// restore left the screen) nothing is drawn until Refresh enters the screen
// again; Refresh after a change of size clears it; either way the picture
// starts empty.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph_device.h"
#include "graph/graph_canvas.h"
#include "graph/graph_notes.h"
#include "terminal/term_reply.h"

namespace zeeman {

class Console;

// What the device uses of a terminal description.  Absent strings are empty.
struct TermCaps {
  std::string cup;    // cursor address (row, column)
  std::string smcup;  // enter / leave the alternate screen
  std::string rmcup;
  std::string civis;  // hide / show the cursor
  std::string cnorm;
  std::string clear;  // clear the screen, cursor home
  std::string sgr0;   // default attributes
  std::string rmam;   // auto margins off / on
  std::string smam;
  bool am = false;    // wraps at the right margin
  bool xenl = false;  // ... but only at the next character
  int cols = 0;       // size in the description (0 = none)
  int rows = 0;
};

// Reads the description of terminal `term`, searching `dir` first when it is
// not empty, with `fd` as the terminal.  Returns kOk, kFileNotFound when no
// description is found, or kNotDetected when one is found that cannot
// address the cursor (or is for a hardcopy terminal).
GraphError LoadTermCaps(const char* term, std::string_view dir, int fd, TermCaps& caps);

// `cap` with its padding ($<5>, $<2*/>) taken out; anything else, also a
// "$<" that is not padding, stays as it is.
std::string DropPadding(std::string_view cap);

// True for a TERM of a family whose terminals understand ANSI and xterm
// sequences: xterm*, *-256color, kitty*, alacritty*, foot*, wezterm*, rxvt*,
// screen*, tmux*, vte*, as their names appear over SSH on a machine without
// their descriptions.
bool KnownTermFamily(std::string_view term);

// The built-in description: ANSI cursor addressing, the xterm alternate
// screen and modes.
TermCaps BuiltinAnsiCaps();

// True inside tmux or GNU screen: TMUX or STY set, or TERM screen* or tmux*.
bool InMultiplexer(const char* term);

// Where an image of a screen of `cols` x `rows` cells of `cell_w` x `cell_h`
// pixels goes when the terminal shows images of at most `max_w` x `max_h`
// pixels (0: no limit): the largest whole number of cells, in the screen's
// proportions, that fits, centred.
struct ImagePlace {
  int cols = 0, rows = 0;        // the image in cells
  int origin_col = 0, origin_row = 0;
};
ImagePlace FitImage(int cols, int rows, int cell_w, int cell_h, int max_w, int max_h);

enum class TermGraphics { kAscii, kBraille, kSixel, kKitty };

// The choice of ZEEMAN_GRAPHICS (`value` may be null); false when it names
// none.
bool GraphicsFromName(const char* value, TermGraphics& graphics);

// The choice by the terminal's answers and the locale.
TermGraphics GraphicsFromReplies(const TermReplies& replies, bool utf8);

// The text area's size in pixels from the answers: the window size, else the
// sixel geometry; false when neither came.
bool PixelsFromReplies(const TermReplies& replies, int& width, int& height);

// The size of a cell in pixels for a screen of `cols` x `rows` cells: the
// answer to CSI 16 t, else the first of the window size and the sixel
// geometry that the cells divide evenly (a window that is not a whole
// number of cells has a border the cells do not fill); false when none.
bool CellFromReplies(const TermReplies& replies, int cols, int rows, int& cell_w, int& cell_h);

// The borders around the cells that a terminal's size in pixels may hold
// besides a leftover of less than a cell (xterm: 2 pixels each side).
inline constexpr int kBorderAllowance = 4;

// The size of a cell across (or down) when `pixels` of a text area of
// `cells` cells are known only as a size that the cells do not divide (the
// terminal answers neither CSI 16 t nor CSI 14 t; xterm's window size holds
// its border): the smallest size that leaves less than a cell and the border
// over, so that an image of that many cells is never larger than the screen.
// False when there is nothing to go by.
bool CellEstimate(int pixels, int cells, int& cell);

// The largest sixel image assumed when the terminal does not say (xterm's
// default maxGraphicSize).
inline constexpr int kUsualSixelMax = 1000;

class TermDevice : public GraphDevice {
 public:
  // Draws on the terminal open on file descriptor `fd` (standard output).
  explicit TermDevice(int fd = 1) : fd_(fd) {}
  // A device that goes while graphics mode is on leaves it.
  ~TermDevice() override { Close(); }
  TermDevice(const TermDevice&) = delete;
  TermDevice& operator=(const TermDevice&) = delete;

  // kNotDetected when `fd` is not a terminal, TERM is unset or empty, or
  // its description cannot address the cursor; otherwise as LoadTermCaps,
  // or kIoError when the terminal cannot be written.
  GraphError Open(std::string_view dir) override;
  // Enters graphics mode with the given description and size in cells
  // (pixels: the text area's size in pixels, 0 when unknown).
  GraphError OpenWith(const TermCaps& caps, TermGraphics graphics, int cols, int rows,
                      int pixels_w = 0, int pixels_h = 0);

  int MaxX() const override { return CanvasMaxX(canvas_); }
  int MaxY() const override { return CanvasMaxY(canvas_); }
  void Line(int x1, int y1, int x2, int y2) override;
  void Annotate(const GraphNotes& notes) override;
  void Flush() override;
  void Close() override;
  GraphError Refresh() override;

  // The console that asks the terminal (nullptr: nothing is asked, and the
  // cells of the locale are used unless ZEEMAN_GRAPHICS says otherwise).
  void SetConsole(Console* console) { console_ = console; }

  PixelMode mode() const { return canvas_.mode; }
  TermGraphics graphics() const { return graphics_; }
  const Canvas& canvas() const { return canvas_; }

 private:
  struct Size;
  void Layout(int cols, int rows, int cell_w, int cell_h);
  void ReadSize(Size& size) const;
  void Estimate(Size& size) const;
  void Warn(std::string_view text);
  bool Choose(const char* term, bool utf8);
  bool Ask(bool first, bool mux, Size& size);
  bool Enter();
  void MoveTo(int row, int col);
  void NoteScreen(bool entering);
  std::vector<std::string> Texts() const;
  bool OverImage(int row, int col) const;
  void FlushCells();
  void FlushImage();
  bool Image() const {
    return graphics_ == TermGraphics::kSixel || graphics_ == TermGraphics::kKitty;
  }

  int fd_;
  Console* console_ = nullptr;
  std::atomic<bool> active_{false};  // read by Close from signal handlers
  bool chosen_ = false;              // the graphics of the run are chosen
  TermGraphics wanted_ = TermGraphics::kBraille;  // the run's choice
  TermGraphics graphics_ = TermGraphics::kBraille;  // this screen's
  TermCaps caps_;
  Canvas canvas_;
  int cols_ = 0;                     // the screen in cells
  int rows_ = 0;
  int cell_w_ = 1;                   // pixels per cell
  int cell_h_ = 1;
  GraphNotes notes_;
  bool has_notes_ = false;
  std::vector<std::string> shown_;   // text on the screen per cell
  std::string shown_image_;          // the image frame last written
  bool image_drawn_ = true;          // lines or notes since the last frame
  bool margins_off_ = false;
  bool skip_last_cell_ = false;
  ImagePlace place_;                 // the image on the screen
  int max_w_ = 0;                    // the largest image (0: no limit)
  int max_h_ = 0;
  bool builtin_said_ = false;        // the built-in description was said
  // Said at the first Close, on the text screen: what was found out only
  // inside graphics mode.  Close only writes it.
  char later_[256];
  std::size_t later_len_ = 0;
  int cursor_row_ = -1;  // -1: position unknown
  int cursor_col_ = -1;
  std::string out_;
};

}  // namespace zeeman
