// The leaderboard screens against a real server: the world tab's own 101st row, the level top
// panel's arithmetic and its post-then-list order, the friends tab, tints, and text that fits.
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "greedy_player.h"
#include "leaderboard_rows.h"
#include "leaderboard_screens.h"
#include "level_popups.h"
#include "level_screen_prefabs.h"
#include "live_fixture.h"
#include "n_database_waiting.h"
#include "n_leader_board.h"
#include "n_leader_board_top_panel.h"
#include "n_profile_manager.h"
#include "popup.h"
#include "seed_players.h"
#include "stage_loader.h"
#include "tc/settings.h"
#include "tc/text_field.h"
#include "tc/ui.h"

namespace {

// Fixture for the screen tests. Each test calls open() or does the same steps itself; openPopup()
// puts the popup under `canvas`, which stays null until one of those has run.
class Screens : public LiveServerTest {
 protected:
  // The order matters: startGame() has to come before `engine` is dereferenced, and the prefabs
  // must be registered before openPopup() can instantiate the popup by its path.
  void open() {
    startServer();
    startGame();
    leaderboard::registerPrefabs(*engine);
    canvas = engine->createObject("Canvas");
    canvas->addComponent<tc::Canvas>();
  }
  // Runs one frame before looking for the board, so the popup has begun its work when this
  // returns; the test without a server relies on that when it expects the busy layer at once.
  // Returns null when the popup could not be made.
  NLeaderBoard* openPopup() {
    tc::GameObject* popup = engine->instantiate(NPopupLeaderBoard::resourcePath, canvas);
    engine->frame(1.0f / 60);
    return popup ? popup->getComponentInChildren<NLeaderBoard>(true) : nullptr;
  }
  // True only when the row, its panel and its background all exist and the colour is exactly
  // kOwnRow. A missing row gives false, just as an untinted one does.
  static bool tinted(const tc::Ref<tc::GameObject>& row) {
    auto* p = row ? row->getComponent<NFriendPanel>() : nullptr;
    return p && p->background && p->background->color == leaderboard::kOwnRow;
  }
  // Gives an empty string for a missing row, panel or name, so a search through rows can compare
  // names without null checks.
  static std::string rowName(const tc::Ref<tc::GameObject>& row) {
    auto* p = row ? row->getComponent<NFriendPanel>() : nullptr;
    return p && p->name ? p->name->text : "";
  }
  size_t logIndex(const std::string& what) {
    auto lines = logLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(what) != std::string::npos) return i;
    return std::string::npos;
  }
  tc::GameObject* canvas = nullptr;
};

TEST_F(Screens, AWorldListWithoutThePlayerEndsWithATintedRowHoldingTheTrueRank) {
  open();
  // Scores run from 10000 down to 9899, all far above the player's 5. With 102 players ahead, the
  // player's true rank is 103, and the list of 100 has no place for them.
  for (int i = 0; i < 102; ++i)
    ASSERT_FALSE(seedPlayer(server->port(), "P" + std::to_string(i), i % 12, 10000 - i, 0).empty());
  // The stored total is written before awake(), so that the profile has it when the first sign-in
  // posts it.
  engine->settings().setInt("allScore", 5);
  profile->awake();
  NLeaderBoard* board = openPopup();
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->viewFacebook->activeSelf());  // signed out: the prompt
  ASSERT_TRUE(signIn("Me"));
  db->LoginFacebook();  // first sign-in: post, then the list
  // 101 is the 100 listed rows plus the player's own, which is appended only once the rank is
  // known. Waiting for that size covers the post, the list and the rank together.
  ASSERT_TRUE(pump([&] { return board->globalList.size() == 101; }));
  EXPECT_FALSE(board->viewFacebook->activeSelf());
  EXPECT_EQ(rowName(board->globalList[0]), "P0");
  // Index 99 is the last row of the list proper, so this shows that the tint belongs to the added
  // row alone.
  EXPECT_FALSE(tinted(board->globalList[99]));
  auto* own = board->globalList[100]->getComponent<NFriendPanel>();
  EXPECT_EQ(own->rank->text, "103");
  EXPECT_EQ(own->score->text, "5");
  EXPECT_TRUE(tinted(board->globalList[100]));

  // Listed among the top: that row is tinted and no rank is asked.
  NProfileManager::score = 20000;
  // The list is asked for only after the post is confirmed. Otherwise the server could still
  // answer with the old total of 5, and the player would not be in the top 100.
  bool posted = false;
  db->PostData([&] { posted = true; });
  ASSERT_TRUE(pump([&] { return posted; }));
  // Counts the rank requests logged so far; the same count after the new list must not have grown.
  size_t ranksBefore = 0;
  for (auto& l : logLines()) ranksBefore += l.find("/GetMyRank.php") != std::string::npos;
  board->ViewGlobal();
  // The old list had 101 rows, so a size of 100 can only be the rebuilt one.
  ASSERT_TRUE(pump([&] { return board->globalList.size() == 100; }));
  // Gives a late rank request or an appended row time to turn up before the checks that neither
  // came.
  engine->runFor(0.3f);
  EXPECT_TRUE(tinted(board->globalList[0]));
  EXPECT_EQ(board->globalList.size(), 100u);
  size_t ranksAfter = 0;
  for (auto& l : logLines()) ranksAfter += l.find("/GetMyRank.php") != std::string::npos;
  EXPECT_EQ(ranksAfter, ranksBefore);
}

