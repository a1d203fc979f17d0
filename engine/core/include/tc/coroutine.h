#pragma once
// Step sequences as C++20 coroutines, owned by a component.
//
//   Task Board::pass() {
//     co_await wait::seconds(0.2f);
//     co_await wait::until([&] { return droppingItems == 0; });
//     co_await otherStep();   // a nested sequence, resumed when it ends
//   }
//
// Awaitables only work inside a Task that was started with Component::startCoroutine.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace tc {

class Component;
class Scheduler;
using CoroutineId = uint64_t;
struct CoroutineRoot;

class Task {
 public:
  struct promise_type {
    CoroutineRoot* root = nullptr;
    std::coroutine_handle<> continuation;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a pool of their own: a pass that starts step sequences every frame
    // need not ask the heap each time.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* frame, std::size_t bytes) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  // Awaiting a Task runs it as a nested step sequence of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class Scheduler;
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, FixedTick, Until };

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h);
  void await_resume() const noexcept {}
};
}  // namespace detail

namespace wait {
// Resumes in the next frame, after every update.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Resumes after this frame has been drawn.
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Resumes once this much scaled time has passed (never while the time scale is 0).
inline detail::WaitAwaiter seconds(float s) { return {WaitKind::Seconds, s, {}}; }
// Resumes once this much real time has passed, whatever the time scale.
inline detail::WaitAwaiter secondsRealtime(float s) { return {WaitKind::SecondsRealtime, s, {}}; }
// Resumes right after the next fixed tick.
inline detail::WaitAwaiter nextFixedTick() { return {WaitKind::FixedTick, 0, {}}; }
// Checked once every frame from the next frame on; resumes when it holds.
//
// The condition may capture only pointers and references (this, &x): g++ 12 destroys a
// non-trivial temporary inside a co_await expression twice, which would release a captured
// shared_ptr or string one time too many. The check below turns that into a compile error.
template <class F>
detail::WaitAwaiter until(F&& condition) {
  static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
                "wait::until: capture only pointers or references in a wait condition");
  return {WaitKind::Until, 0, std::function<bool()>(std::forward<F>(condition))};
}
// Checked once every frame from the next frame on; resumes when it no longer holds.
template <class F>
detail::WaitAwaiter whileTrue(F&& condition) {
  static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
                "wait::whileTrue: capture only pointers or references in a wait condition");
  std::decay_t<F> c = std::forward<F>(condition);
  return {WaitKind::Until, 0, [c] { return !c(); }};
}
}  // namespace wait

}  // namespace tc
