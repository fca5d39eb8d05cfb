// The text of an exact value as RatText words it ("3/2", "-1"), without
// an allocation: the JSON and the CSV write many of them.
#pragma once

#include <charconv>
#include <string_view>

#include "core/rational.h"

namespace zeeman {

class RatChars {
 public:
  explicit RatChars(Rat v) {
    char* end = std::to_chars(buf_, buf_ + sizeof buf_, v.num).ptr;
    if (v.den != 1) {
      *end++ = '/';
      end = std::to_chars(end, buf_ + sizeof buf_, v.den).ptr;
    }
    len_ = static_cast<std::size_t>(end - buf_);
  }
  std::string_view view() const { return {buf_, len_}; }

 private:
  char buf_[48];  // two 64-bit integers with their signs and the slash
  std::size_t len_;
};

}  // namespace zeeman