TEST_F(Screens, TheLevelPanelCountsOnlyANewBestPostsBothAndListsAfterTheConfirmation) {
  open();
  seedPlayer(server->port(), "Rival", 2, 100, 1000);
  // A best of 900 already counted on this device: the sign-in sends it up.
  engine->settings().setInt("allScore", 5000);
  engine->settings().setInt("NStage1", 900);
  profile->awake();
  ASSERT_TRUE(signIn("Me"));
  ASSERT_TRUE(pump([&] {
    bool listed = false;
    std::optional<std::string> list;
    db->GetLevelTopScore(1, [&](const std::string& t) { list = t; });
    pump([&] { return list.has_value(); });
    listed = list && list->find("\"score\":\"900\"") != std::string::npos;
    return listed;
  }));
  leaderboard::addToPlay(*engine);
  auto* panel = NLeaderBoardTopPanel::Instance.get();
  ASSERT_TRUE(panel);
  struct Case {
    int played, totalAfter, bestAfter;
    const char* levelRowScore;  // what the server's list then shows for the player: the best
  };
  for (const Case& c : {Case{800, 5000, 900, "900"}, Case{1200, 5300, 1200, "1200"}}) {
    NProfileManager::currentLevel = 1;
    NProfileManager::currentScoreLevel = c.played;
    std::string levelPost = "Done:1:" + std::to_string(std::max(c.played, 800));
    panel->Show(1);
    EXPECT_EQ(engine->settings().getInt("allScore"), c.totalAfter) << c.played;
    EXPECT_EQ(engine->settings().getInt("NStage1"), c.bestAfter) << c.played;
    ASSERT_TRUE(pump([&] {
      for (auto& r : panel->levelScoreList)
        if (auto* p = r ? r->getComponent<NFriendPanelTop>() : nullptr; p && p->name->text == "Me")
          return p->score->text == c.levelRowScore;
      return false;
    })) << c.played;
    // The level was posted before its list was asked for, and the total went too.
    auto lines = logLines();
    size_t lastPost = 0, lastList = 0, lastTotal = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("/PostLevelScore.php 200") != std::string::npos) lastPost = i;
      if (lines[i].find("/GetLevelTopScore.php 200") != std::string::npos) lastList = i;
      if (lines[i].find("/PostData.php 200") != std::string::npos) lastTotal = i;
    }
    EXPECT_LT(lastPost, lastList);
    EXPECT_GT(lastTotal, 0u);
    ASSERT_TRUE(pump([&] {
      std::optional<std::string> rank;
      db->GetDataMyRank([&](const std::string& t) { rank = t; });
      pump([&] { return rank.has_value(); });
      return rank && rank->substr(rank->rfind(';') + 1) == std::to_string(c.totalAfter);
    }));
  }
  // The player's own entry has its outline tinted; the rival's does not.
  for (auto& r : panel->levelScoreList) {
    auto* p = r->getComponent<NFriendPanelTop>();
    EXPECT_EQ(p->outline->color == leaderboard::kOwnRow, p->name->text == "Me") << p->name->text;
  }
}

