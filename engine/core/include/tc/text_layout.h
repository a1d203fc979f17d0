#pragma once
// Lays a label out in its box: the lines it breaks into and the pixel size it shrinks to so that
// it fits. The drawing and the layout checks use this one function, so what a test measures is
// what the window draws.
#include <string>
#include <string_view>
#include <vector>

#include "tc/text_metrics.h"

namespace tc {

// The outline ring drawn around outlined text, in pixels on each side.
int outlinePixels(int px);

// Breaks at spaces so every line is at most maxW pixels wide; a word wider than that is cut
// between characters. A "\n" always starts a new line.
std::vector<std::string> wrapLines(const TextMeasurer& m, std::string_view text, int px, bool bold, int maxW);

struct TextFitRequest {
  int maxPx = 36;  // the size asked for
  int minPx = 8;   // never smaller than this, even when it still overflows
  bool bold = false;
  bool outlined = false;
  bool wrap = true;    // false: one line (and one more per "\n"), never broken at a space
  bool shrink = true;  // false: the size asked for, whatever the box
  int boxW = 0, boxH = 0;
  bool operator==(const TextFitRequest&) const = default;
};

struct TextFit {
  int px = 0;
  std::vector<std::string> lines;
  int lineSkip = 0;
  int outline = 0;  // pixels on each side; included in w and h
  int w = 0, h = 0;
  bool fits = true;  // false: too big for its box even at minPx
};

TextFit fitText(const TextMeasurer& m, const std::string& text, const TextFitRequest& r);

}  // namespace tc
