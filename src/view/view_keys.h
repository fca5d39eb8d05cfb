// The viewer's keys and what they do, without any screen: the bytes of a key
// as the terminal sends them (DecodeKey), and the step of the viewer's state
// that a key makes (ViewKey).  Pure: the loop (view/viewer.h) carries out
// the action on its list of transitions.
//
// The keys: Right, Space, PgDn next; Left, PgUp previous; Home, End the first
// and the last; `g` and a number, Enter: the transition at that line; `/` and
// a text, Enter: the next transition whose title holds it (case-insensitive
// for ASCII letters), `n` the next one again; `+` and `-` double and halve
// the field (--regime); `?` the help; `q` or Esc quit.
// While a number or text is typed Backspace takes back a character, Enter
// ends it and Esc drops it.  Any key closes the help, `q` also quits there.
#pragma once

#include <string>
#include <string_view>

namespace zeeman {

enum class KeyCode {
  kNone,  // a sequence the viewer does not know
  kChar,  // a printable character (ViewInputKey::ch)
  kEnter,
  kBackspace,
  kEscape,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
};

struct ViewInputKey {
  KeyCode code = KeyCode::kNone;
  char ch = 0;
};

// The key of one burst of bytes: a single byte, or an escape sequence of
// the cursor keys in either form (CSI or SS3: ESC [ C, ESC O C, ESC [ 1 ~,
// ESC [ 5 ~, ESC [ H, ...; parameters such as modifiers are ignored).  A lone
// ESC is kEscape; anything else unknown, kNone.
ViewInputKey DecodeKey(std::string_view bytes);

// True when `bytes`, the start of a key, needs more bytes to be a whole
// escape sequence (ESC, ESC [, ESC [ 1, ESC O).
bool KeyIncomplete(std::string_view bytes);

enum class Prompt { kNone, kGoto, kFind };

struct ViewState {
  bool help = false;
  Prompt prompt = Prompt::kNone;
  std::string typed;      // the number or text of the prompt
  std::string last_find;  // the text of the last search, for `n`
};

enum class ViewOp {
  kNone,    // nothing to do (a key without a meaning)
  kRedraw,  // the state changed: draw again (help, prompt)
  kNext,
  kPrev,
  kHome,
  kEnd,
  kGoto,    // number: the line
  kFind,    // text: what to find, from the transition after the one shown
  kQuit,
  kFieldUp,    // `+`: the field doubled (lines with a field part, --regime)
  kFieldDown,  // `-`: the field halved
};

struct ViewAction {
  ViewOp op = ViewOp::kNone;
  long number = 0;
  std::string text;
  bool operator==(const ViewAction&) const = default;
};

// The action of `key` in `state`, which it updates (help, prompt).  A
// number beyond a long's range, or none, is not a line: Enter then only
// ends the prompt.
ViewAction ViewKey(ViewState& state, ViewInputKey key);

// The footer's text for the state: the prompt being typed, or the keys.
std::string KeysFooter(const ViewState& state);

// The lines of the help.
extern const char* const kViewHelp[];

}  // namespace zeeman
