/*
 * Runs the lucky spin: it counts down to the free turn, offers a free or a paid button and turns
 * the wheel to a random prize. TurnWheel draws the prize and saves it together with the turn's
 * cost or time before anything moves; update then animates the wheel, and GiveAwardByAngle and
 * showPrize present the result. While the wheel turns, the saved coins can therefore run ahead of
 * _currentCoinsAmount, the amount on display. _isStarted and revealing_ block a second spin until
 * the reveal is over.
 */
#include "fortune_wheel_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "board_types.h"
#include "core_data.h"
#include "date_time.h"
#include "map_scene.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_booster.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "ui_effects.h"

using progression::kTicksPerSecond;

namespace {

// Whole turns added for show. They drop out again when fmod brings the final angle back within one
// turn.
constexpr int kFullTurns = 5;

// NONE means the prize is no booster; grantPrize and showPrize rely on it to do nothing for such a
// prize.
BOOSTER_TYPE boosterOf(LUCKY_SPIN_REWARDS award) {
  switch (award) {
    case LUCKY_SPIN_REWARDS::SINGLE_BREAKER_REWARD:
      return BOOSTER_TYPE::SINGLE_BREAKER;
    case LUCKY_SPIN_REWARDS::ROW_BREAKER_REWARD:
      return BOOSTER_TYPE::ROW_BREAKER;
    case LUCKY_SPIN_REWARDS::COL_BREAKER_REWARD:
      return BOOSTER_TYPE::COLUMN_BREAKER;
    case LUCKY_SPIN_REWARDS::RAINBOW_BREAKER_REWARD:
      return BOOSTER_TYPE::RAINBOW_BREAKER;
    case LUCKY_SPIN_REWARDS::OVEN_BREAKER_REWARD:
      return BOOSTER_TYPE::OVEN_BREAKER;
    case LUCKY_SPIN_REWARDS::BEGIN_FIVE_MOVE_REWARD:
      return BOOSTER_TYPE::BEGIN_FIVE_MOVES;
    case LUCKY_SPIN_REWARDS::BEGIN_RAINBOW_REWARD:
      return BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER;
    case LUCKY_SPIN_REWARDS::BEGIN_BOMB_BREAKER_REWARD:
      return BOOSTER_TYPE::BEGIN_BOMB_BREAKER;
    default:
      return BOOSTER_TYPE::NONE;
  }
}

// The booster prizes by name, one and many.
const char* boosterName(LUCKY_SPIN_REWARDS award, bool many) {
  switch (award) {
    case LUCKY_SPIN_REWARDS::SINGLE_BREAKER_REWARD:
      return many ? "Hammers" : "Hammer";
    case LUCKY_SPIN_REWARDS::ROW_BREAKER_REWARD:
      return many ? "Row Breakers" : "Row Breaker";
    case LUCKY_SPIN_REWARDS::COL_BREAKER_REWARD:
      return many ? "Column Breakers" : "Column Breaker";
    case LUCKY_SPIN_REWARDS::RAINBOW_BREAKER_REWARD:
      return many ? "Rainbow Breakers" : "Rainbow Breaker";
    case LUCKY_SPIN_REWARDS::OVEN_BREAKER_REWARD:
      return many ? "Oven Breakers" : "Oven Breaker";
    case LUCKY_SPIN_REWARDS::BEGIN_FIVE_MOVE_REWARD:
      return many ? "Move Boosters" : "Move Booster";
    case LUCKY_SPIN_REWARDS::BEGIN_RAINBOW_REWARD:
      return many ? "Rainbow Starters" : "Rainbow Starter";
    case LUCKY_SPIN_REWARDS::BEGIN_BOMB_BREAKER_REWARD:
      return many ? "Bomb Starters" : "Bomb Starter";
    default:
      return "";
  }
}

// The LL factors keep the sum in 64 bits: 24 hours are 86,400 seconds or 864,000,000,000 ticks,
// far beyond a 32-bit integer.
int64_t intervalTicks(int h, int m, int s) { return (h * 3600LL + m * 60LL + s) * kTicksPerSecond; }

}  // namespace

