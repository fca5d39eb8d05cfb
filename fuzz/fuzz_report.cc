// Fuzz target: the reading loop and the whole report pass over arbitrary
// bytes.
//
// The bytes become an input file in a scratch directory, and ReportPass
// writes the report beside it (console text goes to a memory console, so nothing waits
// for a key).  The report is then read back and checked against the reading
// rules restated here: which lines are processed, each echoed, each followed
// by its block or by the format-error line that ends the report.  Of each
// block the level lines must state the parsed J, L, S and factor, the
// pattern block must sum to 1 and be in lowest terms, and the effective g
// must be that of the factors.  The reason the reading gives for its stop
// is checked against the rules too, and the reader must give the same
// lines from memory as from the file.
//
// With bit 0 of the first byte set, the input starts with one line about as
// long as the file buffer (bytes 2 and 3 set its length), so that the file buffer's refill
// meets the skipped rest of that line, its line end, or the fuzzed text
// after it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/lande.h"
#include "core/level.h"
#include "pattern_checks.h"
#include "terminal/memory_console.h"
#include "text/cp866.h"
#include "files/fileio.h"
#include "files/reader.h"
#include "batch/report_pass.h"

namespace zeeman {
namespace {

std::string dir, input_path, report_path;

const Cp866Text kFormatError("- ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ");
const Cp866Text kRungeFail("НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!");
const Cp866Text kGLFail(" GL НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kGUFail(" GU НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kRungeHead(" ДРОБЬ РУНГЕ : ");
const Cp866Text kIntenHead(" ОТНОСИТЕЛЬНЫЕ ИНТЕНСИВНОСТИ :");
const Cp866Text kRule("═══════════════════════════════════════════");
const std::string kSeparator(39, '=');

void WriteAll(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    FUZZ_CHECK(n > 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  FUZZ_CHECK(close(fd) == 0);
}

std::string ReadAll(const std::string& path) {
  std::string out;
  const int fd = open(path.c_str(), O_RDONLY);
  FUZZ_CHECK(fd >= 0);
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    FUZZ_CHECK(n >= 0);
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

// The lines the reading loop processes: a line runs to the next CR, Ctrl-Z
// or the end, of which 255 characters are kept; CR and one LF after it are
// passed; Ctrl-Z ends the text.  Reading stops at a line after which the
// text is at its end, or at a line shorter than 20 characters.
std::vector<std::string> ProcessedLines(std::string_view bytes) {
  const std::size_t ctrl_z = bytes.find('\x1a');
  if (ctrl_z != std::string_view::npos) bytes = bytes.substr(0, ctrl_z);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (;;) {
    std::size_t end = bytes.find('\r', pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string line(bytes.substr(pos, std::min<std::size_t>(end - pos, 255)));
    pos = end;
    if (pos < bytes.size()) ++pos;  // the CR
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    if (pos >= bytes.size() || line.size() < 20) return lines;
    lines.push_back(line);
  }
}

// Where and why the reading loop stops on `bytes` when no format error ends
// it first, restated from the reading rules: the line after which the text
// ends (an LF-only file when it is the first line, no CR ended it and it
// holds an LF; a line left alone when it has 20 characters or more, said
// to hold LFs without a CR when it runs to the very end), or a short line
// with the lines holding text after it counted.  Also the first line read
// with text after an LF in it, and the Ctrl-Z that ends the text: its line,
// its column and the lines with text after it.
Reading ExpectedStop(std::string_view all) {
  std::string_view bytes = all;
  const std::size_t ctrl_z = bytes.find('\x1a');
  if (ctrl_z != std::string_view::npos) bytes = bytes.substr(0, ctrl_z);
  Reading r;
  std::size_t pos = 0;
  long number = 0;
  bool short_seen = false;
  for (;;) {
    const std::size_t start = pos;
    std::size_t end = bytes.find('\r', pos);
    const bool by_cr = end != std::string_view::npos;
    if (!by_cr) end = bytes.size();
    const std::string_view line = bytes.substr(pos, std::min<std::size_t>(end - pos, 255));
    pos = end;
    if (pos < bytes.size()) ++pos;  // the CR
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    const bool at_end = pos >= bytes.size();
    ++number;
    if (at_end && ctrl_z != std::string_view::npos) {
      r.ctrl_z.line = by_cr ? number + 1 : number;
      const std::size_t before = by_cr ? 0 : end - start;
      r.ctrl_z.column = before < 255 ? static_cast<long>(before) + 1 : 0;
    }
    if (short_seen) {
      if (line.find_first_not_of(std::string_view(" \t\n\0", 4)) != std::string_view::npos)
        ++r.unread;
      if (at_end) break;
      continue;
    }
    ++r.line;
    const std::size_t lf = line.find('\n');
    if (r.mixed.line == 0 && lf != std::string_view::npos &&
        line.find_first_not_of(" \t\n", lf) != std::string_view::npos)
      r.mixed.line = r.line;
    if (at_end) {
      if (r.line == 1 && !by_cr && lf != std::string_view::npos)
        r.stop = StopReason::kLfOnly;
      else if (line.size() >= 20 && !by_cr && lf != std::string_view::npos &&
               ctrl_z == std::string_view::npos)
        r.stop = StopReason::kLastLineLf;
      else if (line.size() >= 20)
        r.stop = StopReason::kLastLine;
      break;
    }
    if (line.size() < 20) short_seen = true;
  }
  if (short_seen) r.stop = r.unread > 0 ? StopReason::kShortLine : StopReason::kEnd;
  if (ctrl_z != std::string_view::npos) {
    // Past the Ctrl-Z: lines end at CR (one LF after it passed) or Ctrl-Z.
    r.ctrl_z.lines_after = 0;
    const std::string_view rest = all.substr(ctrl_z + 1);
    std::size_t at = 0;
    while (at < rest.size()) {
      const std::size_t stop = std::min(rest.find('\r', at), rest.find('\x1a', at));
      const std::string_view line = rest.substr(at, std::min(stop, rest.size()) - at);
      if (line.substr(0, 255).find_first_not_of(std::string_view(" \t\n\0", 4)) !=
          std::string_view::npos)
        ++r.ctrl_z.lines_after;
      if (stop >= rest.size()) break;
      at = stop + 1;
      if (rest[stop] == '\r' && at < rest.size() && rest[at] == '\n') ++at;
    }
  }
  return r;
}

// The stop that ReportPass gave, against the restated one.
void CheckStop(std::string_view input, const ReportResult& result) {
  if (!result.complete) {
    FUZZ_CHECK(result.reading.stop == StopReason::kFormatError);
    return;
  }
  const Reading want = ExpectedStop(input);
  FUZZ_CHECK(result.reading.stop == want.stop);
  FUZZ_CHECK(result.reading.line == want.line);
  FUZZ_CHECK(result.reading.unread == want.unread);
  FUZZ_CHECK(result.reading.mixed.line == want.mixed.line);
  FUZZ_CHECK(result.reading.ctrl_z.line == want.ctrl_z.line);
  FUZZ_CHECK(result.reading.ctrl_z.column == want.ctrl_z.column);
  FUZZ_CHECK(result.reading.ctrl_z.lines_after == want.ctrl_z.lines_after);
}

// The report split at CR LF; it must end with one.
std::vector<std::string> ReportLines(const std::string& report) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < report.size()) {
    const std::size_t end = report.find("\r\n", pos);
    FUZZ_CHECK(end != std::string::npos);
    out.push_back(report.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

// Reads a number at `at` in `text` (after blanks); moves `at` past it.
double Number(const std::string& text, std::size_t& at) {
  FUZZ_CHECK(at <= text.size());
  const char* start = text.c_str() + at;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  FUZZ_CHECK(end != start);
  at += static_cast<std::size_t>(end - start);
  return v;
}

// Reads a whole number at `at` in `text` (after blanks); moves `at` past it.
std::int64_t Integer(const std::string& text, std::size_t& at) {
  FUZZ_CHECK(at <= text.size());
  const char* start = text.c_str() + at;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(start, &end, 10);
  FUZZ_CHECK(end != start && errno == 0);
  at += static_cast<std::size_t>(end - start);
  return v;
}

void Expect(const std::string& text, std::size_t& at, std::string_view word) {
  FUZZ_CHECK(text.compare(at, word.size(), word) == 0);
  at += word.size();
}

struct LevelLine {
  bool has_factor = false;
  TFrac frac{0, 1};
  Real G = 0;
};

// "JL= 0.5 LL= 0.0 SL= 0.5 GL= 2/1" (or "JU=", with GU) for J, L, S.
LevelLine CheckLevelLine(const std::string& text, char which, Real J, Real L, Real S) {
  const char label[] = {'J', which, '=', '\0'};
  std::size_t at = 0;
  Expect(text, at, label);
  FUZZ_CHECK(Number(text, at) == J);
  Expect(text, at, which == 'L' ? " LL=" : " LU=");
  FUZZ_CHECK(Number(text, at) == L);
  Expect(text, at, which == 'L' ? " SL=" : " SU=");
  FUZZ_CHECK(Number(text, at) == S);
  LevelLine out;
  const Result<Real> G = LandeG(J, L, S);
  out.has_factor = G.ok();
  out.G = G.value_or(out.G);
  if (!out.has_factor) {
    FUZZ_CHECK(text.substr(at) == std::string_view(which == 'L' ? kGLFail : kGUFail));
    return out;
  }
  Expect(text, at, which == 'L' ? " GL= " : " GU= ");
  out.frac.Num = Integer(text, at);
  Expect(text, at, "/");
  out.frac.Den = Integer(text, at);
  FUZZ_CHECK(at == text.size());
  FUZZ_CHECK(out.frac.Den != 0);
  FUZZ_CHECK(checks::GcdOf(out.frac.Num, out.frac.Den) == 1);
  FUZZ_CHECK(checks::Near(static_cast<double>(out.frac.Num) / static_cast<double>(out.frac.Den),
                          out.G, 1E-12));
  return out;
}

// "(    1,  )" and "     3,    5, /     3": numerators and the denominator.
void ParseFraction(const std::string& pi_line, const std::string& sigma_line,
                   std::vector<std::int64_t>& pi, std::vector<std::int64_t>& sigma,
                   std::int64_t& den) {
  std::size_t at = 0;
  Expect(pi_line, at, "(");
  while (pi_line.compare(at, 3, "  )") != 0) {
    pi.push_back(Integer(pi_line, at));
    Expect(pi_line, at, ",");
  }
  FUZZ_CHECK(at + 3 == pi_line.size());
  at = 0;
  Expect(sigma_line, at, " ");
  while (sigma_line.compare(at, 2, " /") != 0) {
    sigma.push_back(Integer(sigma_line, at));
    Expect(sigma_line, at, ",");
  }
  Expect(sigma_line, at, " /");
  den = Integer(sigma_line, at);
  FUZZ_CHECK(at == sigma_line.size());
}

// Lines [at, at + 10) of the report: the pattern block, G_eff and the rule.
void CheckPatternBlock(const std::vector<std::string>& r, std::size_t at, Real JL,
                       const LevelLine& lower, Real JU, const LevelLine& upper) {
  FUZZ_CHECK(r[at] == kSeparator);
  std::size_t c = 0;
  Expect(r[at + 1], c, "NCOMP=");
  const std::int64_t ncomp = Integer(r[at + 1], c);
  Expect(r[at + 1], c, " NPI=");
  const std::int64_t npi = Integer(r[at + 1], c);
  FUZZ_CHECK(c == r[at + 1].size());
  FUZZ_CHECK(ncomp >= 1 && ncomp <= kMaxEntries && npi >= 0 && npi < ncomp);
  FUZZ_CHECK(r[at + 2] == std::string_view(kRungeHead));
  std::vector<std::int64_t> shift_pi, shift_sigma, inten_pi, inten_sigma;
  std::int64_t shift_den = 0, inten_den = 0;
  ParseFraction(r[at + 3], r[at + 4], shift_pi, shift_sigma, shift_den);
  FUZZ_CHECK(r[at + 5] == std::string_view(kIntenHead));
  ParseFraction(r[at + 6], r[at + 7], inten_pi, inten_sigma, inten_den);
  FUZZ_CHECK(shift_pi.size() == static_cast<std::size_t>(npi));
  FUZZ_CHECK(inten_pi.size() == shift_pi.size());
  FUZZ_CHECK(shift_pi.size() + shift_sigma.size() == static_cast<std::size_t>(ncomp));
  FUZZ_CHECK(inten_sigma.size() == shift_sigma.size());

  // The written record must be a pattern (after OrderSigma) that sums to 1.
  TIRunge x;
  x.NPI = static_cast<int>(npi);
  x.NCOMP = static_cast<int>(ncomp);
  FUZZ_CHECK(x.NCOMP >= 1 && x.NCOMP <= kMaxEntries);
  for (int i = 0; i < x.NCOMP; ++i) {
    const bool pi = i < x.NPI;
    x.Shift[i] = pi ? shift_pi[i] : shift_sigma[i - x.NPI];
    x.Inten[i] = pi ? inten_pi[i] : inten_sigma[i - x.NPI];
  }
  x.ShiftDen = shift_den;
  x.IntenDen = inten_den;
  // CheckIRunge wants the sigma order of SetIRUNGE; both orders are
  // monotone, so the written one passes the same checks.
  const char* broken = checks::CheckIRunge(x);
  if (broken != nullptr) std::fprintf(stderr, "report pattern: %s\n", broken);
  FUZZ_CHECK(broken == nullptr);

  std::size_t g = 0;
  Expect(r[at + 8], g, "   G_eff =");
  const double geff = Number(r[at + 8], g);
  FUZZ_CHECK(g == r[at + 8].size());
  // Seven places with three decimals, rounded half up.
  FUZZ_CHECK(std::fabs(geff - checks::GEffFormula(JL, lower.G, JU, upper.G)) <= 0.00051);
  FUZZ_CHECK(r[at + 9] == std::string_view(kRule));
}

// Checks the report of `input`; `complete` is what ReportPass returned.
void CheckReport(std::string_view input, const std::string& report, bool complete) {
  const std::vector<std::string> lines = ProcessedLines(input);
  const std::vector<std::string> r = ReportLines(report);
  std::size_t at = 0;
  for (const std::string& line : lines) {
    FUZZ_CHECK(at < r.size() && r[at] == line);
    ++at;
    const std::string_view lower = std::string_view(line).substr(0, 10);
    const std::string_view upper =
        line.size() > 12 ? std::string_view(line).substr(12, 10) : std::string_view();
    Real JL, LL, SL, JU, LU, SU;
    if (!ParseLevel(lower, JL, LL, SL) || !ParseLevel(upper, JU, LU, SU)) {
      FUZZ_CHECK(at + 1 == r.size() && r[at] == std::string_view(kFormatError));
      FUZZ_CHECK(!complete);
      return;
    }
    FUZZ_CHECK(at + 3 <= r.size() && r[at] == kSeparator);
    const LevelLine low = CheckLevelLine(r[at + 1], 'L', JL, LL, SL);
    const LevelLine up = CheckLevelLine(r[at + 2], 'U', JU, LU, SU);
    at += 3;
    FUZZ_CHECK(at < r.size());
    if (r[at] == std::string_view(kRungeFail)) {
      ++at;
    } else {
      // A pattern needs both factors; SetIRUNGE accepts whatever SetRUNGE
      // did, so a block is never left without its pattern.
      FUZZ_CHECK(low.has_factor && up.has_factor);
      FUZZ_CHECK(at + 10 <= r.size());
      CheckPatternBlock(r, at, JL, low, JU, up);
      at += 10;
    }
    FUZZ_CHECK(at < r.size() && r[at].empty());
    ++at;
  }
  FUZZ_CHECK(at == r.size());
  FUZZ_CHECK(complete);
}

// The pass's console text: whole lines, each a warning of SetRUNGE (a factor
// that cannot be computed goes in as 10.0 and meets the range line; close
// factors can miss the normalisation).  J from a designation is always whole
// or half-whole, and SetIRUNGE runs only where SetRUNGE passed and never
// misses the normalisation: no other line can come.
void CheckConsole(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    FUZZ_CHECK(end != std::string::npos);
    FUZZ_CHECK(text.compare(pos, 11, "SetRUNGE-W-") == 0);
    pos = end + 2;
  }
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace zeeman;
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/zeeman-fuzz-XXXXXX";
  FUZZ_CHECK(mkdtemp(tmpl.data()) != nullptr);
  dir = tmpl;
  input_path = dir + "/KAPTST.DAT";
  report_path = dir + "/KAP.DAT";
  std::atexit([] {
    unlink(input_path.c_str());
    unlink(report_path.c_str());
    rmdir(dir.c_str());
  });
  return 0;
}

namespace zeeman {
namespace {

// Every line (text, whether a CR ended it) and end test by the report's
// rules, to the end of the text.
std::vector<std::string> CrReads(Reader& r) {
  std::vector<std::string> reads;
  TextLine line;
  bool end = false;
  do {
    FUZZ_CHECK(r.ReadCrLine(line));
    end = r.AtEof();
    FUZZ_CHECK(!r.failed());
    reads.push_back(std::string(line.view()) + (line.ended_by_cr ? "|cr" : "|") +
                    (end ? "|end" : ""));
  } while (!end);
  return reads;
}

// The reader gives the same lines from the file as from memory.
void CheckMemoryReadsAlike(const std::string& bytes) {
  Reader file, memory;
  FUZZ_CHECK(file.Open(input_path.c_str()).ok());
  memory.OpenMemory(bytes);
  FUZZ_CHECK(CrReads(file) == CrReads(memory));
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeeman;
  if (size == 0) return 0;
  std::string input;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    std::size_t extra = 0;
    for (int i = 0; i < 2 && !rest.empty(); ++i) {
      extra |= static_cast<std::size_t>(static_cast<unsigned char>(rest[0])) << (8 * i);
      rest.remove_prefix(1);
    }
    // The first line's CR lands up to 512 bytes before or after the end of
    // the first buffer load.
    const std::size_t length = kTextBufSize - 512 + extra % 1024;
    input = "   2S  1/2     2P  3/2";
    input.append(length - input.size(), 'x');
    input += "\r\n";
  }
  input.append(rest);
  WriteAll(input_path, input);
  MemoryConsole console;
  const ReportResult result =
      ReportPass(console, input_path.c_str(), report_path.c_str());
  FUZZ_CHECK(result.error.ok());  // the files are there, the disk has room
  CheckReport(input, ReadAll(report_path), result.complete);
  CheckStop(input, result);
  CheckConsole(console.out);
  CheckMemoryReadsAlike(input);
  return 0;
}
