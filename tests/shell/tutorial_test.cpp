// The tutorial pages through the driver, on the game built as the program builds it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "booster.h"
#include "configuration.h"
#include "core_data.h"
#include "game_session.h"
#include "help_popup.h"
#include "item_grid.h"
#include "node.h"
#include "play_scene.h"
#include "r_help.h"
#include "stage_loader.h"
#include "tutorial_pages.h"

using nlohmann::json;

namespace {

tc::GameObject* page() {
  R_Help* help = R_Help::instance.get();
  tc::GameObject* p = help ? help->current.get() : nullptr;
  return p && p->activeInHierarchy() ? p : nullptr;
}

std::string pageShown() { return page() ? page()->name : ""; }

itemGrid* board(tc::Engine& e) {
  tc::GameObject* go = e.find("Board");
  return go ? go->getComponent<itemGrid>() : nullptr;
}

int movesLeft(GameSession& game) { return game.must(R"({"cmd":"state"})")["state"]["moveLeft"].get<int>(); }

// The board cell under the page's window, found from where the window lies.
std::pair<int, int> cellUnderWindow(tc::Engine& e) {
  tc::GameObject* window = page() ? page()->transform().find("Window") : nullptr;
  EXPECT_TRUE(window && window->activeSelf()) << "the page has a window open";
  if (!window) return {-1, -1};
  const tc::Vec3 centre = window->transform().position();
  itemGrid* g = board(e);
  std::pair<int, int> best{-1, -1};
  float bestD = 1e9f;
  for (auto& ref : g->nodes)
    if (Node* n = ref.get()) {
      const tc::Vec3 w = g->transform().transformPoint(g->NodeLocalPosition(n->i, n->j));
      const float d = std::hypot(w.x - centre.x, w.y - centre.y);
      if (d < bestD) bestD = d, best = {n->i, n->j};
    }
  return best;
}

// A cell well away from the window, under the mask.
std::pair<int, int> cellUnderMask(tc::Engine& e, std::pair<int, int> window) {
  itemGrid* g = board(e);
  for (auto& ref : g->nodes)
    if (Node* n = ref.get(); n && n->item && std::abs(n->i - window.first) + std::abs(n->j - window.second) >= 4)
      return {n->i, n->j};
  return {-1, -1};
}

// A finger on the cell through the raw pointer, where the driver's tap would refuse a covered cell.
void fingerOn(GameSession& game, std::pair<int, int> c) {
  tc::Engine& e = game.engine();
  itemGrid* g = board(e);
  const tc::Vec2 at = e.worldToScreen(g->transform().transformPoint(g->NodeLocalPosition(c.first, c.second)));
  e.input().queuePress(at);
  game.must(R"({"cmd":"run","seconds":0.02})");
  e.input().queueRelease(at);
  game.must(R"({"cmd":"run","seconds":0.02})");
}

std::string tapLine(std::pair<int, int> c) {
  return R"({"cmd":"tap","i":)" + std::to_string(c.first) + R"(,"j":)" + std::to_string(c.second) + "}";
}

// Loads a level with its pages, the player having opened levels up to `opened`.
void loadWithPages(GameSession& game, int level, int opened) {
  CoreData::instance->SaveOpendedLevel(opened);
  game.must(R"({"cmd":"load","level":)" + std::to_string(level) + R"(,"tutorial":true})");
}

void settle(GameSession& game) {
  game.must(R"({"cmd":"settle"})");
  // The pass ends a moment after the board takes taps again; its page starts the frame after.
  game.must(R"({"cmd":"run","seconds":1})");
}

}  // namespace

