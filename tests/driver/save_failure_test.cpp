// A save that fails (a full disk): the command that saved is answered with the failure, the
// player sees a notice once, the value stays in memory and reaches the disk with the next save.
#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game_session.h"
#include "save_notice.h"
#include "tc/files.h"
#include "tc/log.h"

namespace {

bool noticeShown(GameSession& game) {
  const nlohmann::ordered_json ui = game.must(R"({"cmd":"ui"})");
  for (const auto& t : ui["texts"])
    if (t["text"] == SaveNotice::kText) return true;
  return false;
}

// Every save fails as on a full disk while it lives.
struct FullDisk {
  FullDisk() { tc::setAtomicWriteError(ENOSPC); }
  ~FullDisk() { tc::setAtomicWriteError(std::nullopt); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

void expectSaveRefused(const nlohmann::ordered_json& a) {
  EXPECT_EQ(a["ok"], false) << a.dump().substr(0, 300);
  const std::string why = a.value("error", "");
  EXPECT_NE(why.find("progress could not be saved"), std::string::npos) << why;
  EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
}

}  // namespace

TEST(SaveFailure, AFullDiskIsAnsweredShownOnceAndTheNextSaveKeepsTheValues) {
  TempDataDir dir;
  tc::LogCapture log;
  {
    GameSession game(dir.path);
    game.must(R"({"cmd":"load","level":1,"seed":3})");
    game.must(R"({"cmd":"settle"})");
    EXPECT_FALSE(noticeShown(game));
    {
      FullDisk full;
      const auto refused = game.ask(R"({"cmd":"booster","type":"ROW_BREAKER","count":7})");
      expectSaveRefused(refused);
      EXPECT_EQ(refused["booster"], "ROW_BREAKER");  // the command itself was done
      EXPECT_TRUE(noticeShown(game));

      // Shown once for the run of failures: a later failure answers, the notice stays away.
      game.must(R"({"cmd":"run","seconds":5})");
      EXPECT_FALSE(noticeShown(game));
      expectSaveRefused(game.ask(R"({"cmd":"settings","set":{"ProbeKey":41}})"));
      expectSaveRefused(game.ask(R"({"cmd":"booster","type":"ROW_BREAKER","count":8})"));
      EXPECT_FALSE(noticeShown(game));
      // The game keeps the values.
      EXPECT_EQ(game.must(R"({"cmd":"player"})")["player"]["row_breaker"], 8);
    }
    // The disk has room again: the next save takes everything, and the quit that makes it is ok.
    game.must(R"({"cmd":"quit"})");
  }
  GameSession again(dir.path);
  EXPECT_EQ(again.must(R"({"cmd":"player"})")["player"]["row_breaker"], 8);
  EXPECT_EQ(again.must(R"({"cmd":"settings"})")["settings"]["ProbeKey"], 41);
  {
    // After saves that succeeded, a new failure is news again.
    FullDisk full;
    expectSaveRefused(again.ask(R"({"cmd":"settings","set":{"ProbeKey":42}})"));
    EXPECT_TRUE(noticeShown(again));
  }
}
