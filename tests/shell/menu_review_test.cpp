// The main menu through the driver, the review prompt's rules and the screen helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_kit/transition.h"
#include "game_session.h"
#include "n_review.h"
#include "settings_codec.h"
#include "shell_effects.h"
#include "tc/components.h"
#include "tc/engine.h"

using nlohmann::json;

namespace {

// Looks only at the names in a "ui" reply, so a button listed twice still counts once and a
// disabled one counts too. The reply must carry "buttons": reading a missing key from a const json
// object is undefined in nlohmann::json.
bool hasButton(const json& ui, const std::string& name) {
  for (const json& b : ui["buttons"])
    if (b["name"] == name) return true;
  return false;
}

}  // namespace

TEST(Menu, PlayFadesToTheMapAndLaterVisitsOpenOnIt) {
  TempDataDir dir;
  GameSession game(dir.path);
  // A script opens on the map, as before the menu.
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_TRUE(hasButton(ui, "Level 1"));
  EXPECT_FALSE(hasButton(ui, "MenuPlayButton"));

  // The stored canvas value chooses which side the Map scene opens on: 0 gives the menu, 1 the
  // level map. It has to be written before the scene command, because the scene is built from it.
  game.must(R"({"cmd":"settings","set":{"canvas":0}})");
  game.must(R"({"cmd":"scene","name":"Map"})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_TRUE(hasButton(ui, "MenuPlayButton"));
  EXPECT_TRUE(hasButton(ui, "MusicButton"));
  EXPECT_FALSE(hasButton(ui, "Level 1")) << "the map is hidden behind the menu";
  // This press is meant to fail, so it goes through ask, which hands back the reply for its "ok"
  // to be read.
  EXPECT_EQ(game.ask(R"({"cmd":"press","name":"Level 1"})")["ok"], false);

  game.must(R"({"cmd":"press","name":"MenuPlayButton"})");
  // 0.2 seconds stops in the middle of the fade, while the overlay still exists. A settle here
  // would run on to the finished map and leave nothing to observe.
  game.must(R"({"cmd":"run","seconds":0.2})");
  EXPECT_TRUE(Transition::m_overlay) << "Play goes through the colour fade";
  game.must(R"({"cmd":"settle"})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Map");
  EXPECT_TRUE(hasButton(ui, "Level 1"));
  EXPECT_FALSE(hasButton(ui, "MenuPlayButton"));
  // Pressing Play has turned the stored 0 into 1, which is what makes later visits open on the
  // map.
  EXPECT_EQ(game.must(R"({"cmd":"settings"})")["settings"]["canvas"], 1);
}

TEST(Menu, TheBackKeyAsksBeforeTheGameEnds) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"settings","set":{"canvas":0}})");
  game.must(R"({"cmd":"scene","name":"Map"})");
  // Returns the reply to the key press itself, taken before the settle, so "quit" tells what that
  // one press did. The settle then lets popups finish opening or closing before the next look at
  // the ui.
  const auto back = [&game] {
    json a = game.must(R"({"cmd":"key","name":"back"})");
    game.must(R"({"cmd":"settle"})");
    return a;
  };
  EXPECT_EQ(back()["quit"], false);
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_TRUE(hasButton(ui, "QuitButton")) << "the menu asks first";
  EXPECT_TRUE(hasButton(ui, "MenuPlayButton")) << "over the menu, which stays";
  EXPECT_FALSE(hasButton(ui, "Level 1"));

  back();
  EXPECT_FALSE(hasButton(game.must(R"({"cmd":"ui"})"), "QuitButton")) << "back on the question keeps the game";

  // The question was closed by the press before, so it has to be opened again before QuitButton
  // can be pressed.
  back();
  game.must(R"({"cmd":"press","name":"QuitButton"})");
  EXPECT_EQ(game.must(R"({"cmd":"key","name":"back"})")["quit"], true) << "Quit ended the game";
}

