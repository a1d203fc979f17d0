// An hour of play over three days, as a player plays it: six sessions (the game closed and
// started again, the wall clock moving with the play and through the hours between), each
// claiming the daily reward and the free spin, then playing level after level from the map
// (the biggest group each tap, a moment's thought between taps), watching every other free
// booster video, replaying a lost level, stopping when the lives run out. It prints what the
// player met (interstitials, free booster offers, review prompts) and when, and fails when the
// manners of resources/tunables.json were broken.
//
//   build/<dir>/tests/ads/tumblecrate-hour-of-play [--no-manners] [DATADIR]
//
// --no-manners plays the same hour under the interval rule alone (an interstitial at any level
// end 5 s after the last, the offer at every level start), for comparison; it checks nothing.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app.h"
#include "core_data.h"
#include "date_time.h"
#include "json_driver.h"
#include "n_ad_ads_manager.h"
#include "options.h"
#include "scenes.h"
#include "tc/engine.h"

namespace {

using json = nlohmann::ordered_json;

constexpr int64_t kStart = 1'797'019'200'000;  // 2026-12-11 20:00 UTC
constexpr double kThinkSeconds = 1.5;          // between two taps
constexpr double kVideoSeconds = 5;

struct Session {
  double startHours;  // after the first start
  double playMinutes;
};
// Evening, late evening, the next morning and evening, the evening after and later that night.
const Session kSessions[] = {{0, 20}, {3, 12}, {13, 15}, {22, 12}, {45, 15}, {48, 15}};

struct Tally {
  AdManners manners;  // as the game read them
  int interstitials = 0, offers = 0, offersWatched = 0, reviews = 0, levelsWon = 0, levelsLost = 0;
  std::vector<std::string> broken;  // manners the play saw broken
};

class Player {
 public:
  Player(const std::filesystem::path& data, Tally& tally, bool manners)
      : data_(data), tally_(tally), manners_(manners) {}

  void play(int number, const Session& s) {
    session_ = number;
    tc::AppOptions o;
    o.headless = true;
    o.driver = true;
    o.dataDir = data_;
    o.seed = 100 + number;
    o.clockUnixMs = kStart + static_cast<int64_t>(s.startHours * 3600'000);
    engine_ = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    const tc::StartPlan plan = tc::prepareStart(*engine_, o);
    driver_ = std::make_unique<JsonDriver>(*engine_);
    driver_->openScene(plan.scene);
    if (NAdADSManager* m = ads()) {
      if (!manners_) {
        m->manners = AdManners::None();
        m->offerAtLevelStart = true;
      }
      tally_.manners = m->manners;
    }
    // A player's game, not a script's: ads and offers as the game shows them, and the review
    // prompt on the map.
    ask(R"({"cmd":"settings","set":{"interstitials_on":1,"offers_on":1}})");
    if (tc::GameObject* marker = engine_->find("ScriptedRun")) engine_->destroyImmediate(marker);
    engine_->loadSceneNow("Map");
    ask(R"({"cmd":"run","seconds":0.1})");
    const double until = played_ + s.playMinutes * 60;
    say("session " + std::to_string(number) + " starts (" + std::to_string(static_cast<int>(s.playMinutes)) +
        " minutes)");
    onMap();
    int level = 0;
    while (played_ < until) {
      if (!startLevel(&level)) break;
      playLevel(level);
    }
    say("session " + std::to_string(number) + " ends");
    engine_->notifyQuit();
    driver_.reset();
    engine_.reset();
  }

 private:
  json ask(const std::string& line) {
    const double before = engine_->time().unscaledTime;
    json a = driver_->handle(line);
    const double spent = engine_->time().unscaledTime - before;
    // The wall clock moves with the play.
    engine_->clock().advanceMs(static_cast<int64_t>(spent * 1000));
    played_ += spent;
    if (!adUp_) sinceInterstitial_ += spent;
    return a;
  }
  json ui() { return ask(R"({"cmd":"ui"})"); }
  static bool hasButton(const json& ui, const std::string& name) {
    for (const auto& b : ui["buttons"])
      if (b["name"] == name) return true;
    return false;
  }
  static bool hasPopup(const json& ui, const std::string& name) {
    for (const auto& p : ui["popups"])
      if (p == name) return true;
    return false;
  }
  bool press(const std::string& name) { return ask(R"({"cmd":"press","name":")" + name + "\"}")["ok"] == true; }

