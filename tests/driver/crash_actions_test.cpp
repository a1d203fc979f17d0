// Every action that changes more than one stored value, with the real program killed (SIGKILL)
// at random (seeded) moments around it, many times over: after every restart the player holds
// the state from before the action or the state after it, exactly once, never a mix of the two
// (coins paid and the streak not moved on, a free spin used and no prize, ...).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "account_kit.h"
#include "core_data.h"
#include "date_time.h"
#include "driver_process.h"
#include "fortune_wheel_manager.h"
#include "game_session.h"
#include "n_daily_login.h"
#include "server/server.h"
#include "settings_codec.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/log.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Rounds per action: fewer under AddressSanitizer, where every start of the program is slower.
#ifdef __SANITIZE_ADDRESS__
constexpr int kRounds = 8;
#else
constexpr int kRounds = 24;
#endif

const std::string kToken(64, 'b');
constexpr const char* kAccountId = "u-00000000000000a1";

// What the player owns, read the way the next start reads it (which finishes a change that a
// kill cut short).
using State = std::map<std::string, long long>;

State readState(const fs::path& dir) {
  State s;
  tc::LogCapture log;
  {
    tc::Engine e({.dataDir = dir});
    CoreData* d = e.createObject("CoreData")->addComponent<CoreData>();
    s["coins"] = d->playerCoin;
    s["openedLevel"] = d->openedLevel;
    s["single"] = d->singleBreaker;
    s["row"] = d->rowBreaker;
    s["column"] = d->columnBreaker;
    s["rainbow"] = d->rainbowBreaker;
    s["oven"] = d->ovenBreaker;
    s["fiveMoves"] = d->beginFiveMoves;
    s["beginRainbow"] = d->beginRainbow;
    s["beginBomb"] = d->beginBombBreaker;
    s["records"] = static_cast<long long>(d->levelStatistics.size());
    const tc::Settings& st = e.settings();
    auto integer = [&](const char* key) { return st.hasKey(key) ? st.getInt(key) : -1LL; };
    auto text = [&](const char* key) { return st.hasKey(key) ? st.getString(key) : std::string("(none)"); };
    s["life"] = integer("string_life");
    s["dayLogin"] = integer("dayLogin");
    s["claimDeadline"] = st.hasKey("ClaimTimeOut");
    s["countdown"] = st.hasKey(NDailyLogin::kTimerKey);
    s["lastFreeSpin"] =
        static_cast<long long>(std::hash<std::string>{}(text(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME)));
    s["videos"] = integer("shopVideoCount");
    s["allScore"] = integer("allScore");
    s["stage3"] = integer("NStage3");
    const tc::DataFile account = tc::readDataFile(dir / AccountKit::kFileName);
    const auto parsed = AccountKit::parseAccount(account.bytes);
    s["account"] = account.state == tc::DataFile::State::Missing ? 0 : parsed ? 1 : 2;
    // Whose the scores are: nobody's, the stored account's, or another one's.
    const std::string id = text("facebooID");
    s["scoresOf"] = id == "(none)" ? 0 : parsed && id == parsed->id ? 1 : 2;
  }
  long long broken = 0;
  for (const auto& f : fs::directory_iterator(dir))
    broken += f.path().filename().string().find(".broken-") != std::string::npos;
  for (const auto& line : log.lines()) broken += line.find("damaged") != std::string::npos;
  s["damaged"] = broken;
  s["recordLeft"] = fs::exists(dir / tc::kPendingChangeFile);
  return s;
}

std::string describe(const State& s) {
  std::string out;
  for (const auto& [k, v] : s) out += k + "=" + std::to_string(v) + " ";
  return out;
}

