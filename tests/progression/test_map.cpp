#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configuration.h"
#include "core_data.h"
#include "core_kit/core_kit_prefabs.h"
#include "data_keys.h"
#include "date_time.h"
#include "item_grid.h"
#include "life.h"
#include "life_popup.h"
#include "life_state.h"
#include "map_scene.h"
#include "map_scene_builder.h"
#include "n_daily_login.h"
#include "popup.h"
#include "r_ui_booster.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "r_ui_scroll.h"
#include "r_ui_shop_popup_map.h"
#include "settings_codec.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "temp_dir.h"
#include "zone_guard.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// Records the operations other screens receive by name (the sound manager).
class MessageLog : public tc::Component {
 public:
  std::vector<std::string> messages;
  void onMessage(std::string_view m) override { messages.emplace_back(m); }
  int count(const std::string& m) const { return static_cast<int>(std::count(messages.begin(), messages.end(), m)); }
};

// Stands in for the level: a scene whose only object says it was loaded.
void buildStubPlay(tc::Engine& e) { e.createObject("PlayMarker"); }

// A player's device with the map scene registered; `prepare` sets the player's data (and the
// configuration) before the map opens.
struct MapWorld {
  ZoneGuard zone{"UTC-1"};
  TempDir dir;
  std::unique_ptr<tc::Engine> engine;
  MessageLog* sound = nullptr;

  explicit MapWorld(const std::function<void(tc::Engine&)>& prepare = nullptr, bool open = true,
                    std::filesystem::path resources = TC_MAP_RESOURCES) {
    tc::EngineConfig cfg;
    cfg.dataDir = dir.path;
    cfg.resourceRoots = {std::move(resources)};
    engine = std::make_unique<tc::Engine>(std::move(cfg));
    engine->clock().pin(1'797'000'000'000);
    registerCoreKitPrefabs(*engine);
    registerMapPrefabs(*engine);
    engine->registerScene(kMapSceneName, buildMapScene);
    engine->registerScene("Play", buildStubPlay);
    ensureProgressionManagers(*engine);
    // The sound manager takes each sound's operation name as a message; the log sits beside it.
    tc::GameObject* sfx = engine->find("SFXManager");
    if (!sfx) {
      sfx = engine->createObject("SFXManager");
      engine->dontDestroyOnLoad(sfx);
    }
    sound = sfx->addComponent<MessageLog>();
    if (prepare) prepare(*engine);
    if (open) openMap();
  }
  void openMap() {
    engine->loadSceneNow(kMapSceneName);
    engine->frame(kFrame);
  }
  void run(float seconds) { engine->runFor(seconds, kFrame); }

  MapScene& map() const { return *MapScene::Instance; }
  R_UILevel& button(int level) const { return *map().levels->transform().child(level)->getComponent<R_UILevel>(); }
  template <class T>
  T* openPopup(const std::string& instance) const {
    Popup* p = findOpenPopup(*engine, instance);
    return p ? p->gameObject()->getComponent<T>() : nullptr;
  }
  // Opens a level's start popup the way a tap on its button does and lets it start.
  R_UI_Level* startPopup(int level) {
    button(level).LevelClick();
    engine->frame(kFrame);
    return openPopup<R_UI_Level>(R_UI_Level::instanceName);
  }
  LifeState& lives() const { return *LifeState::Find(*engine); }
  Configuration& config() const { return *Configuration::instance; }
  CoreData& data() const { return *CoreData::instance; }
};

bool shown(const tc::Ref<tc::Image>& img) { return img && img->gameObject()->activeSelf(); }
bool shown(const tc::Ref<tc::GameObject>& go) { return go && go->activeSelf(); }

// --- level buttons, stars and the strip