TEST(Tutorial, LevelOneTeachesTheTapThenBreakersThenTargets) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1,"tutorial":true})");
  settle(game);
  ASSERT_EQ(pageShown(), "Level 1 Step 1");  // when the opening ends
  EXPECT_EQ(R_Help::instance->step, 1);

  // A press under the mask does nothing; the window over the group lets the first tap through.
  const auto window = cellUnderWindow(game.engine());
  const int moves = movesLeft(game);
  const auto masked = cellUnderMask(game.engine(), window);
  const json refused = game.ask(tapLine(masked));
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused.value("hit", "").rfind("Help/Level 1 Step 1/Mask/", 0), 0u) << refused.dump();
  fingerOn(game, masked);
  settle(game);
  EXPECT_EQ(movesLeft(game), moves);
  game.must(tapLine(window));
  settle(game);
  EXPECT_EQ(movesLeft(game), moves - 1);
  EXPECT_EQ(pageShown(), "Level 1 Step 1") << "step 1 waits for its button";
  EXPECT_FALSE(Configuration::instance->touchIsSwallowed);

  json pressed = game.must(R"({"cmd":"press","name":"next"})");
  EXPECT_EQ(pressed["hit"], "Help/Level 1 Step 1/Card/next");
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_EQ(pageShown(), "Level 1 Step 2");
  EXPECT_EQ(R_Help::instance->step, 2);
  EXPECT_EQ(page()->transform().parentObject()->name, "Help");

  // Page 2 has nothing to touch: the whole board is under its mask until it is put away, and
  // the board's own refill passes bring no page.
  EXPECT_EQ(game.ask(tapLine(window))["ok"], false);
  fingerOn(game, window);
  settle(game);
  game.must(R"({"cmd":"run","seconds":2})");
  EXPECT_EQ(movesLeft(game), moves - 1);
  EXPECT_EQ(pageShown(), "Level 1 Step 2");
  game.must(R"({"cmd":"press","name":"next"})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_EQ(pageShown(), "");
  EXPECT_TRUE(R_Help::instance->help);

  // The pass after the next tap shows page 3, pointing at the targets.
  itemGrid* g = board(game.engine());
  auto groups = g->GetMatches(FIND_DIRECTION::NONE, 2);
  ASSERT_FALSE(groups.empty());
  Node* n = groups.front().front()->node.get();
  game.must(tapLine({n->i, n->j}));
  settle(game);
  EXPECT_EQ(movesLeft(game), moves - 2);
  EXPECT_EQ(pageShown(), "Level 1 Step 3");

  // "skip" ends the tutorial: the overlay goes, the board plays on.
  game.must(R"({"cmd":"press","name":"skip"})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_FALSE(R_Help::instance->help);
  EXPECT_EQ(R_Help::instance->step, 0);
  EXPECT_FALSE(R_Help::instance->gameObject()->activeSelf());
  EXPECT_EQ(pageShown(), "");
  groups = g->GetMatches(FIND_DIRECTION::NONE, 2);
  n = groups.front().front()->node.get();
  game.must(tapLine({n->i, n->j}));
  settle(game);
  EXPECT_EQ(movesLeft(game), moves - 3);
}

TEST(Tutorial, ScriptsWithoutTheAskPlayWithoutPages) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1})");
  settle(game);
  EXPECT_EQ(pageShown(), "");
  EXPECT_FALSE(R_Help::instance->gameObject()->activeSelf());
  EXPECT_EQ(game.ask(R"({"cmd":"load","level":1,"tutorial":1})")["ok"], false);
}

TEST(Tutorial, APassedLevelShowsNoPageAndHints) {
  TempDataDir dir;
  GameSession game(dir.path);
  loadWithPages(game, 3, 4);
  settle(game);
  EXPECT_EQ(pageShown(), "");
  EXPECT_FALSE(R_Help::instance->help);
  EXPECT_FALSE(R_Help::instance->gameObject()->activeSelf());
  // The hint search runs in its stead: a hint shows after the idle wait.
  game.must(R"({"cmd":"run","seconds":8})");
  EXPECT_FALSE(board(game.engine())->hintItems.empty());
}

TEST(Tutorial, ALevelWithoutPagesTurnsTheOverlayOffAtOnce) {
  TempDataDir dir;
  GameSession game(dir.path);
  loadWithPages(game, 8, 8);
  ASSERT_TRUE(R_Help::instance);
  EXPECT_FALSE(R_Help::instance->gameObject()->activeSelf());
  EXPECT_FALSE(R_Help::instance->help);
}

