// The real program killed (SIGKILL) at random moments while it saves, many times over: after
// every kill the data file and the settings hold what the last answered save wrote, or the save
// the kill cut short, and both load without being found damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "core_data.h"
#include "driver_process.h"
#include "game_session.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/settings.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Kills per run: fewer under AddressSanitizer, where every start of the program is slower.
#ifdef __SANITIZE_ADDRESS__
constexpr int kRounds = 40;
#else
constexpr int kRounds = 150;
#endif

struct Stored {
  int settingsValue = -1;
  int dataValue = -1;
  bool damaged = false;
  std::string why;
};

// Loads both files the way the game does and reports what they hold.
Stored readBack(const fs::path& dir) {
  Stored s;
  tc::LogCapture log;
  {
    tc::Settings settings(dir / "settings.json");
    s.settingsValue = settings.getInt("CrashProbe", -1);
  }
  {
    tc::EngineConfig cfg;
    cfg.dataDir = dir;
    tc::Engine engine(std::move(cfg));
    CoreData* data = engine.createObject("CoreData")->addComponent<CoreData>();
    s.dataValue = data->GetRowBreaker();
  }
  for (const auto& line : log.lines())
    if (line.find("damaged") != std::string::npos || line.find("broken") != std::string::npos) {
      s.damaged = true;
      s.why = line;
    }
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".broken-") != std::string::npos) {
      s.damaged = true;
      s.why = "kept aside: " + e.path().string();
    }
  return s;
}

}  // namespace

TEST(CrashDuringSave, EveryKillLeavesThePreviousOrTheNewContentWhole) {
  ::signal(SIGPIPE, SIG_IGN);  // the feeder writes on into a game that is gone
  TempDataDir dir;
  std::mt19937 rng(20261224);  // the same kill moments every run
  std::uniform_int_distribution<int> killAfterMs(0, 30);
  int confirmedSettings = 0, confirmedData = 0, next = 1;
  int killedMidStream = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DriverProcess game(dir.path);
    ASSERT_TRUE(game.send(R"({"cmd":"load","level":1,"seed":1})"));
    ASSERT_EQ(game.answer()["ok"], true);
    // Saves stream in, each a value one higher than the one before, until the kill.
    std::atomic<bool> stop{false};
    const int first = next;
    std::thread feeder([&] {
      for (int v = first; !stop; ++v) {
        if (!game.send(R"({"cmd":"settings","set":{"CrashProbe":)" + std::to_string(v) + "}}")) return;
        if (!game.send(R"({"cmd":"booster","type":"ROW_BREAKER","count":)" + std::to_string(v) + "}")) return;
      }
    });
    // The first answer shows the saving has begun; the kill comes a random moment later.
    const auto killAfter = std::chrono::milliseconds(killAfterMs(rng));
    std::atomic<bool> saving{false};
    std::thread killer([&] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!saving && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(killAfter);
      game.kill();
      stop = true;
    });
    // The value the next answer of each kind carries: the save the kill may cut short.
    int expectSettings = first, expectData = first;
    for (json a; !(a = game.answer()).is_null();) {
      if (a.value("ok", false) != true) {
        ADD_FAILURE() << a.dump().substr(0, 200);
        break;
      }
      saving = true;
      if (a.contains("settings")) {
        EXPECT_EQ(a["settings"]["CrashProbe"], expectSettings);
        confirmedSettings = expectSettings++;
      } else {
        confirmedData = expectData++;
      }
    }
    killer.join();
    stop = true;
    feeder.join();
    killedMidStream += confirmedSettings >= first;

    const Stored s = readBack(dir.path);
    EXPECT_FALSE(s.damaged) << s.why;
    // The last answered value, or the one whose save the kill cut short.
    EXPECT_TRUE(s.settingsValue == confirmedSettings || s.settingsValue == expectSettings)
        << "settings hold " << s.settingsValue << ", the last answered " << confirmedSettings;
    EXPECT_TRUE(s.dataValue == confirmedData || s.dataValue == expectData)
        << "data file holds " << s.dataValue << ", the last answered " << confirmedData;
    confirmedSettings = s.settingsValue;
    confirmedData = s.dataValue;
    next = expectSettings + 1;
    // Only our temporaries of saves cut short may be left, and the next run removes them.
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(dir.path))
      temporaries += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_LE(temporaries, 2);
  }
  std::printf("%d kills, %d of them while saves were being answered\n", kRounds, killedMidStream);
  // Most kills landed while saves were being answered, not before the stream began.
  EXPECT_GE(killedMidStream, kRounds / 2);
}