// Local time, the clock in which the last free turn is stored. Mixing in UTC would shift the free
// spin by the zone's offset.
int64_t FortuneWheelManager::now() const { return progression::nowLocalTicks(engine().clock()); }

// Also serves as the test for a coin prize: 0 means a booster or nothing.
int FortuneWheelManager::CoinsOf(LUCKY_SPIN_REWARDS award) {
  switch (award) {
    case LUCKY_SPIN_REWARDS::FIVE_COINS_REWARD:
      return 5;
    case LUCKY_SPIN_REWARDS::TEN_COINS_REWARD:
      return 10;
    case LUCKY_SPIN_REWARDS::TWENTY_COINS_REWARD:
      return 20;
    case LUCKY_SPIN_REWARDS::THIRTY_COINS_REWARD:
      return 30;
    default:
      return 0;
  }
}

// Gives the stored local time of the last free turn, or empty when the key is absent or its text
// is not a whole number from 0 to kMaxTicks. Callers cannot tell the two cases apart and treat
// both as a spin that is due. FreeSpinDue turns the log off, because the map's badge asks it once
// a frame.
std::optional<int64_t> FortuneWheelManager::LastFreeTurn(tc::Engine& e, bool log) {
  tc::Settings& s = e.settings();
  if (!s.hasKey(LAST_FREE_TURN_TIME_NAME)) return std::nullopt;
  const std::string text = s.getString(LAST_FREE_TURN_TIME_NAME, "");
  int64_t ticks = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // from_chars stops at the first character that does not fit, so end is compared as well: 123x
  // would otherwise pass as 123. A number too large for 64 bits is reported through ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || ticks < 0 ||
      ticks > progression::kMaxTicks) {
    if (log)
      tc::logWarning(std::string("Lucky spin: ") + LAST_FREE_TURN_TIME_NAME + " holds no tick count (\"" + text +
                     "\"); the free spin counts as due");
    return std::nullopt;
  }
  return ticks;
}

bool FortuneWheelManager::FreeSpinDue(tc::Engine& e) {
  const auto last = LastFreeTurn(e, false);
  if (!last) return true;  // never spun, or the stored time is unreadable
  // The 24 hours are written out because a static method cannot read the _timerMax fields. They
  // have to agree with those, or the badge and the popup would differ. The limit of one second is
  // the one UpdateFreeTurnTimer uses.
  const int64_t next = *last + intervalTicks(24, 0, 0);
  return next - progression::nowLocalTicks(e.clock()) < kTicksPerSecond;
}

// Coins and free time are set up before the buttons, because ShowTurnButtons chooses by both.
// Without CoreData the coin amount stays at its initial value.
void FortuneWheelManager::start() {
  _turnCost = SpinCost;
  // The counter is the player's own coins: what a paid spin may spend.
  if (CoreData::instance) _currentCoinsAmount = CoreData::instance->GetPlayerCoin();
  _previousCoinsAmount = _currentCoinsAmount;
  if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(_currentCoinsAmount);
  if (DeltaCoinsText) DeltaCoinsText->gameObject()->setActive(false);
  if (CoinsDeltaImage) CoinsDeltaImage->gameObject()->setActive(false);
  if (!_isFreeTurnEnabled) {
    if (NextTurnTimerWrapper) NextTurnTimerWrapper->setActive(false);
  } else {
    tc::Settings& s = engine().settings();
    if (!s.hasKey(LAST_FREE_TURN_TIME_NAME)) {
      // A week ago: the very first spin is free at once.
      s.setString(LAST_FREE_TURN_TIME_NAME, std::to_string(now() - 7 * progression::kTicksPerDay));
      s.save();
    }
    // SetNextFreeTime clears the ready flag and the timer check right after it sets the flag again
    // if the time has passed, so the first choice of buttons already fits.
    SetNextFreeTime();
    UpdateFreeTurnTimer();
  }
  ShowTurnButtons();
}

