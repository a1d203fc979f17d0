/*
 * Runs coroutines cooperatively: start() wraps a Task in a root record and runs it to its first
 * wait, a wait passes its handle and terms to suspend(), and the fixed-tick, frame and
 * end-of-frame passes resume whatever has come due. Nested tasks share their parent's root, so a
 * cancel or an error at any depth ends the whole chain. Finished and cancelled roots are only
 * flagged while coroutine code may be on the stack (depth_ above zero); sweep() destroys them once
 * it is back at zero.
 */
#include "tc/scheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "tc/engine.h"
#include "tc/log.h"

namespace tc {

// --- Task plumbing

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;  // the sanitizer watches every frame on its own
#else
constexpr bool kPoolFrames = true;
#endif
// Frames by size class (64 bytes apart), freed ones kept in a list per class and thread.
class FramePool {
 public:
  static constexpr std::size_t kGrain = 64, kClasses = 64, kKeepPerClass = 1024;
  ~FramePool() {
    for (Free*& head : free_)
      while (head) ::operator delete(std::exchange(head, head->next));
    gone_ = true;  // frames that outlive the thread's pool (kept by a static) go straight back
  }
  void* take(std::size_t bytes) {
    const std::size_t c = classOf(bytes);
    if (c >= kClasses || gone_) return ::operator new(bytes);
    if (Free* f = free_[c]) {
      free_[c] = f->next;
      --kept_[c];
      return f;
    }
    // A fresh block has the full size of its class, so any later frame of that class can reuse it.
    return ::operator new((c + 1) * kGrain);
  }
  void give(void* p, std::size_t bytes) noexcept {
    const std::size_t c = classOf(bytes);
    // The class is worked out again from `bytes`, so the size must be the one given to take(). A
    // block joins the list of the thread that frees it, up to 1024 per class.
    if (c >= kClasses || gone_ || kept_[c] >= kKeepPerClass) return ::operator delete(p);
    auto* f = static_cast<Free*>(p);
    f->next = free_[c];
    free_[c] = f;
    ++kept_[c];
  }

 private:
  struct Free {
    Free* next;
  };
  // 1 to 64 bytes give class 0, 65 gives 1, 4096 gives 63; from 4097 on the class is out of range
  // and the frame goes to the plain heap.
  static std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }
  Free* free_[kClasses] = {};
  std::size_t kept_[kClasses] = {};
  bool gone_ = false;
};
thread_local FramePool tFrames;
}  // namespace

void* Task::promise_type::operator new(std::size_t bytes) {
  return kPoolFrames ? tFrames.take(bytes) : ::operator new(bytes);
}

void Task::promise_type::operator delete(void* frame, std::size_t bytes) noexcept {
  if (kPoolFrames)
    tFrames.give(frame, bytes);
  else
    ::operator delete(frame);
}

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  // A cancelled chain stops here: the parent is not resumed and control falls back to resume().
  // Otherwise the parent continues, or the outermost task marks the root finished.
  if (p.root && p.root->cancelled) return std::noop_coroutine();
  if (p.continuation) return p.continuation;
  if (p.root) p.root->finished = true;
  return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    logError(std::string("Step sequence ended by an error: ") + e.what());
  } catch (...) {
    logError("Step sequence ended by an unknown error");
  }
  // Errors do not travel to the awaiting parent. The cancel makes FinalAwaiter, which runs next,
  // leave the parents suspended until sweep() destroys them.
  if (root) root->cancelled = true;
}

std::coroutine_handle<> Task::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  // The root must be set before the child runs, since the child's own waits reach the scheduler
  // through it. Returning the handle starts the child right away, without a deeper stack.
  h_.promise().root = parent.promise().root;
  h_.promise().continuation = parent;
  return h_;
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
  CoroutineRoot* root = h.promise().root;
  if (!root) {
    logError("A wait was used outside a started coroutine");
    return;
  }
  root->owner->engine().scheduler().suspend(root, h, kind, seconds, std::move(condition));
}

// --- Scheduler

Scheduler::~Scheduler() {
  // Frames are destroyed outermost first; the Task objects inside take their children along.
  for (auto& r : roots_) r->task = Task();
  roots_.clear();
  spare_.clear();
}

CoroutineId Scheduler::start(Component* owner, Task task) {
  if (!task.valid()) return 0;
  std::unique_ptr<CoroutineRoot> root;
  if (spare_.empty()) {
    root = std::make_unique<CoroutineRoot>();
  } else {
    root = std::move(spare_.back());
    spare_.pop_back();
  }
  root->id = next_++;
  root->owner = owner;
  root->task = std::move(task);
  root->task.h_.promise().root = root.get();
  root->current = root->task.h_;
  CoroutineRoot* r = root.get();
  roots_.push_back(std::move(root));
  // Read now: if the task ends at once, the sweep below may already have reset and recycled this
  // record.
  CoroutineId id = r->id;
  // Runs at once up to its first wait, as a step sequence started from a button should.
  ++depth_;
  resume(*r);
  --depth_;
  sweep();
  return id;
}

