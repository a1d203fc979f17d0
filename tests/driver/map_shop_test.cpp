// The map's economy and its ends through the driver, with the game started as the program starts
// it: the coin shop's rewarded video and its daily limit, every lack of coins leading to that
// shop, the lives popup full and empty, the end of the map, and a tap on a locked level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core_data.h"
#include "data_keys.h"
#include "game_session.h"
#include "item_grid.h"
#include "life.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_shop_popup_map.h"
#include "stage_loader.h"
#include "string_envelope.h"
#include "tc/engine.h"
#include "tc/ui.h"

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kShop = "ShopPopupMap(Clone)";

// Presses a button and lets what it opens grow in.
json pressAndWait(GameSession& g, const std::string& name) {
  json a = g.must(R"({"cmd":"press","name":")" + name + R"("})");
  g.must(R"({"cmd":"run","seconds":0.6})");
  return a;
}

// The map shown again from the player data as it stands (the daily reward put away).
json reopenMap(GameSession& g) {
  g.must(R"({"cmd":"scene","name":"Map"})");
  g.must(R"({"cmd":"settle"})");
  json ui = g.must(R"({"cmd":"ui"})");
  if (buttonOf(ui, "Claim") != nullptr) {
    g.must(R"({"cmd":"key","name":"back"})");
    g.must(R"({"cmd":"settle"})");
    ui = g.must(R"({"cmd":"ui"})");
  }
  return ui;
}

void closeDaily(GameSession& g) {
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"key","name":"back"})");  // the daily reward a new player is greeted with
  g.must(R"({"cmd":"settle"})");
}

int coins() { return CoreData::instance->GetPlayerCoin(); }

// The seconds of a text ending in "mm:ss", or -1.
int secondsIn(const std::string& text) {
  int m = 0, s = 0;
  if (text.size() < 5 || std::sscanf(text.c_str() + text.size() - 5, "%d:%d", &m, &s) != 2) return -1;
  return m * 60 + s;
}

}  // namespace

TEST(MapShop, AVideoWatchedToTheEndGivesCoinsUpToTheDaysLimitThenTheShopSaysSo) {
  TempDataDir data;
  GameSession game(data.path);
  closeDaily(game);
  pressAndWait(game, "Coins");
  json ui = game.must(R"({"cmd":"ui"})");
  ASSERT_TRUE(hasPopup(ui, kShop));
  EXPECT_EQ(textOf(ui, "VideoButton/Label"), "Watch a video: +20 coins");
  EXPECT_EQ(textOf(ui, "VideoStatus"), "5 videos left today");
  for (const auto& t : ui["texts"]) EXPECT_EQ(t["text"].get<std::string>().find("not sold"), std::string::npos);

  // A skipped video gives nothing and costs none of the day's videos.
  pressAndWait(game, "VideoButton");
  ASSERT_EQ(game.must(R"({"cmd":"ads"})")["onScreen"], "video");
  game.must(R"({"cmd":"ad","result":"skipped"})");
  EXPECT_EQ(coins(), 0);
  for (int k = 1; k <= R_UIShopPopupMap::kVideosPerDay; ++k) {
    SCOPED_TRACE(k);
    game.must(R"({"cmd":"run","seconds":1})");  // the next video loads
    pressAndWait(game, "VideoButton");
    game.must(R"({"cmd":"ad","result":"finished"})");
    game.must(R"({"cmd":"run","seconds":0.2})");
    EXPECT_EQ(coins(), 20 * k);
    ui = game.must(R"({"cmd":"ui"})");
    EXPECT_EQ(textOf(ui, "ShopPopupMap(Clone)/CoinAmount"), std::to_string(20 * k));
    EXPECT_EQ(textOf(ui, "TopBar/Coins/CoinText"), std::to_string(20 * k));
  }
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "VideoStatus"), "No more videos today. Come back tomorrow!");
  EXPECT_EQ(buttonOf(ui, "VideoButton")["interactable"], false);
  EXPECT_EQ(game.ask(R"({"cmd":"press","name":"VideoButton"})")["ok"], false);
  EXPECT_EQ(coins(), 100);

  // The next day brings the videos back, also to a shop left open.
  game.must(R"({"cmd":"clock","advance":86400})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "VideoStatus"), "5 videos left today");
}

