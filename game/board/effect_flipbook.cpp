/*
 * Steps a sprite through numbered frames by elapsed time; setEffect has to run first, because it
 * finds the renderer that showFrame draws to.
 */
#include "effect_flipbook.h"

#include <algorithm>

#include "tc/components.h"
#include "tc/engine.h"

void EffectFlipbook::setEffect(const std::string& path) {
  renderer_ = gameObject()->getComponent<tc::SpriteRenderer>();
  if (renderer_) still_ = renderer_->sprite;
  for (int k = 0; k < kFrames; ++k)
    frames_[static_cast<size_t>(k)] = engine().resources().sprite(path + "/" + std::to_string(k));
  restart();
}

void EffectFlipbook::restart() {
  elapsed_ = 0;
  // No frame is numbered -1, so the showFrame(0) below is not skipped as already shown.
  shown_ = -1;
  showFrame(0);
}

void EffectFlipbook::showFrame(int frame) {
  if (frame == shown_ || !renderer_) return;
  shown_ = frame;
  const auto& f = frames_[static_cast<size_t>(frame)];
  renderer_->sprite = f ? f : still_;
}

void EffectFlipbook::update() {
  elapsed_ += engine().time().deltaTime;
  if (elapsed_ >= life) {
    if (hideWhenDone) gameObject()->setActive(false);
    return;
  }
  // With a life of 0.6, 0.3 seconds gives 0.3 / 0.6 * 8 = frame 4.
  showFrame(std::min(kFrames - 1, static_cast<int>(elapsed_ / life * kFrames)));
}
