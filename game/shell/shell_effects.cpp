/*
 * Sets the camera size, stretches a sprite over the view, sizes a scroll area and starts the
 * looping button tweens. The camera's size is chosen in awake() and read in the sprite's start(),
 * so the stretch uses the size already fitted to this screen. Each tween is started once and then
 * runs in the engine, with no per-frame code here.
 */
#include "shell_effects.h"

#include "tc/components.h"
#include "tc/engine.h"

namespace {
// The tweening facility's own default length, which these loops keep.
constexpr float kDefaultTweenSeconds = 1.0f;
constexpr float kScrollFixSeconds = 0.1f;
constexpr float kScrollExtraHeight = 150;
}  // namespace

// The ratio is height over width, in floats: 2340 / 1080 = 2.17 gives 10, 1920 / 1080 = 1.78 gives
// 8. A width of zero or less gives 8 without dividing.
float NCameraScreen::SizeFor(int screenW, int screenH) {
  if (screenW <= 0) return 8;
  return static_cast<float>(screenH) / static_cast<float>(screenW) > 1.9f ? 10.f : 8.f;
}

void NCameraScreen::awake() {
  tc::GameObject* go = Camera ? Camera.get() : gameObject();
  if (auto* cam = go->getComponent<tc::Camera>())
    cam->orthographicSize = SizeFor(engine().screenWidth(), engine().screenHeight());
}

tc::Vec3 R_ScaleToScreenSize::ScaleFor(float orthographicSize, int screenW, int screenH, tc::Vec2 spriteWorldSize,
                                       float z) {
  // The view is twice the orthographic size high, so 2.5 times is 1.25 views. Size 8 on 1080 x
  // 1920 with a 5 x 10 sprite: h is 20, the width 11.25, the scale 2.25 by 2.
  const float h = orthographicSize * 2.5f;
  if (screenH <= 0 || spriteWorldSize.x <= 0 || spriteWorldSize.y <= 0) return {1, 1, z};
  return {h / static_cast<float>(screenH) * static_cast<float>(screenW) / spriteWorldSize.x, h / spriteWorldSize.y, z};
}

void R_ScaleToScreenSize::start() {
  auto* sr = gameObject()->getComponent<tc::SpriteRenderer>();
  if (!sr || !sr->sprite) return;
  tc::GameObject* camGo = engine().find("Main Camera");
  auto* cam = camGo ? camGo->getComponent<tc::Camera>() : nullptr;
  if (!cam) return;
  const tc::Vec2 size = sr->size ? *sr->size : tc::Vec2{sr->sprite->worldWidth(), sr->sprite->worldHeight()};
  transform().setLocalScale(ScaleFor(cam->orthographicSize, engine().screenWidth(), engine().screenHeight(), size,
                                     transform().localScale().z));
}

void NSetContentScrollBar::start() {
  // The component goes in as a parameter, which the coroutine keeps; a capture would die with the
  // temporary lambda.
  startCoroutine([](NSetContentScrollBar* self) -> tc::Task {
    co_await tc::wait::seconds(kScrollFixSeconds);
    auto* own = self->gameObject()->uiRect();
    if (own && self->rec) own->size = {own->size.x, self->rec->size.y + kScrollExtraHeight};
  }(this));
}

// A plus sign looks the same after a quarter turn, so the restart of the loop doesn't show.
void AddButtonRotation::start() {
  engine()
      .tweens()
      .rotateTo(gameObject(), transform().localEulerZ() - 90.f)
      .time(kDefaultTweenSeconds)
      .ease("easeInOutCirc")
      .loop(tc::LoopType::Loop)
      .delay(0.4f);
}

void HeartTween::start() {
  const tc::Vec3 s = transform().localScale();
  engine()
      .tweens()
      .scaleTo(gameObject(), {scale, scale, s.z})
      .time(kDefaultTweenSeconds)
      .ease("easeInOutQuart")
      .loop(tc::LoopType::PingPong);
}

void ShaketweenEffect::start() {
  engine()
      .tweens()
      .shake(gameObject(), {0.05f, 0.05f, 0})
      .time(kDefaultTweenSeconds)
      .ease("easeInOutCirc")
      .loop(tc::LoopType::Loop)
      .delay(0.2f);
}

void addHeartTween(tc::GameObject& go, float scale) { go.addComponent<HeartTween>()->scale = scale; }
