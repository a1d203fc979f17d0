// The ads and the free booster offer through the driver, with the game started as the program
// starts it (house networks, pinned clock, a fresh data folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "game_session.h"
#include "n_ad_ads_manager.h"

using json = nlohmann::ordered_json;

namespace {

const std::string kOneMove = std::string(TC_ADS_FIXTURES) + "/one_move.json";

std::string loadLine(const std::string& file, bool offer) {
  return R"({"cmd":"load","file":")" + file + R"(","seed":5)" + (offer ? R"(,"offer":true})" : "}");
}

const std::set<std::string> kPlain = {"BlueBox", "GreenBox", "ORANGEBOX", "PURPLEBOX", "REDBOX", "YELLOWBOX"};

// Two side by side cells of one plain colour: a tap that clears a group.
std::pair<int, int> aGroup(const json& state) {
  std::map<std::pair<int, int>, int> colour;
  for (const auto& c : state["cells"])
    if (kPlain.count(c["item"].is_null() ? "" : c["item"].get<std::string>()) && c["cage"] == "NONE")
      colour[{c["i"], c["j"]}] = c["color"];
  for (auto& [at, col] : colour) {
    for (auto d : {std::pair{0, 1}, std::pair{1, 0}}) {
      auto it = colour.find({at.first + d.first, at.second + d.second});
      if (it != colour.end() && it->second == col) return at;
    }
  }
  ADD_FAILURE() << "no group on the board";
  return {0, 0};
}

std::string tapLine(const json& state) {
  auto [i, j] = aGroup(state);
  return R"({"cmd":"tap","i":)" + std::to_string(i) + R"(,"j":)" + std::to_string(j) + "}";
}

int interstitials(GameSession& g) {
  int n = 0;
  const json a = g.must(R"({"cmd":"ads"})");
  for (const auto& r : a["ads"])
    if (r["kind"] == "interstitial") ++n;
  return n;
}

int boostersOwned(const json& state) {
  int n = 0;
  for (auto& [k, v] : state["boosters"].items()) n += v.get<int>();
  return n;
}

// Loses the one-move level: the lose popup opens and asks for an interstitial.
void loseOnce(GameSession& g) {
  json s = g.must(loadLine(kOneMove, false))["state"];
  s = g.must(R"({"cmd":"settle","state":true})")["state"];
  g.must(tapLine(s));
  s = g.must(R"({"cmd":"settle","state":true})")["state"];
  g.must(R"({"cmd":"run","seconds":0.5})");  // the popup grows in and asks
  ASSERT_TRUE(hasPopup(g.must(R"({"cmd":"ui"})"), "LosePopup(Clone)")) << s.dump().substr(0, 300);
}

}  // namespace

TEST(AdsDriver, TwoLosePopupsWithinFiveSecondsRequestOneInterstitialAndAfterFiveASecond) {
  TempDataDir dir;
  GameSession g(dir.path);
  g.must(R"({"cmd":"settings","set":{"interstitials_on":1}})");
  // The interval rule alone, under no manners.
  NAdADSManager::of(g.engine())->manners = AdManners::None();
  g.must(R"({"cmd":"run","seconds":1.5})");  // the house network loads its first ads
  loseOnce(g);
  EXPECT_EQ(interstitials(g), 1);
  json a = g.must(R"({"cmd":"ads"})");
  EXPECT_EQ(a["onScreen"], "mobile");
  EXPECT_EQ(a["ads"][0]["shown"], true);
  // The card is in front of the lose popup: its buttons wait until the ad is gone.
  json refused = g.ask(R"({"cmd":"press","name":"ExitButton"})");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused.value("hit", std::string()).find("HouseAd"), std::string::npos) << refused.dump();
  json ended = g.must(R"({"cmd":"ad","result":"finished"})");
  EXPECT_EQ(ended["ended"]["result"], "closed");
  EXPECT_TRUE(ended["onScreen"].is_null());

  g.must(R"({"cmd":"clock","advance":2})");
  loseOnce(g);
  EXPECT_EQ(interstitials(g), 1) << "a second lose popup 2 s later";

  g.must(R"({"cmd":"clock","advance":4})");
  loseOnce(g);
  EXPECT_EQ(interstitials(g), 2) << "6 s after the first";
}

TEST(AdsDriver, ScriptsWrittenBeforeSeeNoOfferAndNoInterstitial) {
  TempDataDir dir;
  GameSession g(dir.path);
  loseOnce(g);
  json a = g.must(R"({"cmd":"ads"})");
  EXPECT_EQ(a["interstitials"], false);
  EXPECT_TRUE(a["onScreen"].is_null());
  EXPECT_FALSE(a["offer"]["showing"]);
  EXPECT_EQ(g.ask(R"({"cmd":"load","level":1,"offer":"yes"})")["ok"], false);
}

