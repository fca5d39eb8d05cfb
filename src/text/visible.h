// Text from outside made safe to show: the one quoting of everything that
// reaches a terminal or standard error from a file, an argument or a file
// name, and the one test of a text field for control characters.
//
// A terminal takes C0 characters, DEL and the C1 controls for commands (an
// OSC can set a window's title or the clipboard, a CSI move the cursor or
// ask for a reply), whether C1 comes as a raw byte 0x80-0x9F or as the
// UTF-8 character U+0080-U+009F.  The quoting writes each of them as plain
// ASCII that shows what it was:
//   - a C0 control (tab and line feed included), DEL, and a byte that is not
//     part of a valid UTF-8 character: "\xHH" (upper-case hex digits);
//   - U+0080-U+009F written in UTF-8: "\u00HH";
//   - everything else (printable ASCII, a backslash too, and every other
//     valid UTF-8 character) stays as it is.
// The quoted text never holds a control byte or character, and quoting it
// again leaves it as it is.  VisibleCp866 quotes code page 866 text, in
// which every byte above 0x7F is a letter or a drawing character: only its
// C0 controls and DEL are quoted.
//
// Pure: no input or output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeeman {

// `text` (UTF-8 or any bytes) with its control characters quoted.
std::string VisibleText(std::string_view text);

// Replaces `text` by VisibleText(text) where that differs; text of
// printable ASCII only is left as it is without a copy.
void MakeVisible(std::string& text);

// The same for lines of messages to standard error: a line feed stays a line
// end where it ends the text or where the program's next message line
// ("zeeman: ...") follows it; any other line feed (one inside a file name)
// is quoted.
std::string VisibleMessage(std::string_view text);

// `cp866` (code page 866) with its C0 controls and DEL quoted.
std::string VisibleCp866(std::string_view cp866);

// Where a text field holds a control character: a C0 control other than
// tab, DEL, a raw byte 0x80-0x9F that is not part of a valid UTF-8
// character, or U+0080-U+009F.
struct ControlFound {
  bool found = false;
  std::size_t at = 0;     // its first byte's index
  std::size_t size = 0;   // its bytes (2 for U+0080-U+009F)
};
ControlFound FindControl(std::string_view text);

}  // namespace zeeman
