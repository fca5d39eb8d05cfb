#include "view/view_keys.h"

#include <cerrno>
#include <cstdlib>

namespace zeeman {

namespace {

constexpr char kEsc = '\x1b';

// The key of a CSI or SS3 sequence's final byte and its first parameter.
ViewInputKey CursorKey(char final, long param) {
  switch (final) {
    case 'A': return {KeyCode::kUp};
    case 'B': return {KeyCode::kDown};
    case 'C': return {KeyCode::kRight};
    case 'D': return {KeyCode::kLeft};
    case 'H': return {KeyCode::kHome};
    case 'F': return {KeyCode::kEnd};
    case '~':
      switch (param) {
        case 1: case 7: return {KeyCode::kHome};
        case 4: case 8: return {KeyCode::kEnd};
        case 5: return {KeyCode::kPageUp};
        case 6: return {KeyCode::kPageDown};
        default: return {};
      }
    default: return {};
  }
}

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// The number the prompt holds, or -1.
long LineNumber(const std::string& typed) {
  if (typed.empty() || typed.size() > 18) return -1;
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(typed.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return -1;
  return n;
}

ViewAction Op(ViewOp op) { return ViewAction{op, 0, {}}; }

ViewAction PromptKey(ViewState& s, ViewInputKey key) {
  switch (key.code) {
    case KeyCode::kEscape:
      s.prompt = Prompt::kNone;
      s.typed.clear();
      return Op(ViewOp::kRedraw);
    case KeyCode::kBackspace:
      if (!s.typed.empty()) s.typed.pop_back();
      return Op(ViewOp::kRedraw);
    case KeyCode::kEnter: {
      Prompt p = s.prompt;
      std::string typed = std::move(s.typed);
      s.prompt = Prompt::kNone;
      s.typed.clear();
      if (p == Prompt::kGoto) {
        long n = LineNumber(typed);
        return n < 0 ? Op(ViewOp::kRedraw) : ViewAction{ViewOp::kGoto, n, {}};
      }
      if (typed.empty()) return Op(ViewOp::kRedraw);
      s.last_find = typed;
      return ViewAction{ViewOp::kFind, 0, typed};
    }
    case KeyCode::kChar:
      if (s.prompt == Prompt::kGoto && (key.ch < '0' || key.ch > '9')) return Op(ViewOp::kNone);
      if (s.typed.size() >= 60) return Op(ViewOp::kNone);
      s.typed += key.ch;
      return Op(ViewOp::kRedraw);
    default:
      return Op(ViewOp::kNone);
  }
}

}  // namespace

ViewInputKey DecodeKey(std::string_view b) {
  if (b.empty()) return {};
  const char c = b[0];
  if (c != kEsc) {
    if (c == '\r' || c == '\n') return {KeyCode::kEnter};
    if (c == '\x7f' || c == '\b') return {KeyCode::kBackspace};
    if (b.size() == 1 && static_cast<unsigned char>(c) >= 0x20) return {KeyCode::kChar, c};
    return {};
  }
  if (b.size() == 1) return {KeyCode::kEscape};
  if (b[1] == 'O') return b.size() == 3 ? CursorKey(b[2], 0) : ViewInputKey{};
  if (b[1] != '[' || b.size() < 3 || !IsFinal(b.back())) return {};
  long param = 0;
  for (std::size_t i = 2; i + 1 < b.size(); ++i) {
    if (b[i] == ';') break;  // modifiers follow
    if (b[i] < '0' || b[i] > '9' || param > 1000) return {};
    param = param * 10 + (b[i] - '0');
  }
  for (std::size_t i = 2; i + 1 < b.size(); ++i) {
    if (IsFinal(b[i])) return {};  // a final byte inside: two keys
  }
  return CursorKey(b.back(), param);
}

bool KeyIncomplete(std::string_view b) {
  if (b.empty() || b[0] != kEsc) return false;
  if (b.size() == 1) return true;
  if (b[1] == 'O') return b.size() < 3;
  if (b[1] != '[') return false;
  return b.size() < 3 || !IsFinal(b.back());
}

ViewAction ViewKey(ViewState& s, ViewInputKey key) {
  if (s.prompt != Prompt::kNone) return PromptKey(s, key);
  if (s.help) {
    s.help = false;
    if (key.code == KeyCode::kChar && key.ch == 'q') return Op(ViewOp::kQuit);
    return Op(ViewOp::kRedraw);
  }
  switch (key.code) {
    case KeyCode::kRight:
    case KeyCode::kPageDown:
      return Op(ViewOp::kNext);
    case KeyCode::kLeft:
    case KeyCode::kPageUp:
      return Op(ViewOp::kPrev);
    case KeyCode::kHome:
      return Op(ViewOp::kHome);
    case KeyCode::kEnd:
      return Op(ViewOp::kEnd);
    case KeyCode::kEscape:
      return Op(ViewOp::kQuit);
    case KeyCode::kChar:
      break;
    default:
      return Op(ViewOp::kNone);
  }
  switch (key.ch) {
    case ' ': return Op(ViewOp::kNext);
    case 'q': return Op(ViewOp::kQuit);
    case '?':
      s.help = true;
      return Op(ViewOp::kRedraw);
    case 'g':
      s.prompt = Prompt::kGoto;
      return Op(ViewOp::kRedraw);
    case '/':
      s.prompt = Prompt::kFind;
      return Op(ViewOp::kRedraw);
    case 'n':
      if (s.last_find.empty()) return Op(ViewOp::kNone);
      return ViewAction{ViewOp::kFind, 0, s.last_find};
    case '+': return Op(ViewOp::kFieldUp);
    case '-': return Op(ViewOp::kFieldDown);
    default:
      return Op(ViewOp::kNone);
  }
}

std::string KeysFooter(const ViewState& s) {
  if (s.prompt == Prompt::kGoto) return "go to line: " + s.typed + "_";
  if (s.prompt == Prompt::kFind) return "find: " + s.typed + "_";
  if (s.help) return "any key: back to the figure";
  return "Right/Space next  Left prev  Home End  g line  / find  ? help  q quit";
}

const char* const kViewHelp[] = {
    "Keys of the viewer",
    "",
    "Right, Space, PgDn    next transition",
    "Left, PgUp            previous transition",
    "Home, End             first, last transition",
    "g NUMBER Enter        the transition at line NUMBER",
    "/ TEXT Enter          next transition whose title holds TEXT",
    "n                     the same search again",
    "+, -                  double, halve the field (--regime)",
    "?                     this help",
    "q, Esc                quit (Ctrl-C too)",
    nullptr,
};

}  // namespace zeeman
