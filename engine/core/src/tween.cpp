/*
 * Animates game objects and plain values over time. A TweenManager method fills a spec and hands
 * it out in a TweenBuilder, which passes it to add when start is called or when the builder goes
 * away. advance, called with the time passed, waits out the delay, lets begin record the starting
 * state, applies the eased value and ends or repeats the tween. Stopping only sets a flag; advance
 * removes flagged tweens at its end and keeps their records for reuse.
 */
#include "tc/tween.h"

#include <algorithm>
#include <cmath>

#include "tc/log.h"
#include "tc/random.h"

namespace tc {

// A builder dropped without start() still starts its tween here, so the manager must outlive the
// builder.
TweenBuilder::~TweenBuilder() {
  if (mgr_) mgr_->add(std::move(spec_));
}

TweenBuilder& TweenBuilder::ease(std::string_view name) {
  if (auto e = easeFromName(name)) {
    spec_.ease = *e;
  } else {
    logWarning("Unknown ease \"" + std::string(name) + "\", using linear");
    spec_.ease = Ease::Linear;
  }
  return *this;
}

TweenId TweenBuilder::start() {
  // Clearing mgr_ keeps the destructor from adding the tween a second time. A second start()
  // returns 0.
  TweenManager* m = std::exchange(mgr_, nullptr);
  return m ? m->add(std::move(spec_)) : 0;
}

static TweenSpec specFor(TweenKind k, GameObject* go) {
  TweenSpec s;
  s.kind = k;
  s.target = go;
  // Remembered apart from target, so that a target found empty later means the object is gone, not
  // that none was given.
  s.hasTarget = go != nullptr;
  return s;
}

TweenBuilder TweenManager::moveTo(GameObject* go, Vec3 to) {
  auto s = specFor(TweenKind::Move, go);
  s.to = to;
  return {*this, std::move(s)};
}
TweenBuilder TweenManager::movePath(GameObject* go, std::vector<Vec3> points) {
  auto s = specFor(TweenKind::MovePath, go);
  s.path = std::move(points);
  return {*this, std::move(s)};
}
TweenBuilder TweenManager::scaleTo(GameObject* go, Vec3 to) {
  auto s = specFor(TweenKind::Scale, go);
  s.to = to;
  return {*this, std::move(s)};
}
TweenBuilder TweenManager::rotateTo(GameObject* go, float z) {
  auto s = specFor(TweenKind::Rotate, go);
  s.toAngle = z;
  return {*this, std::move(s)};
}
// The spec's `to` holds the greatest offset on each axis, not a position. apply fades it by time
// alone, so the ease has no effect.
TweenBuilder TweenManager::shake(GameObject* go, Vec3 amount) {
  auto s = specFor(TweenKind::Shake, go);
  s.to = amount;
  s.ease = Ease::Linear;
  return {*this, std::move(s)};
}
// The owner may be null; when given, it only ties the tween's life to that object.
TweenBuilder TweenManager::value(GameObject* owner, float from, float to, std::function<void(float)> onUpdate) {
  auto s = specFor(TweenKind::Value, owner);
  s.fromValue = from;
  s.toValue = to;
  s.onUpdate = std::move(onUpdate);
  return {*this, std::move(s)};
}

TweenId TweenManager::add(TweenSpec desc) {
  // The target can go away between building and starting; 0 tells the caller that nothing was
  // added.
  if (desc.hasTarget && !desc.target) return 0;
  std::unique_ptr<Running> t;
  if (spare_.empty()) {
    t = std::make_unique<Running>();
  } else {
    t = std::move(spare_.back());
    spare_.pop_back();
    // A kept record holds only its way points' room; the rest starts afresh.
    std::vector<Vec3> points = std::move(t->points);
    points.clear();
    *t = Running{};
    t->points = std::move(points);
  }
  // A reused record gets a new id too, so an id kept from its former tween does not stop this one.
  t->id = nextId_++;
  t->desc = std::move(desc);
  if (t->desc.duration < 0) t->desc.duration = 0;
  TweenId id = t->id;
  tweens_.push_back(std::move(t));
  return id;
}

// Only marks the tween, since callbacks may call this while advance walks the list.
void TweenManager::stop(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id) t->stopped = true;
}

void TweenManager::stopByName(std::string_view name, GameObject* go) {
  for (auto& t : tweens_)
    if (t->desc.name == name && (!go || t->desc.target == go)) t->stopped = true;
}

