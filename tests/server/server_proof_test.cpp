// Level scores the server proves: a posted game is played again on the server's own copy of the
// level, and only a replay that ends in the posted result is stored, marked proved.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "greedy_player.h"
#include "server_fixture.h"
#include "stage_loader.h"
#include "tc/base64.h"

namespace tc::server::test {
namespace {

// Plays real games on the shipped levels with a greedy player, posts their records to a running
// server and checks which scores get the proved mark. Forms are built from a played game or an
// altered copy of its record and sent through the fixture. The outcome is then read back from the
// reply, the level and world lists, and the refusal counters in the metrics. Every test runs once
// per kind of store and must call start before it posts, since the proof settings differ from test
// to test.
std::string levelFile(int level) {
  // Binary mode keeps the bytes as they are on disk, because the digest that ties a game to its
  // level is taken over them.
  std::ifstream in(std::string(TC_SOURCE_DIR) + "/resources/Levels/" + std::to_string(level) + ".json",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tries seeds from 1 to 19 and keeps the first game won. The digest of the level file goes into
// the game so that its record names the level it was played on. EXPECT is used because ASSERT
// cannot return from a function that has a result.
proof::test::PlayedGame playUntilWon(int level) {
  StageLoader loader;
  const bool loaded =
      loader.LoadLevelFile(std::string(TC_SOURCE_DIR) + "/resources/Levels/" + std::to_string(level) + ".json", level);
  EXPECT_TRUE(loaded) << loader.lastError();
  proof::test::PlayedGame won;
  for (uint64_t seed = 1; seed < 20 && !won.won; ++seed)
    won = proof::test::playGreedy(loader, seed, {}, proof::sha256(levelFile(level)));
  EXPECT_TRUE(won.won && won.ok) << "level " << level;
  return won;
}

// An honest game of shipped level 1 that ends won.
const proof::test::PlayedGame& honestGame() {
  // Played once and shared by the tests. A failure to win is reported in the first test that asks,
  // so the first test here also asserts on won.
  static const proof::test::PlayedGame game = playUntilWon(1);
  return game;
}

// The name is Ann whatever the id, so player 33 also appears as Ann in the lists. The record is
// binary and travels as Base64.
Fields provedForm(const std::string& id, int level, int64_t score, int stars, bool won, const std::string& record) {
  Fields f = levelForm(id, "Ann", level, score);
  f.emplace_back("stars", std::to_string(stars));
  f.emplace_back("won", won ? "1" : "0");
  f.emplace_back("record", tc::base64Encode(record));
  return f;
}

// The parameter names the store. If that store cannot be opened, SetUp skips the test with the
// fixture's reason instead of failing it.
class ProofTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    if (!fx.open(GetParam(), skip)) GTEST_SKIP() << skip;
  }
  void start(size_t maxCommands, bool requireVerified = false) {
    ServerConfig cfg = fx.config();
    cfg.proof.limits.maxCommands = maxCommands;
    cfg.proof.requireVerified = requireVerified;
    fx.start(cfg);
  }
  nlohmann::json levelTop(int level, bool provedOnly = false) {
    Fields f = {{"table", "hightscorelevel"}, {"level", std::to_string(level)}};
    if (provedOnly) f.emplace_back("proved", "1");
    // With exceptions turned off, a body that is not JSON gives a discarded value, which then
    // fails the caller's comparison instead of throwing.
    return nlohmann::json::parse(fx.call("GetLevelTopScore.php", f).body, nullptr, false);
  }
  HttpReply worldTop(const char* proved = nullptr) {
    Fields f = {{"table", "user"}, {"limit", "10"}};
    // A null pointer leaves the field out, while an empty string sends it with no value; the
    // server treats the two differently.
    if (proved) f.emplace_back("proved", proved);
    return fx.call("GetDataWorld.php", f);
  }
  std::string metrics() { return get(fx.server->port(), "/metrics").body; }
  // Gives -1, not 0, when the series is missing. The callers that expect one more than before
  // therefore also require a reason to be listed at 0 before its first refusal: a series first
  // appearing at 1 would not equal -1 + 1.
  long refusedCount(const std::string& reason) {
    const std::string series = "tumblecrate_posts_refused_total{reason=\"" + reason + "\"} ";
    const std::string text = metrics();
    const size_t at = text.find(series);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + series.size()));
  }

  ServerFixture fx;
};

