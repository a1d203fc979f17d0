// Posts committed in groups: each is answered "Done" only once the commit that holds it
// succeeded, a failed commit answers every post in it with an error and stores none of them,
// and one post that fails leaves the rest of its group stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/form.h"
#include "server/leaderboard.h"
#include "server/sqlite_storage.h"
#include "server_fixture.h"

namespace tc::server::test {
namespace {

// The real store, whose group commits fail while `failing` is set (as a full disk would).
class FailingStorage : public Storage {
 public:
  explicit FailingStorage(const std::string& path) : inner_(path, 4) {}

  std::atomic<bool> failing{false};
  std::atomic<int> groups{0};
  std::atomic<int> largestGroup{0};

  std::vector<PostOutcome> postGroup(const std::vector<PostOp>& posts, std::vector<GroupWrite>* writes) override {
    ++groups;
    if (static_cast<int>(posts.size()) > largestGroup) largestGroup = static_cast<int>(posts.size());
    // Long enough for the other posters' posts to gather into the next group.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (failing) throw StorageError("sqlite: disk I/O error");
    return inner_.postGroup(posts, writes);
  }
  bool groupsPosts() const override { return true; }

  TotalChange postTotal(const Profile& p, int64_t score) override { return inner_.postTotal(p, score); }
  LevelPostResult postLevel(const Profile& p, int level, int64_t score, bool proved) override {
    return inner_.postLevel(p, level, score, proved);
  }
  std::vector<PlayerRow> worldTop(int limit) override { return inner_.worldTop(limit); }
  std::vector<PlayerRow> worldTopProved(int limit) override { return inner_.worldTopProved(limit); }
  std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) override {
    return inner_.players(ids, limit);
  }
  std::optional<PlayerRow> player(const std::string& id) override { return inner_.player(id); }
  std::vector<LevelBest> levelBests(const std::string& id) override { return inner_.levelBests(id); }
  std::vector<LevelRow> levelTop(int level, int limit) override { return inner_.levelTop(level, limit); }
  std::vector<LevelRow> levelTopProved(int level, int limit) override { return inner_.levelTopProved(level, limit); }
  void forEachTotal(const std::function<void(ScoreKey)>& visit) override { inner_.forEachTotal(visit); }
  void forEachRow(const std::function<void(const PlayerRow&)>& visit) override { inner_.forEachRow(visit); }
  bool healthy() override { return inner_.healthy(); }
  void probeWrite() override {
    if (failing) throw StorageError("sqlite: disk I/O error");
    inner_.probeWrite();
  }

 private:
  SqliteStorage inner_;
};

TEST(GroupCommit, AFailedCommitAnswersEachPostItsErrorAndStoresNoneOfThem) {
  std::string dir = makeTempDir();
  auto owned = std::make_unique<FailingStorage>(dir + "/board.db");
  FailingStorage& storage = *owned;
  LeaderboardOptions options;
  options.postsPerMinute = 0;
  RequestLog log([](std::string_view) {});
  Leaderboard board(std::move(owned), options, log);
  board.load();

  // Each poster raises its own player's total; the store fails every other moment.
  constexpr int kPosters = 8;
  std::atomic<bool> done{false};
  std::thread flipper([&] {
    while (!done) {
      storage.failing = !storage.failing;
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
  });
  std::vector<std::thread> posters;
  std::vector<int64_t> confirmed(kPosters, 0);
  std::vector<int> refusedCount(kPosters, 0);
  std::vector<std::string> problems(kPosters);
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      std::string id = "p" + std::to_string(p);
      for (int64_t score = 1; score <= 40; ++score) {
        Reply r = board.handle("PostData.php", formBody(totalForm(id, "P", score)), "127.0.0.1");
        auto stored = storage.player(id);
        if (r.status == 200) {
          if (r.body.rfind("Done:" + std::to_string(score) + ":", 0) != 0) problems[p] = "odd reply " + r.body;
          if (!stored || stored->total.score != score) problems[p] = "Done but not stored: " + std::to_string(score);
          confirmed[p] = score;
        } else {
          ++refusedCount[p];
          if (r.status != 503 || r.body != "Error: storage unavailable, nothing was stored")
            problems[p] = "odd error " + std::to_string(r.status) + " " + r.body;
          // Nothing of a refused post is kept: the best is still the last confirmed one.
          if ((stored ? stored->total.score : 0) != confirmed[p])
            problems[p] = "refused but stored: " + std::to_string(score);
        }
      }
    });
  }
  for (auto& t : posters) t.join();
  done = true;
  flipper.join();
  for (const auto& problem : problems) EXPECT_EQ(problem, "");
  int refused = 0;
  for (int n : refusedCount) refused += n;
  EXPECT_GT(refused, 0) << "no commit failed: the test saw nothing";
  EXPECT_GT(storage.largestGroup, 1) << "posts were never committed together";

  // The ranks followed only what was stored.
  storage.failing = false;
  for (int p = 0; p < kPosters; ++p) {
    Reply r = board.handle("GetMyRank.php", "table=user&facebookID=p" + std::to_string(p), "127.0.0.1");
    ASSERT_EQ(r.status, 200u);
    // Equal bests stand in the order they were reached, which the test does not know.
    int64_t higher = 0, atLeast = 0;
    for (int64_t best : confirmed) {
      higher += best > confirmed[p];
      atLeast += best >= confirmed[p];
    }
    int64_t rank = std::stoll(r.body);
    EXPECT_GT(rank, higher) << r.body;
    EXPECT_LE(rank, atLeast) << r.body;
    EXPECT_NE(r.body.find(";" + std::to_string(confirmed[p])), std::string::npos) << r.body;
  }
  removeTree(dir);
}