TEST_F(Screens, AWonLevelPostedWithItsGameShowsUpProvedWithItsTick) {
  // A won game of shipped level 1, as the play scene records it.
  const std::string file = std::string(TC_SOURCE_DIR) + "/resources/Levels/1.json";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  StageLoader loader;
  ASSERT_TRUE(loader.LoadLevelFile(file, 1)) << loader.lastError();
  proof::test::PlayedGame game;
  for (uint64_t seed = 1; seed < 20 && !game.won; ++seed)
    game = proof::test::playGreedy(loader, seed, {}, proof::sha256(text.str()));
  ASSERT_TRUE(game.won && game.ok);

  open();
  seedPlayer(server->port(), "Rival", 2, 100, game.score + 500);  // an old client's score: unproved
  ASSERT_TRUE(signIn("Me"));
  leaderboard::addToPlay(*engine);
  auto* panel = NLeaderBoardTopPanel::Instance.get();
  ASSERT_TRUE(panel);
  NProfileManager::currentLevel = 1;
  NProfileManager::currentScoreLevel = game.score;
  NProfileManager::currentLevelRecord = proof::encode(game.record);
  NProfileManager::currentLevelStars = game.stars;
  panel->Show(1);
  NFriendPanelTop* mine = nullptr;
  NFriendPanelTop* rival = nullptr;
  ASSERT_TRUE(pump([&] {
    mine = rival = nullptr;
    for (auto& r : panel->levelScoreList)
      if (auto* p = r ? r->getComponent<NFriendPanelTop>() : nullptr) (p->name->text == "Me" ? mine : rival) = p;
    return mine && rival;
  }));
  EXPECT_EQ(mine->score->text, std::to_string(game.score));
  ASSERT_TRUE(mine->provedTick);
  EXPECT_TRUE(mine->provedTick->gameObject()->activeSelf()) << "the server proved the game: its tick shows";
  EXPECT_FALSE(rival->provedTick->gameObject()->activeSelf()) << "a score posted without its game has none";
  // The server's proved list holds the player alone.
  const auto list = nlohmann::json::parse(
      tc::server::test::post(server->port(), "/GetLevelTopScore.php", "table=hightscorelevel&level=1&proved=1").body,
      nullptr, false);
  ASSERT_EQ(list.size(), 1u) << list;
  EXPECT_EQ(list[0]["name"], "Me");
}

// Levels won before the first sign-in reach the lists at the sign-in itself: the world total and
// each level's list, counted once however often the bests are looked at again.
TEST_F(Screens, WinsBeforeTheFirstSignInAreOnTheListsAtTheSignIn) {
  open();
  NProfileManager::deviceBests = [] { return std::vector<std::pair<int, int>>{{1, 1450}, {2, 600}}; };
  ASSERT_TRUE(signIn("Me"));
  EXPECT_EQ(engine->settings().getInt("allScore"), 2050);
  EXPECT_EQ(engine->settings().getInt("NStage1"), 1450);
  auto listed = [&](int level, const std::string& score) {
    return pump([&] {
      std::optional<std::string> list;
      db->GetLevelTopScore(level, [&](const std::string& t) { list = t; });
      pump([&] { return list.has_value(); });
      return list && list->find("\"name\":\"Me\",\"score\":\"" + score + "\"") != std::string::npos;
    });
  };
  EXPECT_TRUE(listed(1, "1450"));
  EXPECT_TRUE(listed(2, "600"));
  EXPECT_TRUE(pump([&] {
    std::optional<std::string> rank;
    db->GetDataMyRank([&](const std::string& t) { rank = t; });
    pump([&] { return rank.has_value(); });
    return rank && rank->substr(rank->rfind(';') + 1) == "2050";
  }));
  NProfileManager::CountDeviceBests(engine->settings());
  EXPECT_EQ(engine->settings().getInt("allScore"), 2050);
  NProfileManager::deviceBests = nullptr;
}

// Signing in from the level's panel (the win popup's "Sign in") lists the level once, after the
// server has confirmed the level's score: a list asked at the sign-in could come back without it.
TEST_F(Screens, SigningInFromTheLevelPanelListsTheLevelOnlyAfterItsPost) {
  open();
  seedPlayer(server->port(), "Rival", 2, 100, 1000);
  leaderboard::addToPlay(*engine);
  auto* panel = NLeaderBoardTopPanel::Instance.get();
  ASSERT_TRUE(panel);
  NProfileManager::currentLevel = 1;
  NProfileManager::currentScoreLevel = 1300;
  panel->Show(1);
  engine->runFor(1.2f);
  ASSERT_TRUE(panel->facebookLogin->activeSelf());  // signed out: the prompt
  panel->FacebookLogin();
  ASSERT_TRUE(signInShown);
  std::string error = "pending";
  kit->submitSignIn("Me", 0, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(pump([&] {
    for (auto& r : panel->levelScoreList)
      if (auto* p = r ? r->getComponent<NFriendPanelTop>() : nullptr; p && p->name->text == "Me")
        return p->score->text == "1300";
    return false;
  }));
  engine->runFor(0.5f);
  auto lines = logLines();
  size_t post = std::string::npos, lists = 0, firstList = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("/PostLevelScore.php 200") != std::string::npos && post == std::string::npos) post = i;
    if (lines[i].find("/GetLevelTopScore.php") != std::string::npos) {
      ++lists;
      if (firstList == std::string::npos) firstList = i;
    }
  }
  EXPECT_EQ(lists, 1u);
  EXPECT_LT(post, firstList);
}

