#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/connection_pool.h"
#include "server/storage.h"

namespace tc::server {

// One SQLite file in WAL mode, so readers on the pooled connections never wait
// for the writer. Every statement is prepared once per connection.
class SqliteStorage : public Storage {
 public:
  SqliteStorage(const std::string& path, int poolSize);
  ~SqliteStorage() override;

  TotalChange postTotal(const Profile& player, int64_t score) override;
  LevelPostResult postLevel(const Profile& player, int level, int64_t score, bool proved) override;
  // One transaction, one disk sync, for the whole group.
  std::vector<PostOutcome> postGroup(const std::vector<PostOp>& posts, std::vector<GroupWrite>* writes) override;
  bool groupsPosts() const override { return true; }
  void probeWrite() override;
  std::vector<PlayerRow> worldTop(int limit) override;
  std::vector<PlayerRow> worldTopProved(int limit) override;
  std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) override;
  std::optional<PlayerRow> player(const std::string& id) override;
  std::vector<LevelBest> levelBests(const std::string& id) override;
  std::vector<LevelRow> levelTop(int level, int limit) override;
  std::vector<LevelRow> levelTopProved(int level, int limit) override;
  void forEachTotal(const std::function<void(ScoreKey)>& visit) override;
  void forEachRow(const std::function<void(const PlayerRow&)>& visit) override;
  bool healthy() override;

  struct Connection;

 private:
  ConnectionPool<Connection>::Lease lease();
  void checkpointLoop();

  ConnectionPool<Connection> pool_;
  // Every write goes through this one connection (SQLite takes one writer at a time anyway), so
  // a probe write meets the state the posts' commits meet.
  std::unique_ptr<Connection> writer_;
  std::mutex writerMutex_;
  // Taken inside each write transaction, which SQLite runs one at a time.
  std::atomic<int64_t> lastSeq_{0};
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool closing_ = false;
  std::thread checkpointer_;  // holds one connection of the pool for good
};

}  // namespace tc::server