void copyFolder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// The writes in a folder as they happen: each file made, written, renamed into place or removed
// is one step. A kill right after step k lands between two steps of a save, wherever they fall.
class DiskWatch {
 public:
  explicit DiskWatch(const fs::path& dir) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
  }
  ~DiskWatch() { ::close(fd_); }
  DiskWatch(const DiskWatch&) = delete;
  DiskWatch& operator=(const DiskWatch&) = delete;
  // Steps seen so far (reads what has arrived, without waiting).
  int steps() {
    alignas(inotify_event) char buf[8192];
    ssize_t n;
    while ((n = ::read(fd_, buf, sizeof buf)) > 0)
      for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) ++seen_;
    return seen_;
  }
  // Waits until `k` steps were seen, or the time is up; true when they were.
  bool waitFor(int k, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (steps() < k) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, 1);
    }
    return true;
  }

 private:
  int fd_ = -1;
  int seen_ = 0;
};

struct Action {
  std::function<void(tc::Engine&, CoreData&)> prepare;
  // Brings the game to the moment before the action (every line answered); false if it can not.
  std::function<bool(DriverProcess&)> lead;
  // The lines that do it; the kill lands somewhere among their answers.
  std::vector<std::string> act;
  // What the action does, checked on the state before it and after it: "" when it did that.
  std::function<std::string(const State& before, const State& after)> did;
  std::vector<std::string> extraArgs;
};

// The keys whose values differ, and by how much ("coins:-80 single:+3").
std::map<std::string, long long> changes(const State& before, const State& after) {
  std::map<std::string, long long> out;
  for (const auto& [k, v] : after)
    if (before.at(k) != v) out[k] = v - before.at(k);
  return out;
}

// Exactly these keys changed, by exactly these amounts ("" when so).
std::string changedBy(const State& before, const State& after, const std::map<std::string, long long>& want) {
  const auto got = changes(before, after);
  if (got == want) return "";
  std::string text = "changed:";
  for (const auto& [k, v] : got) text += " " + k + ":" + std::to_string(v);
  return text;
}

// One prize of the wheel on top of `base`: coins 5, 10, 20 or 30, or two of one booster.
std::string onePrize(const State& before, const State& after, const std::map<std::string, long long>& base) {
  for (long long coins : {5, 10, 20, 30}) {
    auto want = base;
    want["coins"] += coins;
    if (want["coins"] == 0) want.erase("coins");
    if (changedBy(before, after, want).empty()) return "";
  }
  for (const char* booster : {"single", "row", "column", "rainbow", "oven", "fiveMoves", "beginRainbow", "beginBomb"}) {
    auto want = base;
    want[booster] = 2;
    if (changedBy(before, after, want).empty()) return "";
  }
  return "not one prize: " + changedBy(before, after, base);
}

bool askAll(DriverProcess& game, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    const json a = game.ask(l);
    if (a.is_null() || a.value("ok", false) != true) {
      ADD_FAILURE() << l << " -> " << a.dump().substr(0, 300);
      return false;
    }
  }
  return true;
}