TEST(Tutorial, TheBoosterPageComesWithTheBoosterAndEndsWithIt) {
  TempDataDir dir;
  GameSession game(dir.path);
  loadWithPages(game, 7, 7);
  settle(game);
  ASSERT_EQ(pageShown(), "Level 7 Step 1");
  game.must(R"({"cmd":"booster","type":"SINGLE_BREAKER","count":2})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  ASSERT_EQ(pageShown(), "Level 7 Step 2");
  const auto window = cellUnderWindow(game.engine());
  game.must(tapLine(window));
  settle(game);
  EXPECT_FALSE(R_Help::instance->help) << "the hammer's use ends the tutorial";
  EXPECT_EQ(pageShown(), "");
  EXPECT_EQ(Booster::Count(BOOSTER_TYPE::SINGLE_BREAKER), 1);
}

// Levels past 10 get their pages from the same table; the arrow finds the new piece on the
// board it is given.
TEST(Tutorial, TheArrowPointsAtTheNewPieceWhereverTheLevelPutsIt) {
  TempDataDir dir;
  GameSession game(dir.path);
  tc::Engine& e = game.engine();
  CoreData::instance->SaveOpendedLevel(15);
  StageLoader* sl = StageLoader::instance.get();
  ASSERT_TRUE(sl->LoadLevelFile(std::string(TC_SHELL_FIXTURES) + "/rainbow.json", 15)) << sl->lastError();
  Configuration::instance->tutorialPages = true;
  e.loadSceneNow(kPlaySceneName);
  game.must(R"({"cmd":"run","seconds":0.1})");
  settle(game);
  ASSERT_EQ(pageShown(), "Level 15 Step 1");
  EXPECT_EQ(cellUnderWindow(e), (std::pair<int, int>{4, 5}));
  // The arrow ends its bob over that cell and the card stays clear of both.
  tc::GameObject* arrow = page()->transform().find("Arrow");
  tc::GameObject* card = page()->transform().find("Card");
  ASSERT_TRUE(arrow && card);
  itemGrid* g = board(e);
  const tc::Vec3 cell = g->transform().transformPoint(g->NodeLocalPosition(4, 5));
  EXPECT_NEAR(arrow->transform().position().x, cell.x, 0.05f);
  EXPECT_GT(arrow->transform().position().y, cell.y);
  const tc::Rect cr = card->uiRect()->localRect();
  const tc::Vec3 a = card->transform().transformPoint({cr.x, cr.y, 0});
  const tc::Vec3 b = card->transform().transformPoint({cr.x + cr.w, cr.y + cr.h, 0});
  EXPECT_FALSE(cell.y > a.y - 0.5f && cell.y < b.y + 0.5f) << "the card covers the cell it points at";
}

TEST(TutorialPages, TheTableFollowsTheLevels) {
  struct Case {
    int level, step;
    std::optional<int> show, button;
  };
  const Case cases[] = {
      {1, 0, 1, {}}, {1, 1, {}, 2},  {1, 2, 3, {}},  {1, 3, {}, {}}, {3, 4, 5, {}},  {3, 5, {}, {}},
      {5, 1, 2, {}}, {13, 0, 1, {}}, {13, 1, {}, 2}, {7, 1, {}, {}}, {8, 0, {}, {}}, {76, 0, 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tutorial::nextShowStep(c.level, c.step), c.show) << c.level << "/" << c.step;
    EXPECT_EQ(tutorial::nextButtonStep(c.level, c.step), c.button) << c.level << "/" << c.step;
  }
  EXPECT_EQ(tutorial::resourcePath(13, 2), Configuration::Level13Step2());
  EXPECT_EQ(tutorial::resourcePath(10, 1, true), Configuration::Level10BeginStep1());
  EXPECT_EQ(tutorial::pageName(10, 1, true), "Level 10 Begin Step 1");
  EXPECT_TRUE(tutorial::hideEndsTutorial(6, 1));
  EXPECT_FALSE(tutorial::hideEndsTutorial(7, 1));
  EXPECT_TRUE(tutorial::hideEndsTutorial(25, 2));
  EXPECT_FALSE(tutorial::hideClosesPage(13));
  // Every page the overlay or a button can reach is in the table, with a text and a picture.
  for (int level = 1; level <= 100; ++level)
    for (int step = 0; step < 6; ++step)
      for (auto next : {tutorial::nextShowStep(level, step), tutorial::nextButtonStep(level, step)})
        if (next) {
          const HelpPage* p = tutorial::find(level, *next);
          ASSERT_TRUE(p) << level << "/" << *next;
          EXPECT_FALSE(p->text.empty());
          EXPECT_FALSE(p->picture.empty());
        }
  for (int level : {7, 12, 15, 18, 25}) EXPECT_TRUE(tutorial::find(level, 2)) << level;
  for (int level : {10, 20, 23}) EXPECT_TRUE(tutorial::find(level, 1, true)) << level;
}

#include "auto_player.h"

// The bot reads each page and puts it away with its own button, then plays on.
TEST(Tutorial, TheBotReadsThePagesAndPlaysOn) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1,"tutorial":true})");
  settle(game);
  ASSERT_EQ(pageShown(), "Level 1 Step 1");
  tc::startAutoPlayer(game.engine(), tc::AutoPlayer::Style::Best);
  const int moves = movesLeft(game);
  bool sawSecond = false, sawThird = false;
  for (int k = 0; k < 40 && movesLeft(game) > moves - 3; ++k) {
    game.must(R"({"cmd":"run","seconds":0.5})");
    sawSecond = sawSecond || pageShown() == "Level 1 Step 2";
    sawThird = sawThird || pageShown() == "Level 1 Step 3";
  }
  EXPECT_TRUE(sawSecond);
  EXPECT_LE(movesLeft(game), moves - 3) << "the bot is stuck behind a page";
  game.must(R"({"cmd":"run","seconds":3})");
  EXPECT_TRUE(sawThird || pageShown() == "Level 1 Step 3" || R_Help::instance->step == 3);
}

