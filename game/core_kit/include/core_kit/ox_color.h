#pragma once
// Colours as six hex digits, red first ("FF8800"), without alpha or prefix.
#include <string>

#include "tc/types.h"

class OxColor {
 public:
  static std::string ColorToHex(tc::Color color);
  // Alpha 1. A string that is not six hex digits gives opaque black and a warning.
  static tc::Color HexToColor(const std::string& hex);
};
