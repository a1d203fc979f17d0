#pragma once
// The lives and their recovery clock, held for the whole run by the long-lived configuration
// object, which carries this as a base next to its component base. The lives bar and the
// refill popup find it with findObjectOfType<LifeState>().
#include <string>

namespace tc {
class Engine;
class Component;
}  // namespace tc

class LifeState {
 public:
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

 protected:
  tc::Engine& lifeEngine();
};
