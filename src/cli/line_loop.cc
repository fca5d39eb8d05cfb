#include "cli/line_loop.h"

#include "files/fileio.h"
#include "os/progend.h"

namespace zeeman {

namespace {

// The sink's text out to the output, where it has gathered a buffer's worth,
// or `now`; false where the output failed.  A buffer's worth goes out up to
// the last whole buffer of the output, the rest of the text (less than a
// line's, mostly) staying for the next.
bool Emit(const JoinOptions& o, bool now) {
  if (o.text == nullptr || o.out == nullptr || o.text->empty()) return true;
  if (now || o.flush_each) {
    Write(*o.out, *o.text);
    o.text->clear();
  } else if (const std::size_t whole = WholeBuffersPart(*o.out, o.text->size());
             o.text->size() >= kTextBufSize && whole > 0) {
    WriteLong(*o.out, std::string_view(*o.text).substr(0, whole));
    o.text->erase(0, whole);
  } else {
    return true;
  }
  if (o.flush_each) (void)FlushText(*o.out);
  return !WriteFailed(*o.out);
}

// The first `size` bytes of the sink's text out to the output, the rest
// left in it.
void EmitBefore(const JoinOptions& o, std::size_t size) {
  if (o.text == nullptr || o.out == nullptr || size == 0) return;
  Write(*o.out, std::string_view(*o.text).substr(0, size));
  o.text->erase(0, size);
  if (o.flush_each) (void)FlushText(*o.out);
}

// A level whose factor is its coupling's, not the list's.
bool CouplingFactor(const LineLevel& l) {
  return l.g_source != nullptr && std::string_view(l.g_source) != "listed";
}

}  // namespace

void EndAtRecordBoundary(Writer& out) {
  if (const int sig = PendingEndSignal(); sig != 0) {
    (void)FlushText(out);
    EndBySignal(sig);
  }
}

JoinResult JoinLines(LineSource& source, LineSink& sink, const JoinOptions& options) {
  JoinResult result;
  // The sink's error, or the output's; true where there is none.
  const auto fine = [&](Error e, bool now = false) {
    if (e.ok() && Emit(options, now)) return true;
    result.error = e.ok() ? WriteError(*options.out) : std::move(e);
    return false;
  };
  // Room for a buffer's worth and the line that passes it, once: the memory
  // is the same for a short input and a long one.
  if (options.text != nullptr && options.out != nullptr) {
    options.text->reserve(2 * kTextBufSize);
  }
  if (options.whole && !fine(sink.Begin())) return result;
  const bool guarded = options.whole_records && options.out != nullptr;
  if (guarded) SetOutputAtBoundary(false);  // from the header on
  // Waiting for a line, the output holds whole records only when each is
  // flushed as it comes.
  const auto next = [&](Line& l) {
    if (!guarded) return source.Next(l);
    if (PendingEndSignal() != 0) (void)Emit(options, true);  // whole records before the end
    EndAtRecordBoundary(*options.out);
    SetOutputAtBoundary(options.flush_each);
    const bool got = source.Next(l);
    SetOutputAtBoundary(false);
    return got;
  };
  Line line;
  while (next(line)) {
    if (!line.read) {
      result.unread = true;
      if (options.say_unread) {
        if (options.notes != nullptr) {
          *options.notes += ErrorLine(line.error);
        } else {
          WriteStderr(ErrorLine(line.error));
        }
      }
    }
    if (line.list && line.list->listed_g_swapped) ++result.swapped;
    if (line.list && (CouplingFactor(line.lower) || CouplingFactor(line.upper))) {
      ++result.coupling_g;
    }
    const std::size_t before = options.text != nullptr ? options.text->size() : 0;
    Error e = sink.Put(line);
    if (!e.ok()) {  // the lines before it go out, its own text stays
      EmitBefore(options, before);
      result.error = std::move(e);
      return result;
    }
    if (!fine({})) return result;
  }
  if (options.whole) {
    fine(sink.End(), true);
  } else {
    fine({}, true);
  }
  return result;
}

}  // namespace zeeman