  std::string when() const {
    const int64_t ms = engine_->clock().nowUnixMs() - kStart;
    const int64_t minutes = ms / 60000 + 20 * 60;  // the first start is at 20:00
    char buf[64];
    std::snprintf(buf, sizeof buf, "day %lld %02lld:%02lld, played %2d min", static_cast<long long>(minutes / 1440 + 1),
                  static_cast<long long>(minutes / 60 % 24), static_cast<long long>(minutes % 60),
                  static_cast<int>(played_ / 60));
    return buf;
  }
  void say(const std::string& what) const { std::printf("[%s] %s\n", when().c_str(), what.c_str()); }

  NAdADSManager* ads() { return NAdADSManager::of(*engine_); }
  int furthest() const { return CoreData::instance ? CoreData::instance->GetOpendedLevel() : 1; }

  // The map as a player meets it: the review prompt put off, the daily gift claimed, the free spin.
  void onMap() {
    ask(R"({"cmd":"settle"})");
    json u = ui();
    if (hasButton(u, "Later")) {
      ++tally_.reviews;
      say("review prompt (" + std::to_string(tally_.reviews) + ")");
      press("Later");
      ask(R"({"cmd":"settle"})");
      u = ui();
    }
    if (hasButton(u, "Claim")) {
      if (press("Claim")) say("daily reward claimed");
      ask(R"({"cmd":"run","seconds":2.5})");
      press("Close");
      ask(R"({"cmd":"settle"})");
    }
    if (hasButton(ui(), "WheelButton")) {
      press("WheelButton");
      ask(R"({"cmd":"settle"})");
      if (press("Spin")) {
        ask(R"({"cmd":"run","seconds":7.5})");
        say("free spin taken");
      }
      if (tc::GameObject* close = engine_->find("Canvas/LuckySpin(Clone)/Close"); close) press("Close");
      ask(R"({"cmd":"settle"})");
    }
  }

  // From the map or a start popup the map opened by itself: into the furthest level.
  bool startLevel(int* level) {
    json u = ui();
    if (hasButton(u, "Later")) onMap();
    if (!hasPopup(u, "LevelPopup(Clone)")) {
      press("Level " + std::to_string(furthest()));
      ask(R"({"cmd":"settle"})");
    }
    *level = CoreData::instance ? furthest() : 1;
    if (!press("PlayButton")) return false;
    ask(R"({"cmd":"settle"})");
    if (hasPopup(ui(), "LifePopup(Clone)")) {
      say("no lives left: the player puts the game away");
      return false;
    }
    return ui()["scene"] == "Play";
  }

