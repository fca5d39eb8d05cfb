#include "view/viewer.h"

#include <cstdio>

#include <string_view>
#include <utility>
#include <vector>

#include "graph/graphics.h"
#include "graph/graph_canvas.h"
#include "figure/figure_out.h"
#include "figure/figure_surface.h"
#include "text/visible.h"
#include "view/view_keys.h"

namespace zeeman {

namespace {

// The items pulled from the source so far.
struct Items {
  ViewInput& input;
  std::vector<ViewItem> items;
  bool ended = false;
  Error error;

  // True when item `i` exists (pulling up to it).
  bool Has(std::size_t i) {
    while (items.size() <= i && !ended) Pull();
    return i < items.size();
  }
  void Pull() {
    ViewItem item;
    Error e;
    if (input.next(item, e)) {
      items.push_back(std::move(item));
    } else {
      ended = true;
      error = e;
    }
  }
};

// The picture on the screen, for drawing it again when the screen changes.
struct Picture {
  Figure figure;
  FigureScreen screen;
  GraphicsScreen& graphics;
};

void Redraw(void* context) {
  Picture& p = *static_cast<Picture*>(context);
  if (RefreshGraphics(p.graphics) == GraphError::kOk) {
    DrawFigure(p.figure, p.screen, p.graphics.surface);
  }
}

// The text in the notes' charset: UTF-8 as it is, or ASCII with the
// figure's letters spelt out and anything else as '?'.
std::string ForScreen(std::string_view text, bool utf8) {
  if (utf8) return std::string(text);
  static const std::pair<std::string_view, std::string_view> kAscii[] = {
      {"π", "pi"}, {"σ", "sigma"}, {"Å", "A"}, {"μ", "mu"}, {"Δ", "D"}, {"λ", "lambda"},
      {"−", "-"}, {"–", "-"}, {"—", "-"}, {"±", "+-"}, {"·", "."}, {"×", "x"},
      {"\u00a0", " "}, {"\u2009", " "}, {"\u202f", " "}, {"°", "o"},
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += c >= 0x20 ? static_cast<char>(c) : '?';
      ++i;
      continue;
    }
    bool done = false;
    for (const auto& [from, to] : kAscii) {
      if (text.substr(i, from.size()) == from) {
        out += to;
        i += from.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    out += '?';
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

// Every text of the screen, in the notes' charset and with the control
// characters that came from the input quoted visibly (text/visible.h).
void ScreenTexts(Figure& f, FigureScreen& s, bool utf8) {
  const auto shown = [utf8](std::string& text) { text = ForScreen(VisibleText(text), utf8); };
  if (utf8) ScriptsAsCharacters(f);
  for (FigText& t : f.texts) {
    for (FigSpan& span : t.spans) shown(span.text);
  }
  for (auto& row : f.table.rows) {
    for (std::string& cell : row) shown(cell);
  }
  shown(s.status);
  shown(s.footer);
  for (std::string& line : s.overlay) shown(line);
}

bool Contains(std::string_view hay, std::string_view needle) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (needle.size() > hay.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && lower(hay[i + k]) == lower(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

// Reads one key: its first byte and, for an escape sequence, the bytes that
// came with it.  False at the end of input.
bool ReadViewKey(Console& console, ViewInputKey& key) {
  char c = 0;
  if (!console.ReadKey(c)) return false;
  std::string bytes(1, c);
  while (KeyIncomplete(bytes) && bytes.size() < 16 && console.KeyPressed()) {
    if (!console.ReadKey(c)) break;
    bytes += c;
  }
  key = DecodeKey(bytes);
  return true;
}

// A field for the status line: "30 kG", "750 G", "1.2 MG".
std::string FieldText(double gauss) {
  char buf[32];
  if (gauss >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.4g MG", gauss / 1e6);
  } else if (gauss >= 1e3) {
    std::snprintf(buf, sizeof buf, "%.4g kG", gauss / 1e3);
  } else {
    std::snprintf(buf, sizeof buf, "%.4g G", gauss);
  }
  return buf;
}

struct Viewer {
  Items items;
  ViewState state;
  std::size_t index = 0;
  std::string message;  // said in the footer until the next key
  double field_factor = 1;  // `+` and `-`: the field shown over the input's

  // Doubles (up) or halves the field shown, within 2^-20 ... 2^20 of the
  // input's.
  void StepField(bool up) {
    if (!items.input.at_field) {
      message = "the field steps with --field and --regime";
      return;
    }
    const double next = up ? field_factor * 2 : field_factor / 2;
    if (next > 1048576 || next < 1.0 / 1048576) {
      message = up ? "the field is at its largest" : "the field is at its smallest";
      return;
    }
    field_factor = next;
  }

  // Finds the first item at line `n` or after it.
  bool Goto(long n) {
    for (std::size_t i = 0; items.Has(i); ++i) {
      if (items.items[i].line >= n) {
        if (items.items[i].line != n) message = "no transition at line " + std::to_string(n);
        index = i;
        return true;
      }
    }
    message = "no line " + std::to_string(n) + " in the input";
    return false;
  }

  std::string Title(const ViewItem& item) {
    return items.input.title ? items.input.title(item) : items.input.entry(item).title;
  }

  // From the item after the one shown, round to it.
  void Find(const std::string& text) {
    for (std::size_t i = index + 1; items.Has(i); ++i) {
      if (Contains(Title(items.items[i]), text)) {
        index = i;
        return;
      }
    }
    for (std::size_t i = 0; i <= index && i < items.items.size(); ++i) {
      if (Contains(Title(items.items[i]), text)) {
        if (i == index) message = "only this transition holds \"" + text + "\"";
        index = i;
        return;
      }
    }
    message = "not found: " + text;
  }

  // Carries out `a`; false to quit.
  bool Apply(const ViewAction& a) {
    switch (a.op) {
      case ViewOp::kQuit:
        return false;
      case ViewOp::kNext:
        if (items.Has(index + 1)) {
          ++index;
        } else {
          message = "this is the last transition";
        }
        break;
      case ViewOp::kPrev:
        if (index > 0) {
          --index;
        } else {
          message = "this is the first transition";
        }
        break;
      case ViewOp::kHome:
        index = 0;
        break;
      case ViewOp::kEnd:
        while (items.Has(items.items.size())) {
        }
        if (!items.items.empty()) index = items.items.size() - 1;
        break;
      case ViewOp::kGoto:
        Goto(a.number);
        break;
      case ViewOp::kFind:
        Find(a.text);
        break;
      case ViewOp::kFieldUp:
      case ViewOp::kFieldDown:
        StepField(a.op == ViewOp::kFieldUp);
        break;
      case ViewOp::kNone:
      case ViewOp::kRedraw:
        break;
    }
    return true;
  }

  void Compose(Picture& p, bool utf8) {
    p.figure = Figure{};
    p.screen = FigureScreen{};
    if (state.help) {
      for (const char* const* l = kViewHelp; *l != nullptr; ++l) p.screen.overlay.emplace_back(*l);
    } else if (!items.Has(index)) {
      p.screen.overlay.push_back(items.error.ok() ? "no transitions in the input"
                                                  : "the input cannot be read: " + ErrorText(items.error));
    } else {
      const ViewItem& item = items.items[index];
      Line line = items.input.entry(item).line;
      if (items.input.at_field && field_factor != 1) line = items.input.at_field(line, field_factor);
      const FigureInput input = FigureInputOfLine(line);
      p.figure = LayoutFigure(input);
      std::string status = (input.source.empty() ? "line " + std::to_string(item.line)
                                                 : input.source) +
                           (input.species.empty() ? "" : ", " + input.species) +
                           " | " +
                           std::to_string(index + 1) + " of " +
                           std::to_string(items.items.size());
      if (!items.ended) status += "+";
      if (items.input.at_field && line.list && line.list->field_G) {
        status += " | B = " + FieldText(*line.list->field_G);
      }
      p.screen.status = status;
    }
    p.screen.footer = message.empty() ? KeysFooter(state) : message;
    ScreenTexts(p.figure, p.screen, utf8);
  }
};

}  // namespace

ViewResult RunViewer(Console& console, ViewInput& input, GraphDevice* device) {
  GraphicsScreen graphics(device);
  Viewer v{Items{input, {}, false, {}}, {}, 0, {}};
  const bool utf8 = LocaleIsUtf8();
  if (const GraphError e = OpenGraphics(console, graphics); e != GraphError::kOk) {
    return ViewResult{Error{}, 0, e};
  }
  Picture picture{Figure{}, FigureScreen{}, graphics};
  console.SetScreenHook(Hook{&Redraw, &picture});
  bool draw = true;
  for (;;) {
    if (draw) {
      v.items.Has(v.index + 1);  // whether there is a next one
      v.Compose(picture, utf8);
      if (RefreshGraphics(graphics) == GraphError::kOk) {
        DrawFigure(picture.figure, picture.screen, graphics.surface);
      }
    }
    ViewInputKey key;
    if (!ReadViewKey(console, key)) break;
    const bool said = !v.message.empty();
    v.message.clear();
    const ViewAction action = ViewKey(v.state, key);
    if (!v.Apply(action)) break;
    // A key without a meaning leaves the picture as it is, but for a message.
    draw = action.op != ViewOp::kNone || said || !v.message.empty();
  }
  console.SetScreenHook(Hook{});
  CloseGraphics(console, graphics);
  return ViewResult{v.items.error, static_cast<long>(v.items.items.size())};
}

}  // namespace zeeman
