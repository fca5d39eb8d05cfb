/*
 * Opens the files of a pass and turns a failed open into a message the user can read before the
 * program ends. Each OpenTextFile overload hands the error number to OpenFailed, which builds the
 * console text and goes on to FatalMessage for the display, the explanation and the key wait. The
 * caller gets a PassError back and has to stop by itself.
 */
#include "batch/textio.h"

#include <cstddef>

#include "terminal/console.h"
#include "text/cp866.h"
#include "text/numfmt.h"
#include "batch/warnings.h"

namespace zeeman {

namespace {

const Cp866Text kError("ОШИБКА ");
const Cp866Text kAt(" ПРИ ");
const Cp866Text kOpening("ОТКРЫТИИ");
const Cp866Text kCreating("СОЗДАНИИ");
const Cp866Text kFile(" ФАЙЛА ");

constexpr std::size_t kMaxText = 255;

// A text of at most 255 characters; what goes beyond is cut.
struct ShortText {
  char bytes[kMaxText];
  std::size_t len = 0;
  void Add(std::string_view s) {
    for (char c : s) {
      if (len == kMaxText) return;
      bytes[len++] = c;
    }
  }
  std::string_view view() const { return {bytes, len}; }
};

// Shows the fatal message of an open that failed with `err`; `input` is the
// input a report was refused for.
PassError OpenFailed(Console& console, bool reading, int err, const char* name,
                     std::string_view input = {}) {
  char number[kNumTextMax];
  std::size_t digits = FormatInt(number, err, 0);
  ShortText msg;
  msg.Add(kError);
  msg.Add(std::string_view(number, digits));
  msg.Add(kAt);
  msg.Add(reading ? kOpening : kCreating);
  msg.Add(kFile);
  msg.Add(name);
  return FatalMessage(console, msg.view(), OpenFailureLine(name, reading, err, input));
}

}  // namespace

PassError OpenTextFile(Console& console, Reader& file, const char* name) {
  const Error e = file.Open(name);
  if (!e.ok()) return OpenFailed(console, true, e.errnum, name);
  return {};
}

PassError OpenTextFile(Console& console, Writer& file, const char* name,
                       const Reader* apart_from) {
  const Error e = OpenWriter(file, name, apart_from);
  if (!e.ok()) {
    // Without `apart_from` the input name stays empty, which keeps OpenFailureLine from blaming
    // the input file for an EBUSY.
    return OpenFailed(console, false, e.errnum, name,
                      apart_from != nullptr ? std::string_view(apart_from->name())
                                            : std::string_view());
  }
  return {};
}

PassError OpenTextFile(Console& console, ReportFile& file, const char* name,
                       const Reader& input) {
  const Error e = file.Open(name, input);
  if (!e.ok()) return OpenFailed(console, false, e.errnum, name, input.name());
  return {};
}

PassError FatalMessage(Console& console, std::string_view message, std::string_view explanation) {
  // Saved before the change and put back after the line, so that later console output keeps its
  // own colours.
  std::uint8_t saved = console.TextAttr();
  console.SetTextAttr(kFatalAttr);
  console.WriteLine(message.substr(0, kMaxText));
  console.SetTextAttr(saved);
  // Written ahead of the key wait, so that the explanation can be read while the program still
  // waits.
  if (!explanation.empty()) WriteStderr(explanation);
  WaitKey(console);
  return FatalError();
}

void WaitKey(Console& console) {
  char key;
  // When no key can be read the wait ends at once instead of trying again.
  if (!console.ReadKey(key)) return;
  // KeyPressed is asked first, so ReadKey is called just for keys that are already there and does
  // not start a new wait.
  while (console.KeyPressed() && console.ReadKey(key)) {
  }
}

}  // namespace zeeman
