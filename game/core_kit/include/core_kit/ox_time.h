#pragma once
// The application's one timer registry: calls after N seconds, every frame, every N seconds
// K times, and on/off blinkers, in four time spaces with their own scale and pause.
//
// It lives on the holder object "Ox Time", made on first use and kept across scene loads,
// and advances once per frame from that object's update. Callbacks may register and remove
// entries while the frame pass walks them: the pass walks snapshot lists, registration and
// removal touch only the registries, and the snapshots are rebuilt after the pass.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core_kit/ox_delegate.h"
#include "core_kit/time_space.h"
#include "tc/object.h"

class OxTime;

class TimerPair {
 public:
  tc::Ref<tc::GameObject> originObject;
  Ox::VoidDelegate timeDelegate;
  TimeSpace* timeSpace = nullptr;
  int maxRepeatCount = 0;  // 0 or less: until removed
  int currentRepeatCount = 0;
  float maxGapInSeconds = 1;
  float currentGapInSeconds = 0;
  bool isFrameUpdate = false;
  bool isActive = false;
  TimeSpaceType spaceType = TimeSpaceType::Game;

  void Update(OxTime& time);
};

class FlashPair {
 public:
  TimeSpace* timeSpace = nullptr;
  TimeSpaceType spaceType = TimeSpaceType::Game;
  tc::Ref<tc::GameObject> originObject;
  Ox::VoidDelegate flashOn;
  Ox::VoidDelegate flashOff;
  Ox::VoidDelegate onComplete;
  int timesToFlash = 0;  // 0 or less: until removed
  int timesFlashed = 0;
  float maxGapInSeconds = 1;
  float currentGapInSeconds = 0;
  bool hasFlashedOn = false;
  bool isActive = false;

  void Update(OxTime& time);
  void Flash(OxTime& time);
};

struct TimeInfo {
  std::string baseObject;
  std::string methodName;
  float timeGap = 0;
};

namespace Ox::detail {
// A map that remembers insertion order, keyed by callback identity.
template <class Entry>
class OrderedRegistry {
 public:
  std::shared_ptr<Entry> find(const VoidDelegate& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second->second;
  }
  bool contains(const VoidDelegate& key) const { return index_.count(key) != 0; }
  void add(const VoidDelegate& key, std::shared_ptr<Entry> e) {
    order_.emplace_back(key, std::move(e));
    index_[key] = std::prev(order_.end());
  }
  bool erase(const VoidDelegate& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    order_.erase(it->second);
    index_.erase(it);
    return true;
  }
  void clear() {
    index_.clear();
    order_.clear();
  }
  std::vector<std::shared_ptr<Entry>> values() const {
    std::vector<std::shared_ptr<Entry>> out;
    out.reserve(order_.size());
    for (auto& kv : order_) out.push_back(kv.second);
    return out;
  }
  size_t size() const { return order_.size(); }

 private:
  using List = std::list<std::pair<VoidDelegate, std::shared_ptr<Entry>>>;
  List order_;
  std::unordered_map<VoidDelegate, typename List::iterator> index_;
};
}  // namespace Ox::detail

class OxTime : public tc::Component {
 public:
  using TimerList = std::vector<std::shared_ptr<TimerPair>>;
  using FlashList = std::vector<std::shared_ptr<FlashPair>>;

  std::map<TimeSpaceType, TimeSpace> timeSpaces;  // one per type, in enumeration order
  TimeSpace* gameTimeSpace = nullptr;
  Ox::detail::OrderedRegistry<TimerPair> timeDictionary;
  std::shared_ptr<TimerList> timeList = std::make_shared<TimerList>();
  Ox::detail::OrderedRegistry<FlashPair> flashDictionary;
  std::shared_ptr<FlashList> flashList = std::make_shared<FlashList>();

  // Set whenever a registry gains or loses an entry: the pass then rebuilds its snapshots.
  static inline bool mustCalibrate = false;

  // The instance; the first use makes the holder "Ox Time".
  static OxTime& Singleton();
  // The instance if there is one, without making it.
  static OxTime* instanceIfAny();
  static tc::GameObject* parentObject();

  // --- timers
  static void Add(TimeSpaceType space, const Ox::VoidDelegate& callback, tc::GameObject* origin, float gapInSeconds,
                  int repeatCount);
  static void Add(const Ox::VoidDelegate& callback, float gapInSeconds, int repeatCount);
  static void Add(TimeSpaceType space, const Ox::VoidDelegate& callback, float gapInSeconds, int repeatCount);

  // --- blinkers (on at once, then off and on every gap)
  static void Flash(TimeSpaceType space, const Ox::VoidDelegate& flashOn, const Ox::VoidDelegate& flashOff,
                    tc::GameObject* origin, float gapInSeconds, int timesToFlash,
                    const Ox::VoidDelegate& onComplete = {});
  static void Flash(const Ox::VoidDelegate& flashOn, const Ox::VoidDelegate& flashOff, float gapInSeconds,
                    int timesToFlash, const Ox::VoidDelegate& onComplete = {});
  static void Flash(TimeSpaceType space, const Ox::VoidDelegate& flashOn, const Ox::VoidDelegate& flashOff,
                    float gapInSeconds, int timesToFlash, const Ox::VoidDelegate& onComplete = {});

  // --- removal
  static void Remove(const Ox::VoidDelegate& callback);
  static void RemoveTimerDirect(const Ox::VoidDelegate& callback);
  static void RemoveFlashDirect(const Ox::VoidDelegate& flashOn);
  static void RemoveFromObject(tc::GameObject* object);
  static void RemoveAll();
  static void RemoveGameTimers();
  static void RemoveGameAndUITimers();

  // --- spaces
  static void SetTimeScale(TimeSpaceType space, float targetScale, float scaleChangeFactor);
  static void Pause(TimeSpaceType space);
  static void Resume(TimeSpaceType space);
  static void PauseAll();
  static void ResumeAll();
  static bool IsPausedFor(TimeSpaceType space);
  static TimeSpace* GetTimeSpaceOf(TimeSpaceType space);
  // The Game space's DeltaTime.
  static float DeltaTime();

  // One entry per timer of the snapshot: origin name, method name, gap. Blinkers are not listed.
  std::vector<TimeInfo> TimeInfoList() const;

  void Initialize();
  // The frame pass.
  void Update();

  void update() override { Update(); }
  void onDestroy() override;

  // Used by the entries' own steps.
  void removeTimerNow(const Ox::VoidDelegate& callback);
  void removeFlashNow(const Ox::VoidDelegate& flashOn);

 private:
  void addTimer(TimeSpaceType space, const Ox::VoidDelegate& callback, tc::GameObject* origin, float gap, int repeat);
  void addFlash(TimeSpaceType space, const Ox::VoidDelegate& on, const Ox::VoidDelegate& off, tc::GameObject* origin,
                float gap, int times, const Ox::VoidDelegate& onComplete);
  void removeSpace(TimeSpaceType space);
  void rebuildSnapshots();
  static void resetStatics();
};
