#pragma once
// Text in the browser: measured and drawn by the page's canvas in the game's own font (loaded by
// the page before the game starts), so what the layout measures is what is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "tc/text_metrics.h"

namespace tc {

class CanvasTextMeasurer final : public TextMeasurer {
 public:
  LineSize line(std::string_view utf8, int px, bool bold) const override;
  int lineSkip(int px, bool bold) const override;
};

// One line's picture, white on clear (RGBA); with outlinePx the ring around the glyphs,
// outlinePx wider on each side.
struct CanvasLine {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};
CanvasLine rasterLine(const std::string& utf8, int px, bool bold, int outlinePx);

}  // namespace tc
