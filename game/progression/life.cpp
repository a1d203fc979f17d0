#include "life.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data_keys.h"
#include "date_time.h"
#include "life_state.h"
#include "tc/engine.h"
#include "tc/log.h"

LifeState* Life::lives() {
  if (lives_ && livesOwner_) return lives_;
  lives_ = LifeState::Find(engine());
  livesOwner_ = lives_ ? lives_->LifeOwner() : nullptr;
  if (!livesOwner_) lives_ = nullptr;
  if (!lives_ && !warnedNoLives_) {
    warnedNoLives_ = true;
    tc::logError("LifeBar: no object holds the lives");
  }
  return lives_;
}

std::string Life::nowText() { return progression::formatGeneralDateTime(progression::nowLocalTicks(engine().clock())); }

void Life::showFull() {
  LifeState* l = lives();
  // One count only: the heart holds it, the text beside it says the lives are full.
  if (lifeText) lifeText->text = std::to_string(l->life);
  if (timerText) timerText->text = kFullText;
}

void Life::showHeart(int life) {
  if (!heart) return;
  const auto& sprite = life <= 0 && emptyHeartSprite ? emptyHeartSprite : fullHeartSprite;
  if (sprite && heart->sprite != sprite) heart->sprite = sprite;
}

void Life::start() {
  LifeState* l = lives();
  if (!l) return;
  auto& s = engine().settings();
  if (!s.hasKey(DataKeys::stringLife)) {
    l->life = l->maxLife;
    showFull();
    s.setInt(DataKeys::stringLife, l->life);
    s.save();
  }
  if (l->timer == 0) l->LoadLifeInfo();  // no countdown carried over from an earlier map visit
  oneLifeRecoveryTime = l->OneLifeRecoveryTime();
}

void Life::update() {
  LifeState* l = lives();
  if (!l) return;
  const int64_t wallMs = engine().clock().nowUnixMs();
  const float frame = engine().time().deltaTime;
  // A wall clock that jumped ahead of the frames (the device slept, the clock was moved on) is
  // caught up at once rather than at the next visit to the map.
  float jump = lastWallMs_ ? static_cast<float>(wallMs - lastWallMs_) / 1000.f - frame : 0;
  lastWallMs_ = wallMs;
  if (jump < kWallJumpSeconds) jump = 0;
  if (!runTimer && l->life < l->maxLife && CheckRecoveryTime()) {
    runTimer = true;
    jump = 0;  // the catch-up has just read the clock
  }
  if (runTimer) CalculateTimer(frame + jump);
  counting_ = true;
  showHeart(l->life);
  if (l->life < l->maxLife) {
    if (timerText) timerText->text = TimerText();
  } else {
    showFull();
    runTimer = false;
    l->timer = 0;
  }
}

void Life::onDestroy() {
  // The countdown is current up to this moment if the bar has run it; while no bar runs it,
  // time is caught up from here. A bar that never ran (hidden behind the menu) leaves the time
  // it was given, or the time the game was closed would be lost.
  if (LifeState* l = counting_ && lives_ && livesOwner_ ? lives_ : nullptr) {
    if (l->life < l->maxLife) l->exitDateTime = nowText();
  }
}

std::string Life::TimerText() const { return lives_ ? FormatTimer(*lives_) : FormatTimer(LifeState{}); }

std::string Life::FormatTimer(const LifeState& lives) {
  float t = lives.timer;
  if (t < 0) t = 0;
  int h = static_cast<int>(std::floor(t / 3600));
  int m = static_cast<int>(std::floor((t - 3600.0f * h) / 60));
  int s = static_cast<int>(std::floor(t - 3600.0f * h - 60.0f * m));
  if (lives.lifeRecoveryHour < 1) return fmt::format("{:02}:{:02}", m, s);
  return fmt::format("{:02}:{:02}:{:02}", h, m, s);
}

void Life::AddLife(int count) {
  LifeState* l = lives();
  if (!l) return;
  l->life = std::min(l->life + count, l->maxLife);
  if (lifeText) lifeText->text = std::to_string(l->life);
}

void Life::ReduceLife(int count) {
  LifeState* l = lives();
  if (!l) return;
  l->life = std::max(l->life - count, 0);
  if (lifeText) lifeText->text = std::to_string(l->life);
  l->exitDateTime = nowText();
  // The countdown starts from a full recovery time at once, so it is carried over to the
  // next map visit even if no frame of the bar runs before the scene changes.
  if (l->life < l->maxLife && l->timer <= 0) l->timer = l->OneLifeRecoveryTime();
}