void TweenManager::stopAll(GameObject* go) {
  for (auto& t : tweens_)
    if (t->desc.target == go) t->stopped = true;
}

bool TweenManager::isTweening(GameObject* go) const {
  for (auto& t : tweens_)
    if (!t->stopped && t->desc.target == go) return true;
  return false;
}

// Looping tweens do not count, as they do not end by themselves; ones still waiting out their
// delay do.
bool TweenManager::anyEnding() const {
  for (auto& t : tweens_)
    if (!t->stopped && t->desc.loop == LoopType::None && (!t->desc.hasTarget || t->desc.target)) return true;
  return false;
}

// Runs once the delay is over, so the movement starts from where the object is then, not where it
// was when the tween was made.
void TweenManager::begin(Running& t) {
  t.begun = true;
  GameObject* go = t.desc.target.get();
  if (go) {
    Transform& tr = go->transform();
    t.startPos = t.desc.local ? tr.localPosition() : tr.position();
    // Shake writes local positions whatever the local flag says, so its rest position must be
    // local as well.
    if (t.desc.kind == TweenKind::Shake) t.startPos = tr.localPosition();
    t.startScale = tr.localScale();
    t.startAngle = tr.localEulerZ();
  }
  if (t.desc.kind == TweenKind::MovePath) {
    t.points.clear();
    if (t.desc.fromCurrent) t.points.push_back(t.startPos);
    t.points.insert(t.points.end(), t.desc.path.begin(), t.desc.path.end());
    // pathPoint reads the first point without a check, so the list must not be empty.
    if (t.points.empty()) t.points.push_back(t.startPos);
  }
  t.shakeSeed = rng_.nextU32();
  // Called last, with the state complete, because it may stop the tween or destroy the target;
  // advance checks both afterwards.
  if (t.desc.onStart) t.desc.onStart();
}

namespace {
// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the bend.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

// A point at share `u` of the way along the path, by segment length.
Vec3 pathPoint(const std::vector<Vec3>& pts, float u, bool curved) {
  if (pts.size() == 1) return pts[0];
  float total = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) total += Vec3::distance(pts[i], pts[i + 1]);
  float want = u * total;
  size_t seg = 0;
  float segLen = Vec3::distance(pts[0], pts[1]);
  // With points at x = 0, 3 and 4, the total is 4; u = 0.9 wants 3.6, passes the first 3 and lands
  // 0.6 into the second segment. The bound keeps seg on the last segment when rounding leaves some
  // length over.
  while (seg + 2 < pts.size() && want > segLen) {
    want -= segLen;
    ++seg;
    segLen = Vec3::distance(pts[seg], pts[seg + 1]);
  }
  float local = segLen > 0 ? want / segLen : 1.f;
  if (u >= 1) return pts.back();
  if (!curved) return Vec3::lerp(pts[seg], pts[seg + 1], local);
  // At either end a missing neighbour is made by mirroring the next point across the end point.
  Vec3 p0 = seg > 0 ? pts[seg - 1] : pts[seg] * 2 - pts[seg + 1];
  Vec3 p3 = seg + 2 < pts.size() ? pts[seg + 2] : pts[seg + 1] * 2 - pts[seg];
  return catmullRom(p0, pts[seg], pts[seg + 1], p3, local);
}

// The same seed, step and axis give the same value, so a shake holds still within a step without
// storing its offset. The low 24 bits fit a float exactly and are spread over -1 to 1.
float hashNoise(uint64_t seed, uint64_t step, int axis) {
  uint64_t x =
      seed * 0x9E3779B97F4A7C15ULL + step * 0xBF58476D1CE4E5B9ULL + static_cast<uint64_t>(axis) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  x *= 0xD6E8FEB86659FD93ULL;
  x ^= x >> 32;
  return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF) * 2 - 1;
}
}  // namespace