// The popup's own "Sign in": a first sign-in posts the player and opens the world list, while
// the bests the sign-in sends up on their own go beside it.
TEST_F(Screens, SigningInFromThePopupOpensTheListBesideTheBestsItSends) {
  open();
  NProfileManager::deviceBests = [] { return std::vector<std::pair<int, int>>{{1, 700}}; };
  NLeaderBoard* board = openPopup();
  ASSERT_TRUE(board);
  board->FacebookLogin();
  ASSERT_TRUE(signInShown);
  std::string error = "pending";
  kit->submitSignIn("Me", 0, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(pump([&] {
    for (auto& r : board->globalList)
      if (rowName(r) == "Me") return true;
    return false;
  }));
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_FALSE(board->viewFacebook->activeSelf());
  NProfileManager::deviceBests = nullptr;
}

// The level's list shows each entry's place, and says in words when nobody has played the level;
// a reply it can not read changes nothing.
TEST_F(Screens, TheLevelListShowsPlacesAndSaysWhenItIsEmpty) {
  open();
  leaderboard::addToPlay(*engine);
  auto* panel = NLeaderBoardTopPanel::Instance.get();
  ASSERT_TRUE(panel && panel->emptyText);
  panel->GetLevelTopScore(
      R"([{"name":"Ann","score":"900","avatar":"","facebookID":"a"},{"name":"Bo","score":"800","avatar":"","facebookID":"b"}])");
  ASSERT_EQ(panel->levelScoreList.size(), 2u);
  const char* places[] = {"1", "2"};
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(panel->levelScoreList[i]->getComponent<NFriendPanelTop>()->rank->text, places[i]);
  EXPECT_FALSE(panel->emptyText->gameObject()->activeSelf());
  panel->GetLevelTopScore("[]");
  EXPECT_TRUE(panel->levelScoreList.empty());
  EXPECT_TRUE(panel->emptyText->gameObject()->activeSelf());
  EXPECT_EQ(panel->emptyText->text, NLeaderBoardTopPanel::kEmptyText);
  panel->GetLevelTopScore("<html>");
  EXPECT_TRUE(panel->emptyText->gameObject()->activeSelf());
}

TEST_F(Screens, WhatWasEarnedWithoutAServerIsPostedAtTheNextStart) {
  open();
  ASSERT_TRUE(signIn("Me"));
  leaderboard::addToPlay(*engine);
  // Stopped only after the sign-in, which needs the server; from here on nothing that is posted
  // can arrive.
  server->stop();  // the level ends with no server
  // From a total of 0 and no earlier score set for level 3, the play should leave 1200 both as the
  // level's best and as the total.
  engine->settings().setInt("allScore", 0);
  profile->awake();
  NProfileManager::currentLevel = 3;
  NProfileManager::currentScoreLevel = 1200;
  NLeaderBoardTopPanel::Instance->Show(3);
  // Lets the failed requests run their course, to show that they do not undo the values stored on
  // the device.
  engine->runFor(1.0f);
  EXPECT_EQ(engine->settings().getInt("NStage3"), 1200);
  EXPECT_EQ(engine->settings().getInt("allScore"), 1200);
  // Written out before the restart, since the second game is meant to find these values in the
  // store.
  engine->settings().save();

  startServer();  // the same store, back again
  // The profile's statics outlive the first game. Clearing them makes the second start depend on
  // what was stored, not on what is still in memory.
  NProfileManager::resetProfile();
  // Cleared before the start, so that the check after it speaks for this start alone.
  signInShown = false;
  startGame();  // the next start: signed in at once, and the record compared
  EXPECT_FALSE(signInShown);
  std::optional<std::string> top;
  // The posting goes on in the background after the start, so one request could come too early. A
  // reply without 1200 is dropped and the list asked for again; the wait ends only when the score
  // field itself holds it.
  ASSERT_TRUE(pump([&] {
    if (!top || top->find("1200") == std::string::npos) {
      top.reset();
      db->GetLevelTopScore(3, [&](const std::string& t) { top = t; });
      pump([&] { return top.has_value(); }, 2);
    }
    return top && top->find("\"score\":\"1200\"") != std::string::npos;
  }));
  std::optional<std::string> rank;
  db->GetDataMyRank([&](const std::string& t) { rank = t; });
  ASSERT_TRUE(pump([&] { return rank.has_value(); }));
  EXPECT_EQ(rank->substr(rank->rfind(';') + 1), "1200");
}

TEST_F(Screens, WithoutAServerTheListSaysSoInOurWordsAndTheBusyLayerGoes) {
  open();
  ASSERT_TRUE(signIn("Me"));
  server->stop();
  NLeaderBoard* board = openPopup();
  ASSERT_TRUE(board);
  // Checked straight after opening: the request is still pending, so the busy layer must already
  // be up.
  EXPECT_TRUE(NDatabaseWaiting::Instance()->waiting);
  // No answer will come to take the layer away, so its own time limit has to. The extra half
  // second keeps the check clear of that limit.
  engine->runFor(NDatabaseWaiting::kHideAfterSeconds + 0.5f);
  EXPECT_FALSE(NDatabaseWaiting::Instance()->waiting);
  EXPECT_TRUE(board->globalList.empty());
  EXPECT_EQ(board->statusText->text, "The scores could not be loaded.\nCheck your connection.");
}

TEST_F(Screens, AFriendAddedByCodeAppearsOnTheFriendsTab) {
  open();
  std::string code = seedPlayer(server->port(), "Bob", 4, 700, 0);
  seedPlayer(server->port(), "Stranger", 5, 900, 0);
  ASSERT_TRUE(signIn("Ann"));
  NLeaderBoard* board = openPopup();
  board->ViewFriend();
  // The tab loaded with nobody but Ann herself (her sign-in's post may land before the list is read).
  ASSERT_TRUE(pump([&] {
    for (auto& r : board->friendList)
      if (rowName(r) != "Ann") return false;
    return engine->scheduler().count() == 0;
  }));
  board->codeField->focus();
  engine->input().queueText(code);
  engine->frame(1.0f / 60);
  EXPECT_EQ(board->codeField->value(), code);
  board->AddFriendClick();
  ASSERT_TRUE(pump([&] {
    for (auto& r : board->friendList)
      if (rowName(r) == "Bob") return true;
    return false;
  }));
  EXPECT_EQ(board->addFriendText->text, "Bob is now your friend!");
  for (auto& r : board->friendList) EXPECT_NE(rowName(r), "Stranger");
  // The same code again, typed another way: Bob was a friend already, and the tab says so.
  board->codeField->focus();
  std::string lower = code;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  engine->input().queueText(lower);
  engine->frame(1.0f / 60);
  board->AddFriendClick();
  ASSERT_TRUE(pump([&] { return board->addFriendText->text != "Adding..."; }));
  EXPECT_EQ(board->addFriendText->text, "Bob is already your friend.");
}

// A list reply the game can not read (a proxy's error page, a broken server) leaves words in the
// tab, not an empty list.
TEST_F(Screens, AListReplyThatCanNotBeReadSaysSo) {
  open();
  ASSERT_TRUE(signIn("Me"));
  NLeaderBoard* board = openPopup();
  ASSERT_TRUE(board);
  for (const char* garbage : {"<html>502 Bad Gateway</html>", ";;;\n", "x"}) {
    SCOPED_TRACE(garbage);
    board->statusText->text = "";
    board->ViewGlobal();
    board->ListDataGlobal(garbage);
    EXPECT_TRUE(board->globalList.empty());
    EXPECT_EQ(board->statusText->text, NLeaderBoard::kUnreadableText);
    board->ViewFriend();
    board->ListDataFriend(garbage);
    EXPECT_EQ(board->statusText->text, NLeaderBoard::kUnreadableText);
  }
}

TEST_F(Screens, TheSettingsPopupSignsInRenamesAndSignsOut) {
  startServer();
  startGame();
  // The settings popup and the account screen come from different prefab sets, so both are
  // registered here in place of open().
  registerLevelScreenPrefabs(*engine);
  leaderboard::registerPrefabs(*engine);
  canvas = engine->createObject("Canvas");
  canvas->addComponent<tc::Canvas>();
  // Opens a fresh settings popup for each press and destroys it afterwards, so that none is left
  // over the account screen. A failed ASSERT in here leaves only the lambda: the test is marked
  // failed but goes on.
  auto pressAccount = [&] {
    tc::GameObject* settings = engine->instantiate(level_popups::kSettings, canvas);
    ASSERT_TRUE(settings);
    tc::GameObject* account = settings->transform().find("AccountButton");
    ASSERT_TRUE(account);
    account->getComponent<tc::Button>()->click();
    engine->destroy(settings);
    engine->frame(1.0f / 60);
  };
  pressAccount();  // signed out: the kit's sign-in
  EXPECT_TRUE(signInShown);
  kit->cancelSignIn();
  ASSERT_TRUE(signIn("Ann"));

  pressAccount();  // signed in: the account screen, with the name to change
  auto* screen = engine->findObjectOfType<SignInScreen>();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->accountMode);
  auto* field = screen->field->getComponent<tc::TextField>();
  EXPECT_EQ(field->value(), "Ann");
  // Three erases take away the three letters of "Ann". They get a frame of their own so that they
  // cannot remove letters of the new name.
  engine->input().erases = 3;
  engine->frame(1.0f / 60);
  engine->input().queueText("Anneliese");
  engine->frame(1.0f / 60);
  screen->Submit();
  // The new name has to go through the server, so the account is polled rather than checked at
  // once.
  ASSERT_TRUE(pump([&] { return kit->account()->name == "Anneliese"; }));
  EXPECT_EQ(NProfileManager::name, "Anneliese");

  pressAccount();
  // Looked up again because this press opened a new screen; the earlier pointer belongs to the one
  // already submitted.
  screen = engine->findObjectOfType<SignInScreen>();
  ASSERT_TRUE(screen);
  // Signing out takes effect within the call: the account, its file and the profile's id are gone
  // with no frame or reply in between.
  screen->SignOut();
  EXPECT_FALSE(kit->isLoggedIn());
  EXPECT_FALSE(std::filesystem::exists(kit->file()));
  EXPECT_EQ(NProfileManager::id, "");
}