// Reads the last turn back from the settings, so a new free turn must be stored there before this
// is called.
void FortuneWheelManager::SetNextFreeTime() {
  _timerRemainingHours = _timerMaxHours;
  _timerRemainingMinutes = _timerMaxMinutes;
  _timerRemainingSeconds = _timerMaxSeconds;
  const int64_t interval = intervalTicks(_timerMaxHours, _timerMaxMinutes, _timerMaxSeconds);
  // An unreadable time counts as long past; the next free spin writes a good one.
  const int64_t last = LastFreeTurn(engine()).value_or(now() - interval);
  // With an unreadable time this comes out as about now, so the next timer check finds the spin
  // ready.
  _nextFreeTurnTime = last + interval;
  _isFreeTurnAvailable = false;
}

void FortuneWheelManager::UpdateFreeTurnTimer() {
  // Once reached, ready is kept until SetNextFreeTime clears it; setting the clock back in the
  // meantime does not take the spin away.
  if (_isFreeTurnAvailable) return;
  const int64_t remaining = _nextFreeTurnTime - now();
  // The whole time left decides, days included, so a clock set back by a day never makes a
  // spin due early.
  if (remaining < kTicksPerSecond) {
    if (NextFreeTurnTimerText) NextFreeTurnTimerText->text = "  Ready!";
    _isFreeTurnAvailable = true;
    return;
  }
  // Whole seconds left, the one under way counted as begun: a fresh 24 hours reads 23:59:59.
  const int64_t seconds = (remaining - 1) / kTicksPerSecond;
  // Hours are not cut at 24: if the clock is set back two days at the start of a 24-hour wait, 72
  // hours remain and the text reads 71:59:59. With exactly one second left it reads 00:00:00, and
  // below that Ready.
  _timerRemainingHours = static_cast<int>(seconds / 3600);
  _timerRemainingMinutes = static_cast<int>(seconds / 60 % 60);
  _timerRemainingSeconds = static_cast<int>(seconds % 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "  %02d:%02d:%02d", _timerRemainingHours, _timerRemainingMinutes,
                _timerRemainingSeconds);
  if (NextFreeTurnTimerText) NextFreeTurnTimerText->text = buf;
}

// ShowTurnButtons runs once a frame, so setActive is called only when the state really changes.
void FortuneWheelManager::EnableButton(tc::GameObject* button, bool on) {
  if (button && button->activeSelf() != on) button->setActive(on);
}

// Any count other than one takes the plural: with a count of 2, a single breaker reads +2 Hammers.
std::string FortuneWheelManager::PrizeText(LUCKY_SPIN_REWARDS award) const {
  if (const int n = CoinsOf(award); n > 0) return "+" + std::to_string(n) + " Coins";
  const int n = boosterRewardCount;
  return "+" + std::to_string(n) + " " + boosterName(award, n != 1);
}

void FortuneWheelManager::ShowTurnButtons() {
  if (_isStarted || revealing_) {  // nothing to press while the wheel turns or shows its prize
    DisableFreeTurnButton();
    DisablePaidTurnButton();
    return;
  }
  // A waiting free turn hides the paid button, so the player is not asked to pay while a spin is
  // free.
  if (_isFreeTurnAvailable) {
    EnableFreeTurnButton();
    DisablePaidTurnButton();
    return;
  }
  DisableFreeTurnButton();
  ShowPaidTurnButton(_isPaidTurnEnabled && _currentCoinsAmount >= _turnCost);
}

