#include "map_scene_builder.h"

#include <algorithm>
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
#include "map_promotions.h"
#include "map_scene.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "r_ui_scroll.h"
#include "r_ui_shop_popup_map.h"
#include "save_notice.h"
#include "shape_layout.h"
#include "tc/components.h"
#include "ui_build.h"

namespace {

constexpr float kLevelSpacing = 150;   // interface units between two level buttons up the strip
constexpr int kLevelsPerPicture = 10;  // one background picture per ten levels
constexpr float kButtonSize = 124;
constexpr float kWinding = 190;  // how far the road swings left and right
constexpr float kTopBarHeight = 124;
constexpr float kClipHeight = 4000;  // reaches past the bottom of any screen

tc::Vec3 levelPosition(int level) {
  const float y =
      R_UIScrollContent::kMargin * 0.5f + kLevelSpacing * 0.5f + kLevelSpacing * static_cast<float>(level - 1);
  return {kWinding * std::sin(static_cast<float>(level - 1) * 0.8f), y, 0};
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
  // Inside the round button's face, so "100" keeps a rim of button around it.
  b->number = ui_build::fit(map_ui::titleText(go, "Number", {0, 4, 0}, {kButtonSize, kButtonSize}, 50, ""),
                            ui_build::Fit::Line, {kButtonSize * 0.17f, kButtonSize * 0.2f});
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

// The toy shelves beside the map on a landscape screen, each filling the width the strip leaves.
class MapSides : public tc::Component {
 public:
  tc::Ref<tc::GameObject> left, right;
  void start() override { lateUpdate(); }
  void lateUpdate() override {
    const bool wide = shape_layout::landscape(engine());
    const float w = std::max((shape_layout::canvasWidth(engine()) - R_UIScrollContent::kWidth) / 2, 0.f);
    for (tc::GameObject* side : {left.get(), right.get()}) {
      if (!side) continue;
      if (side->activeSelf() != wide) side->setActive(wide);
      auto* r = side->getComponent<tc::UIRect>();
      const float x = side == left.get() ? w / 2 : -w / 2;
      if (r && (r->size.x != w || r->anchoredPosition.x != x)) {
        r->size = {w, kSideHeight};
        r->anchoredPosition = {x, 0};
      }
    }
  }
  static constexpr float kSideHeight = 1280;
};

void buildMapSides(tc::GameObject& canvas) {
  tc::Engine& e = canvas.engine();
  auto* sides = canvas.addComponent<MapSides>();
  for (bool isLeft : {true, false}) {
    tc::GameObject* go = map_ui::anchoredElement(canvas, isLeft ? "SideLeft" : "SideRight", {isLeft ? 0.f : 1.f, 0.5f},
                                                 {0, 0}, {10, MapSides::kSideHeight});
    auto* img = go->addComponent<tc::Image>();
    img->sprite = map_ui::uiSprite(e, isLeft ? "Map/side_left" : "Map/side_right");
    if (!img->sprite) img->color = tc::Color::rgba8(185, 122, 69);
    img->raycastTarget = false;
    (isLeft ? sides->left : sides->right) = go;
    go->setActive(false);
  }
}

tc::GameObject* pill(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size) {
  tc::Image* img = map_ui::image(parent, name, at, size, nullptr, map_ui::kPillFill);
  return img->gameObject();
}

}  // namespace

// The map's pictures are made at build time; nothing is drawn ahead of the first frame.
void prepareMapScene() {}

void ensureProgressionManagers(tc::Engine& engine) {
  ensureBoardManagers(engine);
  SaveNotice::ensure(engine);
  MapPromotions::ensure(engine);
  if (!CoreData::instance) engine.createObject("CoreData")->addComponent<CoreData>();
  // The save never opens a level the game does not have.
  if (CoreData::instance) CoreData::instance->SetLastLevel(map_ui::lastLevel(engine));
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
  // The first call of a run reads the lives and catches them up, whichever screen comes first;
  // the marker stays across scene loads.
  constexpr const char* kLivesRead = "LivesRead";
  if (!engine.find(kLivesRead)) {
    engine.dontDestroyOnLoad(engine.createObject(kLivesRead));
    Life::CatchUpAtStart(engine);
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
  buildMapSides(*canvas);

  // The controller's object comes first so the buttons can share its popup openers.
  tc::GameObject* mapGo = e.createObject("MapScene");
  PopupOpener* levelPopup = addPopupOpener(*mapGo, R_UI_Level::resourcePath);
  PopupOpener* shopPopup = addPopupOpener(*mapGo, R_UIShopPopupMap::resourcePath);
  PopupOpener* lifePopup = addPopupOpener(*mapGo, LifePopup::resourcePath);
  PopupOpener* quitPopup = addPopupOpener(*mapGo, MapScene::kQuitPopupPath);

  // The scroll area: a strip of pictures with the road and the level buttons on it. It is drawn
  // only below the top bar, so no button shows through the bar.
  const float canvasH = shape_layout::canvasHeight(e);
  const float clipY = canvasH * 0.5f - kTopBarHeight - kClipHeight * 0.5f;
  tc::GameObject* clip = map_ui::element(*canvas, "MapClip", {0, clipY, 0}, {R_UIScrollContent::kWidth, kClipHeight});
  clip->addComponent<tc::ScrollRect>()->vertical = false;  // a clip only: it has no content to move
  // The view stays centred on the screen, as the map's scrolling reckons with.
  tc::GameObject* view = map_ui::element(*clip, "ScrollView", {0, -clipY, 0}, R_UIScrollViewport::kSize);
  view->addComponent<R_UIScrollViewport>();
  auto* scroll = view->addComponent<tc::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  scroll->clip = false;
  tc::GameObject* strip = map_ui::element(*view, "ScrollContent", {0, 0, 0}, {720, 1000});
  strip->getComponent<tc::UIRect>()->pivot = {0.5f, 0};
  auto* content = strip->addComponent<R_UIScrollContent>();
  scroll->content = strip;

  const int pictures = (maxLevel + kLevelsPerPicture - 1) / kLevelsPerPicture;
  const float pictureH = kLevelSpacing * kLevelsPerPicture;
  auto cycled = [](const std::vector<std::shared_ptr<tc::Sprite>>& list, int k) {
    return list.empty() ? nullptr : list[static_cast<size_t>(k) % list.size()];
  };
  for (int k = 0; k < pictures; ++k) {
    const float y = R_UIScrollContent::kMargin * 0.5f + pictureH * (static_cast<float>(k) + 0.5f);
    tc::Image* img = map_ui::image(*strip, "Background " + std::to_string(k + 1), {0, y, 0},
                                   {R_UIScrollContent::kWidth, pictureH + 2}, cycled(art.backgrounds, k),
                                   tc::Color::rgba8(120, 200, 110));
    content->images.emplace_back(img);
  }
  // Below the first picture a meadow, reaching past the strip's end for a drag beyond it; above
  // the last one a sky, where the map says more levels are coming.
  const float margin = R_UIScrollContent::kMargin * 0.5f;
  constexpr float kGroundBelow = 320;
  map_ui::image(*strip, "Margin Bottom", {0, (margin - kGroundBelow) * 0.5f, 0}, {720, margin + kGroundBelow + 2},
                art.ground, tc::Color::rgba8(96, 186, 90));
  const float topH = margin + R_UIScrollContent::kEndSpace;
  map_ui::image(*strip, "Margin Top", {0, margin + pictureH * static_cast<float>(pictures) + topH * 0.5f - 1, 0},
                {720, topH + 2}, cycled(art.skies, pictures), tc::Color::rgba8(196, 232, 255));

  const int last = std::min(map_ui::lastLevel(e), maxLevel);
  {
    const tc::Vec3 a = levelPosition(std::max(last, 1)), b = levelPosition(std::max(last, 1) + 1);
    // Above the last level in the sky at the map's end; among the locked buttons beside the
    // road when the map has more buttons than levels.
    const tc::Vec3 at = last >= maxLevel ? tc::Vec3{150, a.y + 200, 0}  // clear of the Daily and Spin buttons
                                         : tc::Vec3{a.x > 0 ? -150.f : 150.f, (a.y + b.y) * 0.5f + 10, 0};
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

  // The top bar: coins, lives and stars, over the map's upper edge.
  tc::GameObject* top = map_ui::anchoredElement(*canvas, "TopBar", {0.5f, 1}, {0, -kTopBarHeight * 0.5f},
                                                {R_UIScrollContent::kWidth, kTopBarHeight});
  top->addComponent<tc::Image>()->color = tc::Color::rgba8(54, 36, 104);
  // The backing's lower rows are a soft shadow that falls on the map.
  tc::Image* backing =
      map_ui::image(*top, "Backing", {0, -kTopBarHeight * 0.08f, 0}, {R_UIScrollContent::kWidth, kTopBarHeight * 1.16f},
                    art.topBar, tc::Color::rgba8(54, 36, 104));
  backing->raycastTarget = false;
  // Three pills across the bar, the outer two wide enough for a 5-digit count and "275/300" at a
  // size still read at a glance on a small phone.
  tc::GameObject* coins = pill(*top, "Coins", {-229, 0, 0}, {246, 74});
  auto* mapScene = mapGo->addComponent<MapScene>();
  coins->addComponent<tc::Button>()->addListener([mapScene] {
    mapScene->ButtonClickAudio();
    mapScene->CoinButtonClick();
  });
  map_ui::image(*coins, "CoinIcon", {-88, 0, 0}, {68, 68}, map_ui::uiSprite(e, "UI/coin"),
                tc::Color::rgba8(255, 200, 40));
  tc::Text* coinText = map_ui::titleText(*coins, "CoinText", {12, 2, 0}, {124, 64}, 34, "0");
  map_ui::image(*coins, "Plus", {99, 0, 0}, {44, 44}, art.plus, tc::Color::rgba8(255, 150, 40));

  tc::GameObject* lifeBar = pill(*top, "LifeBar", {0, 0, 0}, {188, 74});
  auto* life = lifeBar->addComponent<Life>();
  lifeBar->addComponent<tc::Button>()->addListener([mapScene] {
    mapScene->ButtonClickAudio();
    mapScene->LifeButtonClick();
  });
  tc::Image* heart = map_ui::image(*lifeBar, "Heart", {-64, 0, 0}, {84, 84}, map_ui::uiSprite(e, "UI/heart"),
                                   tc::Color::rgba8(240, 70, 90));
  life->heart = heart;
  life->fullHeartSprite = heart->sprite;
  life->emptyHeartSprite = art.heartEmpty;
  life->lifeText = map_ui::titleText(*heart->gameObject(), "LifeText", {0, 2, 0}, {80, 80}, 36, "");
  life->timerText = map_ui::titleText(*lifeBar, "TimerText", {32, 2, 0}, {116, 70}, 34, "");

  tc::GameObject* starsPill = pill(*top, "Stars", {229, 0, 0}, {246, 74});
  map_ui::image(*starsPill, "StarIcon", {-86, 2, 0}, {76, 76}, art.starFull, tc::Color::rgba8(255, 200, 40));
  tc::Text* starText = map_ui::titleText(*starsPill, "StarText", {36, 2, 0}, {166, 70}, 34, "0/3");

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
