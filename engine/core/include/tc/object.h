#pragma once
// Scene objects, their transforms and components, and checked references to them.
//
// A Ref<T> reads as empty once its object has been destroyed, so lists of pieces and
// "instance" fields never hold a dangling pointer across frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "tc/types.h"

namespace tc {

class Engine;
class GameObject;
class Component;
class Task;
class UIRect;
using CoroutineId = uint64_t;

// Base of everything that can be destroyed and referenced by a Ref.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  std::weak_ptr<char> lifeToken() const { return life_; }

 protected:
  void endLife() { life_.reset(); }

 private:
  std::shared_ptr<char> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) : ptr_(p) {   // NOLINT: implicit, reads like a pointer
    if (p) token_ = static_cast<const Object*>(p)->lifeToken();
  }
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), token_(o.token_) {}  // NOLINT

  T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

// A 2-D affine map: world = m * local.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a c tx; b d ty]
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine operator*(const Affine& o) const;
  Affine inverse() const;
  static Affine trs(Vec2 t, float rotDeg, Vec2 s);
};

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;
  GameObject* parentObject() const { return parent_; }
  void setParent(GameObject* parent, bool worldPositionStays = true);
  void setParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) { localPos_ = p; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  float localEulerZ() const { return localRotZ_; }
  void setLocalEulerZ(float deg) { localRotZ_ = deg; }

  Vec3 position() const;
  void setPosition(Vec3 world);
  float eulerZ() const;
  void setEulerZ(float deg);
  Vec3 lossyScale() const;

  // The object's own translation, rotation and scale; localToWorld() is the parents' maps times this.
  Affine localAffine() const { return Affine::trs(localPos_.xy(), localRotZ_, {localScale_.x, localScale_.y}); }
  Affine localToWorld() const;
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* child(int index) const { return children_.at(static_cast<size_t>(index)); }
  const std::vector<GameObject*>& children() const { return children_; }
  // Finds a descendant by name; "A/B" walks a path of names.
  GameObject* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  bool isChildOf(const GameObject* ancestor) const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 localPos_{};
  Vec3 localScale_{1, 1, 1};
  float localRotZ_ = 0;
};

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Engine& engine() const { return *engine_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // A component with nothing to do for a while may leave the frame's update calls and come back:
  // while off its update() is not called (it must be one that would do nothing); switched on again,
  // even in the middle of a frame's updates, it takes its old place in their order.
  void setUpdating(bool on);
  bool updating() const { return !updateOff_; }
  // True when enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

  // Lifecycle hooks, in the order the engine calls them.
  virtual void awake() {}  // created
  virtual void onEnable() {}
  virtual void start() {}        // before the first frame it takes part in
  virtual void fixedUpdate() {}  // every fixed tick (0.02 s of scaled time)
  virtual void update() {}       // every frame
  virtual void lateUpdate() {}   // every frame, after every update
  virtual void onDisable() {}
  virtual void onDestroy() {}  // destroyed (end of the frame it was destroyed in)
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationQuit() {}
  // Named messages ("StartGame"), sent with GameObject::sendMessage.
  virtual void onMessage(std::string_view /*message*/) {}

  // Coroutines belong to this component and end with its object.
  CoroutineId startCoroutine(Task task);
  void stopCoroutine(CoroutineId id);
  void stopAllCoroutines();

  bool started() const { return started_; }

  enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

  // Engine component families, so the frame loop and getComponent can tell them apart without a
  // dynamic cast. Each family's class sets kKind to its own bit plus those of its base, so a
  // component whose kind holds all of T::kKind is a T.
  enum Kind : uint16_t {
    kUIRect = 1 << 0,
    kGraphic = 1 << 1,
    kImage = 1 << 2,
    kText = 1 << 3,
    kCanvasGroup = 1 << 4,
    kScrollRect = 1 << 5,
    kButton = 1 << 6,
    kCanvas = 1 << 7,
  };
  static constexpr uint16_t kKind = 0;  // no family: looked up by dynamic cast
  uint16_t kind() const { return kind_; }
  template <class T>
  static constexpr uint16_t kindOf() {
    if constexpr (requires { T::kKind; })
      return T::kKind;
    else
      return 0;
  }
  // The component as a T, or null.
  template <class T>
  static T* as(Component* c) {
    if constexpr (kindOf<T>() != 0) {
      return (c->kind_ & kindOf<T>()) == kindOf<T>() ? static_cast<T*>(c) : nullptr;
    } else if constexpr (std::is_same_v<T, Component>) {
      return c;
    } else {
      // A dynamic cast compares type names up the hierarchy; its answer depends only on the
      // component's own class, so it is asked once per class and kept (the offset of the T in it).
      constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
      thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
      const std::type_info* type = &typeid(*c);
      auto it = offsets.find(type);
      if (it == offsets.end()) {
        T* t = dynamic_cast<T*>(c);
        const std::ptrdiff_t off = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotA;
        it = offsets.emplace(type, off).first;
      }
      return it->second == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + it->second);
    }
  }
  // Which per-frame hooks T overrides: &T::update names Component's own when T does not.
  template <class T>
  static constexpr uint8_t hooksOf() {
    return (std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()> ? 0 : kFixedUpdate) |
           (std::is_same_v<decltype(&T::update), void (Component::*)()> ? 0 : kUpdate) |
           (std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()> ? 0 : kLateUpdate);
  }

 private:
  friend class GameObject;
  friend class Engine;
  uint8_t hooks_ = kFixedUpdate | kUpdate | kLateUpdate;
  uint16_t kind_ = 0;
  GameObject* owner_ = nullptr;
  Engine* engine_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  bool awoken_ = false;
  bool updateOff_ = false;   // switched off by setUpdating
  bool inUpdaters_ = false;  // in the engine's update list
  uint64_t seq_ = 0;         // order of registration, the order of the update calls
};

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Engine& engine() const { return *engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  bool compareTag(std::string_view t) const { return tag == t; }
  bool isDestroying() const { return destroying_; }
  bool keptAcrossLoads() const;

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // Only components that override a per-frame hook are called every frame.
    raw->hooks_ = Component::hooksOf<T>();
    raw->kind_ = Component::kindOf<T>();
    kinds_ |= Component::kindOf<T>();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    constexpr uint16_t kind = Component::kindOf<T>();
    if ((kinds_ & kind) != kind) return nullptr;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = Component::as<T>(c.get())) return t;
    return nullptr;
  }
  // Whether a component of one of these families was ever added (a quick "no" for lookups).
  bool mayHave(uint16_t kinds) const { return (kinds_ & kinds) != 0; }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (GameObject* ch : transform_.children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent_)
      if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  void sendMessage(std::string_view message);
  // The object's interface rectangle, if it has one (looked up every frame by the layout).
  UIRect* uiRect() const { return uiRect_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class UIRect;
  void attach(std::unique_ptr<Component> c);
  void setActiveRecursive(bool wasActive);
  void refreshActiveCache();
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = Component::as<T>(c.get())) out.push_back(t);
    for (GameObject* ch : transform_.children_) ch->collect<T>(out, includeInactive);
  }

  Engine* engine_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool activeInHierarchy_ = true;  // kept up to date by setActive and setParent
  UIRect* uiRect_ = nullptr;
  uint16_t kinds_ = 0;  // every Component::Kind ever added here; never cleared
  bool destroying_ = false;
  bool swept_ = false;   // gathered by the destruction pass under way, so each object is taken once
  bool keep_ = false;    // kept across scene loads (only meaningful on roots)
  uint64_t serial_ = 0;  // creation order, for stable sorting
};

// Asked for every component every frame, so inline.
inline bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->activeInHierarchy(); }

}  // namespace tc