void FortuneWheelManager::update() {
  // The timer first, so a free spin that came due shows its button in the same frame.
  if (_isFreeTurnEnabled) UpdateFreeTurnTimer();
  ShowTurnButtons();
  if (!_isStarted) return;
  _currentLerpRotationTime += engine().time().deltaTime;
  if (_currentLerpRotationTime <= kSpinSeconds) {
    // An easing curve with no speed at either end. At t = 0.5 it gives 0.125 x 4 = 0.5, so the
    // wheel is half way at half time, speeding up before and slowing down after.
    const float t = _currentLerpRotationTime / kSpinSeconds;
    const float e = t * t * t * (t * (6 * t - 15) + 10);
    if (Circle) Circle->transform().setLocalEulerZ(tc::lerpf(_startAngle, _finalAngle, e));
    return;
  }
  // The frame that ends the spin lies past kSpinSeconds, so the wheel is set to its exact final
  // angle instead of being eased there.
  _currentLerpRotationTime = kSpinSeconds;
  _isStarted = false;
  if (Circle) Circle->transform().setLocalEulerZ(_finalAngle);
  // Brings the angle back within one turn and keeps its sign: -1830 becomes -30. GiveAwardByAngle
  // reads the result, so this has to come first, and the next spin starts from it without a
  // visible jump.
  _startAngle = std::fmod(_finalAngle, 360.f);
  GiveAwardByAngle();
  // The hide begun by a paid spin's cost may still be waiting; left running, it would take the
  // prize's delta away too soon.
  if (hideDelta_) stopCoroutine(hideDelta_);
  hideDelta_ = startCoroutine(HideCoinsDelta());
  ShowTurnButtons();
}

// Both buttons come here, and a free turn is used before a paid one. The price is compared with
// the displayed coins here and with the saved coins in TurnWheel.
void FortuneWheelManager::TurnWheelButtonClick() {
  if (_isStarted || revealing_) return;  // a second press during a spin starts nothing
  if (_isFreeTurnAvailable)
    TurnWheel(true);
  else if (_isPaidTurnEnabled && _currentCoinsAmount >= _turnCost)
    TurnWheel(false);
}

void FortuneWheelManager::TurnWheel(bool isFree) {
  if (_isStarted) return;
  CoreData* data = CoreData::instance.get();
  // The charge is taken from the saved balance, so that is what must cover it. Past this line data
  // is not null for a paid spin, which the charge below relies on.
  if (!isFree && (!data || data->GetPlayerCoin() < _turnCost)) return;  // a paid spin is only taken when covered
  ButtonClickAudio();
  _currentLerpRotationTime = 0;
  for (int k = 0; k < kSectors; ++k) _sectorsAngles[k] = 30.f * static_cast<float>(k + 1);
  lastSector = engine().random().range(0, kSectors);
  // For lastSector 2 this is -(90 + 1800) = -1890. After whole turns -90 is left, which
  // GiveAwardByAngle reads as sector 10, so SectorOfIndex has to map 2 to 10 for the saved prize
  // to match the pointer. A later spin starts between -330 and 0 and so covers 1500 to 2160
  // degrees.
  _finalAngle = -(_sectorsAngles[lastSector] + 360.f * kFullTurns);  // clockwise
  const LUCKY_SPIN_REWARDS prize = SectorPrize(SectorOfIndex(lastSector));
  {
    // The turn (free or paid) and its prize reach the disk together, before the wheel moves.
    tc::Change change("lucky spin");
    if (!isFree) {
      data->SavePlayerCoin(data->GetPlayerCoin() - _turnCost);
    } else {
      tc::Settings& s = engine().settings();
      s.setString(LAST_FREE_TURN_TIME_NAME, std::to_string(now()));
      s.save();
    }
    // With 100 coins, a cost of 20 and a prize of 30, the saved balance is now 110, while the
    // display goes to 80 until the wheel stops.
    grantPrize(prize);
  }
  // Marks the prize as already given, so the stop of the wheel shows it without giving it a second
  // time.
  owned_ = prize;
  _isStarted = true;
  _previousCoinsAmount = _currentCoinsAmount;
  if (!isFree) {
    // The counters show the cost now and the coins won when the wheel stops.
    _currentCoinsAmount -= _turnCost;
    // Written by hand, because refreshMapCoins would bring in the saved balance, prize included,
    // and give the result away.
    if (MapScene::Instance && MapScene::Instance->coinText)
      MapScene::Instance->coinText->text = std::to_string(_currentCoinsAmount);
    showDelta("-" + std::to_string(_turnCost), awardImage.empty() ? nullptr : awardImage[0]);
    if (hideDelta_) stopCoroutine(hideDelta_);
    hideDelta_ = startCoroutine(HideCoinsDelta());
    // One count at a time: two would write different numbers into the same text.
    if (countCoins_) stopCoroutine(countCoins_);
    countCoins_ = startCoroutine(UpdateCoinsAmount());
  } else {
    // Has to follow the save above, whose time it reads back. Before it, the previous turn would
    // still count and the spin would be ready again at once.
    SetNextFreeTime();
  }
  ShowTurnButtons();
}

