#include "map_scene_builder.h"

#include <cmath>
#include <string>

#include "board_scene.h"
#include "configuration.h"
#include "core_data.h"
#include "core_kit/ox_app_start.h"
#include "daily_rewards_builder.h"
#include "life.h"
#include "life_keeper.h"
#include "life_popup.h"
#include "map_art.h"
#include "map_scene.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "r_ui_scroll.h"
#include "r_ui_shop_popup_map.h"
#include "save_notice.h"
#include "tc/components.h"

namespace {

constexpr float kLevelSpacing = 150;   // interface units between two level buttons up the strip
constexpr int kLevelsPerPicture = 10;  // one background picture per ten levels
constexpr float kButtonSize = 124;
constexpr float kWinding = 190;  // how far the road swings left and right

tc::Vec3 levelPosition(int level) {
  const float y =
      R_UIScrollContent::kMargin * 0.5f + kLevelSpacing * 0.5f + kLevelSpacing * static_cast<float>(level - 1);
  return {kWinding * std::sin(static_cast<float>(level - 1) * 0.8f), y, 0};
}

// The last level of the unbroken run of level files from 1.
int lastPlayableLevel(tc::Engine& e, int maxLevel) {
  int n = 0;
  while (n < maxLevel && map_ui::hasLevelFile(e, n + 1)) ++n;
  return n;
}

void buildRoad(tc::GameObject& road, int maxLevel, const MapArt& art) {
  for (int level = 1; level < maxLevel; ++level) {
    const tc::Vec3 a = levelPosition(level), b = levelPosition(level + 1);
    for (int k = 1; k <= 3; ++k) {
      const tc::Vec3 p = tc::Vec3::lerp(a, b, static_cast<float>(k) / 4);
      auto* dot = map_ui::image(road, "Dot", p, {26, 26}, art.roadDot, tc::Color::rgba8(255, 250, 235));
      dot->raycastTarget = false;
    }
  }
}

R_UILevel* buildLevelButton(tc::GameObject& levels, int level, const MapArt& art, PopupOpener* opener) {
  tc::Image* bg = map_ui::image(levels, "Level " + std::to_string(level), levelPosition(level),
                                {kButtonSize, kButtonSize}, art.levelLocked, tc::Color::rgba8(150, 156, 178));
  tc::GameObject& go = *bg->gameObject();
  auto* b = go.addComponent<R_UILevel>();
  b->background = bg;
  b->number = map_ui::titleText(go, "Number", {0, 4, 0}, {kButtonSize, kButtonSize}, 50, "");
  b->openedBackgroundSprite = art.levelOpened;
  b->currentBackgroundSprite = art.levelCurrent;
  b->lockedBackgroundSprite = art.levelLocked;
  b->starGoldSprite = art.starFull;
  b->starGreySprite = art.starEmpty;
  const tc::Vec3 starAt[3] = {{-42, -58, 0}, {0, -68, 0}, {42, -58, 0}};
  tc::Image* stars[3];
  for (int k = 0; k < 3; ++k) {
    stars[k] = map_ui::image(go, "Star" + std::to_string(k + 1), starAt[k], {48, 48}, b->starGreySprite,
                             tc::Color::rgba8(200, 190, 170));
    stars[k]->raycastTarget = false;
    stars[k]->gameObject()->setActive(false);  // shown once the level is won
  }
  b->star1 = stars[0];
  b->star2 = stars[1];
  b->star3 = stars[2];
  b->button = go.addComponent<tc::Button>();
  b->button->addListener([b] { b->LevelClick(); });
  b->levelPopup = opener;
  return b;
}

tc::GameObject* pill(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size) {
  tc::Image* img = map_ui::image(parent, name, at, size, nullptr, map_ui::kPillFill);
  return img->gameObject();
}

}  // namespace

void prepareMapScene() { startDrawingMapArt(); }

