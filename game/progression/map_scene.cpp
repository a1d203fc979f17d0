/*
 * Runs the level map: it places the strip at the right level, shows coins and stars, opens popups
 * and handles the back key. On start the buttons learn their status first, because the strip's
 * position is worked out from them. A request to open a level travels through Configuration's
 * autoPopup, whether it was left by another scene or set here, and one coroutine takes it up,
 * loads the level and opens the popup.
 */
#include "map_scene.h"

#include <algorithm>
#include <cmath>

#include "coin_shop.h"
#include "configuration.h"
#include "core_data.h"
#include "daily_rewards_builder.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "shape_layout.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

tc::Ref<MapScene> MapScene::Instance;

namespace {
constexpr const char* kLevelPopupName = "LevelPopup(Clone)";
constexpr const char* kLifePopupName = "LifePopup(Clone)";

// The index is the level number itself, because child 0 holds the road and level 1 is child 1. Out
// of range gives null.
R_UILevel* buttonAt(tc::GameObject* levels, int index) {
  if (!levels || index < 0 || index >= levels->transform().childCount()) return nullptr;
  return levels->transform().child(index)->getComponent<R_UILevel>();
}
}  // namespace

void MapScene::awake() {
  // A second controller in the same engine leaves the first in charge; one left from a different
  // engine is replaced.
  if (Instance && Instance.get() != this && &Instance->engine() == &engine()) return;
  Instance = this;
  ownsInstance_ = true;
}

void MapScene::onDestroy() {
  if (ownsInstance_ && Instance.get() == this) Instance.reset();
}

// With levels 1 to 3 opened and 3, 2 and 0 stars won, the text is "5/9".
std::string MapScene::StarText(const CoreData& data) {
  const int opened = data.GetOpendedLevel();
  int sum = 0;
  for (int level = 1; level <= opened; ++level) sum += data.GetLevelStar(level);
  return std::to_string(sum) + "/" + std::to_string(3 * opened);
}

void MapScene::start() {
  tc::Engine& e = engine();
  // Without a screen size the default height stays.
  if (e.screenWidth() > 0) canvasHeight = shape_layout::canvasHeight(e);
  if (_avatar) def_Texture = _avatar->sprite;
  UpdateCoinAmountLabel();

  Configuration* config = Configuration::instance.get();
  if (config && config->autoPopup > 0 && config->autoPopup <= config->maxLevel) startCoroutine(OpenLevelPopup());

  if (starText && CoreData::instance) starText->text = StarText(*CoreData::instance);

  // Every button knows its status before the strip is placed by them.
  if (levels)
    for (tc::GameObject* child : levels->transform().children())
      if (auto* b = child->getComponent<R_UILevel>()) b->Setup();
  // Falls back to the current level's button; the level last played, when it has one, wins over
  // it.
  float y = TargetPosition().y;
  const int played = StageLoader::instance ? StageLoader::instance->Stage : 0;
  if (played > 0 && levels && played < levels->transform().childCount())
    y = levels->transform().child(played)->transform().localPosition().y;
  // Puts the button at mid-screen: at height 1280 a button at y 1000 needs the strip at -360.
  SetStripPosition({0, canvasHeight * 0.5f - y, 0});
}

void MapScene::update() {
  tc::Engine& e = engine();
  if (!e.input().backPressed) return;
  // The leaderboard's screens lie over the map and take the back key first.
  for (const char* overlay : {"SignIn", "LeaderboardPopupCanvas"})
    if (tc::GameObject* o = e.find(overlay)) return o->sendMessage("Back");
  // The top-most popup goes first, the way its own close button puts it away.
  const bool startPopupOpen = findOpenPopup(e, kLevelPopupName) != nullptr;
  // Whether the start popup was open is noted beforehand, so the help is hidden only if this press
  // closed that popup.
  if (backToTopPopup(e)) {
    if (startPopupOpen && !findOpenPopup(e, kLevelPopupName))
      if (auto* help = e.find("Help"); help && help->transform().childCount() > 0)
        help->transform().child(0)->setActive(false);
    return;
  }
  if (closeDailyRewards(e)) return;
  // On the bare map the back key asks before the game ends.
  if (quitPopup && quitPopup->OpenPopup()) return;
  // Reached only when there is no quit popup or it did not open.
  e.quit();
}

void MapScene::onMessage(std::string_view m) {
  if (m == "UpdateCoinAmountLabel")
    UpdateCoinAmountLabel();
  else if (m == "CoinButtonClick")
    CoinButtonClick();
  else if (m == "LifeButtonClick")
    LifeButtonClick();
  else if (m == "FoundTargetButtonClick")
    FoundTargetButtonClick();
  else if (m == "ButtonClickAudio")
    ButtonClickAudio();
}

void MapScene::UpdateCoinAmountLabel() {
  if (coinText && CoreData::instance) coinText->text = std::to_string(CoreData::instance->GetPlayerCoin());
}

void MapScene::CoinButtonClick() { openCoinShop(engine()); }

