/*
 * Turns canvases measured in reference units into rectangles in the world and on the screen, and
 * routes the pointer back to them. Canvas::place scales and sizes its own object first; rectangles
 * then anchor to their parent's rectangle, and hit tests and text placement work through the
 * resulting transforms. Objects find their rectangle through a shared link that UIRect sets on
 * awake and hands on when destroyed. EventSystem::process arms a button and a scroll area on a
 * press and drags or clicks from there, while ScrollRect::lateUpdate carries on the glide and
 * keeps the content in bounds.
 */
#include "tc/ui.h"

#include <algorithm>
#include <cmath>

#include "tc/components.h"
#include "tc/engine.h"

namespace tc {

// --- Canvas

float Canvas::scaleFactorFor(Vec2 screen, Vec2 ref, float match) {
  if (screen.x <= 0 || screen.y <= 0) return 1;
  // Blend of the width and height ratios in log space, as a phone layout expects.
  float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
  // A match of 0 takes the width ratio, 1 the height ratio. At 0.5 a screen twice as wide as the
  // reference and equally high gives logs 1 and 0, so 2^0.5, about 1.41.
  return std::pow(2.f, lerpf(lw, lh, match));
}

float Canvas::scaleFactor() const {
  const Vec2 screen{float(engine().screenWidth()), float(engine().screenHeight())};
  // A screen wider than the reference fits its height: a portrait layout keeps its size, and the
  // width to spare lies beside it.
  const float match = screen.x * referenceResolution.y > screen.y * referenceResolution.x ? 1.0f : matchWidthOrHeight;
  // Asked several times a frame with what rarely changes: a log and a power each time otherwise.
  if (screen.x != cachedFor_[0].x || screen.y != cachedFor_[0].y || referenceResolution.x != cachedFor_[1].x ||
      referenceResolution.y != cachedFor_[1].y || match != cachedMatch_) {
    // Every input of the factor must be part of this key, or a change to it would go on returning
    // the old scale.
    cachedFor_[0] = screen;
    cachedFor_[1] = referenceResolution;
    cachedMatch_ = match;
    cachedScale_ = scaleFactorFor(screen, referenceResolution, match);
  }
  return cachedScale_;
}

Vec2 Canvas::size() const {
  float sf = scaleFactor();
  return {engine().screenWidth() / sf, engine().screenHeight() / sf};
}

void Canvas::awake() {
  engine().registerCanvas(this);
  if (!gameObject()->uiRect()) gameObject()->addComponent<UIRect>();
}
void Canvas::onDestroy() { engine().unregisterCanvas(this); }

bool Canvas::mirrored() const { return mirrorForRightToLeft && engine().translations().layoutRightToLeft(); }

void Canvas::place() {
  float sf = scaleFactor();
  Camera* cam = engine().mainCamera();
  float ppu = cam ? cam->pixelsPerUnit() : engine().screenHeight() / 12.8f;
  Vec3 camPos = cam ? cam->gameObject()->transform().position() : Vec3{};
  // World units per reference unit: with no camera and a screen 1280 high, ppu is 100, so a factor
  // of 1 gives 0.01.
  float worldPerRef = sf / ppu;
  Transform& t = gameObject()->transform();
  // Only a canvas without a parent is moved and scaled to the camera; a nested one keeps its
  // transform. The negative x scale flips everything beneath it, which Text::placement allows for
  // when aligning.
  if (!t.parentObject()) {
    t.setLocalPosition({camPos.x, camPos.y, 0});
    t.setLocalScale({mirrored() ? -worldPerRef : worldPerRef, worldPerRef, 1});
    t.setLocalEulerZ(0);
  }
  if (auto* r = gameObject()->uiRect()) {
    r->size = {engine().screenWidth() / sf, engine().screenHeight() / sf};  // size(), with the factor at hand
    r->pivot = {0.5f, 0.5f};
  }
}

void Canvas::layout() {
  // The canvas rectangle needs its size first, because anchored children take their positions from
  // it.
  place();
  GameObject* self = gameObject();
  engine().layoutAnchored({&self, 1});
}

// --- UIRect

bool UIRect::laidOutUnder(std::span<GameObject* const> canvases) const {
  const GameObject* go = gameObject();
  // A second rectangle on the same object is not laid out; only the one the object links to
  // counts.
  if (go->uiRect() != this || !go->activeSelf()) return false;
  const GameObject* parent = go->transform().parentObject();
  if (!parent || !parent->uiRect()) return false;
  // Reached from a canvas through objects that are each active: the path a layout walks down.
  for (const GameObject* p = parent; p; p = p->transform().parentObject()) {
    // Tested before the active check, so the canvas's own active state is left to the caller. The
    // search starts at the parent: an object is not under itself.
    if (std::find(canvases.begin(), canvases.end(), p) != canvases.end()) return true;
    if (!p->activeSelf()) return false;
  }
  return false;
}

void UIRect::applyAnchor() {
  Transform& t = gameObject()->transform();
  // Needs a parent with a rectangle, which laidOutUnder checks. For a parent rect at (-360, -640)
  // sized 720 x 1280, anchor (0.5, 1) is the point (0, 640), and an anchoredPosition of (0, -50)
  // puts the object at (0, 590).
  Rect pr = t.parentObject()->uiRect()->localRect();
  Vec2 a{pr.x + anchor.x * pr.w, pr.y + anchor.y * pr.h};
  Vec3 lp = t.localPosition();
  t.setLocalPosition({a.x + anchoredPosition.x, a.y + anchoredPosition.y, lp.z});
}

UIRect::AnchorSwitch& UIRect::AnchorSwitch::operator=(bool on) {
  // Stored before listing, since listAnchored reads the switch to decide whether the rectangle
  // goes on or off the engine's list.
  on_ = on;
  rect_->listAnchored();
  return *this;
}

void UIRect::listAnchored() {
  // Before awake the rectangle has no engine yet; awake lists it.
  if (!gameObject()) return;
  engine().listAnchoredRect(this, anchored && !isDestroyed());
}

void UIRect::awake() {
  // The first rectangle to wake keeps the link; later ones on the same object only stand by until
  // onDestroy hands it over.
  if (!gameObject()->uiRect_) gameObject()->uiRect_ = this;
  listAnchored();
}
void UIRect::onDestroy() {
  engine().listAnchoredRect(this, false);
  GameObject* go = gameObject();
  if (go->uiRect_ != this) return;
  go->uiRect_ = nullptr;
  // A second rectangle on the object, if any, takes over, as a lookup by type would find it.
  for (auto& c : go->components())
    if (c.get() != this)
      if (auto* r = Component::as<UIRect>(c.get()); r && !r->isDestroyed()) {
        go->uiRect_ = r;
        break;
      }
}

bool UIRect::containsWorld(Vec2 world) const {
  // Testing in local space makes rotation, scale and a mirrored canvas count without special
  // cases.
  Vec2 local = gameObject()->transform().localToWorld().inverse().apply(world);
  return localRect().contains(local);
}

// --- Graphic, Image, Text

void Graphic::awake() {
  if (!gameObject()->uiRect()) gameObject()->addComponent<UIRect>();
}

UIRect& Graphic::rect() {
  auto* r = gameObject()->uiRect();
  return r ? *r : *gameObject()->addComponent<UIRect>();
}

void Image::setNativeSize() {
  if (sprite) rect().size = {sprite->rect.w, sprite->rect.h};
}

void Text::awake() {
  Graphic::awake();
  raycastTarget = false;  // labels let the press through to their button
}

namespace {
// 0 left (or top), 1 centre, 2 right (or bottom).
int horizontalOf(TextAnchor a) {
  // The anchors run row by row, three to a row: value 5 is column 2 of row 1, the right of the
  // middle row.
  const int i = static_cast<int>(a);
  return i % 3;
}
int verticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }

bool underMirroredCanvas(const GameObject* go) {
  while (go->transform().parentObject()) go = go->transform().parentObject();
  // Only the root is asked, matching Canvas::place, which mirrors only a canvas without a parent.
  const Canvas* c = go->getComponent<Canvas>();
  return c && c->mirrored();
}
}  // namespace