TEST(Menu, TheSwitchesAndTheDailyEntry) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"settings","set":{"canvas":0}})");
  game.must(R"({"cmd":"scene","name":"Map"})");
  game.must(R"({"cmd":"press","name":"MusicButton"})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_EQ(game.must(R"({"cmd":"settings"})")["settings"]["music_on"], 0);
  json ui = game.must(R"({"cmd":"ui"})");
  bool off = false;
  // The label is searched among all texts, so the check doesn't depend on where the menu puts it.
  for (const json& t : ui["texts"]) off = off || t["text"] == "Music: Off";
  EXPECT_TRUE(off);

  // Pressed by its full path, since the object itself is merely called "Button".
  json pressed = game.must(R"({"cmd":"press","path":"MenuCanvas/Menu/MenuDaily/Button"})");
  game.must(R"({"cmd":"settle"})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_TRUE(hasButton(ui, "Level 1")) << "the entry switches to the map";
  EXPECT_TRUE(hasButton(ui, "Close")) << "and opens the daily reward there";
}

namespace {

// A bare engine holding a review prompt, with the wall clock pinned and the addresses opened
// caught.
struct ReviewWorld {
  // Milliseconds, as pin takes them. With the clock pinned, running frames does not move it and
  // only advanceMs does, so the tests can compare stored times with nowTicks() for exact equality
  // even after sixty frames.
  static constexpr int64_t kNow = 1'797'019'200'000;
  std::unique_ptr<tc::Engine> engine;
  std::vector<std::string> opened;

  ReviewWorld() {
    engine = std::make_unique<tc::Engine>(tc::EngineConfig{});
    engine->clock().pin(kNow);
    // The callback holds this, so a ReviewWorld must stay where it was constructed; moving one
    // would leave the engine writing to the old object's list.
    engine->platform().openURL = [this](const std::string& url) { opened.push_back(url); };
  }
  tc::Settings& settings() { return engine->settings(); }
  int64_t nowTicks() { return engine->clock().nowTicks(); }
  // Frames of a sixtieth of a second: frames(60) is one second of game time, frames(2) just enough
  // for a start and one update.
  void frames(int n) {
    for (int k = 0; k < n; ++k) engine->frame(1.0f / 60);
  }
  // Builds the least a prompt needs: an object with a hidden child as its panel. The fields are
  // filled in after addComponent but before any frame, so the prompt's first frame already sees
  // them. counterShow is a number of chances, timerShow a number of minutes. Earlier prompts stay
  // in the engine when another is made.
  NReview* make(bool test, int counterShow = 5, int timerShow = 60) {
    tc::GameObject* go = engine->createObject("Review");
    tc::GameObject* panel = engine->createObject("MainPanel", go);
    panel->setActive(false);
    auto* r = go->addComponent<NReview>();
    r->isTest = test;
    r->counterShow = counterShow;
    r->timerShow = timerShow;
    r->mainPanel = panel;
    return r;
  }
};

}  // namespace

TEST(Review, TheFirstRunSetsTheTimeFromWhichThePromptShows) {
  ReviewWorld w;
  w.make(false, 5, 60);
  w.engine->frame(1.0f / 60);
  // Ticks are 100 ns, ten million to the second, so 60 minutes are 60 * 60 * 10,000,000 =
  // 36,000,000,000 ticks. That is past 32 bits, hence the LL.
  EXPECT_EQ(progression::getInt64(w.settings(), "timerShow"), w.nowTicks() + 60LL * 60 * 10'000'000);
  // A later prompt keeps the stored time.
  w.engine->clock().advanceMs(3600LL * 24 * 1000);
  w.make(false, 5, 60);
  w.engine->frame(1.0f / 60);
  // The clock is now a day further, so the day is taken off again: the expected value is the one
  // stored by the first prompt. Had the second prompt written its own time, the result would be a
  // day too high.
  EXPECT_EQ(progression::getInt64(w.settings(), "timerShow"),
            w.nowTicks() - 3600LL * 24 * 10'000'000 + 60LL * 60 * 10'000'000);
}

// Each row sets up the stored state, runs one second and checks both the panel and the counter.
// Outside test mode the prompt needs a win, no earlier rating, no pending wait, and either enough
// chances or the stored time reached.
TEST(Review, WhenThePromptShows) {
  struct Case {
    const char* what;
    bool test, reviewed, won;
    // The value before this run's own chance is added. An absent counter ends at 2, so the first
    // chance counts as if 1 had been stored.
    int counter;           // stored before; -1: absent
    int64_t minutesAhead;  // the stored time from which it shows, from now
    // Negative values lie in the past: -1 is a wait that ended a minute ago. 0 leaves the key
    // unwritten, which differs from a wait ending right now.
    int64_t nextAhead;     // the stored earliest next prompt, from now (minutes); 0: none
    bool shown;
    int counterAfter;
  };
  // The waits follow from what the prompt stores: five days once shown, less one day passed, is 4
  // days ahead; thirty days after "Not now", less a week, is 23. The counter rises even where
  // nothing is shown, as in "no win to follow" (9 to 10), but stands still once rated.
  const Case cases[] = {
      {"early, first chance", false, false, true, -1, 30, 0, false, 2},
      {"early", false, false, true, 3, 30, 0, false, 4},
      {"enough chances", false, false, true, 5, 30, 0, true, 6},
      {"time has come", false, false, true, 1, -1, 0, true, 2},
      {"no win to follow", false, false, false, 9, -1, 0, false, 10},
      {"asked a day ago", false, false, true, 9, -1, 4 * 24 * 60, false, 10},
      {"not now, a week ago", false, false, true, 9, -1, 23 * 24 * 60, false, 10},
      {"that wait is over", false, false, true, 9, -1, -1, true, 10},
      {"test mode", true, false, false, 1, 30, 0, true, 2},
      {"rated before", false, true, true, 9, -1, 0, false, 9},
  };
  for (const Case& c : cases) {
    // A fresh engine for every row, because a chance is counted once per engine and settings from
    // the row before would leak in.
    ReviewWorld w;
    // minutesAhead is 64 bits wide, which keeps the whole product so: 30 minutes are already
    // 18,000,000,000 ticks.
    progression::setInt64(w.settings(), "timerShow", w.nowTicks() + c.minutesAhead * 60 * 10'000'000);
    if (c.nextAhead != 0)
      progression::setInt64(w.settings(), "reviewNext", w.nowTicks() + c.nextAhead * 60 * 10'000'000);
    if (c.counter >= 0) w.settings().setInt("counterShow", c.counter);
    progression::setBool(w.settings(), "isReview", c.reviewed);
    if (c.won) markLevelWonForReview(*w.engine);
    NReview* r = w.make(c.test, 5);
    w.frames(60);  // the scene start, then a quiet moment with nothing else up
    EXPECT_EQ(r->mainPanel->activeSelf(), c.shown) << c.what;
    // The fallback of -1 tells a counter that was never written from a stored 0.
    EXPECT_EQ(w.settings().getInt("counterShow", -1), c.counterAfter) << c.what;
    if (c.shown && !c.test) {
      // Also holds for "that wait is over": the expired time is replaced by one five days from
      // now.
      EXPECT_EQ(progression::getInt64(w.settings(), "reviewNext"), w.nowTicks() + 5LL * 24 * 3600 * 10'000'000)
          << c.what << ": once shown, not again for several days";
    }
  }
}

TEST(Review, ChancesAreCountedOncePerRunWhateverTheScenesAndTheWinIsTheLastLevelPlayed) {
  ReviewWorld w;
  w.settings().setInt("counterShow", 1);
  w.make(false);
  w.frames(2);
  w.make(false);  // the map again in the same run: the menu's Play, a level's way back
  w.frames(2);
  EXPECT_EQ(w.settings().getInt("counterShow", -1), 2);
  // The second engine lives in the same process as the first and has settings of its own, so the
  // count of 2 is carried over by hand. A once-only mark kept for the whole process would leave it
  // at 2 instead of 3.
  ReviewWorld next;  // a new run
  next.settings().setInt("counterShow", 2);
  next.make(false);
  next.frames(2);
  EXPECT_EQ(next.settings().getInt("counterShow", -1), 3);

  markLevelWonForReview(*w.engine);
  EXPECT_TRUE(levelWonForReview(*w.engine));
  clearLevelWonForReview(*w.engine);  // the next level starts: a loss or a level left is no win
  EXPECT_FALSE(levelWonForReview(*w.engine));
}

TEST(Review, NotNowPutsTheNextChanceFarOutAndThePromptStepsAsideForAnotherPopup) {
  ReviewWorld w;
  w.settings().setInt("counterShow", 9);
  markLevelWonForReview(*w.engine);
  NReview* r = w.make(false);
  w.frames(60);
  ASSERT_TRUE(r->mainPanel->activeSelf());
  // Showing the prompt uses up the win, so a later prompt needs a new one.
  EXPECT_FALSE(levelWonForReview(*w.engine)) << "that win has had its prompt";

  // The day's reward opens by itself over the map: the prompt makes way and comes back after.
  tc::GameObject* canvas = w.engine->createObject("Canvas");
  tc::GameObject* daily = w.engine->createObject("DailyLogin", canvas);
  tc::GameObject* panel = w.engine->createObject("Panel", daily);
  w.frames(2);
  EXPECT_FALSE(r->mainPanel->activeSelf()) << "never two popups over each other";
  panel->setActive(false);
  w.frames(60);
  // It returns although the win is used up and reviewNext already lies five days ahead: having
  // stepped aside, it doesn't have to pass the conditions again.
  EXPECT_TRUE(r->mainPanel->activeSelf());

  r->NotNow();
  EXPECT_FALSE(r->mainPanel->activeSelf());
  // "Not now" overwrites the five days stored at showing with thirty.
  EXPECT_EQ(progression::getInt64(w.settings(), "reviewNext"), w.nowTicks() + 30LL * 24 * 3600 * 10'000'000);
  // Wins in the weeks after do not bring it back; a win after the month does.
  w.engine->clock().advanceMs(29LL * 24 * 3600 * 1000);
  markLevelWonForReview(*w.engine);
  NReview* later = w.make(false);
  w.frames(60);
  EXPECT_FALSE(later->mainPanel->activeSelf());
  // 29 + 2 = 31 days, one past the thirty. The win marked on day 29 is still unused, since the
  // prompt that stayed hidden did not consume it, so no new mark is needed.
  w.engine->clock().advanceMs(2LL * 24 * 3600 * 1000);
  NReview* month = w.make(false);
  w.frames(60);
  EXPECT_TRUE(month->mainPanel->activeSelf());
}

// One to three stars open a mail, four and five the store page. Submitting also closes the panel
// and, outside test mode, stores isReview, which keeps the prompt away for good.
TEST(Review, RatingsGoToTheSupportMailOrTheStore) {
  struct Case {
    int stars;
    bool test;
    std::string url;
  };
  const Case cases[] = {
      {1, false, "mailto:support@tumblecrate.org?subject=Review%20Tumblecrate"},
      {3, false, "mailto:support@tumblecrate.org?subject=Review%20Tumblecrate"},
      {4, false, "market://details?id=org.tumblecrate.game"},
      {5, true, "market://details?id=org.tumblecrate.game"},
  };
  for (const Case& c : cases) {
    ReviewWorld w;
    NReview* r = w.make(c.test);
    // No frame is run here, so the panel is opened by hand; otherwise the check that Submit closes
    // it would pass without proving anything.
    r->mainPanel->setActive(true);
    r->RateStar(c.stars);
    EXPECT_EQ(r->rateCount, c.stars);
    r->Submit();
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], c.url);
    EXPECT_FALSE(r->mainPanel->activeSelf());
    EXPECT_EQ(progression::getBool(w.settings(), "isReview"), !c.test) << "test mode remembers no rating";
  }
  // The addresses are settings.
  ReviewWorld w;
  // Set before the prompt is made and read when an address is opened. The same storeAppId serves
  // both the prompt's Submit and NRateUs.
  w.settings().setString("supportEmail", "help@example.org");
  w.settings().setString("storeAppId", "com.example.toys");
  NReview* r = w.make(true);
  r->RateStar(2);
  r->Submit();
  r->RateStar(5);
  r->Submit();
  NRateUs* rate = w.engine->createObject("RateUs")->addComponent<NRateUs>();
  rate->RateUs();
  rate->MoreApp();
  EXPECT_EQ(w.opened, (std::vector<std::string>{"mailto:help@example.org?subject=Review%20Tumblecrate",
                                                "market://details?id=com.example.toys",
                                                "market://details?id=com.example.toys", "market://search?q="}));
}

