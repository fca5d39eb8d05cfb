// Images of a two-colour bitmap for terminals that show real pixels.
//
// The bitmap is a canvas in plain mode (one pixel per cell); a lit pixel is
// drawn in the highest colour (white), a dim one (SetDimPixel) grey, every
// other one black.  Both encoders
// return the whole escape sequence, to be written at the cursor, which stays
// where it is (kitty) or moves below the image (sixel).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "graph/graph_canvas.h"

namespace zeeman {

// Largest payload of one kitty graphics escape sequence.
inline constexpr std::size_t kKittyChunk = 4096;

// Base64 (RFC 4648, with padding) of `bytes`.
std::string Base64(std::string_view bytes);

// The kitty graphics sequences that transmit and show the bitmap as image
// `id` (24-bit RGB, base64 chunks of at most kKittyChunk bytes), under the
// text (z-index -1), without moving the cursor and without an answer.
std::string KittyImage(const Canvas& bitmap, int id);

// The kitty graphics sequence that deletes image `id` and frees its data.
std::string KittyDelete(int id);

// The sixel sequence of the bitmap: 1:1 pixels, colour 0 black and colour 1
// white, both painted, and colour 2 grey when there are dim pixels; repeats
// of a sixel run-length coded.
std::string SixelImage(const Canvas& bitmap);

}  // namespace zeeman