TextPlacement Text::placement() const {
  TextPlacement p;
  const Affine m = gameObject()->transform().localToWorld();
  auto screen = [&](Vec2 local) {
    const Vec2 w = m.apply(local);
    return engine().worldToScreen({w.x, w.y, 0});
  };
  const UIRect* own = gameObject()->uiRect();
  const Rect r = own ? own->localRect() : Rect{};
  // Padding stops at half the rectangle, so the box can shrink to nothing but never turn inside
  // out: a width of 10 with padding 8 uses 5 on each side.
  const float px = std::max(0.f, std::min(padding.x, r.w / 2)), py = std::max(0.f, std::min(padding.y, r.h / 2));
  const Vec2 a = screen({r.x + px, r.y + py}), b = screen({r.x + r.w - px, r.y + r.h - py});
  // A flipped axis swaps the two corners on the screen, so they are sorted again here.
  p.boxMin = {std::min(a.x, b.x), std::min(a.y, b.y)};
  p.boxMax = {std::max(a.x, b.x), std::max(a.y, b.y)};
  // Measured along the local y axis, so font sizes follow the vertical scale and a sideways mirror
  // does not affect them.
  const float pixelsPerUnit = (screen({0, 1}) - screen({0, 0})).length();

  TextFitRequest req;
  req.maxPx = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
  req.minPx = std::max(1, static_cast<int>(std::lround(minFontSize * pixelsPerUnit)));
  req.bold = bold;
  req.outlined = outlineColor.a > 0;
  req.wrap = wrap;
  req.shrink = shrinkToFit;
  // Whole pixels, rounded down: a box is never taken as wider than it is drawn.
  req.boxW = static_cast<int>(std::floor(p.boxMax.x - p.boxMin.x + 1e-3f));
  req.boxH = static_cast<int>(std::floor(p.boxMax.y - p.boxMin.y + 1e-3f));
  const TextMeasurer* measurer = &engine().textMeasurer();
  // Fitting is repeated only when the text, the request or the measurer changes. The box's
  // position is not in the request, so moving a label alone does not call for a new fit.
  if (cache_.measurer != measurer || cache_.text != text || !(cache_.request == req)) {
    cache_.fit = fitText(*measurer, text, req);
    cache_.text = text;
    cache_.request = req;
    cache_.measurer = measurer;
  }
  p.fit = cache_.fit;
  p.alignment = alignment;
  // A negative determinant means the text's box is flipped on the screen. Under a mirrored canvas
  // the box's left lies on the screen's right, so left and right trade places (3 becomes 5, 5
  // becomes 3) and centre stays. A flip that comes from elsewhere keeps the alignment.
  if (m.a * m.d - m.b * m.c < 0 && underMirroredCanvas(gameObject())) {
    const int h = horizontalOf(alignment);
    if (h != 1) p.alignment = static_cast<TextAnchor>(static_cast<int>(alignment) + (h == 0 ? 2 : -2));
  }

  const float w = static_cast<float>(p.fit.w), h = static_cast<float>(p.fit.h);
  const float boxW = p.boxMax.x - p.boxMin.x, boxH = p.boxMax.y - p.boxMin.y;
  // Whole pixels as the window places the block, so the ink checked is the ink drawn.
  float x = p.boxMin.x, y = p.boxMin.y;
  // A block larger than the box gives a negative offset here and sticks out equally on both sides.
  if (horizontalOf(p.alignment) == 1) x += (boxW - w) / 2;
  if (horizontalOf(p.alignment) == 2) x = p.boxMax.x - w;
  if (verticalOf(p.alignment) == 1) y += (boxH - h) / 2;
  if (verticalOf(p.alignment) == 2) y = p.boxMax.y - h;
  // Only the near corner is rounded and the far one follows from it, so the ink keeps exactly the
  // fitted size.
  p.inkMin = {std::round(x), std::round(y)};
  p.inkMax = {p.inkMin.x + w, p.inkMin.y + h};
  return p;
}