TEST(MapScene, LevelButtonsShowStatusAndStarsFromThePlayersProgress) {
  struct Case {
    const char* name;
    int maxLevel;
    int opened;
    std::vector<std::pair<int, int>> stars;  // level, stars won
    // Stars painted on levels 1..4 as 'g'old / 'e'mpty, "" when hidden.
    std::vector<std::string> painted;
    const char* starText;
  };
  using S = MAP_LEVEL_STATUS;
  const Case cases[] = {
      {"new player", 100, 1, {}, {"", "", "", ""}, "0/3"},
      {"three stars on 1 and 2", 100, 3, {{1, 3}, {2, 3}}, {"ggg", "ggg", "", ""}, "6/9"},
      {"one, two and no stars; a record above the opened level is not counted",
       100,
       4,
       {{1, 1}, {2, 2}, {3, 0}, {6, 3}},
       {"gee", "gge", "", ""},
       "3/12"},
      {"the last level shows its stars while current", 4, 4, {{4, 2}, {1, 1}}, {"gee", "", "", "gge"}, "3/12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapWorld w([&](tc::Engine&) {
      Configuration::instance->maxLevel = c.maxLevel;
      CoreData::instance->SaveOpendedLevel(c.opened);
      for (auto [level, stars] : c.stars) CoreData::instance->SaveLevelStatistics(level, 1000, stars);
    });
    for (size_t k = 0; k < c.painted.size(); ++k) {
      const int level = static_cast<int>(k) + 1;
      R_UILevel& b = w.button(level);
      SCOPED_TRACE("level " + std::to_string(level));
      EXPECT_EQ(b.level, level);
      EXPECT_EQ(b.number->text, std::to_string(level));
      const MAP_LEVEL_STATUS want = level < c.opened ? S::OPENED : level == c.opened ? S::CURRENT : S::LOCKED;
      EXPECT_EQ(b.status, want);
      const auto& bg = b.background->sprite;
      EXPECT_EQ(bg, want == S::OPENED    ? b.openedBackgroundSprite
                    : want == S::CURRENT ? b.currentBackgroundSprite
                                         : b.lockedBackgroundSprite);
      std::string painted;
      for (auto* star : {&b.star1, &b.star2, &b.star3})
        if (shown(*star)) painted += (*star)->sprite == b.starGoldSprite ? 'g' : 'e';
      EXPECT_EQ(painted, c.painted[k]);
    }
    EXPECT_EQ(w.map().starText->text, c.starText);
    // The pointer stands beside the current button, away from the next one, and bounces.
    R_UILevel& current = w.button(c.opened);
    tc::GameObject* pointer = w.engine->find("TargetPointer");
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->transform().parentObject(), w.map().levels.get());
    const tc::Vec3 d = pointer->transform().localPosition() - current.transform().localPosition();
    EXPECT_NEAR(std::abs(d.x), R_UILevel::kPointerSide.x, 1e-3);
    EXPECT_NEAR(d.y, R_UILevel::kPointerSide.y, 1);  // the bounce has just begun
    if (c.opened < c.maxLevel) {
      const float towardNext =
          w.button(c.opened + 1).transform().localPosition().x - current.transform().localPosition().x;
      EXPECT_LT(d.x * towardNext, 0) << "the pin stands on the side away from the next level";
    }
    EXPECT_TRUE(w.engine->tweens().isTweening(pointer));
  }
}

// A game whose level files stop at level 10, and a save that already opened level 11 (as a win on
// the last level used to): the map ends at level 10, current, with its pin and stars.
TEST(MapScene, TheMapEndsAtTheLastLevelFileAndASaveNeverOpensOneBeyond) {
  TempDir shipped;
  const std::filesystem::path from = std::filesystem::path(TC_MAP_RESOURCES) / "Levels";
  std::filesystem::create_directories(shipped.path / "Levels");
  for (const char* name : {"tileset.json", "tunables.json"})
    std::filesystem::copy(from / name, shipped.path / "Levels" / name);
  for (int level = 1; level <= 10; ++level) {
    const std::string name = std::to_string(level) + ".json";
    std::filesystem::copy(from / name, shipped.path / "Levels" / name);
  }
  MapWorld w(
      [](tc::Engine&) {
        for (int level = 1; level <= 10; ++level)
          CoreData::instance->SaveLevelStatistics(level, 900, level == 4 ? 2 : 3);
        CoreData::instance->SaveOpendedLevel(11);
      },
      true, shipped.path);
  EXPECT_EQ(CoreData::instance->GetOpendedLevel(), 10);
  EXPECT_EQ(CoreData::instance->LastLevel(), 10);
  EXPECT_EQ(w.button(10).status, MAP_LEVEL_STATUS::CURRENT);
  EXPECT_TRUE(shown(w.button(10).star3)) << "the last level shows its stars while current";
  EXPECT_EQ(w.button(11).status, MAP_LEVEL_STATUS::LOCKED);
  EXPECT_FALSE(w.button(11).playable());
  EXPECT_EQ(w.map().starText->text, "29/30");
  EXPECT_EQ(w.map().TargetPosition(), w.button(10).transform().localPosition());
  EXPECT_TRUE(w.engine->find("ComingSoon"));
  // Winning the last level again opens nothing beyond it.
  CoreData::instance->SaveOpendedLevel(11);
  EXPECT_EQ(CoreData::instance->GetOpendedLevel(), 10);
  const int stage = StageLoader::instance->Stage;
  w.button(11).LevelClick();
  w.run(0.1f);
  EXPECT_FALSE(findOpenPopup(*w.engine, R_UI_Level::instanceName));
  EXPECT_EQ(StageLoader::instance->Stage, stage);
  EXPECT_EQ(w.sound->count("ButtonClickAudio"), 1);
}