TEST(Review, StarsLightUpToTheRatingAndTheSubmitWakes) {
  tc::Engine e{tc::EngineConfig{}};
  tc::GameObject* canvas = e.createObject("Canvas");
  canvas->addComponent<tc::Canvas>();
  NReview* r = buildReviewPrompt(e, *canvas, true);
  ASSERT_EQ(r->startList.size(), 5u);
  // Two separate empty sprites are enough, because the stars are compared by pointer and not by
  // picture.
  r->activeStar = std::make_shared<tc::Sprite>();
  r->disableStar = std::make_shared<tc::Sprite>();
  EXPECT_FALSE(r->submitButton->interactable);
  r->RateStar(4);
  // Lowering the rating from 4 to 2 proves that stars three and four go dark again, not just that
  // stars light up.
  r->RateStar(2);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(r->startList[k]->sprite, k < 2 ? r->activeStar : r->disableStar) << k;
  EXPECT_TRUE(r->submitButton->interactable);
}

TEST(Review, EscapingForAMailSubject) {
  EXPECT_EQ(NReview::MyEscapeURL("Review Tumblecrate"), "Review%20Tumblecrate");
  // Escaping works on UTF-8 bytes, so é becomes two escapes, C3 and A9. A space becomes %20 and
  // not a plus, and a real plus is escaped as well.
  EXPECT_EQ(NReview::MyEscapeURL("a+b c&d=é"), "a%2Bb%20c%26d%3D%C3%A9");
  EXPECT_EQ(NReview::MyEscapeURL(""), "");
}