void TweenManager::apply(Running& t, float e, float rawT) {
  GameObject* go = t.desc.target.get();
  switch (t.desc.kind) {
    case TweenKind::Move: {
      Vec3 p = Vec3::lerp(t.startPos, t.desc.to, e);
      if (t.desc.local)
        go->transform().setLocalPosition(p);
      else
        go->transform().setPosition(p);
      break;
    }
    case TweenKind::MovePath: {
      Vec3 p = pathPoint(t.points, e, t.desc.curvedPath);
      if (t.desc.local)
        go->transform().setLocalPosition(p);
      else
        go->transform().setPosition(p);
      break;
    }
    case TweenKind::Scale:
      go->transform().setLocalScale(Vec3::lerp(t.startScale, t.desc.to, e));
      break;
    case TweenKind::Rotate:
      go->transform().setLocalEulerZ(lerpf(t.startAngle, t.desc.toAngle, e));
      break;
    case TweenKind::Shake: {
      // Puts the object back exactly where it began.
      if (rawT >= 1) {
        go->transform().setLocalPosition(t.startPos);
        break;
      }
      // A new random offset each 1/60 s of the tween, shrinking to nothing at the end.
      auto step = static_cast<uint64_t>(rawT * t.desc.duration * 60);
      Vec3 a = t.desc.to * (1 - rawT);
      Vec3 off{a.x * hashNoise(t.shakeSeed, step, 0), a.y * hashNoise(t.shakeSeed, step, 1),
               a.z * hashNoise(t.shakeSeed, step, 2)};
      go->transform().setLocalPosition(t.startPos + off);
      break;
    }
    case TweenKind::Value:
      if (t.desc.onUpdate) t.desc.onUpdate(lerpf(t.desc.fromValue, t.desc.toValue, e));
      break;
  }
}

void TweenManager::advance(float scaledDt, float unscaledDt) {
  // Tweens added by callbacks go behind n and wait for the next call.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // Stays valid if a callback adds tweens: growing the vector moves the pointers, not the
    // records.
    Running& t = *tweens_[i];
    if (t.stopped) continue;
    if (t.desc.hasTarget && !t.desc.target) {
      t.stopped = true;
      continue;
    }
    float dt = t.desc.realtime ? unscaledDt : scaledDt;
    if (!t.begun) {
      t.waited += dt;
      if (t.waited < t.desc.delay) continue;
      // Time beyond the delay counts for the tween: with a delay of 0.5, 0.4 waited and a step of
      // 0.2, it starts 0.1 in.
      dt = t.waited - t.desc.delay;
      begin(t);
      if (t.stopped || (t.desc.hasTarget && !t.desc.target)) continue;
    }
    t.elapsed += dt;
    float dur = t.desc.duration;
    float raw = dur > 0 ? std::min(t.elapsed / dur, 1.f) : 1.f;
    float phase = t.forward ? raw : 1 - raw;
    apply(t, evaluateEase(t.desc.ease, phase), phase);
    if (raw < 1) continue;
    switch (t.desc.loop) {
      case LoopType::None:
        // Set before the callback, so isTweening called from there no longer counts this tween.
        t.stopped = true;
        if (t.desc.onComplete) t.desc.onComplete();
        break;
      case LoopType::Loop:
        // Keeps the overshoot, so 1.25 of a 1 second loop goes on at 0.25. begin is not run again,
        // so each round starts from the same state.
        t.elapsed = dur > 0 ? std::fmod(t.elapsed, dur) : 0;
        break;
      case LoopType::PingPong:
        t.elapsed = dur > 0 ? std::fmod(t.elapsed, dur) : 0;
        t.forward = !t.forward;
        break;
    }
  }
  // Ended ones go to the spares in place (no allocation); their callbacks are let go only once
  // the list is whole again, since letting go of a capture may stop or start other tweens.
  const size_t firstSpare = spare_.size();
  size_t keep = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i]->stopped) {
      spare_.push_back(std::move(tweens_[i]));
    } else {
      if (keep != i) tweens_[keep] = std::move(tweens_[i]);
      ++keep;
    }
  }
  tweens_.resize(keep);
  // The swapped-out callbacks are destroyed at the end of each pass, when d is no longer used.
  // Doing so may call add, which takes records from the back of spare_, so its size is read anew
  // each time.
  for (size_t i = firstSpare; i < spare_.size(); ++i) {
    TweenSpec& d = spare_[i]->desc;
    d.target = {};
    std::function<void(float)> update;
    std::function<void()> start, complete;
    update.swap(d.onUpdate);
    start.swap(d.onStart);
    complete.swap(d.onComplete);
  }
  // A burst of tweens once (a board-wide clear) need not be kept for ever.
  constexpr size_t kMaxSpare = 512;
  if (spare_.size() > kMaxSpare) spare_.resize(kMaxSpare);
}

}  // namespace tc
