#include "n_daily_login.h"

#include <algorithm>

#include "configuration.h"
#include "core_kit/transition.h"
#include "date_time.h"
#include "map_scene.h"
#include "map_ui.h"
#include "n_daily_login_popup.h"
#include "n_day_login.h"
#include "n_popup.h"
#include "n_timer_counter.h"
#include "popup.h"
#include "settings_codec.h"
#include "settings_keys.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/log.h"

tc::Ref<NDailyLogin> NDailyLogin::Instance;

namespace {
constexpr tc::Color kUsable = tc::Color::white();
constexpr tc::Color kUnusable = tc::Color::rgba8(150, 150, 150);
// Long enough for the last coin of the shower to land.
constexpr float kShowerSeconds = 1.6f;
constexpr const char* kLevelPopupName = "LevelPopup(Clone)";
}  // namespace

void NDailyLogin::awake() {
  if (Instance && Instance.get() != this && &Instance->engine() == &engine()) return;
  Instance = this;
  ownsInstance_ = true;
  ClaimTimeOut();
}

void NDailyLogin::onDestroy() {
  if (ownsInstance_ && Instance.get() == this) Instance.reset();
}

int NDailyLogin::StoredDay() const {
  return std::clamp(engine().settings().getInt(SettingsKeys::dayLogin, 1), 1, NDayLogin::kLastDay);
}

void NDailyLogin::ClaimTimeOut() {
  // A deadline that is no packed time reads as the year 1 (logged): the streak starts again.
  const auto deadline = progression::getPackedTime(engine().settings(), SettingsKeys::claimTimeOut);
  if (deadline.ticks < progression::nowLocalTicks(engine().clock())) {
    currentDay = 1;
    engine().settings().setInt(SettingsKeys::dayLogin, 1);
  }
}

void NDailyLogin::CreateData() {
  dayLoginDataList.clear();
  for (const auto& box : dayLoginList)
    if (box) AddDataToList(box->amount, box->booster);
}

void NDailyLogin::AddDataToList(int amount, BOOSTER_TYPE booster) { dayLoginDataList.push_back({amount, booster}); }

void NDailyLogin::start() {
  CreateData();
  currentDay = StoredDay();
  if (!timerCounter) {
    tc::logError("NDailyLogin: no countdown");
    return;
  }
  if (!timerCounter->CheckTimerRun()) {
    ShowPopupWhenFree();
  } else {
    HidePopup();
    timerCounter->callBack = [this] { ShowPopupWhenFree(); };
  }
}

void NDailyLogin::update() {
  // A level's start popup always wins: the offer steps aside and waits on the map button.
  if (popup && popup->IsShown() && findOpenPopup(engine(), kLevelPopupName)) HidePopup();
  if (!notic) return;
  const bool counting = isShowNotic && timerCounter && timerCounter->Running();
  notic->text = counting ? "Return in " + timerCounter->timer + " to claim your reward" : "";
}

bool NDailyLogin::RewardDue() const { return timerCounter && !timerCounter->Running(); }

bool NDailyLogin::RewardDueNow(tc::Engine& e) {
  return progression::getPackedTime(e.settings(), kTimerKey).ticks <= progression::nowLocalTicks(e.clock());
}

bool NDailyLogin::Claimable() const { return button && button->interactable && RewardDue(); }

void NDailyLogin::setClaimable(bool on) {
  if (!button) return;
  button->interactable = on;
  if (auto* img = button->gameObject()->getComponent<tc::Image>()) img->color = on ? kUsable : kUnusable;
  if (auto* label = button->gameObject()->transform().find("Label"))
    if (auto* text = label->getComponent<tc::Text>()) text->text = on ? "Claim" : "Claimed";
}

void NDailyLogin::ShowPopup() {
  cancelPendingShow();
  // The streak's deadline may have passed while the game was running.
  ClaimTimeOut();
  currentDay = StoredDay();
  isShowNotic = false;
  // Only an offer that is due can be claimed, whoever asks for the popup.
  setClaimable(RewardDue());
  // A popup still open when the countdown ends turns into the new offer where it stands.
  if (popup && !popup->IsShown()) popup->Show();
  CheckClaim();
}

void NDailyLogin::HidePopup() {
  setClaimable(false);
  isShowNotic = true;
  if (popup) popup->Hide();
}