  // The group that helps most, as a cell: one of a colour still to collect, else one beside the
  // blockers (what is not a plain piece), else the biggest; a special piece when no group is left.
  bool chooseTap(int& i, int& j) {
    const json g = ask(R"({"cmd":"state","grid":true})")["state"];
    if (!g.contains("grid")) return false;
    std::set<char> wanted;
    bool blockers = false;
    for (const auto& t : g["targets"]) {
      if (t["left"].get<int>() <= 0) continue;
      if (t["type"] == "ITEM")
        wanted.insert(static_cast<char>('0' + t["color"].get<int>()));
      else
        blockers = true;
    }
    std::vector<std::string> rows;
    for (const auto& r : g["grid"]) rows.push_back(r.get<std::string>());
    const int n = static_cast<int>(rows.size());
    auto inside = [&](int p, int q) { return p >= 0 && p < n && q >= 0 && q < static_cast<int>(rows[p].size()); };
    std::vector<std::vector<int>> seen(n, std::vector<int>(n ? rows[0].size() : 0, 0));
    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int best = 0;
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < static_cast<int>(rows[a].size()); ++b) {
        if (rows[a][b] == '.' || seen[a][b]) continue;
        int size = 0, beside = 0;
        std::vector<std::pair<int, int>> stack{{a, b}};
        seen[a][b] = 1;
        while (!stack.empty()) {
          auto [x, y] = stack.back();
          stack.pop_back();
          ++size;
          for (auto& s : d) {
            const int p = x + s[0], q = y + s[1];
            if (!inside(p, q)) continue;
            if (rows[p][q] == '.') ++beside;
            if (!seen[p][q] && rows[p][q] == rows[a][b]) {
              seen[p][q] = 1;
              stack.push_back({p, q});
            }
          }
        }
        if (size < 2) continue;
        const int score = size + (wanted.count(rows[a][b]) ? 30 : 0) + (blockers ? 3 * beside : 0);
        if (score > best) best = score, i = a, j = b;
      }
    if (best > 0) return true;
    for (const auto& c : ask(R"({"cmd":"state"})")["state"]["cells"]) {
      if (!c["item"].is_string()) continue;
      const std::string item = c["item"];
      for (const char* special : {"_COLUMN", "_ROW", "_BOMB", "_CROSS", "COLORCONE"})
        if (item.find(special) != std::string::npos) {
          i = c["i"], j = c["j"];
          return true;
        }
    }
    return false;
  }

  // An interstitial on screen is met, looked at for a few seconds and closed.
  void closeInterstitial(int level) {
    const json a = ask(R"({"cmd":"ads"})");
    if (a["onScreen"] != "mobile") return;
    ++tally_.interstitials;
    const double play = sinceInterstitial_;
    say("interstitial after level " + std::to_string(level) + " (" + std::to_string(static_cast<int>(play)) +
        " s of play since the last or the session start)");
    NAdADSManager* m = ads();
    if (session_ <= m->manners.interstitialQuietSessions) tally_.broken.push_back("an interstitial in a quiet session");
    if (furthest() <= m->manners.interstitialFromLevel)
      tally_.broken.push_back("an interstitial before the player was past level " +
                              std::to_string(m->manners.interstitialFromLevel));
    if (play + 1 < m->manners.interstitialEveryPlayMinutes * 60)
      tally_.broken.push_back("interstitials closer than the minutes of play between them");
    adUp_ = true;
    ask(R"({"cmd":"run","seconds":3})");
    ask(R"({"cmd":"ad","result":"finished"})");
    adUp_ = false;
    sinceInterstitial_ = 0;
  }

