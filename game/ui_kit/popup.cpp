#include "popup.h"

#include <algorithm>
#include <memory>

#include "tc/engine.h"
#include "tc/log.h"
#include "tc/texture.h"
#include "tc/ui.h"
#include "ui_build.h"

namespace {
constexpr const char* kCanvasName = "Canvas";
constexpr const char* kBackgroundName = "PopupBackground";
// The level's leaderboard panel takes "Hide" when a popup closes over it.
constexpr const char* kLeaderboardPanelName = "NLeaderBoardTopPanel";

// Alpha of the dimming layer, kept in the image colour so the sprite keeps backgroundColor.
void setBackgroundAlpha(tc::GameObject* bg, float a) {
  if (!bg) return;
  if (auto* img = bg->getComponent<tc::Image>()) img->color.a = a;
}
}  // namespace

// --- Popup

namespace {
// One list serves every engine in the process, which is why firstLivePopup() compares engines. It
// owns nothing; the destructor takes each popup out, so no pointer outlives its popup.
std::vector<Popup*>& registry() {
  static std::vector<Popup*> popups;
  return popups;
}

// What the engine's findObjectsOfType<Popup> would answer, in the same order, without walking
// every component.
template <class F>
Popup* firstLivePopup(tc::Engine& engine, F&& pick) {
  // A destroyed popup stays listed until it is freed, hence the isDestroyed() test. `pick` must
  // not make or free popups, as that would change the list under the loop.
  for (Popup* p : registry())
    if (&p->engine() == &engine && !p->isDestroyed() && p->gameObject()->activeInHierarchy() && pick(p)) return p;
  return nullptr;
}
}  // namespace

const std::vector<Popup*>& Popup::all() { return registry(); }

void Popup::awake() { registry().push_back(this); }

Popup::~Popup() {
  auto& r = registry();
  for (auto it = r.begin(); it != r.end(); ++it)
    if (*it == this) {
      // erase() invalidates the iterator, so the loop has to stop here.
      r.erase(it);
      break;
    }
}

void Popup::start() {
  if (opened_) return;
  opened_ = true;
  tc::GameObject* go = gameObject();
  // An opener leaves the popup at scale zero for this animation to grow; a popup placed by
  // other means is shown as it stands.
  if (go->transform().localScale() == tc::Vec3::zero()) {
    // Its buttons wait until it stands still: a press on a growing popup would be pressed on
    // one spot and released on another, and take no click. The popup still holds the press.
    auto* group = go->getComponent<tc::CanvasGroup>();
    if (!group) group = go->addComponent<tc::CanvasGroup>();
    group->interactable = false;
    engine()
        .tweens()
        .scaleTo(go, tc::Vec3::one())
        .time(kOpenTime)
        .ease(tc::Ease::EaseOutBack)
        .named("PopupOpen")
        .onComplete([this] {
          if (state_ != "Opening") return;
          state_ = "Open";
          if (auto* g = gameObject()->getComponent<tc::CanvasGroup>()) g->interactable = true;
        });
  } else {
    state_ = "Open";
  }
}

void Popup::Open() { AddBackground(); }

void Popup::AddBackground() {
  tc::Engine& e = engine();
  // A popup opened on a canvas of its own (the menu's) dims that canvas, not the map's.
  tc::GameObject* parent = gameObject()->transform().parentObject();
  tc::GameObject* canvas = parent && parent->getComponent<tc::Canvas>() ? parent : e.find(kCanvasName);
  if (!canvas) {
    tc::logWarning("Popup: no \"Canvas\" for the dimming layer");
    return;
  }
  if (m_background) e.destroy(m_background.get());
  tc::GameObject* bg = e.createObject(kBackgroundName);
  auto* rect = bg->addComponent<tc::UIRect>();
  auto* img = bg->addComponent<tc::Image>();
  img->sprite = tc::Sprite::whole(tc::Texture::solid(backgroundColor), kBackgroundName);
  img->color = tc::Color(1, 1, 1, 0);
  bg->transform().setParent(canvas, false);
  bg->transform().setLocalScale(tc::Vec3::one());
  bg->transform().setLocalPosition(tc::Vec3::zero());
  auto* canvasRect = canvas->getComponent<tc::UIRect>();
  auto* canvasComp = canvas->getComponent<tc::Canvas>();
  rect->size = canvasRect ? canvasRect->size : (canvasComp ? canvasComp->size() : ui_build::kReferenceSize);
  // Just below the popup: a popup over another popup dims only what lies under it.
  tc::GameObject* self = gameObject();
  // The layer was added as the last child, on top. Taking the popup's index, say 3, pushes the
  // popup to 4, just above it. Under another parent that index would mean nothing on this canvas.
  if (self->transform().parentObject() == canvas) bg->transform().setSiblingIndex(self->transform().siblingIndex());
  m_background = bg;
  e.tweens()
      .value(bg, 0, 1, [bg](float a) { setBackgroundAlpha(bg, a); })
      .time(kBackgroundFadeIn)
      .ease(tc::Ease::Linear)
      .named("PopupBackgroundIn");
}

