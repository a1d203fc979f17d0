// What a start meets in the data folder and on the command line: a FIFO, a device, a directory or
// a huge file in place of each data file, a second copy of the game on the folder, the driver's
// clock at the ends of its range, and a broken byte in a server's text on a screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core_data.h"
#include "driver_process.h"
#include "game_session.h"
#include "n_leader_board.h"
#include "save_notice.h"
#include "tc/change.h"
#include "tc/clock.h"
#include "tc/files.h"
#include "tc/utf8.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// A file that can't be opened reads as an empty string, so a missing log shows up as a failed
// search in the caller, not as an exception.
std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Kills the game if it has not answered within the limit: a start that hangs fails, never blocks.
class Watchdog {
 public:
  // The thread keeps a reference to the game, so declare the watchdog after the game and in the
  // same scope: it is then destroyed, and its thread joined, first.
  Watchdog(DriverProcess& game, std::chrono::seconds limit)
      : thread_([this, &game, limit] {
          const auto until = std::chrono::steady_clock::now() + limit;
          while (!done_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          // The loop ends for either reason, so done_ is read again. fired_ is set before the kill
          // because the kill is what releases a test blocked in ask(), and that test reads fired()
          // next.
          if (!done_) {
            fired_ = true;
            game.kill();
          }
        }) {}
  ~Watchdog() {
    // Set before the join; otherwise the destructor would wait out the whole limit and the game
    // would be killed though it had answered.
    done_ = true;
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::atomic<bool> done_{false}, fired_{false};
  // Declared after the flags: members are initialised in this order, and the thread reads both
  // flags as soon as it starts.
  std::thread thread_;
};

}  // namespace

TEST(StartGuard, AnythingButARegularFileInPlaceOfADataFileIsKeptAsideAndTheStartGoesOn) {
  ::signal(SIGPIPE, SIG_IGN);
  const char* files[] = {"settings.json", "items.dat", "account.json", "reminders.json", tc::kPendingChangeFile};
  const char* kinds[] = {"fifo", "device", "directory", "10 MB file"};
  double slowest = 0;
  for (const char* name : files) {
    for (const char* kind : kinds) {
      SCOPED_TRACE(std::string(name) + " as a " + kind);
      TempDataDir dir;
      // The log lies beside the data folder, not in it, so it is no part of what the start finds
      // there; it has to be removed separately below.
      const fs::path at = dir.path / name, log = dir.path.string() + ".log";
      const std::string k = kind;
      if (k == "fifo") {
        // Opening a FIFO for reading normally blocks until something opens it for writing, and
        // nothing here ever does.
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
      } else if (k == "device") {
        // Reads from /dev/zero never reach an end, so reading up to the end of the file would not
        // finish.
        fs::create_symlink("/dev/zero", at);
      } else if (k == "directory") {
        // The inner folder makes the directory non-empty, so a plain remove of it would fail.
        fs::create_directories(at / "inside");
      } else {
        std::ofstream(at) << std::string(10 * 1024 * 1024, '{');
      }
      const auto t0 = std::chrono::steady_clock::now();
      json player;
      {
        DriverProcess game(dir.path, {}, log);
        Watchdog dog(game, std::chrono::seconds(10));
        player = game.ask(R"({"cmd":"player"})");
        EXPECT_FALSE(dog.fired()) << "the start hung";
      }
      // Measured after the inner scope, so the time includes ending the process and joining the
      // watchdog as well as the start.
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      ASSERT_EQ(player["ok"], true) << player.dump();
      EXPECT_EQ(player["player"]["opened_level"], 1) << "a new player's values";
      const fs::path aside = at.string() + ".broken-1";
      // symlink_status looks at the entry itself, so in the device case this finds the moved link
      // without following it to /dev/zero.
      EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << "kept aside under a new name";
      const std::string said = fileText(log);
      EXPECT_NE(said.find(aside.string()), std::string::npos) << "the log says where: " << said.substr(0, 2000);
      fs::remove(log);
    }
  }
  std::printf("the slowest of these starts took %.3f s\n", slowest);
}

TEST(StartGuard, ASecondGameOnTheFolderSaysSoWritesNothingAndTheFirstsProgressSurvives) {
  ::signal(SIGPIPE, SIG_IGN);
  TempDataDir dir;
  const fs::path log = dir.path.string() + ".second.log";
  DriverProcess first(dir.path);
  // The answer proves the first game is up before the second starts, which settles which of them
  // has the folder.
  ASSERT_EQ(first.ask(R"({"cmd":"settle"})")["ok"], true);
  // Maps each regular file's name to its bytes, so comparing two snapshots shows added, removed
  // and changed files alike. The lock file is left out.
  const auto filesNow = [&] {
    std::map<std::string, std::string> out;
    for (const auto& f : fs::directory_iterator(dir.path))
      if (f.is_regular_file() && f.path().filename() != tc::FolderLock::kFileName)
        out[f.path().filename().string()] = fileText(f.path());
    return out;
  };
  {
    DriverProcess second(dir.path, {}, log);
    ASSERT_EQ(second.ask(R"({"cmd":"settle"})")["ok"], true);
    const auto before = filesNow();
    // The first claims its daily reward; the second, started before, knows nothing of it.
    ASSERT_EQ(first.ask(R"({"cmd":"press","name":"Claim"})")["ok"], true);
    // Must differ from the snapshot before it: this proves the claim reached the disk, and it
    // becomes the state the second game may not alter.
    const auto claimed = filesNow();
    EXPECT_NE(claimed, before);

    // Everything the second would save is refused, and the player is told so.
    const json claim = second.ask(R"({"cmd":"press","name":"Claim"})");
    const json set = second.ask(R"({"cmd":"settings","set":{"Probe":1}})");
    EXPECT_EQ(set["ok"], false);
    EXPECT_NE(set.value("error", "").find("another copy of the game"), std::string::npos) << set.dump();
    const json ui = second.ask(R"({"cmd":"ui"})");
    EXPECT_EQ(textOf(ui, "SaveNoticeCanvas/Banner/Text"), SaveNotice::kReadOnlyText);
    // The quit is answered with a failure, yet the process still ends with exit code 0. The folder
    // is compared only after that, so saves made while closing are covered too.
    ASSERT_EQ(second.ask(R"({"cmd":"quit"})")["ok"], false) << "what a closing game saves is refused too";
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(filesNow(), claimed) << "the second wrote nothing";
    (void)claim;
  }
  EXPECT_NE(fileText(log).find("already open with the data folder"), std::string::npos) << fileText(log);
  // The first game has to be gone before the next session opens the folder, or that session would
  // be the second copy.
  ASSERT_EQ(first.ask(R"({"cmd":"quit"})")["ok"], true);
  EXPECT_EQ(first.finish(), 0);
  // The claim is there for the next start.
  GameSession next(dir.path);
  EXPECT_EQ(CoreData::instance->GetPlayerCoin(), 20);
  EXPECT_EQ(next.engine().settings().getInt("dayLogin"), 2);
  fs::remove(log);
}

TEST(StartGuard, TheDriversClockTakesTheRangeOfTheCommandLineAndNoMore) {
  TempDataDir dir;
  GameSession game(dir.path);
  const std::string max = std::to_string(tc::WallClock::kMaxUnixMs);
  // Advances are in seconds and the clock in milliseconds: 2.6e11 asks for 2.6e14 ms more, which
  // fits easily in 64 bits, so it tests the clock's own limit and not integer overflow.
  for (const std::string& refused :
       {std::string(R"({"cmd":"clock","set":9223372036854775807})"), std::string(R"({"cmd":"clock","set":-1})"),
        R"({"cmd":"clock","set":)" + std::to_string(tc::WallClock::kMaxUnixMs + 1) + "}",
        std::string(R"({"cmd":"clock","set":1e300})"), std::string(R"({"cmd":"clock","advance":1e300})"),
        std::string(R"({"cmd":"clock","advance":2.6e11})")}) {
    const json a = game.ask(refused);
    EXPECT_EQ(a["ok"], false) << refused << " -> " << a.dump();
  }
  EXPECT_EQ(game.must(R"({"cmd":"clock"})")["unixMs"], kEvening) << "a refused line changes nothing";
  // The last moment there is: every screen that reads the clock adds to it without overflowing.
  EXPECT_EQ(game.must(R"({"cmd":"clock","set":)" + max + "}")["unixMs"], tc::WallClock::kMaxUnixMs);
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"Claim"})");
  game.must(R"({"cmd":"key","name":"back"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"WheelButton"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"run","seconds":1})");
  // The clock already stands on its maximum, so even one second is refused, and the reading below
  // must not have moved.
  EXPECT_EQ(game.ask(R"({"cmd":"clock","advance":1})")["ok"], false) << "no moment after it";
  EXPECT_EQ(game.must(R"({"cmd":"clock"})")["unixMs"], tc::WallClock::kMaxUnixMs);
}

TEST(StartGuard, ABrokenByteInAServersListReachesTheScreenAndTheAnswerAsValidText) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"key","name":"back"})");  // the daily reward a new player is greeted with
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"LeaderboardButton"})");
  game.must(R"({"cmd":"settle"})");
  NLeaderBoard* board = NLeaderBoard::Instance.get();
  ASSERT_TRUE(board);
  board->viewGlobal->setActive(true);
  board->viewFacebook->setActive(false);
  // Rows end with a newline and fields are parted by semicolons; the second field is empty here.
  // The byte 0xFF can't occur in valid UTF-8.
  board->CreateGlobal("Zo\xff;;120;u-1\nAnn;;100;u-2\n");
  game.must(R"({"cmd":"run","seconds":0.2})");
  const auto ui = game.must(R"({"cmd":"ui"})");
  std::string shown;
  // dump() throws on invalid UTF-8 by default, so the broken byte must have been replaced before
  // it got into the answer.
  EXPECT_NO_THROW(shown = ui.dump());
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, standing where 0xFF was; the
  // letters before it are kept.
  EXPECT_NE(shown.find("Zo\xEF\xBF\xBD"), std::string::npos);
}
