// The text of an exact value as RatText words it ("3/2", "-1"), without
// an allocation for a value within 64 bits: the JSON and the CSV write many
// of them.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "core/bigrat.h"
#include "core/rational.h"

namespace zeeman {

class RatChars {
 public:
  explicit RatChars(const BigRat& v) {
    if (v.fits()) {
      Write(v.small());
    } else {
      long_ = RatText(v);
    }
  }
  explicit RatChars(Rat v) { Write(v); }
  std::string_view view() const { return long_.empty() ? std::string_view(buf_, len_) : long_; }

 private:
  void Write(Rat v) {
    char* end = std::to_chars(buf_, buf_ + sizeof buf_, v.num).ptr;
    if (v.den != 1) {
      *end++ = '/';
      end = std::to_chars(end, buf_ + sizeof buf_, v.den).ptr;
    }
    len_ = static_cast<std::size_t>(end - buf_);
  }
  char buf_[48];  // two 64-bit integers with their signs and the slash
  std::size_t len_ = 0;
  std::string long_;  // a value beyond 64 bits
};

}  // namespace zeeman