TEST_P(ProofTest, OnlyTheGameAsPlayedIsStoredAndEveryOtherIsRefusedWithItsReason) {
  const proof::test::PlayedGame& g = honestGame();
  ASSERT_TRUE(g.won);
  const size_t limit = g.record.commands.size() + 4;
  start(limit);
  auto bytes = [](const proof::GameRecord& r) { return proof::encode(r); };

  proof::GameRecord changedTap = g.record, removedTap = g.record, wrongSeed = g.record, otherLevel = g.record,
                    tooMany = g.record;
  // Adding 13 and wrapping at 64 picks a different cell that is still on the board, for example 60
  // becomes 9.
  changedTap.commands[1].cell = (changedTap.commands[1].cell + 13) % 64;
  removedTap.commands.erase(removedTap.commands.begin() + 1);
  wrongSeed.seed.s[0] ^= 1;
  // Level 2 is a level the server has, so this digest contradicts the posted level 1. A digest the
  // server does not know is another case, stored unproved in the next test.
  otherLevel.levelDigest = proof::sha256(levelFile(2));
  rules::LoggedCommand hint = tooMany.commands.back();
  hint.kind = rules::LoggedCommand::Kind::HINT;
  // The limit is four commands above the honest game, so five more exceed it by exactly one.
  tooMany.commands.insert(tooMany.commands.end(), 5, hint);
  const std::string honest = bytes(g.record);

  // A null reason accepts any one of the three replay reasons listed below. The stars wrap at 4,
  // so 3 becomes 0 and the posted value is always a different one.
  const struct {
    const char* what;
    int64_t score;
    int stars;
    std::string record;
    const char* reason;
  } refusals[] = {
      {"score raised by one", g.score + 1, g.stars, honest, "replay_mismatch"},
      {"other stars", g.score, (g.stars + 1) % 4, honest, "replay_mismatch"},
      // These three play another game: it ends elsewhere, never ends, or a later command finds
      // the board busy, depending on the game; each is a replay's refusal.
      {"a changed tap", g.score, g.stars, bytes(changedTap), nullptr},
      {"a removed tap", g.score, g.stars, bytes(removedTap), nullptr},
      {"a wrong seed", g.score, g.stars, bytes(wrongSeed), nullptr},
      {"another level's file", g.score, g.stars, bytes(otherLevel), "level_mismatch"},
      {"more commands than the limit", g.score, g.stars, bytes(tooMany), "too_many_commands"},
      {"a truncated record", g.score, g.stars, honest.substr(0, honest.size() - 2), "truncated_record"},
  };
  const char* const replayReasons[] = {"replay_mismatch", "command_refused", "not_ended"};
  auto replayRefusals = [&] {
    long n = 0;
    for (const char* r : replayReasons) n += refusedCount(r);
    return n;
  };
  for (const auto& c : refusals) {
    const long before = c.reason ? refusedCount(c.reason) : replayRefusals();
    HttpReply r = fx.call("PostLevelScore.php", provedForm("11", 1, c.score, c.stars, true, c.record));
    EXPECT_EQ(r.status, 400u) << c.what << ": " << r.body;
    EXPECT_EQ(r.body.rfind("Error: ", 0), 0u) << c.what << ": " << r.body;
    EXPECT_EQ(c.reason ? refusedCount(c.reason) : replayRefusals(), before + 1) << c.what << ": " << r.body;
  }
  EXPECT_EQ(levelTop(1), nlohmann::json::array()) << "a refused post stored something";

  HttpReply r = fx.call("PostLevelScore.php", provedForm("11", 1, g.score, g.stars, true, honest));
  EXPECT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.body, "Done:1:" + std::to_string(g.score) + ":proved");
  // The whole entry is compared, so an extra or missing field fails too. Scores and the mark are
  // strings in this list.
  const nlohmann::json entry = {{"name", "Ann"},
                                {"score", std::to_string(g.score)},
                                {"avatar", "https://pics.example/11.png"},
                                {"facebookID", "11"},
                                {"proved", "1"}};
  EXPECT_EQ(levelTop(1), nlohmann::json::array({entry}));
  EXPECT_EQ(levelTop(1, true), nlohmann::json::array({entry}));
}

TEST_P(ProofTest, ScoresWithoutAGameAreKeptUnprovedUnlessProofIsRequired) {
  const proof::test::PlayedGame& g = honestGame();
  start(5000);
  // An old client's post, and a game on a level file this server does not have.
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("22", "Bob", 1, 99999)).body, "Done:1:99999");
  // The server has no level to replay this game on, so the score of 5 is taken as posted, without
  // the proved ending in the reply.
  proof::GameRecord unknown = g.record;
  unknown.levelDigest = proof::sha256("a level of another version of the game");
  EXPECT_EQ(fx.call("PostLevelScore.php", provedForm("33", 1, 5, 1, true, proof::encode(unknown))).body, "Done:1:5");
  EXPECT_EQ(fx.call("PostLevelScore.php", provedForm("11", 1, g.score, g.stars, true, proof::encode(g.record))).body,
            "Done:1:" + std::to_string(g.score) + ":proved");

  const nlohmann::json all = levelTop(1);
  ASSERT_EQ(all.size(), 3u) << all;
  EXPECT_FALSE(all[0].contains("proved")) << all;
  const nlohmann::json proved = levelTop(1, true);
  ASSERT_EQ(proved.size(), 1u) << proved;
  EXPECT_EQ(proved[0]["facebookID"], "11");

  // A lower unproved post keeps the proved best; a higher one stands unmarked in the full list
  // while the proved list keeps the proved score.
  fx.call("PostLevelScore.php", levelForm("11", "Ann", 1, g.score + 50000));
  EXPECT_EQ(levelTop(1, true)[0]["score"], std::to_string(g.score));
  // Whether 99999 or the raised score of player 11 comes first, the leading entry is an unproved
  // one.
  EXPECT_FALSE(levelTop(1)[0].contains("proved"));

  fx.restart();
  EXPECT_EQ(levelTop(1, true).size(), 1u) << "proved scores are stored, not kept in memory";
}