// --- Button

void Button::click() {
  // Asked again here because a listener run on release, just before the click, may have switched
  // the button off.
  if (!interactable) return;
  auto listeners = onClick;  // a listener may replace the list
  for (auto& f : listeners)
    if (f) f();
}

// --- ScrollRect

namespace {
// Bounds of the content's local position on one axis so the viewport stays covered.
void axisBounds(float viewSize, float rectMin, float rectSize, float& lo, float& hi) {
  // Positions count from the viewport's centre. A view of 100 with content from -150, 300 long,
  // gives lo -100 and hi 100; content from -30, 60 long, gives 20 and -20, so both become 20.
  float half = viewSize * 0.5f;
  lo = half - (rectMin + rectSize);  // content's far end at the viewport's far end
  hi = -half - rectMin;              // content's near end at the viewport's near end
  if (hi < lo) hi = lo;              // content smaller than the viewport: pinned to the far end
}
}  // namespace

void ScrollRect::clampContent() {
  if (!content) return;
  auto* view = gameObject()->uiRect();
  auto* cr = content->getComponent<UIRect>();
  if (!view || !cr) return;
  Vec3 p = content->transform().localPosition();
  Rect r = cr->localRect();
  Vec3 s = content->transform().localScale();
  float lo, hi;
  if (vertical) {
    axisBounds(view->size.y, r.y * s.y, r.h * s.y, lo, hi);
    float c = std::clamp(p.y, lo, hi);
    // Dropping the speed at the edge keeps the glide from pushing against the bound on later
    // frames.
    if (c != p.y) velocity.y = 0;
    p.y = c;
  }
  if (horizontal) {
    // Horizontal: the far end is the left (start) side.
    float half = view->size.x * 0.5f;
    // For content wider than the view, left is the larger number: a view of 100 and content from
    // -150, 300 wide, gives 100 and -100, hence the sorting. Narrower content is pinned to left.
    float left = -half - r.x * s.x, right = half - (r.x + r.w) * s.x;
    float lo2 = std::min(left, right), hi2 = std::max(left, right);
    if (r.w * s.x <= view->size.x) lo2 = hi2 = left;
    float c = std::clamp(p.x, lo2, hi2);
    if (c != p.x) velocity.x = 0;
    p.x = c;
  }
  content->transform().setLocalPosition(p);
}