// The player's rank line as the server has it now ("" when none came: no such player yet).
std::string rankNow(LiveServerTest& t, NDatabase* db) {
  std::optional<std::string> rank;
  db->GetDataMyRank([&](const std::string& text) { rank = text; });
  return t.pumpFor([&] { return rank.has_value(); }, 1) ? *rank : std::string();
}

TEST_F(Screens, SignOutLeavesNoTraceAndTheNextAccountStartsWithItsOwnScores) {
  open();
  ASSERT_TRUE(signIn("Ann"));
  leaderboard::addToPlay(*engine);
  NProfileManager::currentLevel = 3;
  NProfileManager::currentScoreLevel = 700;
  NLeaderBoardTopPanel::Instance->Show(3);  // Ann wins level 3: her total and best go up
  ASSERT_TRUE(pump([&] { return rankNow(*this, db) == "1;Ann;" + base + "avatars/0.png;700"; }));

  tc::GameObject* account = leaderboard::openSignIn(*engine, true);
  ASSERT_TRUE(account);
  engine->frame(1.0f / 60);
  account->getComponent<SignInScreen>()->SignOut();
  tc::Settings& s = engine->settings();
  for (const char* key : {"allScore", "NStage3", "facebooID", "isFristLogin"}) EXPECT_FALSE(s.hasKey(key)) << key;
  EXPECT_EQ(NProfileManager::score, 0);
  EXPECT_EQ(NProfileManager::id, "");
  EXPECT_FALSE(std::filesystem::exists(kit->file()));
  // Also on disk, as the next start reads it.
  EXPECT_FALSE(tc::Settings(s.file()).hasKey("allScore"));

  // Bob on the same data folder is posted with his own (empty) record.
  signInShown = false;
  ASSERT_TRUE(signIn("Bob"));
  db->LoginFacebook();
  ASSERT_TRUE(pump([&] { return rankNow(*this, db) == "2;Bob;" + base + "avatars/0.png;0"; }));
  std::optional<std::string> record;
  db->GetDataLoadData([&](const std::string& text) { record = text; });
  ASSERT_TRUE(pump([&] { return record.has_value(); }));
  auto j = nlohmann::json::parse(*record, nullptr, false);
  ASSERT_TRUE(j.is_object()) << *record;
  EXPECT_EQ(j["score"], 0);
  EXPECT_TRUE(j["levels"].empty()) << "none of Ann's level bests";

  // A folder an older version signed out of still holds the old player's id and scores: the
  // next account drops them as it signs in.
  kit->signOut();
  s.setString("facebooID", "u-0000000000000001");
  s.setInt("allScore", 900);
  s.setInt("NStage5", 900);
  signInShown = false;
  ASSERT_TRUE(signIn("Cy"));
  EXPECT_FALSE(s.hasKey("allScore"));
  EXPECT_FALSE(s.hasKey("NStage5"));
  EXPECT_EQ(s.getString("facebooID"), kit->account()->id);
  EXPECT_EQ(NProfileManager::score, 0);
}