TEST(AdsDriver, AFinishedFreeBoosterVideoGrantsExactlyOneBoosterAndASkippedOneNone) {
  for (const char* result : {"finished", "skipped"}) {
    SCOPED_TRACE(result);
    TempDataDir dir;
    GameSession g(dir.path);
    g.must(loadLine(kOneMove, true));
    json s = g.must(R"({"cmd":"settle","state":true})")["state"];
    json ui = g.must(R"({"cmd":"ui"})");
    ASSERT_TRUE(hasPopup(ui, "FreeBoostPopup(Clone)"));
    EXPECT_FALSE(buttonOf(ui, "WatchButton").is_null());
    const int before = boostersOwned(s);

    // While the offer is up the board takes no touches, and a tap says so.
    const json refused = g.ask(tapLine(s));
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused.value("error", "").find("FreeBoostPopup(Clone)"), std::string::npos) << refused.dump();
    s = g.must(R"({"cmd":"run","seconds":0.5,"state":true})")["state"];
    EXPECT_EQ(s["moveLeft"], 1);

    g.must(R"({"cmd":"press","name":"WatchButton"})");
    json a = g.must(R"({"cmd":"ads"})");
    EXPECT_EQ(a["onScreen"], "video");
    EXPECT_EQ(a["timeScale"], 0);
    // Three seconds of the video: its countdown runs on, the game's clock does not.
    const double gameTime = g.engine().time().time;
    g.must(R"({"cmd":"run","seconds":3})");
    EXPECT_EQ(g.engine().time().time, gameTime);
    EXPECT_EQ(textOf(g.must(R"({"cmd":"ui"})"), "HouseAd/Countdown"), "Reward in 2");

    json ended = g.must(std::string(R"({"cmd":"ad","result":")") + result + "\"}");
    EXPECT_EQ(ended["ended"]["kind"], "rewarded");
    EXPECT_EQ(ended["ended"]["network"], "video");
    EXPECT_EQ(ended["ended"]["result"], result);
    EXPECT_EQ(ended["timeScale"], 1);
    s = g.must(R"({"cmd":"state"})")["state"];
    ui = g.must(R"({"cmd":"ui"})");
    if (std::string(result) == "finished") {
      EXPECT_EQ(boostersOwned(s), before + 1);
      EXPECT_FALSE(ended["offer"]["won"].is_null());
      EXPECT_EQ(s["boosters"][ended["offer"]["won"].get<std::string>()], 1);
      EXPECT_TRUE(buttonOf(ui, "WatchButton").is_null());
      EXPECT_FALSE(buttonOf(ui, "PlayButton").is_null());
      g.must(R"({"cmd":"press","name":"PlayButton"})");
    } else {
      EXPECT_EQ(boostersOwned(s), before);
      EXPECT_TRUE(ended["offer"]["won"].is_null());
      EXPECT_FALSE(buttonOf(ui, "WatchButton").is_null()) << "the offer stays as it was";
      g.must(R"({"cmd":"press","name":"CloseButton"})");
    }
    // Closed: the board takes its touches again.
    s = g.must(R"({"cmd":"settle","state":true})")["state"];
    EXPECT_FALSE(g.must(R"({"cmd":"ads"})")["offer"]["showing"]);
    g.must(tapLine(s));
    s = g.must(R"({"cmd":"settle","state":true})")["state"];
    EXPECT_EQ(s["moveLeft"], 0);
  }
}

// The back key while the video plays puts the offer away under it; the booster the finished
// video gives is still shown, and the board waits until the player has seen it.
TEST(AdsDriver, ABoosterWonAfterTheOfferWasPutAwayIsStillShown) {
  TempDataDir dir;
  GameSession g(dir.path);
  g.must(loadLine(kOneMove, true));
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"press","name":"WatchButton"})");
  g.must(R"({"cmd":"key","name":"back"})");
  json ended = g.must(R"({"cmd":"ad","result":"finished"})");
  ASSERT_FALSE(ended["offer"]["won"].is_null());
  g.must(R"({"cmd":"run","seconds":1})");
  json ui = g.must(R"({"cmd":"ui"})");
  EXPECT_TRUE(hasPopup(ui, "FreeBoostPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "BoostPanel/YouGot"), "You got");
  EXPECT_NE(textOf(ui, "BoostPanel/BoostName"), "(none)");
  EXPECT_TRUE(g.must(R"({"cmd":"ads"})")["offer"]["showing"]);
  g.must(R"({"cmd":"press","name":"PlayButton"})");
  g.must(R"({"cmd":"settle"})");
  EXPECT_FALSE(g.must(R"({"cmd":"ads"})")["offer"]["showing"]);
}

TEST(AdsDriver, TheAdCommandRefusesWhatItCanNotDo) {
  TempDataDir dir;
  GameSession g(dir.path);
  EXPECT_EQ(g.ask(R"({"cmd":"ad","result":"finished"})")["error"], "no ad is on screen");
  EXPECT_EQ(g.ask(R"({"cmd":"ad","result":"maybe"})")["ok"], false);
  EXPECT_EQ(g.ask(R"({"cmd":"ad"})")["ok"], false);
}

// The bot closes the offer as a player would, or watches its video when asked, and closes the
// house interstitial of the win popup; the level is still won.
TEST(AdsDriver, TheBotClosesOrWatchesTheOfferAndClosesHouseAds) {
  for (bool watch : {false, true}) {
    TempDataDir dir;
    // Level 1 was lost before: the offer comes.
    std::ofstream(dir.path / "settings.json") << R"({"ints":{"offerLost_1":1}})";
    const std::string cmd = std::string(TUMBLECRATE_EXE) +
                            " --headless --log-level debug --level 1 --bot best --frames 7200 --seed 3" +
                            (watch ? " --bot-watch-ads" : "") + " --data-dir '" + dir.path.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << out;
    std::ifstream f(dir.path / "items.dat", std::ios::binary);
    std::stringstream data;
    data << f.rdbuf();
    const std::string text = data.str();
    EXPECT_NE(text.find("\"opened_level\":2"), std::string::npos) << "level 1 was not won: " << out;
    EXPECT_NE(out.find("ShowAds"), std::string::npos) << out;
    if (watch)
      EXPECT_NE(out.find("Ad Finished. Rewarding player..."), std::string::npos) << out;
    else
      EXPECT_EQ(out.find("ShowAd HC"), std::string::npos) << out;
    EXPECT_EQ(out.find("Free booster offer held back"), std::string::npos) << out;
  }
}