// The map page of level 10 comes over its start popup and leaves the five-moves slot pressable.
TEST(Tutorial, TheMapPagePointsAtThePreLevelBooster) {
  TempDataDir dir;
  GameSession game(dir.path);
  CoreData::instance->SaveOpendedLevel(10);
  Configuration::instance->tutorialPages = true;
  Configuration::instance->autoPopup = 10;  // as on the way back from level 9
  game.must(R"({"cmd":"scene","name":"Map"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"run","seconds":1})");
  ASSERT_EQ(pageShown(), "Level 10 Begin Step 1");
  EXPECT_EQ(R_Help::instance->step, 1);
  json refused = game.ask(R"({"cmd":"press","name":"PlayButton"})");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["hit"].get<std::string>().find("Help/Level 10 Begin Step 1/Mask"), std::string::npos);
  json slot = game.must(R"({"cmd":"press","name":"Slot1"})");
  EXPECT_NE(slot["hit"].get<std::string>().find("Slot1"), std::string::npos);
  // The slot took the press under the window: with none owned it offers the five moves for
  // coins. The shop comes on top and the page waits for it, so its buttons take presses.
  game.must(R"({"cmd":"settle"})");
  EXPECT_TRUE(game.engine().find("Canvas/BeginBooster1Popup(Clone)"));
  EXPECT_EQ(pageShown(), "") << "no page over the shop it opened";
  game.must(R"({"cmd":"press","path":"Canvas/BeginBooster1Popup(Clone)/CloseButton"})");
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(pageShown(), "Level 10 Begin Step 1") << "back once the shop is closed";
  game.must(R"({"cmd":"press","name":"next"})");
  game.must(R"({"cmd":"run","seconds":0.2})");
  EXPECT_EQ(pageShown(), "");
}

