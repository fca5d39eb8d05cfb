// Reads a fuzz input from the front, a few bytes per value; bytes missing at
// the end read as 0.  Simple enough that seed files can be written by hand
// (fuzz/seeds.py does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zeeman {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  // Little-endian.
  std::uint16_t U16() {
    const std::uint16_t lo = Byte();
    return static_cast<std::uint16_t>(lo | Byte() << 8);
  }

  std::uint64_t U64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }

  // lo + U16() mod (hi - lo + 1); hi - lo must stay below 65536.
  int Range(int lo, int hi) { return lo + U16() % (hi - lo + 1); }

  double RawDouble() {
    const std::uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace zeeman
