/*
 * Converts colours to six-digit RRGGBB text and back; alpha is dropped on the way out and comes
 * back as 255.
 */
#include "core_kit/ox_color.h"

#include <cmath>

#include "tc/log.h"

namespace {
int toByte(float c) {
  // Rounds to the nearest step, then clamps: 0.5 gives 127.5 and so 128, while 1.2 gives 306, cut
  // to 255.
  const int v = static_cast<int>(std::lround(c * 255.0f));
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string OxColor::ColorToHex(tc::Color color) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (float ch : {color.r, color.g, color.b}) {
    const int b = toByte(ch);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

tc::Color OxColor::HexToColor(const std::string& hex) {
  int bytes[3];
  // Only the first six characters are read, so the tail of a longer string is ignored. A leading #
  // fails as a digit and the result is black.
  bool ok = hex.size() >= 6;
  for (size_t i = 0; ok && i < 3; ++i) {
    const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      ok = false;
    } else {
      bytes[i] = hi * 16 + lo;
    }
  }
  if (!ok) {
    tc::logWarning("Not a hex colour: \"" + hex + "\"");
    return tc::Color::black();
  }
  return tc::Color::rgba8(bytes[0], bytes[1], bytes[2], 255);
}
