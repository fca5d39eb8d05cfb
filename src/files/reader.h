// The one reader of text input: a named file, standard input ("-") or bytes
// in memory, split into lines by one of two rule sets.
//
// The report's rules (ReadCrLine, AtEof): a line is the characters up to,
// not including, the next CR (0x0D), Ctrl-Z (0x1A) or the end of the input;
// the line skip passes the CR and one LF directly after it; an LF not
// preceded by CR is an ordinary character; Ctrl-Z ends the readable text.
//
// The export's rules (ReadLfLine): a line ends at LF, at CR LF or at a CR
// alone, so LF, CR LF and CR files (an old Mac editor's) read alike, and the
// last line counts whether a line end ends it or not.  Any other byte is
// part of the line; Ctrl-Z ends the readable text.  A line of blanks and
// tabs only reads as an empty line, and a UTF-8 byte-order mark (EF BB BF)
// at the start of the first block read is passed, not part of line 1.  The
// LF of a CR LF that a block's end parts is passed at the next read, so that
// a line ended by CR is given without waiting for the byte after it.
//
// What follows a Ctrl-Z is never part of the text.  For the warnings that
// name it, the reader can look past it (PassCtrlZ, TextAfterCtrlZ), but only
// in memory and in a regular file: on a FIFO or a terminal reading on could
// wait for ever for bytes the rules never use.
//
// Under both, of a line longer than 255 characters the first 255 are kept
// and the rest is skipped; under the export's rules a reader set to keep
// longer lines (set_long_lines) keeps up to that many characters, and says
// of a line longer still that it was cut (TextLine::cut).  A line is copied
// into the caller's TextLine: it stays valid as long as the caller keeps it,
// whatever the reader does next.
//
// The reader owns its buffer (one of kTextBufSize bytes per open file,
// whatever the file's size; none for memory) and its descriptor (not that of
// standard input).  Errors are values (op "open", "read" or "close", the
// errnum, the reader's name as file): Open and Close return theirs; the
// line reads, called once or twice per line, say by their result (and by
// failed()) that a read failed, and TakeError then gives its Error, so that
// the loop over a large file builds no Error per line.  After a failed read
// the reader is at its end.  Nothing here ends the program: the caller
// decides.  Blocking calls are tried again after a signal (files/fileio.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "files/fileio.h"

namespace zeeman {

// One line of text as read: at most 255 single-byte characters, or up to
// the reader's longer limit (set_long_lines), then held in `longer`.
struct TextLine {
  std::size_t len = 0;
  bool ended_by_cr = false;  // ReadCrLine: a CR ended it (not a Ctrl-Z or the end)
  bool cut = false;          // ReadLfLine: the line went on past the most that is kept
  bool high = false;         // ReadLfLine: the line holds a byte above 0x7F
  char text[kMaxLine];
  std::string longer;        // the line, where it is longer than kMaxLine
  std::string_view view() const {
    return len <= kMaxLine ? std::string_view(text, len) : std::string_view(longer);
  }
};

class Reader {
 public:
  Reader() = default;
  ~Reader();  // closes, ignoring a close error
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Opens `name` for reading, "-" standard input; the reader must not be
  // open.  Nothing is read yet: a name that cannot be read (a directory)
  // fails at the first read.  The Error has op "open" and file `name`.
  Error Open(const char* name);

  // Reads `bytes` (kept by the caller while the reader is in use); the
  // reader's name is "(memory)".
  void OpenMemory(std::string_view bytes);

  // Releases the buffer and the descriptor; the reader can be opened again.
  // The descriptor is released even when close fails (with op "close");
  // nothing is done for a reader that is not open.
  Error Close();

  bool is_open() const { return open_; }
  // The open descriptor, -1 for memory or when closed.
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  // The report's rules: reads the next line into `line` and passes its line
  // end.  After a Ctrl-Z or at the end of the input the line is empty.
  // False when a read failed (the line then holds what came before it).
  bool ReadCrLine(TextLine& line);

  // The report's rules: true when the next character is Ctrl-Z or no
  // character is left (this may read the next block); true also when a read
  // failed.
  bool AtEof();

  // The report's rules: true when the next character is a Ctrl-Z (this may
  // read the next block).
  bool AtCtrlZ() { return HaveByte() && buf_[pos_] == kCtrlZ; }

  // The report's rules: passes the Ctrl-Z at the reader's position, so that
  // the bytes after it can be read by the same rules (for a warning: they
  // are no part of the text).  False, and nothing done, when the next
  // character is no Ctrl-Z or the input is neither memory nor a regular file.
  bool PassCtrlZ();

  // The export's rules: reads the next line.  False at the end of the text
  // (the line is then empty) and when a read failed.
  bool ReadLfLine(TextLine& line);

  // The export's rules keep lines of up to `max` characters (at least
  // kMaxLine, the start).
  void set_long_lines(std::size_t max) { max_lf_line_ = max < kMaxLine ? kMaxLine : max; }

  // The export's rules, once ReadLfLine has met a Ctrl-Z: the number of the
  // line it stood in (1 = the first line of the input, empty and skipped
  // lines counted) when a character other than blank, tab, CR, LF, NUL or
  // Ctrl-Z follows it; 0 otherwise, and for input that is neither memory nor
  // a regular file.  A read error past the Ctrl-Z counts as no text.
  long TextAfterCtrlZLine() const { return text_after_z_line_; }

  // True when a read failed and its Error was not taken yet.
  bool failed() const { return failed_ != 0; }
  // The Error of the failed read (op "read"); failed() is false after it.
  // A default Error when none failed.
  Error TakeError();

 private:
  bool Fill();
  bool HaveByte() { return pos_ < len_ || Fill(); }
  bool CanLookPastEnd() const { return fd_ < 0 || regular_; }
  bool RestHoldsText();
  void SkipByteOrderMark();
  bool ReadLfText(TextLine& line);
  // The first `c` in [start, end) (the buffer's end), or end, kept in `cache`
  // until the reader passes it.
  static const char* NextOf(const char*& cache, char c, const char* start, const char* end);
  void EndAtCtrlZ();

  bool open_ = false;
  int fd_ = -1;
  bool own_fd_ = false;
  char* own_buf_ = nullptr;  // the buffer of a descriptor
  const char* buf_ = nullptr;
  std::size_t pos_ = 0, len_ = 0;
  // The buffer's next CR, Ctrl-Z and byte above 0x7F from where the export's
  // rules last looked (its end for none); null where not looked for.
  const char* next_cr_ = nullptr;
  const char* next_z_ = nullptr;
  const char* next_high_ = nullptr;
  bool ended_ = false;  // no more bytes will come
  bool regular_ = false;  // the descriptor is a regular file
  bool first_lf_line_ = true;  // ReadLfLine has not read yet
  bool skip_lf_ = false;  // a CR ended the last line: an LF right after it is its line end
  std::size_t max_lf_line_ = kMaxLine;
  long lf_lines_ = 0;  // lines ReadLfLine has given
  long text_after_z_line_ = 0;
  int failed_ = 0;      // errno of a failed read not yet returned
  std::string name_;
};

}  // namespace zeeman
