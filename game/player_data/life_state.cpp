#include "life_state.h"

#include <algorithm>

#include "data_keys.h"
#include "date_time.h"
#include "tc/engine.h"
#include "tc/log.h"

float LifeState::OneLifeRecoveryTime() const {
  return static_cast<float>(lifeRecoveryHour * 3600 + lifeRecoveryMinute * 60 + lifeRecoverySecond);
}

tc::Component* LifeState::LifeOwner() { return owner_ ? owner_ : dynamic_cast<tc::Component*>(this); }

tc::Engine& LifeState::lifeEngine() {
  if (auto* c = LifeOwner()) return c->engine();
  return tc::Engine::current();
}

LifeState* LifeState::Find(tc::Engine& engine) {
  LifeHolder* holder = engine.findObjectOfType<LifeHolder>();
  return holder ? &holder->Lives() : nullptr;
}

void LifeState::SaveLifeInfo() {
  tc::Engine& e = lifeEngine();
  // The countdown is only current while a lives bar runs it; without one (in a level) it
  // stands as it was when the bar last ran, and that moment is already in exitDateTime.
  // Stamping "now" then would drop the time spent since.
  bool barRunning = false;
  if (auto* bar = e.find("LifeBar")) barRunning = bar->getComponent<LifeCountdown>() != nullptr;
  if (barRunning || exitDateTime.empty() || exitDateTime == progression::minDateTimeText())
    exitDateTime = progression::formatGeneralDateTime(progression::nowLocalTicks(e.clock()));
  auto& s = e.settings();
  s.setFloat(DataKeys::stringTimer, timer);
  s.setInt(DataKeys::stringLife, life);
  s.setString(DataKeys::exit_date_time, exitDateTime);
  if (!s.save()) tc::logError("Lives not saved: the settings store could not be written");
}

void LifeState::LoadLifeInfo() {
  auto& s = lifeEngine().settings();
  exitDateTime = s.getString(DataKeys::exit_date_time, progression::minDateTimeText());
  // A countdown outside 0..one life's time (a hand-edited file) is held to it, so the bar's
  // hours and minutes stay small whole numbers.
  timer = std::clamp(s.getFloat(DataKeys::stringTimer, 0), 0.f, std::max(OneLifeRecoveryTime(), 0.f));
  life = s.getInt(DataKeys::stringLife, maxLife);
  if (life < 0) life = 0;
  if (life > maxLife) life = maxLife;
}

void LifeState::LifeApplicationPause(bool paused) {
  if (paused) {
    SaveLifeInfo();
    return;
  }
  tc::Engine& e = lifeEngine();
  auto* barObject = e.find("LifeBar");
  LifeCountdown* bar = barObject ? barObject->getComponent<LifeCountdown>() : nullptr;
  if (!bar) return;
  LoadLifeInfo();
  bar->RestartCountdown();  // the next frame catches up from the wall clock
}

void LifeState::LifeApplicationQuit() { SaveLifeInfo(); }