float ScrollRect::verticalNormalizedPosition() const {
  if (!content) return 0;
  auto* view = gameObject()->uiRect();
  auto* cr = content->getComponent<UIRect>();
  if (!view || !cr) return 0;
  Rect r = cr->localRect();
  float s = content->transform().localScale().y;
  float lo, hi;
  axisBounds(view->size.y, r.y * s, r.h * s, lo, hi);
  // Content that cannot scroll reports 1, the far end, where axisBounds pins it.
  if (hi - lo < 1e-4f) return 1;
  // 1 is lo, with the far ends aligned, and 0 is hi: between -100 and 100 a position of 50 gives
  // 0.25.
  return clamp01((hi - content->transform().localPosition().y) / (hi - lo));
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
  if (!content) return;
  auto* view = gameObject()->uiRect();
  auto* cr = content->getComponent<UIRect>();
  if (!view || !cr) return;
  Rect r = cr->localRect();
  float s = content->transform().localScale().y;
  float lo, hi;
  axisBounds(view->size.y, r.y * s, r.h * s, lo, hi);
  Vec3 p = content->transform().localPosition();
  p.y = hi - clamp01(v) * (hi - lo);
  content->transform().setLocalPosition(p);
  // Any glide left over would carry the content off the position just set.
  velocity = {};
}