void Scheduler::suspend(CoroutineRoot* root, std::coroutine_handle<> h, WaitKind kind, float seconds,
                        std::function<bool()> cond) {
  const Time& t = engine_.time();
  root->current = h;
  root->kind = kind;
  root->condition = std::move(cond);
  // A wait made in frame 10 is due in frame 11 at the earliest, even for zero seconds; of the
  // frame-based waits only EndOfFrame can still come due in frame 10.
  root->readyFrame = t.frameCount + 1;
  root->readyFixedTick = t.fixedTickCount + 1;
  if (kind == WaitKind::Seconds) root->resumeAt = t.time + seconds;
  if (kind == WaitKind::SecondsRealtime) root->resumeAt = t.unscaledTime + seconds;
  if (kind == WaitKind::EndOfFrame) root->readyFrame = t.frameCount;
}

void Scheduler::resume(CoroutineRoot& r) {
  if (r.finished || r.cancelled || !r.current) return;
  r.kind = WaitKind::None;
  r.running = true;
  auto h = r.current;
  // Cleared before resuming, because suspend() stores the next handle during the call.
  r.current = {};
  h.resume();
  r.running = false;
  if (r.task.done()) r.finished = true;
  if (r.finished || r.cancelled) needsSweep_ = true;
}

void Scheduler::stop(CoroutineId id) {
  for (auto& r : roots_)
    if (r->id == id) {
      // Only a mark: a coroutine that stops itself runs on to its next wait, or to the end of a
      // nested task, and is then not resumed.
      r->cancelled = true;
      needsSweep_ = true;
    }
  sweep();
}

void Scheduler::stopAll(Component* owner) {
  for (auto& r : roots_)
    if (r->owner == owner) {
      r->cancelled = true;
      needsSweep_ = true;
    }
  sweep();
}

bool Scheduler::isRunning(CoroutineId id) const {
  for (auto& r : roots_)
    if (r->id == id) return !r->finished && !r->cancelled;
  return false;
}

size_t Scheduler::count() const {
  size_t n = 0;
  for (auto& r : roots_)
    if (!r->finished && !r->cancelled) ++n;
  return n;
}

void Scheduler::sweep() {
  if (depth_ > 0 || sweeping_) return;
  sweeping_ = true;
  while (needsSweep_) {
    needsSweep_ = false;
    if (std::none_of(roots_.begin(), roots_.end(),
                     [](auto& r) { return !r->running && (r->finished || r->cancelled); }))
      break;
    // Out of the list first, in order: destroying a frame can run destructors that stop or
    // start other coroutines (those land in roots_, and a stop asks for another round here).
    size_t keep = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
      auto& r = roots_[i];
      if (r->running || !(r->finished || r->cancelled)) {
        if (keep != i) roots_[keep] = std::move(r);
        ++keep;
      } else {
        dead_.push_back(std::move(r));
      }
    }
    roots_.resize(keep);
    for (size_t i = 0; i < dead_.size(); ++i) {
      CoroutineRoot& r = *dead_[i];
      r.condition = nullptr;
      r.task = Task();
      // Reset before it goes to spare_, so a later start() finds no leftover flags or handle.
      r = CoroutineRoot{};
    }
    constexpr size_t kKeep = 256;
    for (auto& r : dead_)
      if (spare_.size() < kKeep) spare_.push_back(std::move(r));
    dead_.clear();
  }
  sweeping_ = false;
}

void Scheduler::resumeFixedTick() {
  ++depth_;
  int64_t tick = engine_.time().fixedTickCount;
  // Fixed before the loop: coroutines started during the pass are added behind and have already
  // run to their first wait. Roots sit behind pointers, so growing the list keeps `r` valid.
  size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    CoroutineRoot& r = *roots_[i];
    if (r.kind == WaitKind::FixedTick && r.readyFixedTick <= tick) resume(r);
  }
  --depth_;
  sweep();
}

void Scheduler::resumeFrame() {
  ++depth_;
  const Time& t = engine_.time();
  size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    CoroutineRoot& r = *roots_[i];
    // Tested here as well as in resume(), so the condition of a stopped coroutine is not called.
    if (r.finished || r.cancelled || r.readyFrame > t.frameCount) continue;
    switch (r.kind) {
      case WaitKind::NextFrame:
        resume(r);
        break;
      case WaitKind::Seconds:
        if (t.time >= r.resumeAt) resume(r);
        break;
      case WaitKind::SecondsRealtime:
        if (t.unscaledTime >= r.resumeAt) resume(r);
        break;
      case WaitKind::Until:
        if (!r.condition || r.condition()) resume(r);
        break;
      default:
        break;
    }
  }
  --depth_;
  sweep();
}

void Scheduler::resumeEndOfFrame() {
  ++depth_;
  int64_t frame = engine_.time().frameCount;
  size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    CoroutineRoot& r = *roots_[i];
    if (r.kind == WaitKind::EndOfFrame && r.readyFrame <= frame) resume(r);
  }
  --depth_;
  sweep();
}

}  // namespace tc