TEST(ScreenHelpers, TheCameraFollowsTheScreenShape) {
  // Height over width decides: 2160 / 1080 = 2.0 gives 10, 1920 / 1080 = 1.78 gives 8. The limit
  // of 1.9 itself still belongs to the smaller size.
  EXPECT_EQ(NCameraScreen::SizeFor(1080, 2160), 10);
  EXPECT_EQ(NCameraScreen::SizeFor(1080, 1920), 8);
  EXPECT_EQ(NCameraScreen::SizeFor(1000, 1900), 8) << "exactly 1.9 is not taller than 1.9";
  EXPECT_EQ(NCameraScreen::SizeFor(1080, 2400), 10);
  tc::EngineConfig cfg;
  cfg.screenW = 1080;
  cfg.screenH = 2160;
  tc::Engine e(std::move(cfg));
  tc::GameObject* cam = e.createObject("Main Camera");
  // Kept inactive while the components are added, so that both are there when activation runs. No
  // frame follows, so the size has to be set by the activation itself.
  cam->setActive(false);
  auto* camera = cam->addComponent<tc::Camera>();
  cam->addComponent<NCameraScreen>();
  cam->setActive(true);
  EXPECT_EQ(camera->orthographicSize, 10);
}

TEST(ScreenHelpers, ASpriteCoversTheViewWithRoomToSpare) {
  // Camera size 8 on a 1080 x 1920 screen: 20 x 11.25 world units to cover, the sprite 10 x 20.
  const tc::Vec3 s = R_ScaleToScreenSize::ScaleFor(8, 1080, 1920, {10, 20}, 3);
  // The view is 2 * 8 = 16 units high, and a quarter more makes 20. Its width is 20 * 1080 / 1920
  // = 11.25, and over a sprite 10 wide that gives 1.125. The height gives 20 / 20 = 1, and the
  // depth of 3 passes through unchanged.
  EXPECT_FLOAT_EQ(s.x, 20.f / 1920 * 1080 / 10);
  EXPECT_FLOAT_EQ(s.y, 1.0f);
  EXPECT_FLOAT_EQ(s.z, 3);
  EXPECT_FLOAT_EQ(s.x * 10, 1.25f * (8 * 2.f) * 1080 / 1920);
}

