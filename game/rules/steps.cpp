/*
 * Runs coroutine sequences against the board's clock. start() wraps a sequence in a StepRoot; a
 * wait inside it records the innermost handle and the wake condition there through suspend(), and
 * the three resume phases wake the roots that are due. Nested sequences share their parent's root
 * and return to it through the continuation. Ended roots are only flagged while a sequence may be
 * on the stack, and sweep() destroys them once depth_ is back to zero.
 */
#include "steps.h"

#include <algorithm>
#include <exception>

namespace rules {

// Returning the parent's handle passes control to it without deepening the stack. Under a
// cancelled root the parent is not resumed, and only a sequence without a parent marks the root
// finished.
std::coroutine_handle<> Step::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.root && p.root->cancelled) return std::noop_coroutine();
  if (p.continuation) return p.continuation;
  if (p.root) p.root->finished = true;
  return std::noop_coroutine();
}

void Step::promise_type::unhandled_exception() {
  // The rules throw only when memory runs out: the sequence ends, the board goes on without it.
  if (root) root->cancelled = true;
}

// The child takes over the parent's root, so a wait at any depth lands on the one record the
// phases scan.
std::coroutine_handle<> Step::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  h_.promise().root = parent.promise().root;
  h_.promise().continuation = parent;
  return h_;
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Step::promise_type> h) {
  StepRoot* root = h.promise().root;
  if (root) root->steps->suspend(root, h, kind, seconds);
}

Steps::~Steps() { clear(); }

// Ignores depth_ and running, so it must not be called from inside a sequence, whose own frame it
// would destroy.
void Steps::clear() {
  // Frames are destroyed outermost first; the Step objects inside take their children along.
  for (auto& r : roots_) r->task = Step();
  roots_.clear();
}

void Steps::start(StepOwner owner, Step task) {
  if (!task.valid()) return;
  auto root = std::make_unique<StepRoot>();
  root->steps = this;
  root->id = next_++;
  root->owner = owner;
  root->task = std::move(task);
  // Has to precede the first resume: a wait finds its record through this pointer.
  root->task.h_.promise().root = root.get();
  root->current = root->task.h_;
  StepRoot* r = root.get();
  roots_.push_back(std::move(root));
  if (host_) {
    // The host takes its turn among its own sequences from now on, this first step included.
    host_(hostContext_, r->id);
    return;
  }
  // While depth_ is above zero sweep() does nothing, so a phase loop further up the stack can go
  // on indexing roots_.
  ++depth_;
  resume(*r);
  --depth_;
  sweep();
}

StepRoot* Steps::find(StepId id) const {
  for (auto& r : roots_)
    if (r->id == id) return r.get();
  return nullptr;
}

WaitKind Steps::waitOf(StepId id) const {
  const StepRoot* r = find(id);
  return r && !r->finished && !r->cancelled ? r->kind : WaitKind::None;
}

bool Steps::ended(StepId id) const {
  const StepRoot* r = find(id);
  return !r || r->finished || r->cancelled;
}

bool Steps::due(StepId id) const {
  const StepRoot* r = find(id);
  if (!r || r->finished || r->cancelled || r->readyFrame > clock_.frame) return false;
  return r->kind == WaitKind::NextFrame || (r->kind == WaitKind::Seconds && clock_.time >= r->resumeAt);
}

void Steps::resume(StepId id) {
  StepRoot* r = find(id);
  if (!r) return;
  ++depth_;
  resume(*r);
  --depth_;
  sweep();
}

void Steps::suspend(StepRoot* root, std::coroutine_handle<> h, WaitKind kind, float seconds) {
  root->current = h;
  root->kind = kind;
  // Even a wait of 0 seconds lasts until the next frame: begun in frame 7, it is due in frame 8 at
  // the earliest. An end-of-frame wait may still end in frame 7.
  root->readyFrame = clock_.frame + 1;
  root->readyFixedTick = clock_.fixedTicks + 1;
  if (kind == WaitKind::Seconds) root->resumeAt = clock_.time + seconds;
  if (kind == WaitKind::EndOfFrame) root->readyFrame = clock_.frame;
}

void Steps::resume(StepRoot& r) {
  if (r.finished || r.cancelled || !r.current) return;
  r.kind = WaitKind::None;
  r.running = true;
  auto h = r.current;
  // Cleared first, because the sequence's next wait stores its new handle here during the resume.
  r.current = {};
  h.resume();
  r.running = false;
  if (r.task.done()) r.finished = true;
  if (r.finished || r.cancelled) needsSweep_ = true;
}

// A sequence that stops its own owner still runs on to its next wait; the sweep after that
// destroys it.
void Steps::stopAll(StepOwner owner) {
  for (auto& r : roots_)
    if (r->owner == owner) {
      r->cancelled = true;
      needsSweep_ = true;
    }
  sweep();
}

size_t Steps::running() const {
  size_t n = 0;
  for (auto& r : roots_)
    if (!r->finished && !r->cancelled) ++n;
  return n;
}

void Steps::sweep() {
  if (depth_ > 0 || !needsSweep_) return;
  needsSweep_ = false;
  if (std::none_of(roots_.begin(), roots_.end(), [](auto& r) { return !r->running && (r->finished || r->cancelled); }))
    return;
  std::vector<std::unique_ptr<StepRoot>> dead;
  // The stable partition keeps the survivors in starting order, which is the order they resume in.
  auto it = std::stable_partition(roots_.begin(), roots_.end(),
                                  [](auto& r) { return r->running || !(r->finished || r->cancelled); });
  for (auto i = it; i != roots_.end(); ++i) dead.push_back(std::move(*i));
  roots_.erase(it, roots_.end());
  dead.clear();
}

void Steps::resumeFixedTick() {
  ++depth_;
  const int64_t tick = clock_.fixedTicks;
  // Sequences started during the loop are appended beyond n and left for a later tick. Indexes
  // stay good when that append reallocates the vector.
  const size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    StepRoot& r = *roots_[i];
    if (r.kind == WaitKind::FixedTick && r.readyFixedTick <= tick) resume(r);
  }
  --depth_;
  sweep();
}

void Steps::resumeFrame() {
  ++depth_;
  const size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    StepRoot& r = *roots_[i];
    if (r.finished || r.cancelled || r.readyFrame > clock_.frame) continue;
    if (r.kind == WaitKind::NextFrame || (r.kind == WaitKind::Seconds && clock_.time >= r.resumeAt)) resume(r);
  }
  --depth_;
  sweep();
}

void Steps::resumeEndOfFrame() {
  ++depth_;
  const int64_t frame = clock_.frame;
  const size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    StepRoot& r = *roots_[i];
    if (r.kind == WaitKind::EndOfFrame && r.readyFrame <= frame) resume(r);
  }
  --depth_;
  sweep();
}

bool Steps::anyDue() const {
  for (auto& r : roots_) {
    if (r->finished || r->cancelled) continue;
    if (r->kind == WaitKind::EndOfFrame) return true;
    if (r->readyFrame > clock_.frame) continue;
    if (r->kind == WaitKind::NextFrame || (r->kind == WaitKind::Seconds && clock_.time >= r->resumeAt)) return true;
  }
  return false;
}

bool Steps::anyWaitingFor(WaitKind kind) const {
  for (auto& r : roots_)
    if (!r->finished && !r->cancelled && r->kind == kind) return true;
  return false;
}

}  // namespace rules