// Sectors count from 1 and wrap round: 13 gives Sector1 and 0 gives Sector12.
LUCKY_SPIN_REWARDS FortuneWheelManager::SectorPrize(int sector) const {
  const LUCKY_SPIN_REWARDS prizes[kSectors] = {Sector1, Sector2, Sector3, Sector4,  Sector5,  Sector6,
                                               Sector7, Sector8, Sector9, Sector10, Sector11, Sector12};
  return prizes[(sector - 1 + kSectors) % kSectors];
}

void FortuneWheelManager::GiveAwardByAngle() {
  // The angles TurnWheel makes are multiples of 30, which a float holds exactly, so the cast loses
  // nothing. As an example, -90 leads to 1 + 270 / 30 = sector 10.
  const int a = static_cast<int>(_startAngle);
  // 0 is sector 1, -330 sector 2, ... -30 sector 12; any other angle gives nothing.
  const bool onSector = a <= 0 && a % 30 == 0 && a > -360;
  const int sector = !onSector ? 0 : a == 0 ? 1 : 1 + (360 + a) / 30;
  if (owned_) {
    // The spin owns its prize since it started: the wheel only shows it.
    showPrize(*std::exchange(owned_, std::nullopt));
  } else if (onSector) {
    // Without an owned prize the sector under the pointer decides, and the prize is both granted
    // and shown here.
    RewardCoins(SectorPrize(sector));
  }
  if (!onSector) return;
  // The winning prize jumps out of the wheel for a moment.
  if (tc::GameObject* won = Circle ? Circle->transform().find("Sector" + std::to_string(sector)) : nullptr) {
    // The popup may be closed before the first tween ends, so the callback keeps a Ref it can test
    // instead of a bare pointer.
    tc::Ref<tc::GameObject> ref = won;
    engine().tweens().scaleTo(won, {1.3f, 1.3f, 1}).time(0.2f).ease(tc::Ease::EaseOutQuad).onComplete([ref] {
      if (ref) ref->engine().tweens().scaleTo(ref.get(), tc::Vec3::one()).time(0.35f).ease(tc::Ease::EaseOutBack);
    });
  }
}

// A null icon leaves the previous picture in place. Hiding the delta again is left to
// HideCoinsDelta, which the callers' side starts.
void FortuneWheelManager::showDelta(const std::string& text, const std::shared_ptr<tc::Sprite>& icon) {
  if (DeltaCoinsText) {
    DeltaCoinsText->text = text;
    DeltaCoinsText->gameObject()->setActive(true);
  }
  if (CoinsDeltaImage) {
    if (icon) CoinsDeltaImage->sprite = icon;
    CoinsDeltaImage->gameObject()->setActive(true);
  }
}

// Changes what the player owns and nothing on screen. Both callers wrap it in a tc::Change,
// TurnWheel together with the cost or time of the turn.
void FortuneWheelManager::grantPrize(LUCKY_SPIN_REWARDS award) {
  CoreData* data = CoreData::instance.get();
  if (const int n = CoinsOf(award); n > 0) {
    if (data) data->SavePlayerCoin(data->GetPlayerCoin() + n);  // exactly the prize
    return;
  }
  // The count shown is the count given.
  if (const BOOSTER_TYPE booster = boosterOf(award); booster != BOOSTER_TYPE::NONE)
    R_UI_Booster::SetOwned(booster, R_UI_Booster::Owned(booster) + boosterRewardCount);
}