void NDailyLogin::OpenFromMap() {
  map_ui::sfx(engine(), "ButtonClickAudio");
  if (RewardDue()) {
    ShowPopup();
    return;
  }
  cancelPendingShow();
  if (popup) popup->Show();
  CheckClaim();
  setClaimable(false);
  isShowNotic = true;
}

void NDailyLogin::CheckClaim() {
  for (const auto& box : dayLoginList)
    if (box) box->CheckClaim();
}

void NDailyLogin::SetCurrentDay(std::shared_ptr<tc::Sprite> sprite, int amount) {
  if (t_amount) t_amount->text = " x " + std::to_string(amount);
  if (currentImage && sprite) {
    currentImage->sprite = std::move(sprite);
    currentImage->color = tc::Color::white();  // the day's own picture, not the stand-in's tint
    // Its own size, but never larger than the strip it stands in (the day-5 chest is bigger).
    const tc::Vec2 room = currentImage->rect().size;
    currentImage->setNativeSize();
    tc::Vec2& size = currentImage->rect().size;
    if (size.x > 0 && size.y > 0 && room.x > 0 && room.y > 0) {
      const float k = std::min({1.f, room.x / size.x, room.y / size.y});
      size = {size.x * k, size.y * k};
    }
  }
}

void NDailyLogin::Claim() {
  if (!Claimable()) return;
  tc::Engine& e = engine();
  tc::Settings& settings = e.settings();
  const int64_t now = progression::nowLocalTicks(e.clock());
  currentDay = std::min(currentDay, NDayLogin::kLastDay);
  const auto index = static_cast<size_t>(currentDay - 1);
  NDayLogin* box = index < dayLoginList.size() ? dayLoginList[index].get() : nullptr;
  {
    // The reward, the next day, the deadline and the countdown reach the disk together: a
    // crash leaves the day either claimed and paid or neither, never paid twice.
    tc::Change change("daily reward");
    progression::setPackedTime(
        settings, SettingsKeys::claimTimeOut,
        {tc::saturatingAdd(now, kStreakDays * progression::kTicksPerDay), progression::TimeKind::Local});
    timerCounter->StartTimer(
        kCountdownMinutes, [this] { ShowPopupWhenFree(); }, "");
    if (box) box->Save();  // the reward is the player's from this moment
    currentDay = std::min(currentDay + 1, NDayLogin::kLastDay);
    settings.setInt(SettingsKeys::dayLogin, currentDay);
    settings.save();
  }
  if (box) {
    box->AnimationStamp();
    box->AnimationCollectCoin();
  }
  // The next day's box reads "Tomorrow" at once (the claimed one has its stamp coming).
  for (auto& other : dayLoginList)
    if (other && other.get() != box) other->CheckClaim();

  setClaimable(false);
  isShowNotic = true;
  map_ui::sfx(e, "CoinPayAudio");
  startCoroutine(refreshCoinsAfterShower());
}

tc::Task NDailyLogin::refreshCoinsAfterShower() {
  co_await tc::wait::seconds(kShowerSeconds);
  if (MapScene::Instance) MapScene::Instance->UpdateCoinAmountLabel();
}

void NDailyLogin::ResetTimer() {
  if (static_cast<int>(dayLoginDataList.size()) >= currentDay) return;
  engine().settings().setInt(SettingsKeys::dayLogin, 1);
  currentDay = 1;
  CheckClaim();
}

bool NDailyLogin::mapIsFree() const {
  if (Transition::m_canvas) return false;  // the colour fade still covers the map
  if (const Configuration* c = Configuration::instance.get(); c && c->autoPopup > 0 && c->autoPopup <= c->maxLevel)
    return false;  // the map is about to open a level's start popup
  return engine().findObjectsOfType<Popup>().empty();
}

tc::Task NDailyLogin::showWhenFree() {
  co_await tc::wait::seconds(kSettleSeconds);
  co_await tc::wait::until([this] { return mapIsFree(); });
  showPending_ = false;
  if (RewardDue()) ShowPopup();
}

void NDailyLogin::cancelPendingShow() {
  // Shown now: an offer still waiting for the map to be free would only bring it back later.
  if (!showPending_) return;
  stopCoroutine(showRoutine_);
  showPending_ = false;
}

void NDailyLogin::ShowPopupWhenFree() {
  if (showPending_) return;
  showPending_ = true;
  showRoutine_ = startCoroutine(showWhenFree());
}
