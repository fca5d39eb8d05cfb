// Fuzz target: the terminal's answers on the keyboard input.
//
// The input is what the terminal sends, answers and keys mixed.  SplitReplies
// must use every byte it does not leave over, keep the keys in their order
// and as they were typed, leave over only the beginning of an answer, and
// give the same keys and answers when the input arrives in two reads (the
// left-over bytes going in front of the second), as the console reads it.
// The first byte is where the input is cut for that.  The same bytes, taken
// as a capability string of a terminal description, lose only whole padding
// marks ($<...>) when their padding is taken out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "graph/graph_term.h"
#include "terminal/term_reply.h"

namespace zeeman {
namespace {

bool SameReplies(const TermReplies& a, const TermReplies& b) {
  return a.kitty == b.kitty && a.attributes == b.attributes && a.sixel == b.sixel &&
         a.window_w == b.window_w && a.window_h == b.window_h &&
         a.graphics_w == b.graphics_w && a.graphics_h == b.graphics_h &&
         a.cell_w == b.cell_w && a.cell_h == b.cell_h && a.graphics_max_w == b.graphics_max_w &&
         a.graphics_max_h == b.graphics_max_h && a.sixel_answers == b.sixel_answers;
}

// True when `keys` is `input` with some bytes taken out.
bool IsSubsequence(std::string_view keys, std::string_view input) {
  std::size_t at = 0;
  for (char c : input) {
    if (at < keys.size() && keys[at] == c) ++at;
  }
  return at == keys.size();
}

void Check(std::string_view input, std::size_t cut) {
  TermReplies whole;
  std::string keys;
  std::size_t used = SplitReplies(input, whole, keys);
  FUZZ_CHECK(used <= input.size());
  FUZZ_CHECK(IsSubsequence(keys, input.substr(0, used)));
  if (used < input.size()) FUZZ_CHECK(StartsReply(input.substr(used)));
  if (input.find('\x1b') == std::string_view::npos) {
    FUZZ_CHECK(keys == input && used == input.size());
  }
  FUZZ_CHECK(whole.sixel <= whole.attributes);

  cut %= input.size() + 1;
  TermReplies parts;
  std::string part_keys;
  std::string_view first = input.substr(0, cut);
  std::size_t first_used = SplitReplies(first, parts, part_keys);
  std::string rest(first.substr(first_used));
  rest.append(input.substr(cut));
  std::size_t rest_used = SplitReplies(rest, parts, part_keys);
  FUZZ_CHECK(part_keys == keys);
  FUZZ_CHECK(SameReplies(parts, whole));
  FUZZ_CHECK(rest.size() - rest_used == input.size() - used);

  int w = 0, h = 0;
  if (PixelsFromReplies(whole, w, h)) FUZZ_CHECK(w > 0 && h > 0);
  if (CellFromReplies(whole, 80, 24, w, h)) FUZZ_CHECK(w > 0 && h > 0);
  for (int cells : {1, 24, 250}) {
    int cell = 0;
    if (CellEstimate(whole.window_h, cells, cell)) {
      FUZZ_CHECK(cell >= 1 && static_cast<long long>(cell) * cells <= whole.window_h);
    }
  }

  std::string cap = DropPadding(input);
  FUZZ_CHECK(cap.size() <= input.size());
  FUZZ_CHECK(IsSubsequence(cap, input));
  if (input.find("$<") == std::string_view::npos) FUZZ_CHECK(cap == input);
  FUZZ_CHECK(DropPadding(cap).size() <= cap.size());
  TermGraphics chosen = GraphicsFromReplies(whole, true);
  FUZZ_CHECK(chosen != TermGraphics::kAscii);
  if (whole.kitty) FUZZ_CHECK(chosen == TermGraphics::kKitty);
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zeeman::Check(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), data[0]);
  return 0;
}