TEST(ScreenHelpers, TheScrollAreaTakesTheOtherHeightAMomentAfterTheStart) {
  tc::Engine e{tc::EngineConfig{}};
  tc::GameObject* other = e.createObject("List");
  auto* rec = other->addComponent<tc::UIRect>();
  rec->size = {300, 900};
  tc::GameObject* content = e.createObject("Content");
  content->addComponent<tc::UIRect>()->size = {640, 100};
  content->addComponent<NSetContentScrollBar>()->rec = rec;
  // After 0.05 seconds the height must still be the old one; six more frames bring the total to
  // 0.35 seconds, by when it has changed. The new height is 1050 for a list of 900, and the width
  // of 640 stays.
  e.frame(0.05f);
  EXPECT_EQ(content->uiRect()->size.y, 100);
  for (int k = 0; k < 6; ++k) e.frame(0.05f);
  EXPECT_EQ(content->uiRect()->size, (tc::Vec2{640, 1050}));
}

TEST(Review, ThePromptWaitsForAPopupTheSceneOpenedFirst) {
  ReviewWorld w;
  tc::GameObject* canvas = w.engine->createObject("Canvas");
  // Here the popup is there before the prompt exists, so the prompt must hold back from the start
  // rather than step aside.
  tc::GameObject* popup = w.engine->createObject("DailyRewardPopup(Clone)", canvas);
  w.settings().setInt("counterShow", 9);
  markLevelWonForReview(*w.engine);
  NReview* r = w.make(false, 5);
  for (int k = 0; k < 60; ++k) w.engine->frame(1.0f / 60);
  EXPECT_FALSE(r->mainPanel->activeSelf());
  w.engine->destroy(popup);
  for (int k = 0; k < 60; ++k) w.engine->frame(1.0f / 60);
  EXPECT_TRUE(r->mainPanel->activeSelf());
}