TEST_F(Screens, AnAccountTheServerNoLongerKnowsIsSignedOutWithAMessageAndAWayBack) {
  open();
  ASSERT_TRUE(signIn("Ann"));
  NLeaderBoard* board = openPopup();
  ASSERT_TRUE(board);
  const std::filesystem::path accountFile = kit->file();

  // The server's store is reset: every post of the old account is refused.
  server->stop();
  server.reset();
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(dir / (std::string("board.db") + end));
  startServer();
  ASSERT_TRUE(NDatabase::setServerUrl(base));
  db->PostData(nullptr);
  ASSERT_TRUE(pump([&] { return !kit->isLoggedIn(); }));
  EXPECT_EQ(NProfileManager::signedOutNotice, AccountKit::kUnknownAccountText);
  EXPECT_EQ(NProfileManager::id, "");
  EXPECT_FALSE(engine->settings().hasKey("facebooID"));
  EXPECT_FALSE(std::filesystem::exists(accountFile));
  EXPECT_TRUE(std::filesystem::exists(accountFile.string() + ".broken-1")) << "kept, for the server that knows it";

  // The leaderboard says why, beside the way back.
  board->CheckFacebook();
  EXPECT_TRUE(board->viewFacebook->activeSelf());
  EXPECT_EQ(board->promptText->text, AccountKit::kUnknownAccountText);
  signInShown = false;
  ASSERT_TRUE(signIn("Ann"));
  board->CheckFacebook();
  EXPECT_FALSE(board->viewFacebook->activeSelf());
  EXPECT_EQ(NProfileManager::signedOutNotice, "");
  bool posted = false;
  db->PostData([&] { posted = true; });
  ASSERT_TRUE(pump([&] { return posted; }));
  EXPECT_EQ(rankNow(*this, db), "1;Ann;" + base + "avatars/0.png;0");
}