TEST(MapScene, ALockedLevelOnlyClicks) {
  MapWorld w;
  w.button(2).LevelClick();
  w.run(0.1f);
  EXPECT_FALSE(findOpenPopup(*w.engine, R_UI_Level::instanceName));
  EXPECT_EQ(w.sound->count("ButtonClickAudio"), 1);
}

TEST(MapScene, StripStartsOnTheLevelLastPlayedOrTheCurrentOneAndScrollsBackInASecond) {
  MapWorld w([](tc::Engine&) { CoreData::instance->SaveOpendedLevel(9); }, false);
  StageLoader::instance->Stage = 6;  // just came back from level 6
  w.openMap();
  const float half = w.map().canvasHeight * 0.5f;
  EXPECT_FLOAT_EQ(w.map().canvasHeight, 1280);
  auto yOf = [&](int level) { return w.button(level).transform().localPosition().y; };
  EXPECT_NEAR(w.map().StripPosition().y, half - yOf(6), 1e-3);
  // The strip is as tall as its ten pictures plus the margin; the viewport a bit taller than the screen.
  auto* content = w.map().scrollContent->getComponent<R_UIScrollContent>();
  ASSERT_EQ(content->images.size(), 10u);
  float pictures = 0;
  for (auto& img : content->images) pictures += img->rect().size.y;
  EXPECT_EQ(w.map().scrollContent->getComponent<tc::UIRect>()->size,
            (tc::Vec2{720, pictures + 400 + R_UIScrollContent::kEndSpace}));
  EXPECT_EQ(w.map().scrollContent->transform().parentObject()->getComponent<tc::UIRect>()->size, (tc::Vec2{720, 1480}));

  // The find button scrolls linearly to the current level over one second of fixed ticks.
  const float from = w.map().StripPosition().y, to = half - yOf(9);
  w.map().FoundTargetButtonClick();
  w.run(0.5f);
  EXPECT_NEAR(w.map().StripPosition().y, from + (to - from) * 0.5f, std::abs(to - from) * 0.05f);
  w.run(0.6f);
  EXPECT_NEAR(w.map().StripPosition().y, to, 1e-3);
  EXPECT_EQ(w.sound->count("ButtonClickAudio"), 1);

  // A target above the strip's top is held at 0.
  w.map().startCoroutine(w.map().ScrollContent({0, 500, 0}));
  w.run(1.2f);
  EXPECT_LE(w.map().StripPosition().y, 0);
}

TEST(MapScene, AutoPopupOpensThatLevelsStartPopupOnceAndAboveMaxLevelIsIgnored) {
  MapWorld w([](tc::Engine&) {
    CoreData::instance->SaveOpendedLevel(2);
    Configuration::instance->autoPopup = 2;
  });
  w.run(0.4f);
  EXPECT_FALSE(findOpenPopup(*w.engine, R_UI_Level::instanceName));  // after half a second
  w.run(0.2f);
  auto* popup = w.openPopup<R_UI_Level>(R_UI_Level::instanceName);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->levelText->text, "Level 2");
  EXPECT_EQ(popup->targetText->text, "Collect 25 green pieces");
  EXPECT_EQ(StageLoader::instance->Stage, 2);
  EXPECT_EQ(w.config().autoPopup, 0);
}

TEST(MapScene, AutoPopupAboveMaxLevelIsIgnoredAndStaysSet) {
  MapWorld w([](tc::Engine&) { Configuration::instance->autoPopup = 101; });
  w.run(1.2f);
  EXPECT_FALSE(findOpenPopup(*w.engine, R_UI_Level::instanceName));
  EXPECT_EQ(w.config().autoPopup, 101);
}