void Popup::Close() {
  if (closing()) return;
  tc::Engine& e = engine();
  tc::GameObject* go = gameObject();
  if (state_ == "Open") {
    e.tweens().stopByName("PopupOpen", go);
    e.tweens().scaleTo(go, tc::Vec3::zero()).time(kCloseTime).ease(tc::Ease::EaseInBack).named("PopupClose");
  }
  state_ = "Close";
  // Its buttons are done: a second press while it shrinks (a double tap) does nothing twice.
  auto* group = go->getComponent<tc::CanvasGroup>();
  if (!group) group = go->addComponent<tc::CanvasGroup>();
  group->interactable = false;
  if (auto* panel = e.find(kLeaderboardPanelName)) panel->sendMessage("Hide");
  if (tc::GameObject* bg = m_background.get()) {
    e.tweens().stopByName("PopupBackgroundIn", bg);
    float from = 1;
    if (auto* img = bg->getComponent<tc::Image>()) from = img->color.a;
    e.tweens()
        .value(bg, from, 0, [bg](float a) { setBackgroundAlpha(bg, a); })
        .time(kBackgroundFadeOut)
        .ease(tc::Ease::Linear)
        .named("PopupBackgroundOut");
    e.destroy(bg, kRemoveDelay);
  }
  e.destroy(go, kRemoveDelay);
}

void Popup::onDestroy() {
  // A popup removed with its scene or by hand takes its dimming layer along.
  if (m_background && !m_background->isDestroying()) engine().destroy(m_background.get());
}

// --- PopupOpener

void PopupOpener::start() {
  if (!m_canvas) m_canvas = engine().find(kCanvasName);
}

std::string PopupOpener::instanceName() const { return tc::Resources::baseName(popupPrefab) + "(Clone)"; }

tc::GameObject* PopupOpener::OpenPopup() {
  tc::Engine& e = engine();
  // openCoinShop() calls this right after adding the opener, so it can't count on start() having
  // found the canvas.
  if (!m_canvas) m_canvas = e.find(kCanvasName);
  tc::GameObject* go = e.instantiate(popupPrefab);
  if (!go) return nullptr;
  go->setActive(true);
  // Scale zero is what start() looks for before it plays the opening animation.
  go->transform().setLocalScale(tc::Vec3::zero());
  if (m_canvas)
    go->transform().setParent(m_canvas.get(), false);
  else
    tc::logWarning("PopupOpener: no \"Canvas\" for " + popupPrefab);
  Popup* popup = go->getComponent<Popup>();
  if (!popup) popup = go->addComponent<Popup>();
  // Has to follow setParent(): the layer takes its canvas and its place among the children from
  // the popup's parent.
  popup->AddBackground();
  return go;
}

// --- lookups

Popup* findOpenPopup(tc::Engine& engine, const std::string& instanceName) {
  // A closing popup stays around for 0.5 s; leaving it out lets openCoinShop() open a new shop
  // while the old one shrinks.
  return firstLivePopup(engine, [&](Popup* p) {
    return p->gameObject()->name == instanceName && !p->closing() && !p->gameObject()->isDestroying();
  });
}

bool closePopup(tc::Engine& engine, const std::string& instanceName) {
  Popup* p = findOpenPopup(engine, instanceName);
  if (!p) return false;
  p->Close();
  return true;
}

bool anyPopupAnimating(tc::Engine& engine) {
  return firstLivePopup(engine, [](Popup* p) {
           return !p->gameObject()->isDestroying() && p->animationState() != "Open";
         }) != nullptr;
}

bool touchablePopupAnimating(tc::Engine& engine) {
  return firstLivePopup(engine, [](Popup* p) {
           return !p->gameObject()->isDestroying() && p->animationState() != "Open" &&
                  p->gameObject()->getComponentInChildren<tc::Button>() != nullptr;
         }) != nullptr;
}

Popup* topOpenPopup(tc::Engine& engine) {
  tc::GameObject* canvas = engine.find(kCanvasName);
  if (!canvas) return nullptr;
  const auto children = canvas->transform().children();
  // Later children are drawn over earlier ones, so the search runs from the end. Only direct
  // children of "Canvas" count, so a popup on a canvas of its own isn't found.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    tc::GameObject* go = *it;
    if (!go->activeSelf() || go->isDestroying()) continue;
    if (auto* p = go->getComponent<Popup>(); p && !p->closing()) return p;
  }
  return nullptr;
}

namespace {
std::vector<BackKeyOverlay*>& overlays() {
  static std::vector<BackKeyOverlay*> all;
  return all;
}
}  // namespace

BackKeyOverlay::BackKeyOverlay() { overlays().push_back(this); }

BackKeyOverlay::~BackKeyOverlay() { std::erase(overlays(), this); }

bool backToOverlay(tc::Engine& engine) {
  // A copy: taking the key may put an overlay away for good.
  const std::vector<BackKeyOverlay*> now = overlays();
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (std::find(overlays().begin(), overlays().end(), *it) != overlays().end() && (*it)->TakeBack(engine))
      return true;
  return false;
}

bool backToTopPopup(tc::Engine& engine) {
  if (backToOverlay(engine)) return true;
  Popup* top = topOpenPopup(engine);
  if (!top) return false;
  for (tc::Button* b : top->gameObject()->getComponentsInChildren<tc::Button>()) {
    const std::string& n = b->gameObject()->name;
    if ((n == "CloseButton" || n == "Close") && b->isActiveAndEnabled()) {
      b->click();
      break;
    }
  }
  return true;
}

PopupOpener* addPopupOpener(tc::GameObject& holder, const std::string& popupPrefab) {
  auto* o = holder.addComponent<PopupOpener>();
  o->popupPrefab = popupPrefab;
  return o;
}