// Every place that asks for coins the player does not have opens the same coin shop, over
// what asked, and takes nothing.
TEST(MapShop, EveryLackOfCoinsOpensTheCoinShop) {
  struct Case {
    const char* name;
    std::function<void(GameSession&)> reach;  // up to the screen that asks for coins
    const char* press;                        // the button that asks
    const char* under;                        // the popup the shop opens over
  };
  const std::string oneMove = std::string(TC_ONE_MOVE_LEVEL);
  auto loseOnce = [oneMove](GameSession& g) {
    g.must(R"({"cmd":"load","file":")" + oneMove + R"(","seed":5})");
    json s = g.must(R"({"cmd":"settle","state":true})")["state"];
    // Any group does: the level has one move.
    bool tapped = false;
    for (const auto& a : s["cells"]) {
      for (const auto& b : s["cells"])
        if (!tapped && a["color"] == b["color"] && !a["item"].is_null() && !b["item"].is_null() &&
            a["cage"] == "NONE" && b["cage"] == "NONE" && a["i"] == b["i"] &&
            b["j"].get<int>() == a["j"].get<int>() + 1) {
          g.must(R"({"cmd":"tap","i":)" + a["i"].dump() + R"(,"j":)" + a["j"].dump() + "}");
          tapped = true;
        }
    }
    ASSERT_TRUE(tapped);
    g.must(R"({"cmd":"settle"})");
    g.must(R"({"cmd":"run","seconds":1.5})");
  };
  const Case cases[] = {
      {"a pre-level booster in the start popup",
       [](GameSession& g) {
         CoreData::instance->SaveOpendedLevel(10);
         reopenMap(g);
         pressAndWait(g, "Level 10");
         pressAndWait(g, "Slot1");
       },
       "BuyButton1", "BeginBooster1Popup(Clone)"},
      {"refilling lives",
       [](GameSession& g) {
         g.must(R"({"cmd":"settings","set":{"string_life":0}})");
         reopenMap(g);
         pressAndWait(g, "LifeBar");
       },
       "RecoveryButton", "LifePopup(Clone)"},
      {"an in-level booster",
       [](GameSession& g) {
         g.must(R"({"cmd":"load","level":1,"seed":7})");
         g.must(R"({"cmd":"settle"})");
         g.must(R"({"cmd":"press","path":"Canvas/BoosterBar/SingleBooster/Icon"})");
         g.must(R"({"cmd":"run","seconds":0.6})");
       },
       "BuyButton1", "SingleBoosterPopup(Clone)"},
      {"five more moves after losing", loseOnce, "KeepButton", "LosePopup(Clone)"},
      {"skipping the level after losing", loseOnce, "SkipButton", "LosePopup(Clone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir data;
    GameSession game(data.path);
    closeDaily(game);
    CoreData::instance->SavePlayerCoin(7);
    c.reach(game);
    ASSERT_TRUE(hasPopup(game.must(R"({"cmd":"ui"})"), c.under));
    pressAndWait(game, c.press);
    // "+5 Moves" plays a video first, paid or not; it is watched to its end.
    if (!game.must(R"({"cmd":"ads"})")["onScreen"].is_null()) game.must(R"({"cmd":"ad","result":"finished"})");
    const json ui = game.must(R"({"cmd":"ui"})");
    ASSERT_GE(ui["popups"].size(), 2u);
    EXPECT_EQ(ui["popups"].back(), kShop) << ui["popups"].dump();
    EXPECT_TRUE(hasPopup(ui, c.under));
    EXPECT_EQ(coins(), 7);
    EXPECT_EQ(textOf(ui, "ShopPopupMap(Clone)/CoinAmount"), "7");
    // A video watched there gives its coins to the screen that asked too.
    game.must(R"({"cmd":"run","seconds":1})");
    pressAndWait(game, "VideoButton");
    game.must(R"({"cmd":"ad","result":"finished"})");
    game.must(R"({"cmd":"run","seconds":0.2})");
    EXPECT_EQ(coins(), 27);
    if (std::string(c.under) == "LosePopup(Clone)") {
      EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "LosePopup(Clone)/CoinText"), "27");
    }
    // The back key puts the shop away and leaves what asked.
    game.must(R"({"cmd":"key","name":"back"})");
    game.must(R"({"cmd":"run","seconds":0.6})");
    const json after = game.must(R"({"cmd":"ui"})");
    EXPECT_FALSE(hasPopup(after, kShop));
    EXPECT_TRUE(hasPopup(after, c.under));
  }
}