#include <filesystem>
#include <fstream>

TEST(ScreenHelpers, MemoryKeepsWhatIsShownAndLetsTheRestGo) {
  // A 1 x 1 PNG, three times under different names.
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
      0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
      0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  TempDataDir dir;
  for (const char* name : {"shown", "dropped", "copied"}) {
    std::ofstream out(dir.path / (std::string(name) + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png), sizeof png);
  }
  tc::EngineConfig cfg;
  cfg.resourceRoots = {dir.path};
  tc::Engine e(std::move(cfg));
  tc::Resources& r = e.resources();
  auto* shown = e.createObject("Shown")->addComponent<tc::Image>();
  shown->sprite = r.sprite("shown");
  // Only a weak reference is kept, so the sprite lives on through the resource cache alone, as the
  // ASSERT below confirms before NMemory runs.
  std::weak_ptr<tc::Sprite> dropped = r.sprite("dropped");
  std::weak_ptr<tc::Sprite> shownCached = shown->sprite;
  // The copy is a different Sprite that shares the texture. Counting holders of the cached Sprite
  // alone would release it, although its texture is still in use.
  auto copy = std::make_shared<tc::Sprite>(*r.sprite("copied"));  // a nine-sliced copy
  std::weak_ptr<tc::Sprite> copiedCached = r.sprite("copied");
  ASSERT_FALSE(dropped.expired());
  e.createObject("Memory")->addComponent<NMemory>();
  e.frame(1.0f / 60);
  EXPECT_TRUE(dropped.expired()) << "nothing held it";
  EXPECT_FALSE(shownCached.expired());
  EXPECT_FALSE(copiedCached.expired()) << "its texture is still drawn through the copy";
  // The same pointer comes back, so the sprite was kept in the cache and not loaded anew.
  EXPECT_EQ(r.sprite("shown"), shown->sprite);
  EXPECT_NE(r.sprite("dropped"), nullptr) << "it loads again when asked for";
  // With the copy gone nothing but the cache uses the texture, and the next frame lets the entry
  // go. NMemory therefore has to keep looking after its first frame.
  copy.reset();
  e.frame(1.0f / 60);
  EXPECT_TRUE(copiedCached.expired());
}

namespace {

// A driven game whose map carries the review prompt, as a player's run does (scripts have none).
void playAsAPlayer(GameSession& game) {
  // While the ScriptedRun object exists the map carries no prompt. Removing it, if it is there,
  // and running a moment gives the session the map a player gets.
  tc::Engine& e = game.engine();
  if (tc::GameObject* marker = e.find("ScriptedRun")) e.destroy(marker);
  game.must(R"({"cmd":"run","seconds":0.05})");
}

// Level 1 from a board of four red pieces that one tap clears, then the win popup's "Next".
void winLevelOne(GameSession& game) {
  // The path goes into the JSON text unescaped, so it must not contain quotes or backslashes.
  game.must(R"({"cmd":"load","file":")" + std::string(TC_SHELL_FIXTURES) + R"(/one_tap_win.json","level":1,"seed":1})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"tap","i":0,"j":0})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"run","seconds":5})");
  game.must(R"({"cmd":"press","name":"NextButton"})");
  game.must(R"({"cmd":"settle"})");
}

// False as well when no prompt exists, as scenes may lack one. activeInHierarchy also demands
// active parents, unlike the panel's own activeSelf.
bool promptShown() { return NReview::Instance && NReview::Instance->mainPanel->activeInHierarchy(); }

}  // namespace

