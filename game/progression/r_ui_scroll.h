#pragma once
// Sizes of the map's scroll area: the strip is as tall as its stacked pictures plus a margin,
// the viewport a little taller than the screen.
#include <vector>

#include "tc/object.h"
#include "tc/ui.h"

class R_UIScrollContent : public tc::Component {
 public:
  static constexpr float kWidth = 720;
  static constexpr float kMargin = 400;  // split evenly below the first and above the last picture
  // Sky above the top margin: room for the last level, the pin and the card after it below the bar.
  static constexpr float kEndSpace = 320;

  std::vector<tc::Ref<tc::Image>> images;  // the background pictures stacked on the strip

  void start() override;
  // 720 x (sum of the picture heights + 400 + the end's sky).
  tc::Vec2 StripSize() const;
};

class R_UIScrollViewport : public tc::Component {
 public:
  static constexpr tc::Vec2 kSize{720, 1480};
  void start() override;
};