TEST(MapShop, TheLivesPopupFullOrEmptyAndItsCountdownFollowsTheClock) {
  TempDataDir data;
  GameSession game(data.path);
  closeDaily(game);

  pressAndWait(game, "LifeBar");
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "TopBar/LifeBar/Heart/LifeText"), "5");
  EXPECT_EQ(textOf(ui, "TopBar/LifeBar/TimerText"), "Full") << "one count on the bar, not 5 and 5/5";
  EXPECT_EQ(textOf(ui, "LifePopup(Clone)/LifeRemain"), "Life: 5/5");
  EXPECT_EQ(textOf(ui, "LifePopup(Clone)/Full/FullText"), "Lives are full");
  EXPECT_EQ(textOf(ui, "LifePopup(Clone)/Missing/NextLife"), "(none)");
  EXPECT_EQ(buttonOf(ui, "RecoveryButton"), nullptr);
  EXPECT_NE(buttonOf(ui, "OkButton"), nullptr);

  // No lives left: every heart empty, the bar's heart too, and the next life counting down.
  game.must(R"({"cmd":"settings","set":{"string_life":0,"string_timer":600.0}})");
  reopenMap(game);
  Life* bar = game.engine().find("LifeBar")->getComponent<Life>();
  EXPECT_EQ(bar->heart->sprite, bar->emptyHeartSprite);
  pressAndWait(game, "LifeBar");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "LifePopup(Clone)/LifeRemain"), "Life: 0/5");
  EXPECT_EQ(textOf(ui, "LifePopup(Clone)/Full/FullText"), "(none)");
  const int first = secondsIn(textOf(ui, "LifePopup(Clone)/Missing/NextLife"));
  EXPECT_GT(first, 590);
  EXPECT_LE(first, 600);
  EXPECT_EQ(textOf(ui, "RecoveryButton/RecoveryCost"), "300");

  game.must(R"({"cmd":"clock","advance":120})");
  ui = game.must(R"({"cmd":"ui"})");
  const std::string later = textOf(ui, "LifePopup(Clone)/Missing/NextLife");
  EXPECT_NEAR(secondsIn(later), first - 120, 1) << later;
  EXPECT_EQ("Next life in " + textOf(ui, "TopBar/LifeBar/TimerText"), later) << "the bar and the popup agree";

  // Past the countdown a life comes back: one full heart, the price of four.
  game.must(R"({"cmd":"clock","advance":480})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "LifePopup(Clone)/LifeRemain"), "Life: 1/5");
  EXPECT_EQ(textOf(ui, "RecoveryButton/RecoveryCost"), "240");
  EXPECT_EQ(bar->heart->sprite, bar->fullHeartSprite);
}

// A player who won every level: the map ends on the last level, the pin on it, the totals of the
// real levels only; the find-me button goes there; the save never names a level beyond it, and
// one that already did loads as the last level.
TEST(MapShop, TheEndOfTheMapStaysOnTheLastLevel) {
  TempDataDir data;
  {
    GameSession game(data.path);
    CoreData& d = *CoreData::instance;
    for (int level = 1; level <= 100; ++level) d.SaveLevelStatistics(level, 4000, level == 50 ? 1 : 3);
    // What a win on the last level used to leave: a level that does not exist, opened.
    d.openedLevel = 101;
    d.Save();
  }
  GameSession game(data.path);
  closeDaily(game);
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(CoreData::instance->GetOpendedLevel(), 100);
  EXPECT_EQ(textOf(ui, "TopBar/Stars/StarText"), "298/300");
  EXPECT_EQ(textOf(ui, "Level 100/Number"), "100") << "the map opens on the last level";
  EXPECT_EQ(textOf(ui, "ComingSoonText"), "More levels\ncoming soon!");
  tc::GameObject* pin = game.engine().find("TargetPointer");
  tc::GameObject* last = game.engine().find("Level 100");
  ASSERT_TRUE(pin && last);
  EXPECT_EQ(last->getComponent<R_UILevel>()->status, MAP_LEVEL_STATUS::CURRENT);
  EXPECT_LT((pin->transform().position() - last->transform().position()).length(), 2.f) << "the pin stays";

  // Far down the map, the find-me button scrolls back up to the last level.
  auto* map = game.engine().find("MapScene");
  ASSERT_TRUE(map);
  game.engine().find("ScrollContent")->transform().setLocalPosition({0, -640, 0});
  game.must(R"({"cmd":"run","seconds":0.2})");
  EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "Level 100/Number"), "(none)");
  game.must(R"({"cmd":"press","name":"FoundTarget"})");
  game.must(R"({"cmd":"run","seconds":1.2})");  // the scroll takes a second
  EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "Level 100/Number"), "100");

  // The file itself holds the last level as opened.
  std::ifstream in(data.path / DataKeys::game_data, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto text = progression::unwrapString(bytes);
  ASSERT_TRUE(text);
  EXPECT_EQ(json::parse(*text)["opened_level"], 100);
}