// Level 7 teaches the hammer: with none owned its button opens the shop together with the page
// on how to aim it. The shop comes first, the page once there is a hammer to aim.
TEST(Tutorial, ABoosterShopOpenedWithItsPageTakesThePressesAndThePageWaitsForIt) {
  for (bool buy : {true, false}) {
    SCOPED_TRACE(buy ? "bought" : "closed");
    TempDataDir dir;
    GameSession game(dir.path);
    loadWithPages(game, 7, 7);
    settle(game);
    ASSERT_EQ(pageShown(), "Level 7 Step 1");
    CoreData::instance->SavePlayerCoin(1000);
    Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 0);
    game.must(R"({"cmd":"press","name":"next"})");  // "Got it": the toys' page read
    game.must(R"({"cmd":"press","path":"Canvas/BoosterBar/SingleBooster/Icon"})");
    game.must(R"({"cmd":"settle"})");
    ASSERT_TRUE(hasPopup(game.must(R"({"cmd":"ui"})"), "SingleBoosterPopup(Clone)"));
    EXPECT_EQ(pageShown(), "") << "the page waits under the shop";
    if (buy) {
      game.must(R"({"cmd":"press","name":"BuyButton1"})");
      game.must(R"({"cmd":"settle"})");
      game.must(R"({"cmd":"run","seconds":0.1})");
      ASSERT_EQ(pageShown(), "Level 7 Step 2") << "a hammer to aim: the page on how";
      EXPECT_EQ(board(game.engine())->booster, BOOSTER_TYPE::SINGLE_BREAKER);
      game.must(tapLine(cellUnderWindow(game.engine())));
      settle(game);
      EXPECT_FALSE(R_Help::instance->help) << "the hammer's use ends the tutorial";
    } else {
      game.must(R"({"cmd":"press","path":"Canvas/SingleBoosterPopup(Clone)/CloseButton"})");
      game.must(R"({"cmd":"settle"})");
      game.must(R"({"cmd":"run","seconds":0.1})");
      EXPECT_EQ(pageShown(), "") << "no hammer armed: no page asking to aim one";
      EXPECT_EQ(R_Help::instance->step, 1) << "the hammer's page is still to come";
      game.must(R"({"cmd":"booster","type":"SINGLE_BREAKER","count":2})");
      game.must(R"({"cmd":"run","seconds":0.1})");
      EXPECT_EQ(pageShown(), "Level 7 Step 2");
    }
  }
}

// The back key takes the page away first, as its own button does; only then does it pause.
TEST(Tutorial, TheBackKeyPutsThePageAwayBeforeItPauses) {
  TempDataDir dir;
  GameSession game(dir.path);
  loadWithPages(game, 7, 7);
  settle(game);
  ASSERT_EQ(pageShown(), "Level 7 Step 1");
  json a = game.must(R"({"cmd":"key","name":"back"})");
  EXPECT_EQ(a["popups"], json::array()) << "no pause under the page";
  game.must(R"({"cmd":"run","seconds":0.6})");
  EXPECT_EQ(pageShown(), "");
  EXPECT_TRUE(R_Help::instance->help) << "as \"Got it\" does: the level's other page is still to come";
  a = game.must(R"({"cmd":"key","name":"back"})");
  EXPECT_EQ(a["popups"], json::array({"SettingsPopup(Clone)"}));
}

// The oven's page asks for two taps, one after the other: its window moves on to the second
// piece once the first is chosen.
TEST(Tutorial, TheOvenPageLetsBothTapsThrough) {
  TempDataDir dir;
  GameSession game(dir.path);
  loadWithPages(game, 25, 25);
  settle(game);
  ASSERT_EQ(pageShown(), "Level 25 Step 1");
  game.must(R"({"cmd":"press","name":"next"})");
  game.must(R"({"cmd":"booster","type":"OVEN_BREAKER","count":2})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  ASSERT_EQ(pageShown(), "Level 25 Step 2");
  const auto first = cellUnderWindow(game.engine());
  game.must(tapLine(first));
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_TRUE(board(game.engine())->rules().ovenTouchItem()) << "the first piece is chosen";
  const auto second = cellUnderWindow(game.engine());
  EXPECT_NE(second, first) << "the window moved on";
  game.must(tapLine(second));
  settle(game);
  EXPECT_FALSE(R_Help::instance->help) << "the swap ends the tutorial";
  EXPECT_EQ(Booster::Count(BOOSTER_TYPE::OVEN_BREAKER), 1);
}

// The free booster offer comes up as play begins, like level 1's first page: the page waits
// under it and shows once the offer is closed, so it never covers the offer's buttons.
TEST(Tutorial, TheFirstPageWaitsForTheFreeBoosterOffer) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1,"tutorial":true,"offer":true})");
  settle(game);
  ASSERT_EQ(game.must(R"({"cmd":"ads"})")["offer"]["showing"], true);
  EXPECT_EQ(pageShown(), "") << "no page over the offer";
  game.must(R"({"cmd":"press","name":"CloseButton"})");
  game.must(R"({"cmd":"run","seconds":1})");
  EXPECT_EQ(game.must(R"({"cmd":"ads"})")["offer"]["showing"], false);
  EXPECT_EQ(pageShown(), "Level 1 Step 1");
  EXPECT_EQ(R_Help::instance->step, 1);
}