void runAction(const Action& action) {
  ::signal(SIGPIPE, SIG_IGN);
  TempDataDir master, round;
  {
    tc::LogCapture quiet;
    tc::Engine e({.dataDir = master.path});
    CoreData* d = e.createObject("CoreData")->addComponent<CoreData>();
    d->SavePlayerCoin(1000);
    action.prepare(e, *d);
    e.settings().save();
  }

  // Before: the game brought to the action and killed there. After: the action answered.
  copyFolder(master.path, round.path);
  {
    DriverProcess game(round.path, action.extraArgs);
    ASSERT_TRUE(action.lead(game));
  }
  const State before = readState(round.path);
  copyFolder(master.path, round.path);
  int steps = 0;
  {
    DriverProcess game(round.path, action.extraArgs);
    ASSERT_TRUE(action.lead(game));
    DiskWatch watch(round.path);
    ASSERT_TRUE(askAll(game, action.act));
    steps = watch.steps();
  }
  const State after = readState(round.path);
  ASSERT_EQ(before.at("damaged"), 0) << describe(before);
  ASSERT_EQ(after.at("damaged"), 0) << describe(after);
  ASSERT_EQ(action.did(before, after), "") << "\n  before " << describe(before) << "\n  after  " << describe(after);
  ASSERT_GT(steps, 0);

  // Each kill comes right after a random step of the action's writes (or before the first), and
  // a random few microseconds later still, so over the rounds it lands between every two steps.
  std::mt19937 rng(20270114);
  std::uniform_int_distribution<int> afterStep(0, steps);
  std::uniform_int_distribution<int> thenUs(0, 40);
  int none = 0, once = 0;
  for (int r = 0; r < kRounds; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    copyFolder(master.path, round.path);
    {
      DriverProcess game(round.path, action.extraArgs);
      ASSERT_TRUE(action.lead(game));
      DiskWatch watch(round.path);
      // The first round kills as the action is sent, the second once it is all written; the
      // rest anywhere between.
      const int k = r == 0 ? 0 : r == 1 ? steps : afterStep(rng);
      const auto extra = std::chrono::microseconds(thenUs(rng));
      for (const std::string& l : action.act) game.send(l);
      watch.waitFor(k, std::chrono::seconds(10));
      for (const auto until = std::chrono::steady_clock::now() + extra; std::chrono::steady_clock::now() < until;) {
      }
      game.kill();
    }
    const State s = readState(round.path);
    if (s == before) {
      ++none;
    } else if (s == after) {
      ++once;
    } else {
      ADD_FAILURE() << "neither before nor after the action:\n  found  " << describe(s) << "\n  before "
                    << describe(before) << "\n  after  " << describe(after);
    }
  }
  std::printf("%d kills among %d steps of writes: %d found the state before the action, %d after it\n", kRounds, steps,
              none, once);
  EXPECT_GT(none, 0) << "no kill came before the action reached the disk";
  EXPECT_GT(once, 0) << "no kill came after the action reached the disk";
}

// A group of two in the state's cells (the one-move level has one).
std::string tapLineFor(const json& state) {
  for (const auto& a : state["cells"])
    for (const auto& b : state["cells"])
      if (a["color"] == b["color"] && !a["item"].is_null() && !b["item"].is_null() && a["cage"] == "NONE" &&
          b["cage"] == "NONE" && a["i"] == b["i"] && b["j"].get<int>() == a["j"].get<int>() + 1)
        return R"({"cmd":"tap","i":)" + a["i"].dump() + R"(,"j":)" + a["j"].dump() + "}";
  return "";
}

// The daily reward was claimed an hour ago: its popup stays away.
void dailyNotDue(tc::Engine& e) {
  const int64_t end = progression::nowLocalTicks(e.clock()) + 23 * 3600 * progression::kTicksPerSecond;
  progression::setPackedTime(e.settings(), NDailyLogin::kTimerKey, {end, progression::TimeKind::Local});
  e.settings().setInt("dayLogin", 2);
}

void pinnedClock(tc::Engine& e) { e.clock().pin(kEvening); }

}  // namespace

TEST(CrashAround, TheDailyRewardIsPaidWithItsStreakOrNotAtAll) {
  runAction({[](tc::Engine&, CoreData&) {},
             [](DriverProcess& g) { return askAll(g, {R"({"cmd":"settle"})"}); },
             {R"({"cmd":"press","name":"Claim"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"coins", 20}, {"dayLogin", 1}, {"claimDeadline", 1}, {"countdown", 1}});
             }});
}

TEST(CrashAround, ADailyBoosterPrizeIsOwnedWithItsStreakOrNotAtAll) {
  runAction({[](tc::Engine& e, CoreData&) {
               pinnedClock(e);
               e.settings().setInt("dayLogin", 4);  // the day of two rainbow breakers
               const int64_t now = progression::nowLocalTicks(e.clock());
               progression::setPackedTime(e.settings(), "ClaimTimeOut",
                                          {now + progression::kTicksPerDay, progression::TimeKind::Local});
             },
             [](DriverProcess& g) { return askAll(g, {R"({"cmd":"settle"})"}); },
             {R"({"cmd":"press","name":"Claim"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"rainbow", 2}, {"dayLogin", 1}, {"countdown", 1}});
             }});
}