TEST(MapShop, ATapOnALockedLevelShakesItAndChangesNothing) {
  TempDataDir data;
  GameSession game(data.path);
  closeDaily(game);
  tc::GameObject* locked = game.engine().find("Level 3");
  ASSERT_TRUE(locked);
  const tc::Vec3 rest = locked->transform().localPosition();
  const json before = game.must(R"({"cmd":"ui"})");
  game.must(R"({"cmd":"press","name":"Level 3"})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_NE(locked->transform().localPosition().x, rest.x) << "the button shakes";
  game.must(R"({"cmd":"run","seconds":0.5})");
  const json after = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(locked->transform().localPosition().x, rest.x) << "and comes back to rest";
  EXPECT_EQ(after["scene"], "Map");
  EXPECT_EQ(after["popups"], before["popups"]);
  EXPECT_EQ(after["texts"], before["texts"]);
  EXPECT_EQ(CoreData::instance->GetOpendedLevel(), 1);
  EXPECT_EQ(StageLoader::instance ? StageLoader::instance->Stage : 0, 0);
}

namespace {

struct ScreenRect {
  float x0, y0, x1, y1;
  bool overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(const ScreenRect& o, float slack = 0.5f) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
};

// Where an element lies on the screen, from its rectangle and its place in the hierarchy.
ScreenRect onScreen(tc::Engine& e, tc::GameObject* go) {
  const tc::Rect r = go->getComponent<tc::UIRect>()->localRect();
  const tc::Vec2 a = e.worldToScreen(go->transform().transformPoint({r.x, r.y, 0}));
  const tc::Vec2 b = e.worldToScreen(go->transform().transformPoint({r.x + r.w, r.y + r.h, 0}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Every element with a rectangle under `root`, shown in the hierarchy.
void eachShown(tc::GameObject* root, const std::function<void(tc::GameObject*)>& f) {
  if (!root->activeInHierarchy()) return;
  if (root->getComponent<tc::UIRect>()) f(root);
  for (tc::GameObject* c : root->transform().children()) eachShown(c, f);
}

}  // namespace

// At each window size the player may have: the top bar lies whole on the screen, no level of
// the map shows under it, the pin covers no level, and the lives popup and the coin shop keep
// every element inside their panels.
TEST(MapShop, TheMapAndItsPopupsLieOnTheScreenAtEveryWindowSize) {
  const std::pair<int, int> sizes[] = {{450, 800}, {720, 1280}, {360, 640}, {1280, 720}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    TempDataDir data;
    GameSession game(data.path, kEvening, size);
    tc::Engine& e = game.engine();
    closeDaily(game);
    CoreData::instance->SavePlayerCoin(10000);
    for (int level = 1; level < 16; ++level) CoreData::instance->SaveLevelStatistics(level, 900, 2);
    CoreData::instance->SaveOpendedLevel(16);
    const json ui = reopenMap(game);
    const ScreenRect screen{0, 0, static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())};

    tc::GameObject* bar = e.find("TopBar");
    ASSERT_TRUE(bar);
    const ScreenRect barRect = onScreen(e, bar);
    eachShown(bar, [&](tc::GameObject* go) {
      if (go->name != "Backing") {
        EXPECT_TRUE(onScreen(e, go).inside(screen)) << go->name << " leaves the screen";
      }
    });
    // What the driver reports as drawn: no level's number under the bar.
    int levelsShown = 0;
    for (const auto& t : ui["texts"]) {
      const std::string path = t["path"];
      if (path.find("/Levels/Level ") == std::string::npos) continue;
      ++levelsShown;
      const std::string name = path.substr(path.find("/Levels/") + 8, path.rfind('/') - path.find("/Levels/") - 8);
      tc::GameObject* level = e.find(name);
      ASSERT_TRUE(level) << name;
      EXPECT_FALSE(onScreen(e, level->transform().child(0)).overlaps(barRect)) << name << " shows under the top bar";
    }
    EXPECT_GE(levelsShown, 5);
    const ScreenRect pin = onScreen(e, e.find("TargetPointer"));
    for (int level : {15, 16, 17}) {
      SCOPED_TRACE(level);
      tc::GameObject* b = e.find("Level " + std::to_string(level));
      const ScreenRect r = onScreen(e, b);
      // Only the current button may touch the pin, and only at its edge.
      if (level != 16) {
        EXPECT_FALSE(pin.overlaps(r)) << "the pin covers level " << level;
      }
    }

    for (const char* opener : {"LifeBar", "Coins"}) {
      SCOPED_TRACE(opener);
      pressAndWait(game, opener);
      Popup* popup = topOpenPopup(e);
      ASSERT_TRUE(popup);
      const ScreenRect panel = onScreen(e, popup->gameObject());
      EXPECT_TRUE(panel.inside(screen));
      eachShown(popup->gameObject(), [&](tc::GameObject* go) {
        if (go->name == "CloseButton" || go->name == "Ribbon" || go->name == "Title") return;  // on the frame's edge
        EXPECT_TRUE(onScreen(e, go).inside(panel)) << go->name << " leaves its panel";
      });
      game.must(R"({"cmd":"key","name":"back"})");
      game.must(R"({"cmd":"run","seconds":0.6})");
    }
  }
}