// Expects the prize to be granted already: the new coin amount is read from the saved balance, and
// the old one is kept so that UpdateCoinsAmount can count between them.
void FortuneWheelManager::showPrize(LUCKY_SPIN_REWARDS award) {
  CoreData* data = CoreData::instance.get();
  if (const int n = CoinsOf(award); n > 0) {
    _previousCoinsAmount = _currentCoinsAmount;
    _currentCoinsAmount = data ? data->GetPlayerCoin() : _currentCoinsAmount + n;
    showDelta("+" + std::to_string(n), awardImage.empty() ? nullptr : awardImage[0]);
    map_ui::sfx(engine(), "CoinPayAudio");
  } else {
    if (boosterOf(award) == BOOSTER_TYPE::NONE) return;
    const auto icon = static_cast<size_t>(award) - 3;  // awardImage[1] .. [8]
    showDelta("+" + std::to_string(boosterRewardCount), icon < awardImage.size() ? awardImage[icon] : nullptr);
    map_ui::sfx(engine(), "CoinPayAudio");
  }
  if (Reveal) {
    // The reveal updates the counters itself once the flying prize has landed, so the direct way
    // below must be skipped or the numbers would change too early.
    startCoroutine(revealPrize(award));
    return;
  }
  // No reveal to fly from: the counters show the prize at once.
  if (CoinsOf(award) > 0) {
    if (countCoins_) stopCoroutine(countCoins_);
    countCoins_ = startCoroutine(UpdateCoinsAmount());
  }
  refreshMapCoins();
}

// Shows the panel, lets the prize fly to its counter and puts the panel away, waiting between the
// steps. revealing_ is held from start to end, so no spin can begin meanwhile. The prize was
// granted beforehand, so closing the popup midway does not lose it.
tc::Task FortuneWheelManager::revealPrize(LUCKY_SPIN_REWARDS award) {
  tc::Engine& e = engine();
  revealing_ = true;
  ShowTurnButtons();
  const bool coins = CoinsOf(award) > 0;
  const BOOSTER_TYPE booster = boosterOf(award);
  const auto icon = coins ? size_t{0} : static_cast<size_t>(award) - 3;
  const std::shared_ptr<tc::Sprite> sprite = icon < awardImage.size() ? awardImage[icon] : nullptr;
  if (RevealIcon && sprite) RevealIcon->sprite = sprite;
  if (RevealText) RevealText->text = PrizeText(award);
  // The stock already includes the prize, so the count before it is worked out backwards: with 5
  // owned and a count of 2 the text first reads 3, and 5 after the flight.
  const int owned = coins ? 0 : R_UI_Booster::Owned(booster);
  if (RevealOwned) RevealOwned->text = coins ? "" : "You have " + std::to_string(owned - boosterRewardCount);
  // Seen whole before anything full-screen may come.
  auto* seen = Reveal->addComponent<RewardShowing>();
  Reveal->setActive(true);
  Reveal->transform().setLocalScale(tc::Vec3::zero());
  e.tweens().scaleTo(Reveal.get(), tc::Vec3::one()).time(0.3f).ease(tc::Ease::EaseOutBack);
  co_await tc::wait::seconds(kRevealSeconds);

  // The prize flies to where it is kept: the coin counter, or the player's stock of the booster.
  tc::GameObject* target = coins ? CoinsTarget.get() : (RevealOwned ? RevealOwned->gameObject() : nullptr);
  if (RevealIcon && target) {
    // A copy makes the flight, so the panel's own icon keeps its place and size for the next
    // reveal. The copy is destroyed after the same time the flight takes.
    tc::GameObject* fly = e.createObject("FlyingPrize", gameObject());
    auto* rect = fly->addComponent<tc::UIRect>();
    rect->size = RevealIcon->rect().size;
    auto* img = fly->addComponent<tc::Image>();
    img->sprite = sprite;
    img->raycastTarget = false;
    fly->transform().setPosition(RevealIcon->transform().position());
    e.tweens().moveTo(fly, target->transform().position()).time(kFlightSeconds).ease(tc::Ease::EaseInQuad);
    e.tweens().scaleTo(fly, {0.45f, 0.45f, 1}).time(kFlightSeconds).ease(tc::Ease::EaseInQuad);
    e.destroy(fly, kFlightSeconds);
    // Hidden while the copy flies, so the prize seems to leave the panel. It is shown again once
    // the panel is gone.
    if (RevealIcon) RevealIcon->gameObject()->setActive(false);
    co_await tc::wait::seconds(kFlightSeconds);
  }
  if (coins) {
    if (countCoins_) stopCoroutine(countCoins_);
    countCoins_ = startCoroutine(UpdateCoinsAmount());
  } else if (RevealOwned) {
    RevealOwned->text = "You have " + std::to_string(owned);
  }
  refreshMapCoins();
  co_await tc::wait::seconds(0.9f);
  e.tweens().scaleTo(Reveal.get(), tc::Vec3::zero()).time(0.2f).ease(tc::Ease::EaseInQuad);
  // As long as the shrinking above; a shorter wait would cut it off.
  co_await tc::wait::seconds(0.2f);
  Reveal->setActive(false);
  if (RevealIcon) RevealIcon->gameObject()->setActive(true);
  e.destroy(seen);
  revealing_ = false;
  ShowTurnButtons();
}