TEST(CrashAround, AFreeSpinUsesTheTurnAndOwnsItsPrizeTogether) {
  runAction(
      {[](tc::Engine& e, CoreData&) {
         pinnedClock(e);
         dailyNotDue(e);
       },
       [](DriverProcess& g) {
         return askAll(g, {R"({"cmd":"settle"})", R"({"cmd":"press","name":"WheelButton"})", R"({"cmd":"settle"})"});
       },
       {R"({"cmd":"press","name":"Spin"})"},
       [](const State& b, const State& a) {
         if (a.at("lastFreeSpin") == b.at("lastFreeSpin")) return std::string("the free turn is not used");
         return onePrize(b, a, {{"lastFreeSpin", a.at("lastFreeSpin") - b.at("lastFreeSpin")}});
       }});
}

TEST(CrashAround, APaidSpinIsPaidAndItsPrizeOwnedTogether) {
  runAction(
      {[](tc::Engine& e, CoreData&) {
         pinnedClock(e);
         dailyNotDue(e);
         e.settings().setString(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME,
                                std::to_string(progression::nowLocalTicks(e.clock())));
       },
       [](DriverProcess& g) {
         return askAll(g, {R"({"cmd":"settle"})", R"({"cmd":"press","name":"WheelButton"})", R"({"cmd":"settle"})"});
       },
       {R"({"cmd":"press","name":"PaidSpin"})"},
       [](const State& b, const State& a) {
         return onePrize(b, a, {{"coins", -25}});
       }});
}

TEST(CrashAround, ABoosterIsBoughtWholeOrNotAtAll) {
  runAction({[](tc::Engine&, CoreData&) {},
             [](DriverProcess& g) {
               return askAll(
                   g, {R"({"cmd":"load","level":1,"seed":3})", R"({"cmd":"settle"})",
                       R"({"cmd":"booster","type":"SINGLE_BREAKER","count":0})", R"({"cmd":"run","seconds":0.6})"});
             },
             {R"({"cmd":"press","name":"BuyButton1"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"coins", -80}, {"single", 3}});
             }});
}

TEST(CrashAround, AWatchedVideoPaysItsCoinsAndCountsAgainstTheDayTogether) {
  runAction({[](tc::Engine& e, CoreData&) {
               pinnedClock(e);
               dailyNotDue(e);
             },
             [](DriverProcess& g) {
               return askAll(g, {R"({"cmd":"settle"})", R"({"cmd":"press","name":"Coins"})", R"({"cmd":"settle"})",
                                 R"({"cmd":"press","name":"VideoButton"})"});
             },
             {R"({"cmd":"ad","result":"finished"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"coins", 20}, {"videos", 2}});
             }});
}

TEST(CrashAround, ALivesRefillTakesTheCoinsAndGivesTheLivesTogether) {
  runAction({[](tc::Engine& e, CoreData&) {
               pinnedClock(e);
               dailyNotDue(e);
               e.settings().setInt("string_life", 2);
               e.settings().setFloat("string_timer", 600);
               e.settings().setString("string_exit_date_time",
                                      progression::formatGeneralDateTime(progression::nowLocalTicks(e.clock())));
             },
             [](DriverProcess& g) {
               return askAll(g, {R"({"cmd":"settle"})", R"({"cmd":"press","name":"LifeBar"})", R"({"cmd":"settle"})"});
             },
             {R"({"cmd":"press","name":"RecoveryButton"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"coins", -180}, {"life", 3}});
             }});
}

TEST(CrashAround, ASkippedLevelIsPaidPassedAndItsLifeGivenBackTogether) {
  runAction({[](tc::Engine& e, CoreData&) { e.settings().setInt("string_life", 3); },
             [](DriverProcess& g) {
               if (!askAll(g, {R"({"cmd":"load","file":")" TC_ONE_MOVE_LEVEL R"(","seed":5})"})) return false;
               const json s = g.ask(R"({"cmd":"settle","state":true})");
               const std::string tap = tapLineFor(s["state"]);
               return !tap.empty() && askAll(g, {tap, R"({"cmd":"settle"})", R"({"cmd":"run","seconds":1.5})"});
             },
             {R"({"cmd":"press","name":"SkipButton"})"},
             [](const State& b, const State& a) {
               // The price, the level's record (a pass with no star: no coins for stars) and the life.
               return changedBy(b, a, {{"coins", -300}, {"records", 1}, {"life", 1}});
             }});
}

