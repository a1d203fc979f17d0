#pragma once
// A countdown that keeps its end time in the settings store under `keyTimer`, so it goes on
// across pauses, lost focus and restarts: the time left is taken from the wall clock when the
// counter starts and when the game comes back, and counted down by frame time in between, never
// staying above what the wall clock leaves until the end time.
// `timer` holds the time left in `format` (see NTime).
#include <cstdint>
#include <functional>
#include <string>

#include "tc/object.h"

class NTimerCounter : public tc::Component {
 public:
  std::string timer;
  std::string keyTimer;
  std::string format = "#00:00:00";
  int64_t timeNow = 0;             // local ticks: when the time left was last taken
  int64_t nextStopTime = 0;        // local ticks: end of the countdown; 0 when none was started
  int64_t oldDateNextHour = 0;     // the end time read back from the store
  double f_timeLeft = 0;           // seconds
  std::function<void()> callBack;  // run once when the countdown ends
  bool isTimeOut = true;
  bool isTimeStop = false;

  void start() override;
  void update() override { TimeLeft(); }
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

  void StartTimer(int min, std::function<void()> callback, const std::string& newFormat);
  void StartTimerSeconds(int seconds, std::function<void()> callback, const std::string& newFormat);
  void StartTimer(int min);
  // True while the stored end time lies ahead; otherwise runs the callback once.
  bool CheckTimerRun();
  void StartOldTimer();
  void TimeLeft();
  void TimeOut();
  void StopTime() { isTimeStop = true; }
  void ResumeTime() { isTimeStop = false; }

  // A countdown is running (started or read back, and not yet at zero).
  bool Running() const { return f_timeLeft > 0; }

 private:
  int64_t now() const;
  void writeStopTime();
  void startSeconds(int64_t seconds, std::function<void()> callback, const std::string& newFormat);
};
