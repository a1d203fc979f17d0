/*
 * Implements the object tree: 2D transforms, components and the active state. Transforms store
 * local values and work out world values by walking up the parents, while z stays outside the
 * matrix and simply adds up. Whether an object is active in its tree is cached, so changes of
 * parent or flag refresh the cache first and then let the engine notify the components.
 */
#include "tc/object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tc/engine.h"
#include "tc/log.h"
#include "tc/scheduler.h"

namespace tc {

// --- Affine

Affine Affine::operator*(const Affine& o) const {
  // The right operand is applied first: a move by 10 times a scale by 2 takes x = 1 to 2, then to
  // 12.
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine Affine::inverse() const {
  float det = a * d - b * c;
  // A zero scale can not be undone, so only the translation is reversed instead of dividing by
  // zero.
  if (std::fabs(det) < 1e-12f) return {1, 0, 0, 1, -tx, -ty};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The translation must pass through the inverse too: for scale 2 and offset 10 it becomes -5, so
  // 12 maps to 6 - 5 = 1.
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Scales first, then rotates, then moves. At 90 degrees the point (1, 0) lands on (0, 1) before
// the move.
Affine Affine::trs(Vec2 t, float rotDeg, Vec2 s) {
  float r = rotDeg * std::numbers::pi_v<float> / 180.f;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

// --- Transform

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

Affine Transform::localToWorld() const {
  Affine local = localAffine();
  return parent_ ? parent_->transform_.localToWorld() * local : local;
}

static float parentZ(const GameObject* p) { return p ? p->transform().position().z : 0.f; }

// The parent's scale and rotation do not touch z: a parent at z 5 and a local z of 2 give 7.
Vec3 Transform::position() const {
  if (!parent_) return localPos_;
  Vec2 p = parent_->transform_.localToWorld().apply(localPos_.xy());
  return {p.x, p.y, parentZ(parent_) + localPos_.z};
}

void Transform::setPosition(Vec3 world) {
  if (!parent_) {
    localPos_ = world;
    return;
  }
  Vec2 p = parent_->transform_.localToWorld().inverse().apply(world.xy());
  localPos_ = {p.x, p.y, world.z - parentZ(parent_)};
}

// Angles add up along the parents and are not wrapped: 350 and 20 give 370.
float Transform::eulerZ() const { return localRotZ_ + (parent_ ? parent_->transform_.eulerZ() : 0.f); }
void Transform::setEulerZ(float deg) { localRotZ_ = deg - (parent_ ? parent_->transform_.eulerZ() : 0.f); }

// Multiplies axis by axis, so the skew from a rotated child of an unevenly scaled parent is not
// represented.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  if (parent_) {
    Vec3 ps = parent_->transform_.lossyScale();
    s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
  }
  return s;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  Vec2 p = localToWorld().apply(local.xy());
  return {p.x, p.y, position().z + local.z};
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec2 p = localToWorld().inverse().apply(world.xy());
  return {p.x, p.y, world.z - position().z};
}

void Transform::setParent(Transform* parent, bool stays) { setParent(parent ? parent->gameObject() : nullptr, stays); }

void Transform::setParent(GameObject* parent, bool stays) {
  if (parent == parent_) return;
  // Walks from the new parent to the root; meeting the owner there, itself included, would close a
  // loop and make the recursive walks endless.
  for (GameObject* p = parent; p; p = p->transform_.parent_)
    if (p == owner_) {
      logError("Can not parent " + owner_->name + " under its own child");
      return;
    }
  // The old activity and world values are read before relinking, since they depend on the old
  // parent.
  bool wasActive = owner_->activeInHierarchy();
  Vec3 worldPos = position();
  float worldRot = eulerZ();
  Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), owner_), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->transform_.children_.push_back(owner_);
  // Without `stays` the local values are kept, so the object moves along to its new parent's
  // frame.
  if (stays) {
    setPosition(worldPos);
    setEulerZ(worldRot);
    Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3::one();
    // A parent scale near zero is treated as 1 to avoid dividing by it. Normally a world scale of
    // 6 under a parent scale of 3 gives a local 2.
    auto safe = [](float v) { return std::fabs(v) < 1e-9f ? 1.f : v; };
    localScale_ = {worldScale.x / safe(ps.x), worldScale.y / safe(ps.y), worldScale.z / safe(ps.z)};
  }
  // Refreshed first, because the next call compares the cached state with the old one to decide
  // whether to notify.
  owner_->refreshActiveCache();
  owner_->setActiveRecursive(wasActive);
}

