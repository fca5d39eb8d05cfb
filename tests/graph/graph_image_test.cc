#include "graph/graph_image.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zeeman {
namespace {

Canvas Bitmap(std::vector<std::string> rows) {
  Canvas c;
  ResetCanvas(c, PixelMode::kPlain, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < c.rows; ++y) {
    for (int x = 0; x < c.cols; ++x) {
      if (rows[y][x] == '#') SetPixel(c, x, y);
    }
  }
  return c;
}

std::string Unbase64(const std::string& s) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=') break;
    v = v << 6 | static_cast<unsigned>(kAlphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(Base64Test, StandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << out;
}

// The image's sequences: the first carries the keys, every chunk at most
// 4096 bytes, m=1 on all but the last; the payload is the RGB pixels.
TEST(KittyImageTest, ChunksCarryTheRgbPixels) {
  Canvas c;
  ResetCanvas(c, PixelMode::kPlain, 50, 40);  // 6000 bytes: 8000 of base64
  SetPixel(c, 0, 0);
  SetPixel(c, 49, 39);
  std::string seq = KittyImage(c, 1);
  std::vector<std::string> chunks;
  std::string payload;
  std::size_t at = 0;
  while (at < seq.size()) {
    ASSERT_EQ(seq.compare(at, 3, "\x1b_G"), 0);
    std::size_t end = seq.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    std::string body = seq.substr(at + 3, end - at - 3);
    std::size_t semi = body.find(';');
    chunks.push_back(body.substr(0, semi));
    std::string data = body.substr(semi + 1);
    EXPECT_LE(data.size(), kKittyChunk);
    payload += data;
    at = end + 2;
  }
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], "a=T,f=24,s=50,v=40,i=1,q=2,C=1,z=-1,m=1");
  EXPECT_EQ(chunks[1], "m=0");
  std::string rgb = Unbase64(payload);
  ASSERT_EQ(rgb.size(), 50u * 40 * 3);
  EXPECT_EQ(rgb.substr(0, 6), std::string("\xff\xff\xff\0\0\0", 6));
  EXPECT_EQ(rgb.substr(rgb.size() - 3), "\xff\xff\xff");
  EXPECT_EQ(std::count(rgb.begin(), rgb.end(), '\xff'), 6);
  EXPECT_EQ(KittyDelete(1), "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
}

// Decodes a sixel image of two colours into rows of '#' (colour 1) and '.'
// (colour 0); ' ' where nothing was painted.
std::vector<std::string> DecodeSixel(const std::string& seq, int w, int h) {
  std::vector<std::string> rows(h, std::string(w, ' '));
  std::size_t at = seq.find("#1;2;100;100;100") + 16;
  int colour = 0, x = 0, band = 0;
  while (at < seq.size() && seq[at] != '\x1b') {
    char c = seq[at++];
    int repeat = 1;
    if (c == '#') {
      colour = seq[at++] - '0';
      // A colour's definition (the grey of dim pixels): skipped.
      if (seq[at] == ';') {
        while (seq[at] == ';' || isdigit(static_cast<unsigned char>(seq[at]))) ++at;
      }
      continue;
    }
    if (c == '$') {
      x = 0;
      continue;
    }
    if (c == '-') {
      x = 0;
      ++band;
      continue;
    }
    if (c == '!') {
      repeat = 0;
      while (isdigit(static_cast<unsigned char>(seq[at]))) repeat = repeat * 10 + (seq[at++] - '0');
      c = seq[at++];
    }
    int bits = c - 63;
    for (int k = 0; k < repeat; ++k, ++x) {
      for (int b = 0; b < 6; ++b) {
        int y = band * 6 + b;
        if ((bits >> b & 1) && y < h && x < w) rows[y][x] = colour == 1 ? '#' : colour == 2 ? 'g' : '.';
      }
    }
  }
  EXPECT_EQ(seq.substr(seq.size() - 2), "\x1b\\");
  return rows;
}

TEST(SixelImageTest, EveryPixelIsPaintedInItsColour) {
  std::vector<std::string> rows = {
      "##......#.",  //
      ".#........",  //
      "..########",  //
      "..........",  //
      "#.........",  //
      "#.........",  //
      "#........#",  // the second band starts here
      "..........",
  };
  std::string seq = SixelImage(Bitmap(rows));
  EXPECT_EQ(seq.rfind("\x1bP0;1;0q\"1;1;10;8#0;2;0;0;0#1;2;100;100;100", 0), 0u);
  EXPECT_NE(seq.find('!'), std::string::npos);  // runs are coded
  EXPECT_EQ(DecodeSixel(seq, 10, 8), rows);
}

// Dim pixels (the tick marks) are grey, a lit pixel over one stays white;
// without dim pixels there is no grey in the palette.
TEST(SixelImageTest, DimPixelsAreGrey) {
  std::vector<std::string> rows = {"#.", "..", ".."};
  Canvas bitmap = Bitmap(rows);
  SetDimPixel(bitmap, 0, 0);
  SetDimPixel(bitmap, 1, 2);
  std::string seq = SixelImage(bitmap);
  EXPECT_NE(seq.find("#2;2;50;50;50"), std::string::npos);
  EXPECT_EQ(DecodeSixel(seq, 2, 3), (std::vector<std::string>{"#.", "..", ".g"}));
  EXPECT_EQ(SixelImage(Bitmap(rows)).find("#2;"), std::string::npos);
  std::string rgb = KittyImage(bitmap, 1);
  EXPECT_NE(rgb.find("a=T,f=24,s=2,v=3"), std::string::npos);
}

}  // namespace
}  // namespace zeeman
