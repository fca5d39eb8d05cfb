/*
 * Builds the text of one transition in two parts: the report block, written into memory and
 * converted from code page 866, and the pattern's frame, left out when DisplayRunge returns false.
 * The frame comes from the plotting code that the display pass uses, here drawing on a device that
 * only fills a canvas, which RenderFrame then turns into characters. LineTextSink writes the
 * joined text and reports the line's own error afterwards.
 */
#include "batch/line_text.h"

#include "batch/plot.h"
#include "core/lande.h"
#include "files/fileio.h"
#include "line/line.h"
#include "text/cp866.h"
#include "graph/graph_device.h"
#include "graph/graph_canvas.h"
#include "graph/graph_stream.h"
#include "files/writer.h"
#include "batch/report_text.h"

namespace zeeman {

namespace {

// A graphics device that only draws into its canvas.
class CanvasDevice : public GraphDevice {
 public:
  GraphError Open(std::string_view) override {
    // This gives the canvas its size, so FrameText opens the device before it asks for MaxX and
    // MaxY.
    ResetCanvas(canvas_, LocaleIsUtf8() ? PixelMode::kBraille : PixelMode::kPlain,
                kStreamCols, kStreamRows);
    return GraphError::kOk;
  }
  int MaxX() const override { return CanvasMaxX(canvas_); }
  int MaxY() const override { return CanvasMaxY(canvas_); }
  void Line(int x1, int y1, int x2, int y2) override { DrawLine(canvas_, x1, y1, x2, y2); }
  void Flush() override {}
  void Close() override {}
  const Canvas& canvas() const { return canvas_; }

 private:
  Canvas canvas_;
};

}  // namespace

std::string FrameText(const TRunge& pattern, const PatternCaption* caption) {
  CanvasDevice device;
  device.Open("");
  const Surface surface = SurfaceOfSize(&device, device.MaxX(), device.MaxY());
  PlotPattern(pattern, surface);
  if (caption == nullptr) {
    std::string frame(kStreamFrameBytes, '\0');
    frame.resize(RenderFrame(device.canvas(), frame.data(), frame.size()));
    return frame;
  }
  GraphNotes notes = PictureNotes(pattern, *caption, surface, LocaleIsUtf8());
  notes.footer.clear();
  const FrameNotes frame_notes = MakeFrameNotes(notes, device.canvas(), false);
  // Room for the largest frame plus both notes; the resize then cuts it to the length RenderFrame
  // returns.
  std::string frame(kStreamFrameBytes + frame_notes.head.size() + frame_notes.tail.size(), '\0');
  frame.resize(RenderFrame(device.canvas(), frame.data(), frame.size(), &frame_notes));
  return frame;
}

std::string LineText(const Line& line, const char* codeset, int number, int count) {
  const Transition t = TransitionOf(line);
  // Shared by all calls, like `pattern` below, so two threads must not be in LineText at once.
  static char buf[kTextBufSize];  // far more than one block needs
  Writer block;
  OpenTextMemory(block, buf);
  WriteBlock(block, line.origin.text, [&t](Writer& f) { WriteReportLines(f, t); });
  // Converted before the frame is appended, because the frame is already in the locale's
  // characters and must not be converted again.
  std::string out = Cp866ToCharset(TextHeld(block), codeset);
  static TRunge pattern;  // large; one transition at a time
  if (DisplayRunge(t, pattern)) {
    PatternCaption caption{DesignationOf(line.lower).term, DesignationOf(line.upper).term, number};
    caption.line_count = count;
    caption.GL = LandeFrac(t.JL, t.LL, t.SL).value_or(caption.GL);
    caption.GU = LandeFrac(t.JU, t.LU, t.SU).value_or(caption.GU);
    out += FrameText(pattern, &caption);
  }
  // A terminal or a pipe gets LF line ends (the report's CR LF are its own).
  std::string lf;
  lf.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Drops a CR only directly before an LF: "a\r\nb\rc" becomes "a\nb\rc".
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    lf += out[i];
  }
  return lf;
}

LineTextSink::LineTextSink(Writer& out, int count)
    : out_(out), count_(count), codeset_(UseEnvironmentLocale()) {}

Error LineTextSink::Put(const Line& line) {
  const int n = static_cast<int>(line.origin.number);
  Write(out_, LineText(line, codeset_, n, count_));
  // The text is flushed before the error line goes out, which keeps their order on a shared
  // terminal.
  if (Error e = FlushText(out_); !e.ok()) return e;
  if (!line.error.ok()) WriteStderr(ErrorLine(line.error));
  return {};
}

}  // namespace zeeman