// Matches one path part per level. If the first child named "a" has no "b", "a/b" goes on to the
// next child named "a".
GameObject* Transform::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (GameObject* c : children_) {
    if (c->name != head) continue;
    if (slash == std::string_view::npos) return c;
    if (GameObject* g = c->transform_.find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->transform_.children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), owner_) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->transform_.children_;
  sib.erase(std::remove(sib.begin(), sib.end(), owner_), sib.end());
  // Clamped after the removal: with three children, index 9 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, owner_);
}

// An object counts as its own child here; a null ancestor gives false.
bool Transform::isChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = owner_; p; p = p->transform_.parent_)
    if (p == ancestor) return true;
  return false;
}

// --- Component

Transform& Component::transform() const { return owner_->transform(); }

void Component::setUpdating(bool on) {
  // Before attach() there is no engine to tell, so the wish is kept in a flag.
  if (engine_)
    engine_->setUpdating(this, on);
  else
    updateOff_ = !on;
}

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  // Set before the callbacks, so they see the new value. They run only if the component has awoken
  // and its owner is active.
  enabled_ = on;
  if (on && engine_) engine_->startsPending_ = true;
  if (owner_->activeInHierarchy() && awoken_) {
    if (on)
      onEnable();
    else
      onDisable();
  }
}

// Returns 0 when refused. A started coroutine is registered under this component, which is how
// stopAllCoroutines() finds it.
CoroutineId Component::startCoroutine(Task task) {
  if (destroyed_ || !owner_->activeInHierarchy()) {
    logWarning("Coroutine not started: " + owner_->name + " is inactive or destroyed");
    return 0;
  }
  return engine_->scheduler().start(this, std::move(task));
}
void Component::stopCoroutine(CoroutineId id) { engine_->scheduler().stop(id); }
void Component::stopAllCoroutines() { engine_->scheduler().stopAll(this); }

// --- GameObject

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::refreshActiveCache() {
  // Reads the parent's cached value, so the refresh must go from the top down.
  activeInHierarchy_ = active_ && (!transform_.parent_ || transform_.parent_->activeInHierarchy_);
  for (GameObject* ch : transform_.children_) ch->refreshActiveCache();
}

bool GameObject::keptAcrossLoads() const {
  const GameObject* g = this;
  while (g->transform_.parent_) g = g->transform_.parent_;
  // Only the root's flag decides; one set on a child has no effect while it has a parent.
  return g->keep_;
}

void GameObject::setActive(bool on) {
  if (on == active_) return;
  // Under an inactive parent the effective state stays off, so only the object's own flag changes
  // and nobody is notified.
  bool was = activeInHierarchy();
  active_ = on;
  refreshActiveCache();
  setActiveRecursive(was);
}

// Sends onEnable/onDisable down the tree when the effective activity changed.
void GameObject::setActiveRecursive(bool wasActive) {
  bool now = activeInHierarchy();
  if (now == wasActive) return;
  engine_->notifyActiveChanged(this, now);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner and engine are set before registration, so the engine receives a component that is
  // already linked.
  raw->owner_ = this;
  raw->engine_ = engine_;
  components_.push_back(std::move(c));
  engine_->registerComponent(raw);
}

void GameObject::sendMessage(std::string_view message) {
  // Goes by index and rereads the size, because a handler may attach components and so reallocate
  // the list.
  for (size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->destroyed_ && components_[i]->enabled_) components_[i]->onMessage(message);
}

}  // namespace tc
