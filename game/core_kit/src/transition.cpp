/*
 * Fades a solid colour and a loading picture over the screen, loads a scene at full cover and
 * fades out again. LoadLevel creates the object, awake gives it a canvas that survives scene
 * loads, and the RunFade coroutine does the rest and destroys that canvas at the end.
 */
#include "core_kit/transition.h"

#include "tc/engine.h"
#include "tc/texture.h"
#include "tc/ui.h"

void Transition::LoadLevel(const std::string& level, float duration, tc::Color color) {
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* go = e.createObject("Transition");
  // The code below relies on awake having made canvas_ by the time this returns.
  auto* t = go->addComponent<Transition>();
  t->startCoroutine(t->RunFade(level, duration, color));
  // Under the kept canvas the sequence outlives the scene it was started in.
  go->transform().setParent(t->canvas_.get(), false);
  go->transform().setAsLastSibling();
}

void Transition::awake() {
  tc::Engine& e = engine();
  tc::GameObject* canvasGo = e.createObject("TransitionCanvas");
  auto* canvas = canvasGo->addComponent<tc::Canvas>();
  canvas->referenceResolution = {720, 1280};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = kCanvasSortingOrder;
  e.dontDestroyOnLoad(canvasGo);
  canvas_ = canvasGo;
  m_canvas = canvasGo;
}

void Transition::setAlpha(float coverAlpha, float pictureAlpha) {
  if (tc::GameObject* o = overlay_.get())
    if (auto* img = o->getComponent<tc::Image>()) img->color.a = coverAlpha;
  // A negative picture alpha means leave the picture as it is.
  if (pictureAlpha < 0) return;
  if (tc::GameObject* p = picture_.get())
    if (auto* g = p->getComponent<tc::CanvasGroup>()) g->alpha = pictureAlpha;
}

// The level name is taken by value because it is read after suspensions, when a caller's string
// could be gone.
tc::Task Transition::RunFade(std::string level, float duration, tc::Color color) {
  tc::Engine& e = engine();
  tc::GameObject* canvas = canvas_.get();

  auto sprite = tc::Sprite::whole(tc::Texture::solid(color), "Transition Colour");
  sprite->pixelsPerUnit = 1;
  tc::GameObject* overlay = e.createObject("Background Layer", canvas);
  overlay->transform().setAsFirstSibling();
  overlay->transform().setLocalPosition({0, 0, 0});
  overlay->transform().setLocalScale({1, 1, 1});
  auto* rect = overlay->addComponent<tc::UIRect>();
  // Larger than the 720 by 1280 reference size, with 90 and 60 units to spare on each side.
  rect->size = {900, 1400};
  rect->pivot = {0.5f, 0.5f};
  auto* img = overlay->addComponent<tc::Image>();
  img->sprite = sprite;
  // The texture carries the colour; this white tint only sets the opacity.
  img->color = {1, 1, 1, 0};
  overlay_ = overlay;
  m_overlay = overlay;

  if (tc::GameObject* picture = e.instantiate(kLoadingImagePath, canvas)) {
    if (!picture->getComponent<tc::CanvasGroup>()) picture->addComponent<tc::CanvasGroup>();
    picture_ = picture;
  }

  float time = 0;
  const float half = duration * 0.5f;

  // With duration 0 both loops are skipped, so nothing is divided by a zero half.
  while (time < half) {
    time += e.time().deltaTime;
    const float a = tc::clamp01(time / half);
    setAlpha(a, a);
    co_await tc::wait::endOfFrame();
  }
  setAlpha(1, -1);
  // Gives the full cover a frame of its own before the load begins.
  co_await tc::wait::endOfFrame();

  e.loadScene(level);
  time = 0;

  while (time < half) {
    time += e.time().deltaTime;
    const float a = tc::clamp01(1 - time / half);
    setAlpha(a, a);
    co_await tc::wait::endOfFrame();
  }
  setAlpha(0, -1);
  co_await tc::wait::endOfFrame();

  // Comes last, because this object sits under the canvas and goes with it.
  e.destroy(canvas_.get());
}