TEST(MapScene, BackKeyClosesTheTopPopupFirstAndAsksBeforeQuitting) {
  // Today's daily reward is claimed, so no offer comes up between the presses.
  MapWorld w([](tc::Engine& e) {
    const int64_t end = progression::nowLocalTicks(e.clock()) + progression::kTicksPerDay;
    progression::setPackedTime(e.settings(), NDailyLogin::kTimerKey, {end, progression::TimeKind::Local});
  });
  auto back = [&w] {
    w.engine->input().backPressed = true;
    w.engine->frame(kFrame);
    EXPECT_FALSE(w.engine->quitRequested());
    w.run(0.6f);
  };
  auto open = [&w](const char* name) { return findOpenPopup(*w.engine, name) != nullptr; };

  // The lives popup over the start popup: only the lives popup goes.
  ASSERT_TRUE(w.startPopup(1));
  w.map().LifeButtonClick();
  w.run(0.4f);
  ASSERT_TRUE(open("LifePopup(Clone)"));
  back();
  EXPECT_FALSE(open("LifePopup(Clone)"));
  EXPECT_TRUE(open(R_UI_Level::instanceName)) << "the start popup underneath stays";
  back();
  EXPECT_FALSE(open(R_UI_Level::instanceName));

  // The coin shop.
  w.map().CoinButtonClick();
  w.run(0.4f);
  ASSERT_TRUE(open(R_UIShopPopupMap::instanceName));
  back();
  EXPECT_FALSE(open(R_UIShopPopupMap::instanceName));

  // The bare map asks; back again keeps the game, and only "Quit" ends it.
  back();
  EXPECT_TRUE(open("QuitPopup(Clone)"));
  back();
  EXPECT_FALSE(open("QuitPopup(Clone)"));
  back();
  Popup* ask = findOpenPopup(*w.engine, "QuitPopup(Clone)");
  ASSERT_TRUE(ask);
  tc::GameObject* quit = ask->gameObject()->transform().find("QuitButton");
  ASSERT_TRUE(quit);
  quit->getComponent<tc::Button>()->click();
  EXPECT_TRUE(w.engine->quitRequested());
}

// --- the level start popup

TEST(LevelPopup, ShowsTheLevelItsStarsAndTargets) {
  MapWorld w([](tc::Engine&) {
    CoreData::instance->SaveOpendedLevel(3);
    CoreData::instance->SaveLevelStatistics(1, 900, 2);
  });
  R_UI_Level* popup = w.startPopup(1);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->gameObject()->name, "LevelPopup(Clone)");
  EXPECT_EQ(popup->levelText->text, "Level 1");
  EXPECT_EQ(popup->targetText->text, "Collect 15 blue and 15 red pieces");
  EXPECT_TRUE(shown(popup->star1));
  EXPECT_TRUE(shown(popup->star2));
  EXPECT_FALSE(shown(popup->star3));
  // A second tap on a level while its popup is up opens no second one.
  w.button(2).LevelClick();
  w.engine->frame(kFrame);
  EXPECT_EQ(StageLoader::instance->Stage, 1);
}

// The mines carry the one number on the board a player must read: the start popup says what it
// is, on levels that have mines only.
TEST(LevelPopup, ALevelWithMinesSaysWhatTheirNumbersMean) {
  MapWorld w([](tc::Engine&) { CoreData::instance->SaveOpendedLevel(7); });
  struct Case {
    int level;
    bool note;
  };
  for (const Case& c : {Case{6, true}, Case{7, false}}) {
    R_UI_Level* popup = w.startPopup(c.level);
    ASSERT_TRUE(popup) << c.level;
    const std::string& text = popup->targetText->text;
    EXPECT_EQ(text.find(R_UI_Level::kMineNote) != std::string::npos, c.note) << text;
    EXPECT_EQ(text.rfind(StageLoader::instance->targetlbl, 0), 0u) << "the level's own words come first";
    popup->gameObject()->getComponent<Popup>()->Close();
    w.run(0.6f);
  }
}