float ScrollRect::horizontalNormalizedPosition() const {
  if (!content) return 0;
  auto* view = gameObject()->uiRect();
  auto* cr = content->getComponent<UIRect>();
  if (!view || !cr) return 0;
  Rect r = cr->localRect();
  float s = content->transform().localScale().x;
  float half = view->size.x * 0.5f;
  float left = -half - r.x * s, right = half - (r.x + r.w) * s;
  if (std::fabs(left - right) < 1e-4f) return 0;
  // 0 is the left end and 1 the right, so with left 100 and right -100 a position of 50 gives
  // 0.25.
  return clamp01((left - content->transform().localPosition().x) / (left - right));
}

void ScrollRect::setHorizontalNormalizedPosition(float v) {
  if (!content) return;
  auto* view = gameObject()->uiRect();
  auto* cr = content->getComponent<UIRect>();
  if (!view || !cr) return;
  Rect r = cr->localRect();
  float s = content->transform().localScale().x;
  float half = view->size.x * 0.5f;
  float left = -half - r.x * s, right = half - (r.x + r.w) * s;
  Vec3 p = content->transform().localPosition();
  p.x = left + clamp01(v) * (right - left);
  content->transform().setLocalPosition(p);
  velocity = {};
}

void ScrollRect::lateUpdate() {
  if (!content) return;
  if (!dragging_ && inertia && (velocity.x != 0 || velocity.y != 0)) {
    // Unscaled time, so the glide does not depend on the game's time scale.
    float dt = engine().time().unscaledDeltaTime;
    Vec3 p = content->transform().localPosition();
    if (vertical) p.y += velocity.y * dt;
    if (horizontal) p.x += velocity.x * dt;
    content->transform().setLocalPosition(p);
    // decelerationRate is the share of speed left after one second, whatever the frame rate: at
    // 0.25, two frames of half a second each keep 0.5. The power alone never reaches zero, hence
    // the cut-off below 1.
    float k = std::pow(decelerationRate, dt);
    velocity = velocity * k;
    if (velocity.length() < 1) velocity = {};
  } else if (!inertia && !dragging_) {
    velocity = {};
  }
  // Runs during a drag too, because process moves the content without checking the bounds.
  clampContent();
}

// --- EventSystem

namespace {
bool blockedByGroup(GameObject* go, bool forInteract) {
  // Any group on the way up can block; a group nearer the object cannot lift what one above it
  // forbids.
  for (GameObject* g = go; g; g = g->transform().parentObject())
    if (auto* cg = g->getComponent<CanvasGroup>()) {
      if (!cg->blocksRaycasts) return true;
      if (forInteract && !cg->interactable) return true;
    }
  return false;
}

bool clippedAway(GameObject* go, Vec2 world) {
  // Starts at the parent: a scroll area does not clip its own graphic.
  for (GameObject* g = go->transform().parentObject(); g; g = g->transform().parentObject())
    if (auto* sr = g->getComponent<ScrollRect>())
      if (sr->clip)
        if (auto* r = g->getComponent<UIRect>())
          if (!r->containsWorld(world)) return true;
  return false;
}
}  // namespace

GameObject* EventSystem::raycast(Vec2 screen) const {
  Vec3 world = engine_.screenToWorld(screen);
  std::vector<GameObject*>& order = raycastScratch_;
  engine_.uiDrawOrder(order);
  // Backwards through the draw order, so what is painted last, on top, is hit first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* go = *it;
    auto* g = go->getComponent<Graphic>();
    if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
    auto* r = go->getComponent<UIRect>();
    if (!r || !r->containsWorld(world.xy())) continue;
    // Interactability is not asked for here, so a button in a group that is not interactable still
    // covers what lies behind it.
    if (blockedByGroup(go, false) || clippedAway(go, world.xy())) continue;
    return go;
  }
  return nullptr;
}