void MapScene::LifeButtonClick() {
  tc::Engine& e = engine();
  if (!lifePopup || findOpenPopup(e, kLifePopupName) || findOpenPopup(e, kCoinShopName)) return;
  lifePopup->OpenPopup();
}

void MapScene::FoundTargetButtonClick() {
  ButtonClickAudio();
  const tc::Vec3 target{0, canvasHeight * 0.5f - TargetPosition().y, 0};
  // The target is capped at 0 just as ScrollContent() does it; otherwise a low level's button
  // would never count as reached.
  const bool there = std::abs(StripPosition().y - std::min(target.y, 0.f)) < 1;
  startCoroutine(ScrollContent(target));
  // The level to play next bounces once it is in view: the answer also when it already was.
  if (!levels) return;
  for (tc::GameObject* child : levels->transform().children())
    if (auto* b = child->getComponent<R_UILevel>(); b && b->status == MAP_LEVEL_STATUS::CURRENT) {
      // Starting again in mid-bounce would take the enlarged scale for the resting one, and the
      // button would stay too big.
      if (engine().tweens().isTweening(child)) break;  // still bouncing from the last press
      const tc::Vec3 rest = child->transform().localScale();
      engine()
          .tweens()
          .value(child, 0, 1,
                 [child, rest](float t) {
                   // The sine rises from 0 to 1 and back, so the button peaks at 1.2 times its
                   // size halfway through.
                   child->transform().setLocalScale(rest * (1 + 0.2f * std::sin(t * 3.14159265f)));
                 })
          .time(0.4f)
          .delay(there ? 0 : 1)
          .ease(tc::Ease::Linear)
          .named("FoundTargetBounce")
          .onComplete([child, rest] { child->transform().setLocalScale(rest); });
      break;
    }
}

void MapScene::ButtonClickAudio() { map_ui::sfx(engine(), "ButtonClickAudio"); }

// Refreshes each button's status on the way, so the answer does not rest on an old one.
tc::Vec3 MapScene::TargetPosition() {
  if (!levels) return {};
  for (tc::GameObject* child : levels->transform().children()) {
    auto* b = child->getComponent<R_UILevel>();
    if (!b) continue;
    b->Setup();
    if (b->status == MAP_LEVEL_STATUS::CURRENT) return child->transform().localPosition();
  }
  return {};
}

tc::Vec3 MapScene::StripPosition() const {
  if (!scrollContent) return {};
  tc::Vec3 p = scrollContent->transform().localPosition();
  return {p.x, p.y + canvasHeight * 0.5f, p.z};
}

// The exact inverse of StripPosition(). Clearing the velocity stops an earlier drag from carrying
// the strip on.
void MapScene::SetStripPosition(tc::Vec3 p) {
  if (!scrollContent) return;
  scrollContent->transform().setLocalPosition({p.x, p.y - canvasHeight * 0.5f, p.z});
  if (tc::GameObject* view = scrollContent->transform().parentObject())
    if (auto* scroll = view->getComponent<tc::ScrollRect>()) scroll->velocity = {};
}

// Takes about one second, whatever the distance, and ends exactly on the target.
tc::Task MapScene::ScrollContent(tc::Vec3 target) {
  if (target.y > 0) target.y = 0;  // the strip never moves above its top
  const tc::Vec3 from = StripPosition();
  float t = 0;
  while (true) {
    co_await tc::wait::nextFixedTick();
    t += engine().time().fixedDeltaTime;
    if (t > 1) break;
    SetStripPosition(tc::Vec3::lerp(from, target, t));
  }
  SetStripPosition(target);
}

void MapScene::OpenStartPopup(int level) {
  Configuration* config = Configuration::instance.get();
  if (!config || level <= 0 || level > config->maxLevel) return;
  // OpenLevelPopup() takes its level from here, not from an argument.
  config->autoPopup = level;
  startCoroutine(OpenLevelPopup());
}

tc::Task MapScene::OpenLevelPopup() {
  co_await tc::wait::seconds(kPopupDelay);
  Configuration* config = Configuration::instance.get();
  StageLoader* stage = StageLoader::instance.get();
  if (!config || !stage) co_return;
  const int level = config->autoPopup;
  // Cleared before the checks below, so a request that fails is not tried again on the next visit.
  config->autoPopup = 0;
  R_UILevel* button = buttonAt(levels.get(), level);
  if (!button || button->status == MAP_LEVEL_STATUS::LOCKED) co_return;  // e.g. the level after the last one
  const int previous = stage->Stage;
  stage->Stage = level;
  if (!stage->LoadLevel(false)) {
    // A failed load must not leave the stage pointing at a level that was never loaded.
    stage->Stage = previous;
    co_return;
  }
  if (levelPopup && !findOpenPopup(engine(), kLevelPopupName)) levelPopup->OpenPopup();
  co_await tc::wait::seconds(kPopupDelay);
  if (auto* help = engine().find("Help")) help->sendMessage("ShowOnMap");
}
