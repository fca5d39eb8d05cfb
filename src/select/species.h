// Elements as the selection options and a mask's element codes name them
// (the species of a line are line/line.h's ElementOf: "Fe 2" is iron once
// ionised, element code Z + charge / 100 = 26.01).
//
// Pure: no input or output.
#pragma once

#include <optional>
#include <string_view>

#include "line/line.h"

namespace zeeman {

// The atomic number of an element symbol ("Fe": 26), case as written
// ("fe" is none); 0 for none.
int ElementNumber(std::string_view symbol);

}  // namespace zeeman
