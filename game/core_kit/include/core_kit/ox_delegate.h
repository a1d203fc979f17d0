#pragma once
// The kit's callbacks. A callback bound to an object's method is identified by that object
// and that method: binding the same method of the same object twice gives two equal
// callbacks with equal hashes, which is how a timer is found again to remove it.
//
//   OxTime::Add(Ox::VoidDelegate::bind(this, &Fader::Step, "Step"), 0.5f, 0);
//   OxTime::Remove(Ox::VoidDelegate::bind(this, &Fader::Step));
//
// A callback whose object has gone (a destroyed component, a deleted kit object) does nothing
// when called, so a registry never calls into freed memory.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace tc {
class GameObject;
}
class OxSequenceCommand;

namespace Ox {

// Plain kit objects carry one so that callbacks bound to them can tell when they are gone.
// A copy is a new object with a token of its own.
class LifeToken {
 public:
  LifeToken() : life_(std::make_shared<char>(0)) {}
  LifeToken(const LifeToken&) : LifeToken() {}
  LifeToken& operator=(const LifeToken& other) {
    if (this == &other) return *this;
    return *this;  // an object keeps its own identity when assigned to
  }
  ~LifeToken() = default;
  std::weak_ptr<char> lifeToken() const { return life_; }

 private:
  std::shared_ptr<char> life_;
};

template <class T>
concept HasLifeToken = requires(const T* t) {
  { t->lifeToken() } -> std::convertible_to<std::weak_ptr<char>>;
};

namespace detail {
// "&OxLoader::Step" -> "Step"
inline std::string methodNameOf(std::string_view spelled) {
  auto p = spelled.rfind("::");
  if (p != std::string_view::npos) spelled = spelled.substr(p + 2);
  while (!spelled.empty() && (spelled.front() == '&' || spelled.front() == ' ')) spelled.remove_prefix(1);
  return std::string(spelled);
}
}  // namespace detail

template <class Sig>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  // The callback of `method` on `target`; equal to every other binding of the same pair.
  template <class T, class C>
  requires std::derived_from<T, C>
  static Delegate bind(T* target, R (C::*method)(Args...), const std::string& methodName = {}) {
    Delegate d;
    if (!target || !method) return d;
    C* self = static_cast<C*>(target);
    d.target_ = static_cast<const void*>(self);
    static_assert(sizeof(method) <= sizeof(d.method_), "member pointer larger than expected");
    std::memcpy(d.method_.data(), &method, sizeof(method));
    d.type_ = &typeid(method);
    d.call_ = std::make_shared<std::function<R(Args...)>>(
        [self, method](Args... a) -> R { return (self->*method)(std::forward<Args>(a)...); });
    if constexpr (HasLifeToken<T>) {
      d.token_ = target->lifeToken();
      d.tracked_ = true;
    }
    d.name_ = methodName;
    return d;
  }

  // A free function or lambda: it has no object, so each one made here is its own identity
  // (copies of it compare equal; a second `from` of the same lambda does not).
  static Delegate from(std::function<R(Args...)> fn, const std::string& methodName = "lambda") {
    Delegate d;
    if (!fn) return d;
    d.call_ = std::make_shared<std::function<R(Args...)>>(std::move(fn));
    d.target_ = d.call_.get();
    d.type_ = &typeid(void);
    d.name_ = methodName;
    return d;
  }

  // Calls the method; does nothing (and returns a default value) when empty or when its
  // object has gone.
  R operator()(Args... a) const {
    if (!alive()) return R();
    return (*call_)(std::forward<Args>(a)...);
  }

  bool empty() const { return !call_; }
  explicit operator bool() const { return !empty(); }
  // Set, and its object (when it has a life token) still exists.
  bool alive() const { return call_ && (!tracked_ || !token_.expired()); }
  const void* target() const { return target_; }
  const std::string& methodName() const { return name_; }

  bool operator==(const Delegate& o) const {
    if (target_ != o.target_) return false;
    if (!type_ || !o.type_) return type_ == o.type_;
    return *type_ == *o.type_ && method_ == o.method_;
  }

  size_t hash() const {
    size_t h = std::hash<const void*>{}(target_);
    for (unsigned char b : method_) h = h * 131 + b;
    if (type_) h ^= type_->hash_code() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }

 private:
  const void* target_ = nullptr;
  std::array<unsigned char, 16> method_{};
  const std::type_info* type_ = nullptr;
  std::shared_ptr<std::function<R(Args...)>> call_;
  std::weak_ptr<char> token_;
  bool tracked_ = false;
  std::string name_;
};

using VoidDelegate = Delegate<void()>;
using IntDelegate = Delegate<void(int)>;
using FloatDelegate = Delegate<void(float)>;
using GameObjectDelegate = Delegate<void(tc::GameObject*)>;
// An easing curve: progress in [0, 1] to eased value.
using EaseDelegate = Delegate<float(float)>;
using SeqComDelegate = Delegate<void(OxSequenceCommand*)>;

}  // namespace Ox

// Binds a method and records its name for the timer listing: OX_BIND(VoidDelegate, this, &T::Step).
#define OX_BIND(DelegateType, object, memberPointer) \
  Ox::DelegateType::bind(object, memberPointer, Ox::detail::methodNameOf(#memberPointer))

template <class Sig>
struct std::hash<Ox::Delegate<Sig>> {
  size_t operator()(const Ox::Delegate<Sig>& d) const { return d.hash(); }
};
