// The one kind of error of the program: what failed, where, and why.
//
// Every part that can fail (files, the command line, the parsers of
// designations, line lists and terminal answers, the exact arithmetic)
// returns an Error or fills one; the caller decides whether it ends the run.
// A default Error means success.  An Error says
//   - where: `file` (a file name, "-" for standard input, or a source such as
//     "--line 2"; empty for none) and `line` (1-based, 0 for none);
//   - what failed: `op` (an operation such as "open", "read", "write",
//     "close"; empty for a parse error);
//   - why: `errnum` (the errno of a failed system call) or `reason` (plain
//     words, for a parse error); an errno wins when both are set.
// ErrorText is the one place where an Error becomes words; ErrorLine adds
// the program's name and the line end, as standard error gets it.
//
// One convention for a function that can fail: it returns its failure as a
// value, and the caller decides.
//   - A function that makes one value returns a Result<T> (below): the value,
//     or the Error instead of it.  A caller's own variable is written only
//     from a Result that is ok, so a failure leaves it as it was.
//   - A function that makes nothing, or fills a record or a buffer of the
//     caller's (a parser's designation, a reader's line), returns the Error;
//     its header says what a failure leaves in the record.
// A predicate that only asks (is this level possible?) stays a bool, and so
// do the pattern routines of the report and the parser of its designations,
// whose failures are explained apart from them (core/runge.h,
// core/irunge.h and core/level.h say how).
//
// No input or output here: the pure computation may return Errors too.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace zeeman {

struct Error {
  std::string file;
  long line = 0;
  std::string op;
  int errnum = 0;
  std::string reason;

  Error() = default;
  Error(Error&&) noexcept = default;
  Error& operator=(Error&&) noexcept = default;
  // Records that hold an Error for each level (core/components.h) are
  // copied on the export's path, nearly always with no words in either:
  // such a copy makes no string calls.
  Error(const Error& other) : line(other.line), errnum(other.errnum) {
    if (!other.Wordless()) CopyWords(other);
  }
  Error& operator=(const Error& other) {
    if (other.Wordless()) {
      file.clear();
      op.clear();
      reason.clear();
    } else if (this != &other) {
      CopyWords(other);
    }
    line = other.line;
    errnum = other.errnum;
    return *this;
  }

  bool ok() const { return errnum == 0 && reason.empty(); }

 private:
  bool Wordless() const { return file.empty() && op.empty() && reason.empty(); }
  void CopyWords(const Error& other) {
    file = other.file;
    op = other.op;
    reason = other.reason;
  }
};

// A value of type T, or the Error that kept it from being made.  Cheap where
// it succeeds: only the value is built and torn down, and an Error's words
// are made only for a failure.  As with std::optional, * and -> read the
// value unchecked: only where ok() says it is there; error() only where it
// is not.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : ok_(true) { new (&value_) T(std::move(value)); }
  Result(Error error) : ok_(false) { new (&error_) Error(std::move(error)); }
  Result(const Result& other) : ok_(other.ok_) { Take(other); }
  Result(Result&& other) noexcept : ok_(other.ok_) { Take(std::move(other)); }
  Result& operator=(const Result& other) {
    if (this != &other) {
      Drop();
      ok_ = other.ok_;
      Take(other);
    }
    return *this;
  }
  Result& operator=(Result&& other) noexcept {
    if (this != &other) {
      Drop();
      ok_ = other.ok_;
      Take(std::move(other));
    }
    return *this;
  }
  ~Result() { Drop(); }

  bool ok() const { return ok_; }

  const T& operator*() const& { return value_; }
  T& operator*() & { return value_; }
  T&& operator*() && { return std::move(value_); }
  const T* operator->() const { return &value_; }
  T* operator->() { return &value_; }
  // The value, or `fallback` for a failure: `x = f().value_or(x)` keeps x.
  T value_or(T fallback) const& { return ok_ ? value_ : std::move(fallback); }

  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  template <typename R>
  void Take(R&& other) {
    if (other.ok_) {
      new (&value_) T(std::forward<R>(other).value_);
    } else {
      new (&error_) Error(std::forward<R>(other).error_);
    }
  }
  void Drop() {
    if (ok_) {
      value_.~T();
    } else {
      DropError();
    }
  }
  // Off the path of the values.
  [[gnu::noinline, gnu::cold]] void DropError() { error_.~Error(); }

  bool ok_;
  union {
    T value_;
    Error error_;
  };
};

// A failed system call: `op` on `file` gave `errnum`.
Error SystemError(int errnum, std::string_view op = {}, std::string_view file = {});

// Input that does not parse: `reason`, at `line` of `file` when known.
Error ParseError(std::string_view reason, std::string_view file = {}, long line = 0);

// The words of an Error: its parts joined by ": ", empty parts left out:
//   "KAPTST.DAT: read: Input/output error", "lines.txt:3: has no J",
//   "write: Broken pipe", "--line 1: the term letter Q is not one of S P D ...".
// The system's text for an errno is strerror's (the C locale's words).
std::string ErrorText(const Error& e);

// "zeeman: " + ErrorText(e) + "\n".
std::string ErrorLine(const Error& e);

// The system's text for an errno alone ("No such file or directory").
std::string SystemText(int errnum);

}  // namespace zeeman
