#pragma once
// Events one object raises and others listen to, without the raiser knowing them: the listeners
// are called at once, in the order they subscribed. A listener stays until the Subscription it
// got is dropped; a signal that goes away first leaves its subscriptions empty.
//
//   tc::Signal<int> moveSpent;
//   tc::Subscription s = moveSpent.subscribe([](int left) { ... });
//   moveSpent(4);
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tc {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  // Stops listening now.
  void reset() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }

 private:
  std::function<void()> cancel_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Subscription subscribe(Handler handler) {
    const uint64_t id = ++state_->lastId;
    // A listener added while the signal is being raised hears the next one, not this one.
    (state_->raising > 0 ? state_->added : state_->slots).push_back({id, std::move(handler), true});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) s->remove(id);
    });
  }

  void operator()(Args... args) const {
    std::shared_ptr<State> keep = state_;  // a listener may drop the signal's owner
    ++keep->raising;
    for (size_t k = 0; k < keep->slots.size(); ++k)
      if (keep->slots[k].live) keep->slots[k].handler(args...);
    if (--keep->raising == 0) keep->settle();
  }

  size_t listenerCount() const {
    size_t n = state_->added.size();
    for (auto& s : state_->slots) n += s.live ? 1 : 0;
    return n;
  }

 private:
  struct Slot {
    uint64_t id;
    Handler handler;
    bool live = true;  // false once unsubscribed; the handler may be running right now
  };
  struct State {
    std::vector<Slot> slots, added;
    uint64_t lastId = 0;
    int raising = 0;
    bool removed = false;

    void remove(uint64_t id) {
      for (auto* list : {&slots, &added})
        for (auto& s : *list)
          if (s.id == id) {
            s.live = false;
            removed = true;
          }
      if (raising == 0) settle();
    }
    void settle() {
      if (removed) std::erase_if(slots, [](const Slot& s) { return !s.live; });
      for (auto& s : added)
        if (s.live) slots.push_back(std::move(s));
      added.clear();
      removed = false;
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tc