void ensureProgressionManagers(tc::Engine& engine) {
  ensureBoardManagers(engine);
  SaveNotice::ensure(engine);
  if (!CoreData::instance) engine.createObject("CoreData")->addComponent<CoreData>();
  if (!LifeState::Find(engine)) {
    auto* keeper = engine.createObject("Lives")->addComponent<LifeKeeper>();
    if (Configuration* c = Configuration::instance.get()) {
      keeper->maxLife = c->lives.maxLife;
      keeper->life = c->lives.maxLife;
      keeper->lifeRecoveryHour = c->lives.lifeRecoveryHour;
      keeper->lifeRecoveryMinute = c->lives.lifeRecoveryMinute;
      keeper->lifeRecoverySecond = c->lives.lifeRecoverySecond;
      keeper->recoveryCostPerLife = c->lives.recoveryCostPerLife;
    }
  }
}

void buildMapScene(tc::Engine& e) {
  ensureProgressionManagers(e);
  const MapArt art = mapArt(e);
  const int maxLevel = Configuration::instance ? Configuration::instance->maxLevel : 100;

  // The first scene of a run brings the core kit up; on later visits it only refills the pool.
  e.createObject("AppStart")->addComponent<OxAppStart>();

  tc::GameObject* cam = e.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<tc::Camera>();
  camera->orthographicSize = 6.4f;
  camera->backgroundColor = tc::Color::rgba8(96, 186, 90);

  tc::GameObject* canvas = e.createObject("Canvas");
  canvas->addComponent<tc::Canvas>();

  // The controller's object comes first so the buttons can share its popup openers.
  tc::GameObject* mapGo = e.createObject("MapScene");
  PopupOpener* levelPopup = addPopupOpener(*mapGo, R_UI_Level::resourcePath);
  PopupOpener* shopPopup = addPopupOpener(*mapGo, R_UIShopPopupMap::resourcePath);
  PopupOpener* lifePopup = addPopupOpener(*mapGo, LifePopup::resourcePath);
  PopupOpener* quitPopup = addPopupOpener(*mapGo, MapScene::kQuitPopupPath);

  // The scroll area: a strip of pictures with the road and the level buttons on it.
  tc::GameObject* view = map_ui::element(*canvas, "ScrollView", {0, 0, 0}, R_UIScrollViewport::kSize);
  view->addComponent<R_UIScrollViewport>();
  auto* scroll = view->addComponent<tc::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  tc::GameObject* strip = map_ui::element(*view, "ScrollContent", {0, 0, 0}, {720, 1000});
  strip->getComponent<tc::UIRect>()->pivot = {0.5f, 0};
  auto* content = strip->addComponent<R_UIScrollContent>();
  scroll->content = strip;

  const int pictures = (maxLevel + kLevelsPerPicture - 1) / kLevelsPerPicture;
  const float pictureH = kLevelSpacing * kLevelsPerPicture;
  for (int k = 0; k < pictures; ++k) {
    const float y = R_UIScrollContent::kMargin * 0.5f + pictureH * (static_cast<float>(k) + 0.5f);
    auto sprite = art.backgrounds.empty() ? nullptr : art.backgrounds[static_cast<size_t>(k) % art.backgrounds.size()];
    tc::Image* img = map_ui::image(*strip, "Background " + std::to_string(k + 1), {0, y, 0},
                                   {R_UIScrollContent::kWidth, pictureH + 2}, sprite, tc::Color::rgba8(120, 200, 110));
    content->images.emplace_back(img);
  }
  // The strip's margins below the first and above the last picture.
  const float margin = R_UIScrollContent::kMargin * 0.5f;
  map_ui::image(*strip, "Margin Bottom", {0, margin * 0.5f, 0}, {720, margin + 2}, nullptr,
                tc::Color::rgba8(96, 186, 90));
  map_ui::image(*strip, "Margin Top", {0, margin * 1.5f + pictureH * static_cast<float>(pictures), 0},
                {720, margin + 2}, nullptr, tc::Color::rgba8(150, 220, 120));

  const int playable = lastPlayableLevel(e, maxLevel);
  if (playable < maxLevel) {
    const tc::Vec3 a = levelPosition(playable), b = levelPosition(playable + 1);
    const tc::Vec3 at{a.x > 0 ? -150.f : 150.f, (a.y + b.y) * 0.5f + 10, 0};
    map_ui::panel(*strip, "ComingSoon", at, {300, 110}, "UI/panel", tc::Color::rgba8(255, 244, 224));
    map_ui::text(*strip, "ComingSoonText", at, {270, 100}, 30, map_ui::kInk, true, "More levels\ncoming soon!");
  }

  tc::GameObject* levels = map_ui::element(*strip, "Levels", {0, 0, 0}, {10, 10});
  tc::GameObject* road = map_ui::element(*levels, "Road", {0, 0, 0}, {10, 10});
  buildRoad(*road, maxLevel, art);
  for (int level = 1; level <= maxLevel; ++level) buildLevelButton(*levels, level, art, levelPopup);

  // The current-level pointer with the player's picture; placed by the current level's button.
  tc::Image* pin =
      map_ui::image(*strip, "TargetPointer", {0, -4000, 0}, {96, 120}, art.pointer, tc::Color::rgba8(240, 70, 110));
  pin->raycastTarget = false;
  tc::Image* avatar = map_ui::image(*pin->gameObject(), "Avatar", {0, 15, 0}, {58, 58}, art.avatar, tc::Color::white());
  avatar->raycastTarget = false;

  // The top bar: coins, lives and stars.
  tc::GameObject* top = map_ui::anchoredElement(*canvas, "TopBar", {0.5f, 1}, {0, -62}, {720, 124});
  top->addComponent<tc::Image>()->color = tc::Color::rgba8(40, 30, 80, 110);
  tc::GameObject* coins = pill(*top, "Coins", {-242, 0, 0}, {200, 74});
  auto* mapScene = mapGo->addComponent<MapScene>();
  coins->addComponent<tc::Button>()->addListener([mapScene] {
    mapScene->ButtonClickAudio();
    mapScene->CoinButtonClick();
  });
  map_ui::image(*coins, "CoinIcon", {-90, 0, 0}, {78, 78}, map_ui::uiSprite(e, "UI/coin"),
                tc::Color::rgba8(255, 200, 40));
  tc::Text* coinText = map_ui::titleText(*coins, "CoinText", {0, 2, 0}, {110, 70}, 38, "0");
  map_ui::image(*coins, "Plus", {80, 0, 0}, {50, 50}, art.plus, tc::Color::rgba8(255, 150, 40));

  tc::GameObject* lifeBar = pill(*top, "LifeBar", {0, 0, 0}, {200, 74});
  auto* life = lifeBar->addComponent<Life>();
  lifeBar->addComponent<tc::Button>()->addListener([mapScene] {
    mapScene->ButtonClickAudio();
    mapScene->LifeButtonClick();
  });
  tc::Image* heart = map_ui::image(*lifeBar, "Heart", {-78, 0, 0}, {84, 84}, map_ui::uiSprite(e, "UI/heart"),
                                   tc::Color::rgba8(240, 70, 90));
  life->lifeText = map_ui::titleText(*heart->gameObject(), "LifeText", {0, 2, 0}, {80, 80}, 36, "");
  life->timerText = map_ui::titleText(*lifeBar, "TimerText", {28, 2, 0}, {140, 70}, 34, "");

  tc::GameObject* starsPill = pill(*top, "Stars", {242, 0, 0}, {200, 74});
  map_ui::image(*starsPill, "StarIcon", {-84, 2, 0}, {82, 82}, art.starFull, tc::Color::rgba8(255, 200, 40));
  tc::Text* starText = map_ui::titleText(*starsPill, "StarText", {20, 2, 0}, {140, 70}, 34, "0/3");

  tc::GameObject* find = map_ui::anchoredElement(*canvas, "FoundTarget", {1, 0}, {-78, 86}, {104, 104});
  find->addComponent<tc::Image>()->sprite = art.search;
  find->addComponent<tc::Button>()->addListener([mapScene] { mapScene->FoundTargetButtonClick(); });

  mapScene->levelPopup = levelPopup;
  mapScene->shopPopup = shopPopup;
  mapScene->lifePopup = lifePopup;
  mapScene->quitPopup = quitPopup;
  mapScene->coinText = coinText;
  mapScene->starText = starText;
  mapScene->levels = levels;
  mapScene->scrollContent = strip;
  mapScene->_avatar = avatar;
  buildDailyRewards(e, *canvas);
}
