// The slot of a part in a memo of `slots` slots (a power of two), told by
// its address: the sinks' memos keep the text of a shared part of a line
// (line/line.h) in the slot of the part they hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeeman {

inline std::size_t SlotOf(const void* part, std::size_t slots) {
  const std::uint64_t a = reinterpret_cast<std::uintptr_t>(part);
  return static_cast<std::size_t>((a >> 4) * 0x9e3779b97f4a7c15u >> 40) & (slots - 1);
}

}  // namespace zeeman