TEST(CrashAround, AWonLevelKeepsItsRecordAndItsStarsCoinsTogether) {
  runAction(
      {[](tc::Engine&, CoreData&) {},
       [](DriverProcess& g) {
         return askAll(g, {R"({"cmd":"load","file":")" TC_ONE_TAP_WIN_LEVEL R"(","seed":5})", R"({"cmd":"settle"})"});
       },
       {R"({"cmd":"tap","i":0,"j":0})", R"({"cmd":"settle"})"},
       [](const State& b, const State& a) {
         // The record and the coins its stars earn, whatever the stars.
         const auto got = changes(b, a);
         if (got.size() == 2 && got.count("records") && got.at("records") == 1 && got.count("coins") &&
             got.at("coins") > 0)
           return std::string();
         return changedBy(b, a, {{"records", 1}, {"coins", 1}});
       }});
}

TEST(CrashAround, SigningOutTakesTheAccountAndItsScoresTogether) {
  runAction({[](tc::Engine& e, CoreData&) {
               const std::string account = std::string(R"({"id":")") + kAccountId +
                                           R"(","name":"Ann","avatar":2,"friendCode":"K7QM-2XPD","token":")" + kToken +
                                           "\"}";
               tc::writeFileAtomic(e.dataDir() / AccountKit::kFileName, account, 0600);
               e.settings().setString("facebooID", kAccountId);
               e.settings().setInt("allScore", 700);
               e.settings().setInt("NStage3", 700);
             },
             [](DriverProcess& g) {
               return askAll(g, {R"({"cmd":"load","level":1,"seed":3})", R"({"cmd":"settle"})",
                                 R"({"cmd":"press","name":"SettingsButton"})", R"({"cmd":"run","seconds":0.6})",
                                 R"({"cmd":"press","name":"AccountButton"})", R"({"cmd":"run","seconds":0.3})"});
             },
             {R"({"cmd":"press","name":"CancelButton"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"account", -1}, {"scoresOf", -1}, {"allScore", -701}, {"stage3", -701}});
             }});
}

TEST(CrashAround, SigningInKeepsTheAccountAndWhoseTheScoresAreTogether) {
  // A real server for the sign-in, on a free loopback port.
  TempDataDir store;
  tc::server::ServerConfig cfg;
  cfg.port = 0;
  cfg.db = (store.path / "board.db").string();
  cfg.threads = 2;
  cfg.accounts.registersPerMinute = 0;
  cfg.leaderboard.postsPerMinute = 0;
  cfg.logSink = [](std::string_view) {};
  tc::server::Server server(cfg);
  server.start();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  runAction({[](tc::Engine& e, CoreData&) {
               // What an older version's sign-out left: another player's id and total.
               e.settings().setString("facebooID", "u-00000000000000b2");
               e.settings().setInt("allScore", 900);
             },
             [](DriverProcess& g) {
               return askAll(g, {R"({"cmd":"settle"})", R"({"cmd":"key","name":"back"})", R"({"cmd":"settle"})",
                                 R"({"cmd":"press","name":"LeaderboardButton"})", R"({"cmd":"settle"})",
                                 R"({"cmd":"press","name":"LoginButton"})", R"({"cmd":"settle"})",
                                 R"({"cmd":"type","text":"Zoë"})"});
             },
             {R"({"cmd":"press","name":"OkButton"})", R"({"cmd":"settle"})"},
             [](const State& b, const State& a) {
               return changedBy(b, a, {{"account", 1}, {"scoresOf", -1}, {"allScore", -901}});
             },
             {"--server", base}});
  server.stop();
}