TEST(FitText, LongNamesEndInAnEllipsisAndShortOnesStayWhole) {
  struct Case {
    std::string name;
    bool whole;
  };
  // The number of characters does not decide: the twelve narrow letters stay whole, while the
  // Japanese name of eleven characters is cut. The width of the glyphs does.
  for (const Case& c : std::vector<Case>{{"Ann", true},
                                         {"Maximiliana Wolfgang", false},
                                         {"山田花子さんのお兄さん", false},
                                         {"WWWWWWWWWWWWWWW", false},
                                         {"iiiiiiiiiiii", true}}) {
    std::string shown = leaderboard::fitText(c.name, 270, 30);
    EXPECT_EQ(shown == c.name, c.whole) << c.name << " -> " << shown;
    if (!c.whole) {
      // The ellipsis is a single character but three bytes in UTF-8, hence the 3 here and in the
      // prefix check.
      EXPECT_EQ(shown.substr(shown.size() - 3), "…");
      // What is kept is a whole number of characters from the start.
      EXPECT_EQ(c.name.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    }
  }
}

}  // namespace

#include "json_driver.h"

namespace {

TEST(TextEntry, TheFocusedFieldTakesTypedTextErasesAndCompositionAndTheDriverTypesThroughIt) {
  tc::Engine e;
  tc::GameObject* go = e.createObject("Field");
  tc::Text* shown = go->addComponent<tc::Text>();
  auto* field = go->addComponent<tc::TextField>();
  field->display = shown;
  // Counted in characters, not bytes: the first text typed below has four characters in seven
  // bytes and still fits whole.
  field->maxChars = 5;
  std::string submitted;
  field->onSubmit = [&](const std::string& v) { submitted = v; };

  JsonDriver driver(e);
  EXPECT_EQ(driver.handle(R"({"cmd":"type","text":"x"})")["ok"], false);  // nothing has the focus
  field->focus();
  auto a = driver.handle(R"({"cmd":"type","text":"Zoë山"})");
  EXPECT_EQ(a["value"], "Zoë山");
  a = driver.handle(R"({"cmd":"type","text":"abc","erase":1})");  // only one more fits, then one goes
  EXPECT_EQ(a["value"], "Zoë山");
  // Each erase removes a whole character however many bytes it has: first 山, then ë. The submit
  // comes after the erasing, so onSubmit gets "Zo".
  a = driver.handle(R"({"cmd":"type","erase":2,"submit":true})");
  EXPECT_EQ(a["value"], "Zo");
  EXPECT_EQ(submitted, "Zo");

  // An input method's composition shows after the text until it is committed.
  e.input().composition = "ё";
  e.frame(1.0f / 60);
  EXPECT_NE(shown->text.find("Zoё"), std::string::npos);
  EXPECT_EQ(field->value(), "Zo");
  // A refused character is dropped by itself: of ";ё" the semicolon goes and the letter stays. The
  // composition is cleared first, as the committed letter takes its place.
  field->accept = [](const std::string& v) { return v.find(';') == std::string::npos; };
  e.input().composition.clear();
  e.input().queueText(";ё");
  e.frame(1.0f / 60);
  EXPECT_EQ(field->value(), "Zoё");
  field->blur();
  EXPECT_EQ(driver.handle(R"({"cmd":"type","text":"x"})")["ok"], false);
}

}  // namespace

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

