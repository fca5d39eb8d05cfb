/*
 * Feeds SplitReplies byte strings that mix terminal answers with typed keys, then checks the
 * answers read into TermReplies, the keys passed on and the bytes left unread. Leftover bytes go
 * on to StartsReply, which has to agree that they may still grow into an answer. Further tests
 * fill TermReplies by hand, or through SplitReplies, and check what is derived from it: the
 * graphics kind, the size in pixels and the size of a cell.
 */
#include "terminal/term_reply.h"

#include <string>

#include <gtest/gtest.h>

#include "graph/graph_term.h"

namespace zeeman {
namespace {

struct SplitCase {
  const char* name;
  std::string input;
  std::string keys;
  std::size_t left;  // bytes left over at the end
  bool kitty, attributes, sixel;
  // Width comes first here, but the window answer carries its height first: "4;480;800t" is 800
  // wide and 480 high. The sixel geometry "2;0;1000;900S" is already width first.
  int window_w, window_h, graphics_w, graphics_h;
};

TEST(SplitRepliesTest, AnswersAreTakenOutAndKeysKept) {
  // Position decides the meaning of a number: 4 counts as sixel in "?63;1;2;4;6c" but not as the
  // first field of "?4;6c". Likewise a cut "[14" goes to the keys, since no further digit can make
  // that field a 4, while "[004" is held back.
  const SplitCase cases[] = {
      {"kitty and attributes", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "", 0, true, true, false, 0, 0, 0, 0},
      {"kitty refuses", "\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\", "", 0, false, false, false, 0, 0, 0, 0},
      {"another image's answer", "\x1b_Gi=7;OK\x1b\\", "", 0, false, false, false, 0, 0, 0, 0},
      {"sixel among the attributes", "\x1b[?63;1;2;4;6c", "", 0, false, true, true, 0, 0, 0, 0},
      {"4 as the class is not sixel", "\x1b[?4;6c", "", 0, false, true, false, 0, 0, 0, 0},
      {"window in pixels", "\x1b[4;480;800t", "", 0, false, false, false, 800, 480, 0, 0},
      {"sixel geometry", "\x1b[?2;0;1000;900S", "", 0, false, false, false, 0, 0, 1000, 900},
      {"geometry refused", "\x1b[?2;3;0S", "", 0, false, false, false, 0, 0, 0, 0},
      {"secondary attributes", "\x1b[>41;377;0c", "", 0, false, false, false, 0, 0, 0, 0},
      {"keys around answers", "a\x1b[?62c\x1b[Ab", "a\x1b[Ab", 0, false, true, false, 0, 0, 0, 0},
      {"keys that look alike", "\x1b[1;5A\x1b[4~\x1b[2t", "\x1b[1;5A\x1b[4~\x1b[2t", 0, false, false,
       false, 0, 0, 0, 0},
      {"Escape then a letter", "\x1bq", "\x1bq", 0, false, false, false, 0, 0, 0, 0},
      {"cut-off attributes", "x\x1b[?63;1", "x", 7, false, false, false, 0, 0, 0, 0},
      {"cut-off kitty answer", "\x1b_Gi=31;O", "", 9, false, false, false, 0, 0, 0, 0},
      {"cut-off window size", "\x1b[4;48", "", 6, false, false, false, 0, 0, 0, 0},
      // Its first field may still have leading zeros to come before the 4.
      {"cut-off window size, leading zeros", "\x1b[004", "", 5, false, false, false, 0, 0, 0, 0},
      {"not a window size when cut", "\x1b[14", "\x1b[14", 0, false, false, false, 0, 0, 0, 0},
      {"a lone ESC at the end", "k\x1b", "k", 1, false, false, false, 0, 0, 0, 0},
  };
  for (const SplitCase& c : cases) {
    // Fresh for each case, so a flag set by one answer can't satisfy the next case.
    TermReplies r;
    std::string keys;
    std::size_t used = SplitReplies(c.input, r, keys);
    EXPECT_EQ(keys, c.keys) << c.name;
    // The count returned covers keys as well as answers: "x\x1b[?63;1" has 8 bytes, of which the x
    // is used and 7 remain.
    EXPECT_EQ(c.input.size() - used, c.left) << c.name;
    if (c.left > 0) {
      EXPECT_TRUE(StartsReply(std::string_view(c.input).substr(used))) << c.name;
    }
    EXPECT_EQ(r.kitty, c.kitty) << c.name;
    EXPECT_EQ(r.attributes, c.attributes) << c.name;
    EXPECT_EQ(r.sixel, c.sixel) << c.name;
    EXPECT_EQ(r.window_w, c.window_w) << c.name;
    EXPECT_EQ(r.window_h, c.window_h) << c.name;
    EXPECT_EQ(r.graphics_w, c.graphics_w) << c.name;
    EXPECT_EQ(r.graphics_h, c.graphics_h) << c.name;
  }
}

TEST(SplitRepliesTest, NotAnAnswerStart) {
  // The text "\x1b[1" may yet become a key such as "\x1b[1;5A", so it must not be held back as an
  // answer.
  for (const char* s : {"", "x", "\x1b[A", "\x1b[1", "\x1bO", "\x1b[4~"}) {
    EXPECT_FALSE(StartsReply(s)) << s;
  }
}

TEST(GraphicsChoiceTest, AnswersNamesAndPixelSizes) {
  TermReplies none;
  TermReplies kitty;
  // Sixel is set too, which shows that kitty wins when both are answered.
  kitty.kitty = kitty.attributes = kitty.sixel = true;
  TermReplies sixel;
  sixel.attributes = sixel.sixel = true;
  EXPECT_EQ(GraphicsFromReplies(kitty, true), TermGraphics::kKitty);
  EXPECT_EQ(GraphicsFromReplies(sixel, false), TermGraphics::kSixel);
  EXPECT_EQ(GraphicsFromReplies(none, true), TermGraphics::kBraille);
  EXPECT_EQ(GraphicsFromReplies(none, false), TermGraphics::kAscii);

  TermGraphics g = TermGraphics::kBraille;
  EXPECT_TRUE(GraphicsFromName("sixel", g));
  EXPECT_EQ(g, TermGraphics::kSixel);
  EXPECT_TRUE(GraphicsFromName("ascii", g));
  EXPECT_EQ(g, TermGraphics::kAscii);
  // Names are matched with their case. A refused name, or null, leaves g at the value of the last
  // success.
  EXPECT_FALSE(GraphicsFromName("Kitty", g));
  EXPECT_FALSE(GraphicsFromName(nullptr, g));
  EXPECT_EQ(g, TermGraphics::kAscii);

  int w = 0, h = 0;
  EXPECT_FALSE(PixelsFromReplies(none, w, h));
  TermReplies both;
  both.window_w = 800;
  both.window_h = 480;
  both.graphics_w = 1000;
  both.graphics_h = 1000;
  ASSERT_TRUE(PixelsFromReplies(both, w, h));
  EXPECT_EQ(w, 800);  // the window first
  EXPECT_EQ(h, 480);
  // One zero side makes the whole window size unusable, so the width comes from the graphics size,
  // 1000, and not from the remaining 800.
  both.window_h = 0;
  ASSERT_TRUE(PixelsFromReplies(both, w, h));
  EXPECT_EQ(w, 1000);
}

// The cell size, the largest sixel image (the second answer of the sixel
// geometry's form) and the cell size the screen is drawn with.
TEST(SplitRepliesTest, CellSizeAndTheLargestImage) {
  struct Case {
    const char* name;
    std::string input;
    int cell_w, cell_h, max_w, max_h;  // as answered
    int used_w, used_h;                // CellFromReplies on 80 x 24 cells, 0: none
  };
  // Without a cell answer, the cell is the pixel size divided by the grid, and only if both divide
  // evenly: 640/80 is 8 and 408/24 is 17, but 644 leaves 4 over. A refused first geometry still
  // counts as the first, so the one after it is the largest size, from which no cell is derived.
  const Case cases[] = {
      {"cell size", "\x1b[6;17;8t\x1b[4;408;640t", 8, 17, 0, 0, 8, 17},
      {"current then largest", "\x1b[?2;0;640;408S\x1b[?2;0;1000;1000S", 0, 0, 1000, 1000, 8, 17},
      {"current refused, largest given", "\x1b[?2;3;0S\x1b[?2;0;2000;1500S", 0, 0, 2000, 1500, 0, 0},
      {"a window of whole cells", "\x1b[4;480;800t", 0, 0, 0, 0, 10, 20},
      {"a window with a border", "\x1b[4;412;644t", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TermReplies r;
    std::string keys;
    EXPECT_EQ(SplitReplies(c.input, r, keys), c.input.size()) << c.name;
    EXPECT_EQ(keys, "") << c.name;
    EXPECT_EQ(r.cell_w, c.cell_w) << c.name;
    EXPECT_EQ(r.cell_h, c.cell_h) << c.name;
    EXPECT_EQ(r.graphics_max_w, c.max_w) << c.name;
    EXPECT_EQ(r.graphics_max_h, c.max_h) << c.name;
    int w = 0, h = 0;
    // On failure w and h must keep their zeros, which the next two checks rely on.
    EXPECT_EQ(CellFromReplies(r, 80, 24, w, h), c.used_w > 0) << c.name;
    EXPECT_EQ(w, c.used_w) << c.name;
    EXPECT_EQ(h, c.used_h) << c.name;
  }
  // A cell size cut off is an answer still to come, not keys.
  EXPECT_TRUE(StartsReply("\x1b[6;1"));
}

}  // namespace
}  // namespace zeeman
