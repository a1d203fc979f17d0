#include "tc/focus.h"

#include <algorithm>
#include <cmath>

#include "tc/draw_list.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace tc {

namespace {
Vec2 centre(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

bool groupAllows(GameObject* go) {
  for (GameObject* g = go; g; g = g->transform().parentObject())
    if (auto* cg = g->getComponent<CanvasGroup>())
      if (!cg->blocksRaycasts || !cg->interactable) return false;
  return true;
}

// A frame of `thick` pixels around `r`, in one colour.
void ring(DrawList& out, Rect r, float thick, Color c) {
  const Rect sides[4] = {{r.x - thick, r.y - thick, r.w + 2 * thick, thick},
                         {r.x - thick, r.y + r.h, r.w + 2 * thick, thick},
                         {r.x - thick, r.y, thick, r.h},
                         {r.x + r.w, r.y, thick, r.h}};
  for (const Rect& s : sides) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Triangles;
    const Vec2 p[4] = {{s.x, s.y + s.h}, {s.x + s.w, s.y + s.h}, {s.x + s.w, s.y}, {s.x, s.y}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i : idx) cmd.vertices.push_back({p[i], {0, 0}, c});
    out.commands.push_back(std::move(cmd));
  }
}

// The ring the player follows: a dark edge outside a bright one, so it shows on light and dark
// art alike, a little larger than the thing it rings.
void focusRing(DrawList& out, Rect r, float unit, Color bright) {
  const float gap = 3 * unit, inner = 3 * unit, outer = 2 * unit;
  const Rect around{r.x - gap, r.y - gap, r.w + 2 * gap, r.h + 2 * gap};
  ring(out, around, inner, bright);
  ring(out, {around.x - inner, around.y - inner, around.w + 2 * inner, around.h + 2 * inner}, outer,
       Color::rgba8(40, 30, 70));
}
}  // namespace

void KeyFocus::setScreenKeys(std::function<bool()> claims, std::function<void(NavKey)> key) {
  screenClaims_ = std::move(claims);
  screenKey_ = std::move(key);
}

void KeyFocus::clearScreenKeys() {
  screenClaims_ = nullptr;
  screenKey_ = nullptr;
  screenRing_.reset();
}

Rect KeyFocus::screenRect(const Button& b) const {
  const UIRect* r = b.gameObject()->uiRect();
  if (!r) {
    const Vec2 p = engine_.worldToScreen(b.transform().position());
    return {p.x, p.y, 0, 0};
  }
  const Rect l = r->localRect();
  const Affine m = b.transform().localToWorld();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : {Vec2{l.x, l.y}, Vec2{l.x + l.w, l.y}, Vec2{l.x, l.y + l.h}, Vec2{l.x + l.w, l.y + l.h}}) {
    const Vec2 w = m.apply(c);
    const Vec2 s = engine_.worldToScreen({w.x, w.y, 0});
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool KeyFocus::reachable(Button& b) const {
  if (!b.interactable || !b.isActiveAndEnabled() || b.onClick.empty() || !groupAllows(b.gameObject())) return false;
  const Rect r = screenRect(b);
  if (r.w < 1 || r.h < 1) return false;
  // What a tap at its centre would hit: a button under a popup, or off the screen, is not.
  const Vec2 c = centre(r);
  if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(engine_.screenWidth()) ||
      c.y > static_cast<float>(engine_.screenHeight()))
    return false;
  GameObject* hit = engine_.events().raycast(c);
  return hit && hit->getComponentInParent<Button>() == &b;
}

std::vector<Button*> KeyFocus::candidates() const {
  std::vector<std::pair<Rect, Button*>> found;
  for (GameObject* go : engine_.uiDrawOrder())
    if (auto* b = go->getComponent<Button>(); b && reachable(*b)) found.emplace_back(screenRect(*b), b);
  // Reading order: rows of buttons whose middles are within half a button of each other.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const float ya = a.first.y + a.first.h * 0.5f, yb = b.first.y + b.first.h * 0.5f;
    if (std::fabs(ya - yb) > std::min(a.first.h, b.first.h) * 0.5f) return ya < yb;
    return a.first.x < b.first.x;
  });
  std::vector<Button*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
  return out;
}

