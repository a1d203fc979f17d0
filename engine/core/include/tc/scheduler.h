#pragma once
// Runs the coroutines of every component at the frame's waiting points.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tc/coroutine.h"

namespace tc {

class Engine;
class Component;

struct CoroutineRoot {
  CoroutineId id = 0;
  Component* owner = nullptr;
  Task task;
  std::coroutine_handle<> current;  // innermost suspended step
  WaitKind kind = WaitKind::None;
  int64_t readyFrame = 0;  // NextFrame/Until/Seconds: not before this frame
  double resumeAt = 0;     // Seconds: scaled time; SecondsRealtime: unscaled time
  int64_t readyFixedTick = 0;
  std::function<bool()> condition;
  bool finished = false;
  bool cancelled = false;
  bool running = false;
};

class Scheduler {
 public:
  explicit Scheduler(Engine& e) : engine_(e) {}
  ~Scheduler();

  CoroutineId start(Component* owner, Task task);
  void stop(CoroutineId id);
  void stopAll(Component* owner);
  bool isRunning(CoroutineId id) const;
  size_t count() const;

  // Frame phases.
  void resumeFixedTick();
  void resumeFrame();  // next frame, seconds and conditions
  void resumeEndOfFrame();

  // Called by the awaitables.
  void suspend(CoroutineRoot* root, std::coroutine_handle<> h, WaitKind kind, float seconds,
               std::function<bool()> cond);

 private:
  void resume(CoroutineRoot& r);
  void sweep();
  Engine& engine_;
  std::vector<std::unique_ptr<CoroutineRoot>> roots_;
  // The ended ones on their way out, and records kept for the next coroutines.
  std::vector<std::unique_ptr<CoroutineRoot>> dead_, spare_;
  bool sweeping_ = false;
  CoroutineId next_ = 1;
  int depth_ = 0;            // >0 while a phase runs; removals wait until it ends
  bool needsSweep_ = false;  // a coroutine may have finished or been stopped since the last sweep
};

}  // namespace tc
