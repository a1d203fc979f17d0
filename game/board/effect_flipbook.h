#pragma once
// Plays an effect's eight-frame flipbook ("<path>/0" .. "<path>/7") once over its life, then
// hides the effect so its pool can hand it out again (or leaves it to be removed).
#include <array>
#include <memory>
#include <string>

#include "tc/object.h"
#include "tc/texture.h"

namespace tc {
class SpriteRenderer;
}

class EffectFlipbook : public tc::Component {
 public:
  static constexpr int kFrames = 8;
  float life = 0.6f;         // seconds the whole flipbook takes
  bool hideWhenDone = true;  // pooled effects go back to the pool

  // Loads the frames of the effect at `path` (missing frames keep the still sprite).
  void setEffect(const std::string& path);
  // Starts again from frame 0.
  void restart();

  void update() override;

 private:
  void showFrame(int frame);
  std::array<std::shared_ptr<tc::Sprite>, kFrames> frames_{};
  std::shared_ptr<tc::Sprite> still_;
  tc::SpriteRenderer* renderer_ = nullptr;
  float elapsed_ = 0;
  int shown_ = -1;
};
