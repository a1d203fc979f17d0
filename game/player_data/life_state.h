#pragma once
// The lives and their recovery clock, held for the whole run by a long-lived component (the
// configuration, or a LifeKeeper where there is none). The lives bar and the refill popup find
// them with LifeState::Find.
#include <string>

namespace tc {
class Engine;
class Component;
}  // namespace tc

class LifeState {
 public:
  LifeState() = default;
  explicit LifeState(tc::Component* owner) : owner_(owner) {}
  virtual ~LifeState() = default;

  int life = 5;              // lives owned, 0 to maxLife
  float timer = 0;           // seconds until the next life; 0 when no countdown runs
  std::string exitDateTime;  // local time of the last pause, exit or life spent (date text)
  int maxLife = 5;
  int lifeRecoveryHour = 0;
  int lifeRecoveryMinute = 20;
  int lifeRecoverySecond = 0;
  int recoveryCostPerLife = 60;

  // Seconds to recover one life.
  float OneLifeRecoveryTime() const;

  // Writes "string_timer", "string_life" and "string_exit_date_time", then flushes the store.
  void SaveLifeInfo();
  // Reads the three values back (defaults: no countdown, full lives, the "never" date).
  void LoadLifeInfo();

  // The configuration object forwards its application hooks here.
  void LifeApplicationPause(bool paused);
  void LifeApplicationQuit();

  // The live holder of the lives in this engine, or null.
  static LifeState* Find(tc::Engine& engine);
  // The component this state is part of (null when it is not part of one).
  tc::Component* LifeOwner();
  // The component that holds this state as a member.
  void SetLifeOwner(tc::Component* owner) { owner_ = owner; }

 protected:
  tc::Engine& lifeEngine();

 private:
  tc::Component* owner_ = nullptr;
};

// A component that holds the lives for the run.
class LifeHolder {
 public:
  virtual ~LifeHolder() = default;
  virtual LifeState& Lives() = 0;
};

// The lives bar as the lives see it: the one on the object "LifeBar" runs the countdown.
class LifeCountdown {
 public:
  virtual ~LifeCountdown() = default;
  // Reads the wall clock again on its next frame (the application came back).
  virtual void RestartCountdown() = 0;
};
