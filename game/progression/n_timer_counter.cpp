#include "n_timer_counter.h"

#include "date_time.h"
#include "n_time.h"
#include "settings_codec.h"
#include "tc/engine.h"
#include "tc/log.h"

using progression::kTicksPerSecond;

int64_t NTimerCounter::now() const { return progression::nowLocalTicks(engine().clock()); }

void NTimerCounter::start() {
  TimeLeft();
  CheckTimerRun();
}

void NTimerCounter::writeStopTime() {
  if (keyTimer.empty()) {
    tc::logWarning("NTimerCounter: no key set, the countdown is not kept across restarts");
    return;
  }
  progression::setPackedTime(engine().settings(), keyTimer, {nextStopTime, progression::TimeKind::Local});
}

bool NTimerCounter::CheckTimerRun() {
  // A value that is no packed time reads as the year 1 (and is logged): no countdown runs, and
  // the next start writes a good one over it.
  const int64_t stored = keyTimer.empty() ? 0 : progression::getPackedTime(engine().settings(), keyTimer).ticks;
  oldDateNextHour = stored;
  nextStopTime = stored;
  if (stored <= now()) {
    TimeOut();
    return false;
  }
  StartOldTimer();
  return true;
}

void NTimerCounter::StartOldTimer() {
  timeNow = now();
  f_timeLeft = static_cast<double>(oldDateNextHour - timeNow) / kTicksPerSecond;
  isTimeOut = false;
}

void NTimerCounter::TimeOut() {
  f_timeLeft = 0;
  isTimeOut = true;
  // Cleared before the call, so a callback that starts a new countdown keeps its own.
  auto cb = std::move(callBack);
  callBack = nullptr;
  if (cb) cb();
}

void NTimerCounter::TimeLeft() {
  if (isTimeStop) return;
  if (f_timeLeft <= 0) {
    if (!isTimeOut || callBack) TimeOut();
    return;
  }
  isTimeOut = false;
  // Real time, not scaled: a video advertisement that stops the game's time does not stop
  // the day from passing.
  f_timeLeft -= engine().time().unscaledDeltaTime;
  // A wall clock that has passed the end time ends the countdown too (a day that went by with
  // the game running in the background); one set back does not stretch a running countdown.
  if (nextStopTime != 0) {
    const double wallLeft = static_cast<double>(nextStopTime - now()) / kTicksPerSecond;
    if (wallLeft < f_timeLeft) f_timeLeft = wallLeft;
  }
  timer = NTime::FloatToTime(f_timeLeft, format);
}

void NTimerCounter::startSeconds(int64_t seconds, std::function<void()> callback, const std::string& newFormat) {
  if (!newFormat.empty()) format = newFormat;
  callBack = std::move(callback);
  timeNow = now();
  nextStopTime = tc::saturatingAdd(timeNow, seconds * kTicksPerSecond);
  writeStopTime();
  f_timeLeft = static_cast<double>(nextStopTime - timeNow) / kTicksPerSecond;
  isTimeOut = false;
}

void NTimerCounter::StartTimer(int min, std::function<void()> callback, const std::string& newFormat) {
  startSeconds(static_cast<int64_t>(min) * 60, std::move(callback), newFormat);
}

void NTimerCounter::StartTimerSeconds(int seconds, std::function<void()> callback, const std::string& newFormat) {
  startSeconds(seconds, std::move(callback), newFormat);
}

void NTimerCounter::StartTimer(int min) { startSeconds(static_cast<int64_t>(min) * 60, std::move(callBack), ""); }

void NTimerCounter::onApplicationPause(bool paused) {
  // The time away is taken off when the game comes back; a clock set back while away adds it
  // back on, so the countdown always ends at the stored end time.
  if (paused) {
    timeNow = now();
  } else if (f_timeLeft > 0) {
    f_timeLeft -= static_cast<double>(now() - timeNow) / kTicksPerSecond;
  }
}

void NTimerCounter::onApplicationQuit() {
  if (nextStopTime != 0) writeStopTime();
}