TEST(Review, AfterAWinThePromptWaitsForTheNextLevelsPopupAndTheBackKeySaysNotNow) {
  TempDataDir dir;
  GameSession game(dir.path);
  tc::Engine& e = game.engine();
  // Nine chances are plenty, so only the win and the other popups decide when the prompt shows.
  game.must(R"({"cmd":"settings","set":{"counterShow":9,"dayLogin":1}})");
  playAsAPlayer(game);
  winLevelOne(game);
  json ui = game.must(R"({"cmd":"ui"})");
  ASSERT_EQ(ui["scene"], "Map");
  ASSERT_TRUE(hasButton(ui, "PlayButton")) << "the next level's start popup: " << ui["popups"].dump();
  EXPECT_FALSE(promptShown()) << "the prompt waits its turn behind the start popup";

  // Every other popup away (the start popup, the day's reward that greets a new player): then
  // the prompt, and only then.
  for (int k = 0; k < 3 && !promptShown(); ++k) {
    // Fails when no popup is listed, the day's reward has no title on screen and the prompt is
    // still hidden. The reward is looked for by its title in addition to the popups list, and
    // "(none)" means the text wasn't found.
    EXPECT_FALSE(ui["popups"].empty() && textOf(ui, "DailyLogin/Panel/Title") == "(none)")
        << "nothing else up, and still no prompt";
    game.must(R"({"cmd":"key","name":"back"})");
    game.must(R"({"cmd":"settle"})");
    ui = game.must(R"({"cmd":"ui"})");
  }
  ASSERT_TRUE(promptShown());
  EXPECT_EQ(ui["popups"], json::array());
  EXPECT_EQ(textOf(ui, "DailyLogin/Panel/Title"), "(none)");

  const json back = game.must(R"({"cmd":"key","name":"back"})");
  EXPECT_EQ(back["popups"], json::array()) << "no \"Quit?\" under the prompt";
  EXPECT_FALSE(promptShown());
  // Exact equality, so the clock must stand still between the key press and this read; no frames
  // are run in between.
  EXPECT_EQ(progression::getInt64(e.settings(), "reviewNext"), e.clock().nowTicks() + 30LL * 24 * 3600 * 10'000'000)
      << "the back key is \"Not now\"";
}

TEST(Review, ALostLevelBringsNoPrompt) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"settings","set":{"counterShow":9}})");
  playAsAPlayer(game);
  markLevelWonForReview(game.engine());  // an earlier win
  // Starting a level has to clear the win marked above. With nine chances stored, that missing win
  // is all that holds the prompt back.
  game.must(R"({"cmd":"load","level":1,"seed":7})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"key","name":"back"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"MapButton"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"LeaveButton"})");
  game.must(R"({"cmd":"settle"})");
  for (int k = 0; k < 3; ++k) {
    game.must(R"({"cmd":"key","name":"back"})");  // the day's reward, then "Quit?" and "Stay"
    game.must(R"({"cmd":"settle"})");
    EXPECT_FALSE(promptShown()) << "a level left (a life lost) is no win";
  }
}

TEST(Menu, RateUsAndMoreGamesOpenTheStore) {
  TempDataDir dir;
  GameSession game(dir.path);
  std::vector<std::string> opened;
  // Replaced before any button is pressed, so the addresses land in the list instead of being
  // opened.
  game.engine().platform().openURL = [&opened](const std::string& url) { opened.push_back(url); };
  game.must(R"({"cmd":"settings","set":{"canvas":0}})");
  game.must(R"({"cmd":"scene","name":"Map"})");
  game.must(R"({"cmd":"press","name":"RateButton"})");
  game.must(R"({"cmd":"press","name":"MoreGamesButton"})");
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=org.tumblecrate.game", "market://search?q="}));
}