TEST(LevelPopup, BoosterSlotsLockBelowTheirLevelAndShowTheOwnedCount) {
  struct Case {
    int stage;
    int owned;  // bomb breakers owned
    bool available;
    const char* number;
    bool plus;
  };
  const Case cases[] = {{22, 2, false, "0", false}, {23, 0, true, "0", true}, {23, 4, true, "4", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " owning " + std::to_string(c.owned));
    MapWorld w([&](tc::Engine&) {
      Configuration::instance->beginBombBreakerLevel = 23;
      CoreData::instance->SaveBeginBombBreaker(c.owned);
    });
    StageLoader::instance->Stage = c.stage;
    w.config().beginBombBreaker = true;  // left over from an earlier level: cleared on start
    w.map().levelPopup->OpenPopup();
    w.engine->frame(kFrame);
    auto* p = w.openPopup<R_UI_Level>(R_UI_Level::instanceName);
    ASSERT_TRUE(p);
    EXPECT_FALSE(w.config().beginBombBreaker);
    EXPECT_EQ(p->avaialbe3, c.available);
    EXPECT_EQ(p->number3->text, c.number);
    EXPECT_EQ(shown(p->add3), c.plus);
    EXPECT_FALSE(shown(p->tick3));
    EXPECT_EQ(shown(p->locked3), !c.available);
    EXPECT_EQ(shown(p->booster3), c.available);
    EXPECT_EQ(p->number3->gameObject()->transform().parentObject()->activeSelf(), c.available);
    if (!c.available) {
      EXPECT_EQ(p->lockedText3->text, "Require\nLevel 23");
      p->BeginBoosterClick(3);  // a locked slot does nothing, not even a sound
      EXPECT_EQ(w.sound->count("ButtonClickAudio"), 0);
      EXPECT_FALSE(w.config().beginBombBreaker);
    }
  }
}

TEST(LevelPopup, ChoosingABoosterTogglesItsFlagAndSpendsNothingOrOpensItsShop) {
  MapWorld w([](tc::Engine&) {
    // Level 23 is the first that offers all three pre-level boosters.
    CoreData::instance->SaveOpendedLevel(23);
    CoreData::instance->SaveBeginFiveMoves(2);
  });
  R_UI_Level* p = w.startPopup(23);
  ASSERT_TRUE(p);
  p->BeginBoosterClick(1);
  EXPECT_TRUE(w.config().beginFiveMoves);
  EXPECT_TRUE(shown(p->tick1));
  EXPECT_FALSE(p->number1->gameObject()->activeSelf());
  p->BeginBoosterClick(1);
  EXPECT_FALSE(w.config().beginFiveMoves);
  EXPECT_FALSE(shown(p->tick1));
  EXPECT_TRUE(p->number1->gameObject()->activeSelf());
  EXPECT_EQ(w.data().GetBeginFiveMoves(), 2);

  // None owned: the booster's shop opens instead, once however often the slot is tapped.
  p->BeginBoosterClick(2);
  p->BeginBoosterClick(2);
  w.engine->frame(kFrame);
  EXPECT_FALSE(w.config().beginRainbow);
  auto shops = w.engine->findObjectsOfType<R_UI_Booster>();
  ASSERT_EQ(shops.size(), 1u);
  EXPECT_EQ(shops[0]->gameObject()->name, "BeginBooster2Popup(Clone)");
  EXPECT_EQ(shops[0]->cost1->text, std::to_string(w.config().beginRainbowCost1));
  EXPECT_EQ(shops[0]->cost2->text, std::to_string(w.config().beginRainbowCost2));
}

TEST(LevelPopup, PlayTakesOneLifeAndFadesToTheLevelWithTheChosenBoosters) {
  MapWorld w([](tc::Engine&) { CoreData::instance->SaveBeginFiveMoves(1); });
  EXPECT_EQ(w.lives().life, 5);
  R_UI_Level* p = w.startPopup(1);
  ASSERT_TRUE(p);
  // Level 1 has no booster slots open yet; the flag is set the way the popup of a later level would.
  w.config().beginFiveMoves = true;
  p->PlayButtonClick();
  p->PlayButtonClick();  // a second tap while the fade runs takes nothing
  EXPECT_EQ(w.lives().life, 4);
  EXPECT_EQ(w.engine->find("LifeBar")->getComponent<Life>()->lifeText->text, "4");
  EXPECT_EQ(w.lives().exitDateTime, progression::formatGeneralDateTime(progression::nowLocalTicks(w.engine->clock())));
  EXPECT_EQ(w.engine->activeSceneName(), kMapSceneName);
  w.run(1.2f);
  EXPECT_EQ(w.engine->activeSceneName(), "Play");
  EXPECT_TRUE(w.engine->find("PlayMarker"));
  EXPECT_TRUE(w.config().beginFiveMoves);
  EXPECT_EQ(w.data().GetBeginFiveMoves(), 1);  // the level spends it when it starts
  EXPECT_EQ(StageLoader::instance->Stage, 1);
}