// With no post lately, /healthz asks the store with a probe write on the committer.
TEST(GroupCommit, AnIdleStoreIsProbedAndItsAnswerKeptForASecond) {
  std::string dir = makeTempDir();
  auto owned = std::make_unique<FailingStorage>(dir + "/board.db");
  FailingStorage& storage = *owned;
  RequestLog log([](std::string_view) {});
  Leaderboard board(std::move(owned), LeaderboardOptions{}, log);
  board.load();
  auto health = [&] {
    std::promise<StoreHealth> answered;
    board.checkHealth([&](StoreHealth h) { answered.set_value(std::move(h)); });
    return answered.get_future().get();
  };
  EXPECT_TRUE(health().ok);
  storage.failing = true;
  EXPECT_TRUE(health().ok) << "the probe that went through a moment ago speaks for the store";
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  StoreHealth failed = health();
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.reason, "sqlite: disk I/O error");
  storage.failing = false;
  EXPECT_FALSE(health().ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_TRUE(health().ok);
  removeTree(dir);
}

TEST(GroupCommit, APostThatFailsLeavesTheRestOfItsGroupStored) {
  ServerFixture fx;
  std::string skip;
  ASSERT_TRUE(fx.open("sqlite", skip));
  fx.start();
  // The store refuses one name, as it would a row it cannot write.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fx.db.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  for (const char* when : {"INSERT", "UPDATE"}) {
    std::string sql = std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                      " ON players WHEN NEW.name = 'Boom' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  sqlite3_close(db);

  constexpr int kPosters = 6;
  std::vector<std::thread> posters;
  std::vector<std::string> problems(kPosters);
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      std::string id = "p" + std::to_string(p);
      for (int64_t score = 1; score <= 30; ++score) {
        bool boom = p == 0 && score % 2 == 0;
        auto r = fx.call("PostData.php", totalForm(id, boom ? "Boom" : "Fine", score));
        if (boom != (r.status == 503)) problems[p] = std::to_string(score) + ": " + r.body;
      }
    });
  }
  for (auto& t : posters) t.join();
  for (const auto& problem : problems) EXPECT_EQ(problem, "");
  for (int p = 0; p < kPosters; ++p) {
    auto record = nlohmann::json::parse(
        fx.call("GetLoadData.php", {{"table", "user"}, {"facebookID", "p" + std::to_string(p)}}).body);
    EXPECT_EQ(record["score"], p == 0 ? 29 : 30) << p;
    EXPECT_EQ(record["name"], "Fine");
  }
}

}  // namespace
}  // namespace tc::server::test