void KeyFocus::move(NavKey key, const std::vector<Button*>& all) {
  Button* now = focused_.get();
  auto at = std::find(all.begin(), all.end(), now);
  if (key == NavKey::Next || key == NavKey::Previous) {
    const bool forward = key == NavKey::Next;
    if (at == all.end()) {
      focused_ = forward ? all.front() : all.back();
    } else {
      const auto k = static_cast<size_t>(at - all.begin());
      const bool leaves = forward ? k + 1 == all.size() : k == 0;
      // Past the last button the keys go back to the screen's own use (the board), if it has one.
      if (leaves && screenClaims())
        focused_.reset();
      else
        focused_ = all[forward ? (k + 1) % all.size() : (k + all.size() - 1) % all.size()];
    }
    return;
  }
  if (at == all.end()) {
    focused_ = all.front();
    return;
  }
  // The nearest button that way, straying sideways counting double.
  const Vec2 from = centre(screenRect(*now));
  Button* best = nullptr;
  float bestScore = 1e30f;
  for (Button* b : all) {
    if (b == now) continue;
    const Vec2 d = centre(screenRect(*b)) - from;
    float along = 0, across = 0;
    switch (key) {
      case NavKey::Up:
        along = -d.y, across = d.x;
        break;
      case NavKey::Down:
        along = d.y, across = d.x;
        break;
      case NavKey::Left:
        along = -d.x, across = d.y;
        break;
      default:
        along = d.x, across = d.y;
        break;
    }
    if (along <= 1) continue;
    const float score = along + 2 * std::fabs(across);
    if (score < bestScore) bestScore = score, best = b;
  }
  if (best) focused_ = best;
}

void KeyFocus::process() {
  Input& in = engine_.input();
  if (in.pointerDown) active_ = false;
  const bool anyKey = in.navPressed != 0;
  if (!anyKey && !active_) return;
  std::vector<Button*> all = candidates();
  if (focused_ && std::find(all.begin(), all.end(), focused_.get()) == all.end()) focused_.reset();
  if (anyKey) active_ = true;
  // A popup opened or a screen changed under the focus: the first button of what is there now
  // takes it, unless the screen uses the keys itself.
  const bool claims = screenClaims();
  if (active_ && !focused_ && !all.empty() && !claims && !in.nav(NavKey::Next) && !in.nav(NavKey::Previous)) {
    focused_ = all.front();
    autoFocused_ = true;
  }
  // A focus only lent while the screen could not take the keys (the board's opening, a popup
  // now gone) goes back to the screen as soon as it can.
  if (claims && autoFocused_) {
    focused_.reset();
    autoFocused_ = false;
  }
  for (NavKey k : {NavKey::Up, NavKey::Down, NavKey::Left, NavKey::Right, NavKey::Next, NavKey::Previous}) {
    if (!in.nav(k)) continue;
    const bool tab = k == NavKey::Next || k == NavKey::Previous;
    if (!focused_ && !tab && screenClaims()) {
      if (screenKey_) screenKey_(k);
      continue;
    }
    if (!all.empty()) {
      move(k, all);
      autoFocused_ = false;
    }
  }
  if (in.nav(NavKey::Press)) {
    if (Button* b = focused_.get())
      b->click();
    else if (screenClaims() && screenKey_)
      screenKey_(NavKey::Press);
  }
}

void KeyFocus::draw(DrawList& out) const {
  if (!active_) return;
  const float unit = std::max(1.f, static_cast<float>(std::min(out.screenW, out.screenH)) / 450.f);
  if (const Button* b = focused_.get(); b && b->isActiveAndEnabled())
    focusRing(out, screenRect(*b), unit, Color::rgba8(255, 214, 60));
  else if (screenRing_)
    focusRing(out, *screenRing_, unit, Color::rgba8(255, 255, 255));
}

}  // namespace tc