TEST(LevelPopup, PlayWithoutLivesOpensTheLivesPopupInstead) {
  MapWorld w([](tc::Engine& e) {
    e.settings().setInt(DataKeys::stringLife, 0);
    e.settings().setFloat(DataKeys::stringTimer, 900);
    e.settings().setString(DataKeys::exit_date_time,
                           progression::formatGeneralDateTime(progression::nowLocalTicks(e.clock())));
  });
  EXPECT_EQ(w.lives().life, 0);
  R_UI_Level* p = w.startPopup(1);
  ASSERT_TRUE(p);
  p->PlayButtonClick();
  w.engine->frame(kFrame);
  EXPECT_TRUE(w.openPopup<LifePopup>("LifePopup(Clone)"));
  EXPECT_EQ(w.lives().life, 0);
  w.run(1.5f);
  EXPECT_EQ(w.engine->activeSceneName(), kMapSceneName);
  // The lives popup opens once, however often the player taps.
  p->PlayButtonClick();
  w.engine->frame(kFrame);
  EXPECT_EQ(w.engine->findObjectsOfType<LifePopup>().size(), 1u);
}

// --- booster shops

TEST(BoosterShop, PricesAndPackagesOfEveryBooster) {
  MapWorld w(nullptr, false);
  const Configuration& c = w.config();
  struct Row {
    BOOSTER_TYPE type;
    int cost1, cost2;
    const char* instance;
  };
  const Row rows[] = {
      {BOOSTER_TYPE::SINGLE_BREAKER, c.singleBreakerCost1, c.singleBreakerCost2, "SingleBoosterPopup(Clone)"},
      {BOOSTER_TYPE::COLUMN_BREAKER, c.columnBreakerCost1, c.columnBreakerCost2, "ColumnBoosterPopup(Clone)"},
      {BOOSTER_TYPE::ROW_BREAKER, c.rowBreakerCost1, c.rowBreakerCost2, "RowBoosterPopup(Clone)"},
      {BOOSTER_TYPE::RAINBOW_BREAKER, c.rainbowBreakerCost1, c.rainbowBreakerCost2, "RainbowBoosterPopup(Clone)"},
      {BOOSTER_TYPE::OVEN_BREAKER, c.ovenBreakerCost1, c.ovenBreakerCost2, "OvenBoosterPopup(Clone)"},
      {BOOSTER_TYPE::BEGIN_FIVE_MOVES, c.beginFiveMovesCost1, c.beginFiveMovesCost2, "BeginBooster1Popup(Clone)"},
      {BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER, c.beginRainbowCost1, c.beginRainbowCost2, "BeginBooster2Popup(Clone)"},
      {BOOSTER_TYPE::BEGIN_BOMB_BREAKER, c.beginBombBreakerCost1, c.beginBombBreakerCost2, "BeginBooster3Popup(Clone)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.instance);
    EXPECT_EQ(R_UI_Booster::Price(r.type, 1, c), r.cost1);
    EXPECT_EQ(R_UI_Booster::Price(r.type, 2, c), r.cost2);
    EXPECT_EQ(R_UI_Booster::Price(r.type, 3, c), 0);
    tc::GameObject* go = w.engine->instantiate(R_UI_Booster::ResourcePath(r.type));
    ASSERT_TRUE(go);
    EXPECT_EQ(go->name, r.instance);
    w.engine->frame(kFrame);
    auto* shop = go->getComponent<R_UI_Booster>();
    EXPECT_EQ(shop->booster, r.type);
    EXPECT_EQ(shop->cost1->text, std::to_string(r.cost1));
    EXPECT_EQ(shop->cost2->text, std::to_string(r.cost2));
  }
  EXPECT_EQ(R_UI_Booster::Price(BOOSTER_TYPE::NONE, 1, c), 0);
}

TEST(BoosterShop, BuyingAPreLevelBoosterWithExactlyThePriceSelectsItInTheStartPopup) {
  MapWorld w([](tc::Engine&) { CoreData::instance->SaveOpendedLevel(20); });  // the rainbow's first level
  const int price = w.config().beginRainbowCost2;
  w.data().SavePlayerCoin(price);
  w.map().UpdateCoinAmountLabel();
  R_UI_Level* p = w.startPopup(20);
  ASSERT_TRUE(p);
  p->BeginBoosterClick(2);
  w.run(0.5f);
  auto* shop = w.openPopup<R_UI_Booster>("BeginBooster2Popup(Clone)");
  ASSERT_TRUE(shop);
  shop->BuyButtonClick(2);
  EXPECT_EQ(w.data().GetPlayerCoin(), 0);
  EXPECT_EQ(w.data().GetBeginRainbow(), w.config().package2Amount);
  EXPECT_EQ(p->number2->text, std::to_string(w.config().package2Amount));
  EXPECT_FALSE(shown(p->add2));
  EXPECT_TRUE(shown(p->tick2));
  EXPECT_TRUE(w.config().beginRainbow);
  EXPECT_EQ(w.map().coinText->text, "0");
  EXPECT_EQ(w.sound->count("CoinPayAudio"), 1);
  EXPECT_FALSE(findOpenPopup(*w.engine, "BeginBooster2Popup(Clone)"));
  w.run(0.6f);
  EXPECT_TRUE(w.engine->findObjectsOfType<R_UI_Booster>().empty());
  // The purchase is in the data file at once.
  w.data().Load();
  EXPECT_EQ(w.data().GetBeginRainbow(), w.config().package2Amount);
  EXPECT_EQ(w.data().GetPlayerCoin(), 0);
}

TEST(BoosterShop, TooFewCoinsOpenTheCoinShopAndTakeNothing) {
  MapWorld w;
  w.data().SavePlayerCoin(w.config().beginFiveMovesCost1 - 1);
  tc::GameObject* go = w.engine->instantiate(R_UI_Booster::ResourcePath(BOOSTER_TYPE::BEGIN_FIVE_MOVES));
  w.engine->frame(kFrame);
  go->getComponent<R_UI_Booster>()->BuyButtonClick(1);
  w.engine->frame(kFrame);
  EXPECT_EQ(w.data().GetPlayerCoin(), w.config().beginFiveMovesCost1 - 1);
  EXPECT_EQ(w.data().GetBeginFiveMoves(), 0);
  EXPECT_TRUE(w.openPopup<R_UIShopPopupMap>(R_UIShopPopupMap::instanceName));
  EXPECT_EQ(w.sound->count("CoinPayAudio"), 0);
}

TEST(BoosterShop, ADoubleTapBuysOnceAndTheGuardLiftsAfterASecond) {
  MapWorld w;
  const int price = w.config().singleBreakerCost1;
  w.data().SavePlayerCoin(price * 3);
  tc::GameObject* go = w.engine->instantiate(R_UI_Booster::ResourcePath(BOOSTER_TYPE::SINGLE_BREAKER));
  w.engine->frame(kFrame);
  auto* shop = go->getComponent<R_UI_Booster>();
  shop->BuyButtonClick(1);
  shop->BuyButtonClick(1);
  w.run(0.5f);
  shop->BuyButtonClick(1);
  EXPECT_EQ(w.data().GetPlayerCoin(), price * 2);
  EXPECT_EQ(w.data().GetSingleBreaker(), w.config().package1Amount);
  w.run(0.6f);
  shop->BuyButtonClick(1);
  EXPECT_EQ(w.data().GetPlayerCoin(), price);
}

TEST(BoosterShop, BuyingAnInLevelBoosterArmsItAndTheBoardTakesTouchesAgain) {
  MapWorld w(nullptr, false);
  tc::GameObject* boardGo = w.engine->createObject("Board");
  auto* board = boardGo->addComponent<itemGrid>();
  board->setEnabled(false);  // only its state and armed booster matter here, not a running level
  w.engine->createObject("Canvas")->addComponent<tc::Canvas>();
  w.engine->frame(kFrame);
  EXPECT_NE(board->state, GAME_STATE::WAITING_USER_SWAP);
  w.data().SavePlayerCoin(1000);
  auto* opener =
      addPopupOpener(*w.engine->createObject("Openers"), R_UI_Booster::ResourcePath(BOOSTER_TYPE::COLUMN_BREAKER));
  w.engine->frame(kFrame);
  opener->OpenPopup();
  w.run(0.4f);
  auto* shop = w.openPopup<R_UI_Booster>("ColumnBoosterPopup(Clone)");
  ASSERT_TRUE(shop);
  shop->BuyButtonClick(2);
  EXPECT_EQ(w.data().GetPlayerCoin(), 1000 - w.config().columnBreakerCost2);
  EXPECT_EQ(w.data().GetColumnBreaker(), w.config().package2Amount);
  EXPECT_EQ(board->booster, BOOSTER_TYPE::COLUMN_BREAKER);
  EXPECT_EQ(board->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_FALSE(findOpenPopup(*w.engine, "ColumnBoosterPopup(Clone)"));
  // Closing a shop unbought also gives the board back its touches.
  ASSERT_TRUE(board->PauseForPopup());
  opener->OpenPopup();
  w.run(0.4f);
  w.openPopup<R_UI_Booster>("ColumnBoosterPopup(Clone)")->CloseButtonClick();
  EXPECT_EQ(board->state, GAME_STATE::WAITING_USER_SWAP);
}

// --- coins and lives from the map

TEST(MapScene, CoinAndLivesButtonsOpenOnePopupEach) {
  MapWorld w([](tc::Engine&) { CoreData::instance->SavePlayerCoin(55); });
  EXPECT_EQ(w.map().coinText->text, "55");
  w.map().CoinButtonClick();
  w.map().CoinButtonClick();
  w.engine->frame(kFrame);
  EXPECT_EQ(w.engine->findObjectsOfType<R_UIShopPopupMap>().size(), 1u);
  auto* shop = w.openPopup<R_UIShopPopupMap>(R_UIShopPopupMap::instanceName);
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->coinAmount->text, "55");
  // With the coin shop up, the lives popup stays closed.
  w.map().LifeButtonClick();
  w.engine->frame(kFrame);
  EXPECT_TRUE(w.engine->findObjectsOfType<LifePopup>().empty());
  // A video watched to the end gives coins and updates both labels.
  ASSERT_TRUE(R_UIShopPopupMap::GiveVideoReward(*w.engine));
  w.engine->frame(kFrame);
  const int gift = w.config().watchVideoCoin;
  EXPECT_EQ(w.data().GetPlayerCoin(), 55 + gift);
  EXPECT_EQ(shop->coinAmount->text, std::to_string(55 + gift));
  EXPECT_EQ(w.map().coinText->text, std::to_string(55 + gift));
  shop->CloseButtonClick();
  w.run(0.6f);
  w.map().LifeButtonClick();
  w.map().LifeButtonClick();
  w.engine->frame(kFrame);
  EXPECT_EQ(w.engine->findObjectsOfType<LifePopup>().size(), 1u);
}

// The whole loop from a new player's data: map on level 1, start popup, play, a won level
// back on the map with its stars and the next level's popup opened by itself.
TEST(MapScene, ANewPlayersFirstWinOpensTheNextLevel) {
  MapWorld w;
  EXPECT_EQ(w.button(1).status, MAP_LEVEL_STATUS::CURRENT);
  R_UI_Level* p = w.startPopup(1);
  ASSERT_TRUE(p);
  p->PlayButtonClick();
  w.run(1.2f);
  ASSERT_EQ(w.engine->activeSceneName(), "Play");
  EXPECT_EQ(w.lives().life, 4);
  // What the level's win does: the result, the next level, the map's popup for it.
  w.data().SaveLevelStatistics(1, 4200, 3);
  w.data().SaveOpendedLevel(2);
  w.config().autoPopup = 2;
  w.engine->loadScene(kMapSceneName);
  w.engine->frame(kFrame);
  w.engine->frame(kFrame);
  ASSERT_EQ(w.engine->activeSceneName(), kMapSceneName);
  EXPECT_EQ(w.button(1).status, MAP_LEVEL_STATUS::OPENED);
  EXPECT_TRUE(shown(w.button(1).star3));
  EXPECT_EQ(w.button(2).status, MAP_LEVEL_STATUS::CURRENT);
  EXPECT_EQ(w.map().starText->text, "3/6");
  w.run(0.6f);
  auto* next = w.openPopup<R_UI_Level>(R_UI_Level::instanceName);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->levelText->text, "Level 2");
  // The countdown for the spent life runs on the map again.
  EXPECT_GT(w.lives().timer, 0);
  EXPECT_TRUE(w.engine->find("LifeBar")->getComponent<Life>()->runTimer);
}

}  // namespace