// Serves a stop without an owned prize. The Change ends with the inner block, before showPrize
// reads the new balance.
void FortuneWheelManager::RewardCoins(LUCKY_SPIN_REWARDS award) {
  {
    tc::Change change("lucky spin prize");
    grantPrize(award);
  }
  showPrize(award);
}

tc::Task FortuneWheelManager::HideCoinsDelta() {
  co_await tc::wait::seconds(1);
  if (DeltaCoinsText) DeltaCoinsText->gameObject()->setActive(false);
  if (CoinsDeltaImage) CoinsDeltaImage->gameObject()->setActive(false);
  // Zero says that no hide is pending, so later callers do not try to stop a coroutine that has
  // already ended.
  hideDelta_ = 0;
}

tc::Task FortuneWheelManager::UpdateCoinsAmount() {
  const float duration = 0.5f;
  // The factor 2 below is one over the duration and has to change with it. Counting from 100 to
  // 80, the text reads 90 after 0.25 seconds.
  for (float elapsed = 0; elapsed < duration; elapsed += engine().time().deltaTime) {
    const float v = tc::lerpf(static_cast<float>(_previousCoinsAmount), static_cast<float>(_currentCoinsAmount),
                              std::min(1.f, 2 * elapsed));
    if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(static_cast<int>(v));
    co_await tc::wait::nextFrame();
  }
  // The loop cuts fractions and may end just short of the target, so the exact amount is written
  // last. Equal amounts also mean that nothing is left to count.
  _previousCoinsAmount = _currentCoinsAmount;
  if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(_currentCoinsAmount);
  countCoins_ = 0;
}

// Does nothing where no map scene exists.
void FortuneWheelManager::refreshMapCoins() {
  if (MapScene::Instance) MapScene::Instance->UpdateCoinAmountLabel();
}

void FortuneWheelManager::ButtonClickAudio() { map_ui::sfx(engine(), "ButtonClickAudio"); }

void FortuneWheelManager::onDestroy() {
  // A reveal cut short by closing: the map's counter shows what the player has.
  refreshMapCoins();
}

// Refused while the wheel turns, but allowed during the reveal, when the prize is already saved.
void FortuneWheelManager::CloseButtonClick() {
  if (_isStarted) return;  // the prize is given where the wheel stops
  ButtonClickAudio();
  // A wheel that is not inside a Popup has nothing to close it, so its object is destroyed
  // directly.
  if (auto* p = gameObject()->getComponent<Popup>())
    p->Close();
  else
    engine().destroy(gameObject());
}