TEST_P(ProofTest, TheProvedWorldListSumsOnlyProvedBests) {
  const proof::test::PlayedGame& one = honestGame();
  const proof::test::PlayedGame two = playUntilWon(2);
  ASSERT_TRUE(one.won && two.won);
  start(5000);
  EXPECT_EQ(worldTop("1").body, "null");
  auto postProved = [&](const std::string& id, int level, const proof::test::PlayedGame& g) {
    EXPECT_EQ(
        fx.call("PostLevelScore.php", provedForm(id, level, g.score, g.stars, true, proof::encode(g.record))).body,
        "Done:" + std::to_string(level) + ":" + std::to_string(g.score) + ":proved");
  };
  // Ann: two proved levels, an unproved third and an unproved higher score over a proved one.
  postProved("11", 1, one);
  postProved("11", 2, two);
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("11", "Ann", 3, 70000)).status, 200u);
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("11", "Ann", 1, one.score + 50000)).status, 200u);
  EXPECT_EQ(fx.call("PostData.php", totalForm("11", "Ann", 900000)).status, 200u);
  // 33: one proved level, below the sum of 11. Bob: unproved scores only, and the highest total.
  postProved("33", 1, one);
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("22", "Bob", 1, 99999)).status, 200u);
  EXPECT_EQ(fx.call("PostData.php", totalForm("22", "Bob", 5000000)).status, 200u);

  // Player 11 gets the two proved scores added up. The 70000 on level 3, the higher unproved score
  // on level 1 and the posted total of 900000 must not count.
  const std::string proved = "Ann;https://pics.example/11.png;" + std::to_string(one.score + two.score) +
                             ";11;proved\nAnn;https://pics.example/33.png;" + std::to_string(one.score) +
                             ";33;proved\n";
  HttpReply r = worldTop("1");
  EXPECT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.body, proved);
  fx.restart();
  EXPECT_EQ(worldTop("1").body, proved) << "proved sums come from the store";

  // Without the field, or with 0, the list of posted totals as old clients know it.
  const std::string all = worldTop().body;
  EXPECT_EQ(all.rfind("Bob;https://pics.example/22.png;5000000;22\nAnn;https://pics.example/11.png;900000;11\n", 0), 0u)
      << all;
  EXPECT_EQ(all.find("proved"), std::string::npos) << all;
  EXPECT_EQ(worldTop("0").body, all);

  // Just 0 and 1 are valid: "01" is refused although it is 1 as a number, and so is a field sent
  // empty.
  for (const char* bad : {"2", "", "yes", "01"}) {
    HttpReply refused = worldTop(bad);
    EXPECT_EQ(refused.status, 400u) << "proved=" << bad << ": " << refused.body;
    EXPECT_NE(refused.body.find("\"proved\""), std::string::npos) << refused.body;
  }
}

TEST_P(ProofTest, RequiredProofRefusesWhatCannotBeProved) {
  const proof::test::PlayedGame& g = honestGame();
  start(5000, true);
  HttpReply old = fx.call("PostLevelScore.php", levelForm("22", "Bob", 1, 10));
  EXPECT_EQ(old.status, 403u) << old.body;
  EXPECT_EQ(fx.call("PostLevelScore.php", provedForm("11", 1, g.score, g.stars, true, proof::encode(g.record))).status,
            200u);
  EXPECT_EQ(levelTop(1).size(), 1u);
  // The line end after the 1 makes the count exact; otherwise 10 or 12 would match as well.
  EXPECT_NE(metrics().find("tumblecrate_posts_refused_total{reason=\"unproved\"} 1\n"), std::string::npos);
  // Totals are no level games: they are kept as before.
  EXPECT_EQ(fx.call("PostData.php", totalForm("22", "Bob", 10)).status, 200u);
}

// The store's name becomes the end of the test name, so a failure shows which store it came from.
INSTANTIATE_TEST_SUITE_P(Stores, ProofTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tc::server::test
