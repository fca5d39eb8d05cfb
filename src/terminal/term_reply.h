// The terminal's answers to the program's own requests.
//
// The graphics screen asks the terminal what it can show and how large its
// pixels are: the kitty graphics query, the size of a cell in pixels
// (CSI 16 t), the window size in pixels (CSI 14 t), the sixel geometry
// (XTSMGRAPHICS, CSI ? 2 ; 1 S), the largest sixel image it shows
// (XTSMGRAPHICS read-maximum, CSI ? 2 ; 4 S) and, last,
// the primary device attributes (CSI c), which every terminal answers and
// which so marks the end of the answers.  The answers arrive on the keyboard
// input, mixed with whatever the user types; SplitReplies takes them apart.
// An answer is never a key: the console drops one that arrives late, at a
// key wait.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeeman {

// The requests, in the order they are sent.
inline constexpr std::string_view kKittyQuery =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view kCellPixelsQuery = "\x1b[16t";
inline constexpr std::string_view kWindowPixelsQuery = "\x1b[14t";
// Both are answered in the same form, in the order they were asked.
inline constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1S";
inline constexpr std::string_view kSixelMaximumQuery = "\x1b[?2;4S";
inline constexpr std::string_view kAttributesQuery = "\x1b[c";

struct TermReplies {
  bool kitty = false;       // the kitty graphics query was answered "OK"
  bool attributes = false;  // a primary device attributes answer arrived
  bool sixel = false;       // ... and it lists 4 (sixel graphics)
  int window_w = 0;         // text area in pixels (CSI 4 ; height ; width t)
  int window_h = 0;
  int cell_w = 0;           // a cell in pixels (CSI 6 ; height ; width t)
  int cell_h = 0;
  int graphics_w = 0;       // sixel geometry (CSI ? 2 ; 0 ; width ; height S)
  int graphics_h = 0;
  int graphics_max_w = 0;   // the largest sixel image (the second such answer)
  int graphics_max_h = 0;
  int sixel_answers = 0;    // answers of the sixel geometry form so far
};

// Takes the answers out of `input`: every complete answer (an APC string,
// ESC _ ... ESC \, or a CSI answer of the forms above, also CSI > ... c and
// other CSI ? ... S) is parsed into `replies`; every other byte is appended
// to `keys` in its order.  Returns the number of bytes used: an answer cut
// off at the end of `input` is left over (the caller reads more and calls
// again with it in front); everything else is used.
std::size_t SplitReplies(std::string_view input, TermReplies& replies, std::string& keys);

// True when `input` is the beginning of an answer that SplitReplies left
// over (a lone ESC, or ESC [, at the end counts: an answer may go on there).
bool StartsReply(std::string_view input);

}  // namespace zeeman