  void playLevel(int level) {
    json s = ask(R"({"cmd":"settle"})");
    json u = ui();
    if (hasPopup(u, "FreeBoostPopup(Clone)")) {
      ++tally_.offers;
      const int64_t day = progression::nowLocalTicks(engine_->clock()) / progression::kTicksPerDay;
      const bool hard = level % ads()->manners.offerHardEvery == 0 || lost_.count(level);
      if (!hard) tally_.broken.push_back("an offer on a level the player has not found hard");
      if (!offered_.insert({level, day}).second) tally_.broken.push_back("two offers on one level in one day");
      const bool watch = tally_.offers % 2 == 1;
      say("free booster offer on level " + std::to_string(level) + (watch ? ", watched" : ", closed"));
      if (watch && press("WatchButton")) {
        ++tally_.offersWatched;
        adUp_ = true;
        ask(R"({"cmd":"run","seconds":)" + std::to_string(kVideoSeconds) + "}");
        ask(R"({"cmd":"ad","result":"finished"})");
        adUp_ = false;
        ask(R"({"cmd":"run","seconds":1})");
        press("PlayButton");
      } else {
        press("CloseButton");
      }
      ask(R"({"cmd":"settle"})");
    }
    for (int taps = 0; taps < 400; ++taps) {
      u = ui();
      if (hasPopup(u, "WinPopup(Clone)") || hasPopup(u, "LosePopup(Clone)")) break;
      int i = 0, j = 0;
      if (!chooseTap(i, j)) {
        ask(R"({"cmd":"run","seconds":1})");
        continue;
      }
      ask(R"({"cmd":"tap","i":)" + std::to_string(i) + R"(,"j":)" + std::to_string(j) + "}");
      ask(R"({"cmd":"settle"})");
      ask(R"({"cmd":"run","seconds":)" + std::to_string(kThinkSeconds) + "}");
    }
    ask(R"({"cmd":"run","seconds":1})");
    u = ui();
    const bool won = hasPopup(u, "WinPopup(Clone)");
    say("level " + std::to_string(level) + (won ? " won" : " lost"));
    closeInterstitial(level);
    if (won) {
      ++tally_.levelsWon;
      // The stars, the coins, then the buttons: an interstitial, if any, only now.
      ask(R"({"cmd":"run","seconds":4.5})");
      closeInterstitial(level);
      press("NextButton");
    } else {
      ++tally_.levelsLost;
      lost_.insert(level);
      ask(R"({"cmd":"run","seconds":1})");
      closeInterstitial(level);
      // Every other loss the player goes back to the map for a moment before trying again.
      if (tally_.levelsLost % 2 == 0) {
        press("ExitButton");
        ask(R"({"cmd":"settle"})");
        onMap();
        return;
      }
      press("ReplayButton");
    }
    ask(R"({"cmd":"settle"})");
    ask(R"({"cmd":"run","seconds":1})");
    if (hasButton(ui(), "Later")) onMap();
  }

  std::filesystem::path data_;
  Tally& tally_;
  std::unique_ptr<tc::Engine> engine_;
  std::unique_ptr<JsonDriver> driver_;
  int session_ = 0;
  double played_ = 0;             // seconds of play over all sessions
  double sinceInterstitial_ = 0;  // seconds of play since the last interstitial
  bool adUp_ = false;
  std::set<int> lost_;
  std::set<std::pair<int, int64_t>> offered_;
  bool manners_ = true;
};

}  // namespace

namespace {
int run(int argc, char** argv) {
  bool manners = true;
  std::filesystem::path data = std::filesystem::temp_directory_path() / "tc-hour-of-play";
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--no-manners")
      manners = false;
    else
      data = argv[k];
  }
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  tc::prepareScenes();
  Tally tally;
  Player player(data, tally, manners);
  int number = 0;
  for (const Session& s : kSessions) player.play(++number, s);

  const AdManners& shipped = tally.manners;
  std::printf("\nWhat the player met in %d sessions over three days:\n", number);
  std::printf("  levels won %d, lost %d\n", tally.levelsWon, tally.levelsLost);
  if (manners) {
    std::printf("  interstitials %d (none up to level %d or in the first %d session(s), %g minutes of play apart)\n",
                tally.interstitials, shipped.interstitialFromLevel, shipped.interstitialQuietSessions,
                shipped.interstitialEveryPlayMinutes);
    std::printf("  free booster offers %d, %d watched (on levels lost before or every %d levels, once a level a day)\n",
                tally.offers, tally.offersWatched, shipped.offerHardEvery);
  } else {
    std::printf("  interstitials %d, free booster offers %d (%d watched), under the interval rule alone\n",
                tally.interstitials, tally.offers, tally.offersWatched);
  }
  std::printf("  review prompts %d\n", tally.reviews);
  if (manners)
    for (const std::string& b : tally.broken) std::printf("BROKEN: %s\n", b.c_str());
  std::filesystem::remove_all(data);
  return !manners || tally.broken.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Anything unexpected (a reply of the wrong type) ends the run with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 1;
  }
}