// The program itself, driven headless against the server: the sign-in is typed and pressed.
TEST_F(LiveServerTest, TheDriverSignsInThroughTheProgramWithServer) {
  startServer();
  std::filesystem::path data = dir / "program", in = dir / "in.txt", out = dir / "out.txt";
  // One JSON command to a line. The settle after a press lets the screen open or the server answer
  // before the next command relies on it. The unnamed stream closes at the end of the statement,
  // so the file is complete before the program reads it.
  std::ofstream(in) << R"({"cmd":"press","name":"LeaderboardButton"})"
                       "\n"
                    << R"({"cmd":"settle"})"
                       "\n"
                    << R"({"cmd":"press","name":"LoginButton"})"
                       "\n"
                    << R"({"cmd":"settle"})"
                       "\n"
                    << R"({"cmd":"type","text":"Zoë"})"
                       "\n"
                    << R"({"cmd":"press","name":"OkButton"})"
                       "\n"
                    << R"({"cmd":"settle"})"
                       "\n";
  const std::string cmd = "'" TUMBLECRATE_EXE "' --headless --driver --data-dir '" + data.string() + "' --server " +
                          base + " < '" + in.string() + "' > '" + out.string() + "' 2>/dev/null";
  // system() blocks until the program has ended, so the answers, the account file and the server's
  // log are complete when they are read below.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream answers(out);
  std::string line, typed;
  while (std::getline(answers, line))
    if (line.find("\"value\"") != std::string::npos) typed = line;
  EXPECT_EQ(typed, R"({"ok":true,"value":"Zoë"})");
  struct stat st {};
  ASSERT_EQ(::stat((data / AccountKit::kFileName).c_str(), &st), 0);
  // The mask leaves only the permission bits: 0600 lets the owner read and write the account file
  // and nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto stored = nlohmann::json::parse(std::ifstream(data / AccountKit::kFileName));
  bool registered = false;
  for (const auto& l : logLines()) registered |= l.find("/Register.php 200") != std::string::npos;
  EXPECT_TRUE(registered);
  EXPECT_EQ(stored["name"], "Zoë");
}

}  // namespace

#include "scenes.h"

namespace {

TEST(MapOverlays, TheBackKeyClosesTheSignInAndThePopupBeforeItQuitsTheGame) {
  // The server address is static, so one set by an earlier test is cleared before this game
  // starts.
  NDatabase::resetServerUrl();
  tc::Engine e;
  tc::registerPrefabs(e);
  tc::registerScenes(e);
  e.loadSceneNow("Map");
  e.runFor(0.2f);
  // For either screen the back key must be used up by what is on top: the screen closes and the
  // game is not asked to quit.
  for (bool signIn : {true, false}) {
    if (signIn)
      leaderboard::openSignIn(e, false);
    else
      leaderboard::openLeaderboard(e);
    e.runFor(0.5f);
    e.input().backPressed = true;
    e.runFor(1.0f);
    EXPECT_FALSE(e.quitRequested()) << signIn;
    EXPECT_EQ(e.find(signIn ? "SignIn" : "LeaderboardPopupCanvas"), nullptr) << signIn;
  }
  // Then back closes what the map itself shows (a daily reward, say) and at last asks before
  // the game ends; only the question's "Quit" leaves.
  Popup* ask = nullptr;
  // How many popups the map shows is not fixed, so back is pressed up to five times. The loop
  // stops as soon as the question is found, since another press would go to the question itself.
  for (int k = 0; k < 5 && !ask; ++k) {
    e.input().backPressed = true;
    e.runFor(0.5f);
    ask = findOpenPopup(e, "QuitPopup(Clone)");
  }
  ASSERT_TRUE(ask);
  EXPECT_FALSE(e.quitRequested());
  tc::GameObject* quit = ask->gameObject()->transform().find("QuitButton");
  ASSERT_TRUE(quit);
  quit->getComponent<tc::Button>()->click();
  EXPECT_TRUE(e.quitRequested());
  // Clears the profile's statics so that later tests do not inherit them.
  NProfileManager::resetProfile();
}

}  // namespace