bool Life::CheckRecoveryTime() {
  LifeState* l = lives();
  if (!l) return false;
  const bool missing = CatchUp(*l, progression::nowLocalTicks(engine().clock()), oneLifeRecoveryTime);
  if (lifeText) lifeText->text = std::to_string(l->life);
  return missing;
}

void Life::CalculateTimer(float duration) {
  LifeState* l = lives();
  if (!l) return;
  Advance(*l, duration, oneLifeRecoveryTime);
  if (lifeText) lifeText->text = std::to_string(l->life);
}

bool Life::CatchUp(LifeState& l, int64_t nowLocalTicks, double R) {
  const std::string never = progression::minDateTimeText();
  const std::string now = progression::formatGeneralDateTime(nowLocalTicks);
  if (l.exitDateTime.empty() || l.exitDateTime == never) l.exitDateTime = now;
  double elapsed = 0;
  if (auto then = progression::parseGeneralDateTime(l.exitDateTime)) {
    elapsed = static_cast<double>(nowLocalTicks - *then) / static_cast<double>(progression::kTicksPerSecond);
    // A clock set back must not wind the countdown back up: no time has passed then.
    if (elapsed < 0) elapsed = 0;
  } else {
    // Unreadable: neither grant nor take lives; the countdown goes on from where it stood.
    tc::logWarning("LifeBar: can not read the exit time \"" + l.exitDateTime + "\"; counting on from now");
    l.exitDateTime = now;
  }
  if (R <= 0 || elapsed > R * (l.maxLife - l.life)) {
    l.life = l.maxLife;
    l.timer = 0;
    return false;
  }
  Advance(l, elapsed, R);
  return l.life < l.maxLife;
}

void Life::Advance(LifeState& l, double duration, double R) {
  const double d = duration < 0 ? 0 : duration;
  double T = l.timer;
  if (T <= 0) T = R;  // no countdown running yet: a new one starts
  if (T > d) {
    T -= d;
  } else if (d < 1 || R <= 0) {
    l.life = std::min(l.life + 1, l.maxLife);
    T = R;
  } else {
    // The first life comes when T runs out, one more every R after it.
    const double rest = d - T;
    l.life = std::min(l.life + 1 + static_cast<int>(std::floor(rest / R)), l.maxLife);
    T = R - std::fmod(rest, R);
  }
  l.timer = static_cast<float>(T);
}

void Life::CatchUpAtStart(tc::Engine& engine) {
  LifeState* l = LifeState::Find(engine);
  if (!l) return;
  // Once a run: the lives stored at the last exit, brought up to the wall clock now. The state
  // in memory is then current as of this moment, whatever screen the run starts on, so nothing
  // saved before a lives bar runs (a level started from the command line, a quit in a level)
  // writes back defaults or drops the time the game was closed.
  l->LoadLifeInfo();
  const int64_t now = progression::nowLocalTicks(engine.clock());
  if (!CatchUp(*l, now, l->OneLifeRecoveryTime())) l->timer = 0;
  l->exitDateTime = progression::formatGeneralDateTime(now);
}

void Life::Build(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  auto* rect = root.addComponent<tc::UIRect>();
  rect->size = {220, 80};
  auto* panel = root.addComponent<tc::Image>();
  panel->color = tc::Color::rgba8(200, 40, 70, 230);
  auto* bar = root.addComponent<Life>();

  auto* lifeObj = e.createObject("LifeText", &root);
  lifeObj->transform().setLocalPosition({-70, 0, 0});
  lifeObj->addComponent<tc::UIRect>()->size = {60, 60};
  auto* lifeText = lifeObj->addComponent<tc::Text>();
  lifeText->fontSize = 40;
  lifeText->bold = true;
  bar->lifeText = lifeText;

  auto* timerObj = e.createObject("TimerText", &root);
  timerObj->transform().setLocalPosition({30, 0, 0});
  timerObj->addComponent<tc::UIRect>()->size = {140, 60};
  auto* timerText = timerObj->addComponent<tc::Text>();
  timerText->fontSize = 32;
  bar->timerText = timerText;
}