void EventSystem::process() {
  Input& in = engine_.input();
  // Press, hold and release are handled in this order within one call, so a tap that begins and
  // ends in the same frame still clicks.
  if (in.pointerDown) {
    overUI_ = false;
    dragging_ = false;
    pressed_.reset();
    scroll_.reset();
    downPos_ = lastPos_ = in.pointerPosition;
    if (GameObject* hit = raycast(in.pointerPosition)) {
      overUI_ = true;
      if (auto* b = hit->getComponentInParent<Button>())
        if (b->interactable && b->isActiveAndEnabled() && !blockedByGroup(b->gameObject(), true)) {
          pressed_ = b;
          b->pressed_ = true;
          // Saved before shrinking, because release restores exactly this scale.
          b->restScale_ = b->transform().localScale();
          b->transform().setLocalScale(b->restScale_ * b->pressedScale);
          for (auto& f : std::vector(b->onPressed)) f();
        }
      // Armed alongside the button; whether the pointer then passes dragThreshold decides between
      // scroll and click. The press also stops a running glide.
      if (auto* s = hit->getComponentInParent<ScrollRect>()) {
        scroll_ = s;
        s->velocity = {};
      }
    }
  }
  auto release = [&](Button* b) {
    b->pressed_ = false;
    b->transform().setLocalScale(b->restScale_);
    for (auto& f : std::vector(b->onReleased)) f();
  };
  if (in.pointerHeld && scroll_) {
    Vec2 p = in.pointerPosition;
    if (!dragging_ && (p - downPos_).length() > dragThreshold) {
      dragging_ = true;
      scroll_->dragging_ = true;
      // A drag takes the press away from the button: it gets its release but no click.
      if (auto* b = pressed_.get()) release(b);
      pressed_.reset();
      // Starting from here keeps the content from jumping by the distance the threshold used up.
      lastPos_ = p;
    }
    if (dragging_) {
      // Screen pixels to the content's parent units.
      Vec3 w0 = engine_.screenToWorld(lastPos_), w1 = engine_.screenToWorld(p);
      GameObject* content = scroll_->content;
      if (content) {
        // Taking both points into the parent's space undoes the canvas scale and mirroring, so the
        // content follows the pointer.
        Transform* parent = content->transform().parent();
        Vec3 l0 = parent ? parent->inverseTransformPoint(w0) : w0;
        Vec3 l1 = parent ? parent->inverseTransformPoint(w1) : w1;
        Vec3 lp = content->transform().localPosition();
        Vec2 d{scroll_->horizontal ? l1.x - l0.x : 0.f, scroll_->vertical ? l1.y - l0.y : 0.f};
        content->transform().setLocalPosition({lp.x + d.x, lp.y + d.y, lp.z});
        // The floor of one millisecond keeps the divisions below finite when a frame reports no
        // time.
        float dt = std::max(engine_.time().unscaledDeltaTime, 1e-3f);
        // Half old, half new: a steady 100 units a second reads 50, 75, then 87.5. Holding still
        // halves it every frame, so a pause before letting go leaves little glide.
        scroll_->velocity = scroll_->velocity * 0.5f + Vec2{d.x / dt, d.y / dt} * 0.5f;
      }
      lastPos_ = p;
    }
  }
  if (in.pointerUp) {
    if (auto* b = pressed_.get()) {
      // Released before the raycast, so the button is hit-tested at its full size, and its
      // onReleased listeners run before onClick. Letting go away from the button cancels the
      // click.
      release(b);
      GameObject* hit = raycast(in.pointerPosition);
      if (hit && hit->transform().isChildOf(b->gameObject())) b->click();
    }
    pressed_.reset();
    if (auto* s = scroll_.get()) s->dragging_ = false;
    dragging_ = false;
  }
}

}  // namespace tc
