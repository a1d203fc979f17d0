#pragma once
// Tweens on scene objects: move (straight or along way points), scale, rotate, shake,
// and plain value tweens for colours, alphas and counters.
//
//   engine.tweens().moveTo(piece, target).time(0.3f).ease(Ease::EaseOutBack)
//       .onComplete([this] { landed(); });
//
// The builder registers the tween when the statement ends. A tween ends with its object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tc/ease.h"
#include "tc/object.h"
#include "tc/types.h"

namespace tc {

enum class LoopType { None, Loop, PingPong };

enum class TweenKind { Move, MovePath, Scale, Rotate, Shake, Value };

using TweenId = uint64_t;

struct TweenSpec {
  TweenKind kind = TweenKind::Move;
  Ref<GameObject> target;
  bool hasTarget = false;               // value tweens may run without an object
  Vec3 to;                              // Move, Scale: where it ends; Shake: the amount
  std::vector<Vec3> path;               // MovePath: way points
  bool curvedPath = true;               // MovePath: a smooth curve through the points
  bool fromCurrent = true;              // MovePath: start from where the object is when the tween starts
  float toAngle = 0;                    // Rotate: target z angle in degrees
  float fromValue = 0, toValue = 1;     // Value
  std::function<void(float)> onUpdate;  // Value: called with the eased value
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::EaseOutExpo;
  LoopType loop = LoopType::None;
  bool local = false;     // Move/MovePath in local coordinates
  bool realtime = false;  // ignore the global time scale
  std::string name;
  std::function<void()> onStart;
  std::function<void()> onComplete;
};

class TweenManager;

class TweenBuilder {
 public:
  TweenBuilder(TweenManager& mgr, TweenSpec desc) : mgr_(&mgr), spec_(std::move(desc)) {}
  TweenBuilder(TweenBuilder&& o) noexcept : mgr_(std::exchange(o.mgr_, nullptr)), spec_(std::move(o.spec_)) {}
  TweenBuilder(const TweenBuilder&) = delete;
  TweenBuilder& operator=(const TweenBuilder&) = delete;
  TweenBuilder& operator=(TweenBuilder&&) = delete;
  ~TweenBuilder();

  TweenBuilder& time(float s) {
    spec_.duration = s;
    return *this;
  }
  TweenBuilder& delay(float s) {
    spec_.delay = s;
    return *this;
  }
  TweenBuilder& ease(Ease e) {
    spec_.ease = e;
    return *this;
  }
  TweenBuilder& ease(std::string_view name);
  TweenBuilder& loop(LoopType l) {
    spec_.loop = l;
    return *this;
  }
  TweenBuilder& named(std::string n) {
    spec_.name = std::move(n);
    return *this;
  }
  TweenBuilder& local(bool on = true) {
    spec_.local = on;
    return *this;
  }
  TweenBuilder& realtime(bool on = true) {
    spec_.realtime = on;
    return *this;
  }
  TweenBuilder& curved(bool on) {
    spec_.curvedPath = on;
    return *this;
  }
  // MovePath: false starts at the first way point instead of where the object is.
  TweenBuilder& fromCurrent(bool on) {
    spec_.fromCurrent = on;
    return *this;
  }
  TweenBuilder& onStart(std::function<void()> f) {
    spec_.onStart = std::move(f);
    return *this;
  }
  TweenBuilder& onComplete(std::function<void()> f) {
    spec_.onComplete = std::move(f);
    return *this;
  }
  // Registers now and returns the id (otherwise it is registered at the end of the statement).
  TweenId start();

 private:
  TweenManager* mgr_;
  TweenSpec spec_;
};

class Random;

class TweenManager {
 public:
  explicit TweenManager(Random& rng) : rng_(rng) {}

  TweenBuilder moveTo(GameObject* go, Vec3 to);
  TweenBuilder movePath(GameObject* go, std::vector<Vec3> points);
  TweenBuilder scaleTo(GameObject* go, Vec3 to);
  TweenBuilder rotateTo(GameObject* go, float zDegrees);
  // Random offsets up to amount, fading out over the duration; ends where it started.
  TweenBuilder shake(GameObject* go, Vec3 amount);
  // owner may be null; the tween then lives until it ends or is stopped by name.
  TweenBuilder value(GameObject* owner, float from, float to, std::function<void(float)> onUpdate);

  TweenId add(TweenSpec desc);
  void stop(TweenId id);
  // Stops every tween with this name (on any object, or only on go when given).
  void stopByName(std::string_view name, GameObject* go = nullptr);
  void stopAll(GameObject* go);
  bool isTweening(GameObject* go) const;
  // True while a tween that ends by itself runs (looping ones never end, so they do not count).
  bool anyEnding() const;
  size_t count() const { return tweens_.size(); }

  // Advances every tween; called by the engine once per frame.
  void advance(float scaledDt, float unscaledDt);
  void clear() {
    tweens_.clear();
    spare_.clear();
  }

 private:
  struct Running {
    TweenId id;
    TweenSpec desc;
    float elapsed = 0;  // time since the delay ended
    float waited = 0;   // time spent in the delay
    bool begun = false;
    bool stopped = false;
    bool forward = true;
    Vec3 startPos, startScale;
    float startAngle = 0;
    std::vector<Vec3> points;  // resolved path, start point first
    uint64_t shakeSeed = 0;
  };
  void begin(Running& t);
  void apply(Running& t, float eased, float rawT);

  Random& rng_;
  std::vector<std::unique_ptr<Running>> tweens_;
  // Ended tweens kept for the next ones: a frame that starts tweens need not allocate.
  std::vector<std::unique_ptr<Running>> spare_;
  TweenId nextId_ = 1;
};

}  // namespace tc
