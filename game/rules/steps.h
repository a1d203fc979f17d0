#pragma once
// The rules' step sequences: C++20 coroutines that wait for the board's own clock, never for
// an engine. They wait as the game's step sequences do, and resume in the same order:
//
//   Step Board::pass() {
//     co_await wait::seconds(0.1f);   // resumes in the first frame at least 0.1 s later
//     co_await wait::nextFrame();     // resumes in the next frame
//     Step inner = other();           // a nested sequence; never co_await a temporary
//     co_await inner;                 // (g++ 12 destroys one twice)
//   }
//
// A frame runs: fixed ticks (50 a second, accumulated), the play phase (taps), the sequences
// waiting for a frame or for seconds, the animations, then the sequences waiting for the end of
// the frame. A sequence started from another runs at once up to its first wait.
//
// Hosted: a scene that runs step sequences of its own beside the rules' can host them, so that
// each of the rules' sequences takes its turn among the scene's as if it were one of them (what
// a sound's own short timers see depends on who runs first). The host is told of each sequence
// before its first step and then resumes it itself (resume(id)) when due(id) says so; the
// rules still run the fixed ticks' sequences themselves.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace rules {

// Whose sequence it is: 0 for the board, else a piece's id (a piece's sequences end with it).
using StepOwner = uint32_t;

struct Clock {
  int64_t frame = 0;
  double time = 0;  // seconds, the sum of the frames' steps
  int64_t fixedTicks = 0;
};

struct StepRoot;

class Step {
 public:
  struct promise_type {
    StepRoot* root = nullptr;
    std::coroutine_handle<> continuation;

    Step get_return_object() { return Step(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Step() = default;
  explicit Step(Handle h) : h_(h) {}
  Step(Step&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Step& operator=(Step&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  ~Step() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class Steps;
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, FixedTick };

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Step::promise_type> h);
  void await_resume() const noexcept {}
};
}  // namespace detail

namespace wait {
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0}; }
inline detail::WaitAwaiter seconds(float s) { return {WaitKind::Seconds, s}; }
inline detail::WaitAwaiter nextFixedTick() { return {WaitKind::FixedTick, 0}; }
}  // namespace wait

class Steps;

using StepId = uint64_t;

struct StepRoot {
  Steps* steps = nullptr;
  StepId id = 0;
  StepOwner owner = 0;
  Step task;
  std::coroutine_handle<> current;  // innermost suspended step
  WaitKind kind = WaitKind::None;
  int64_t readyFrame = 0;
  double resumeAt = 0;
  int64_t readyFixedTick = 0;
  bool finished = false;
  bool cancelled = false;
  bool running = false;
};

class Steps {
 public:
  explicit Steps(const Clock& clock) : clock_(clock) {}
  ~Steps();
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;

  // Runs the sequence at once up to its first wait (hosted: hands it to the host, which runs it).
  void start(StepOwner owner, Step task);
  using Host = void (*)(void* context, StepId id);
  void setHost(Host host, void* context) {
    host_ = host;
    hostContext_ = context;
  }
  bool hosted() const { return host_ != nullptr; }
  // What sequence `id` waits for now: None once it has ended (or before its first step).
  WaitKind waitOf(StepId id) const;
  bool ended(StepId id) const;
  // Whether it would resume in this frame's phase for sequences (NextFrame, Seconds).
  bool due(StepId id) const;
  // Runs it up to its next wait.
  void resume(StepId id);
  void stopAll(StepOwner owner);
  void clear();
  size_t running() const;

  void resumeFixedTick();
  void resumeFrame();
  void resumeEndOfFrame();
  // Some sequence resumes in this frame's play, animation or end phase (else the frame is idle
  // but for its fixed ticks).
  bool anyDue() const;
  bool anyWaitingFor(WaitKind kind) const;

  void suspend(StepRoot* root, std::coroutine_handle<> h, WaitKind kind, float seconds);

 private:
  void resume(StepRoot& r);
  void sweep();
  StepRoot* find(StepId id) const;
  const Clock& clock_;
  Host host_ = nullptr;
  void* hostContext_ = nullptr;
  StepId next_ = 1;
  std::vector<std::unique_ptr<StepRoot>> roots_;
  int depth_ = 0;
  bool needsSweep_ = false;
};

}  // namespace rules
