#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/connection_pool.h"
#include "server/storage.h"

struct pg_result;
struct pg_conn;

// Every schema set-up on PostgreSQL starts its transaction with this lock, so server processes
// that start together (the leaderboard's tables and the accounts' alike) never deadlock on each
// other's DDL locks. A macro so it joins the schema texts as one literal.
#define TC_PG_SCHEMA_LOCK "SELECT pg_advisory_xact_lock(7366021);\n"
// Taken shared by every post from its seq to its commit, and for a moment by a sync of the
// ranks in Redis (see syncSnapshot).
#define TC_PG_SYNC_LOCK "7366022"

namespace tc::server {

// A libpq connection that is open, its notices ("already exists, skipping") kept off stderr;
// throws StorageError when it cannot be opened.
::pg_conn* connectPostgres(const std::string& url);

// The same tables on PostgreSQL through libpq; every statement is prepared on
// each pooled connection, and a dropped connection is re-opened on next use.
class PostgresStorage : public Storage {
 public:
  PostgresStorage(const std::string& url, int poolSize);
  ~PostgresStorage() override;

  TotalChange postTotal(const Profile& player, int64_t score) override;
  LevelPostResult postLevel(const Profile& player, int level, int64_t score, bool proved) override;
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
  void probeWrite() override;

  // For several server processes over one database: every player as stored
  // (rev: the seq of the post that last wrote the row), and a rank counted in
  // the store (slow: it walks every index entry above the key).
  struct PlayerEntry {
    std::string id, name, avatar;
    ScoreKey total;
    int64_t rev = 0;
  };
  void forEachPlayer(const std::function<void(const PlayerEntry&)>& visit);
  int64_t rankOf(ScoreKey key);
  // The players whose last post's seq (rev) is above afterRev, from one snapshot in which every
  // post up to the returned high-water mark has committed: once they are all merged somewhere
  // that held every post up to afterRev, it holds every post up to the mark.
  int64_t syncSnapshot(int64_t afterRev, const std::function<void(const PlayerEntry&)>& visit);

  struct Connection;

 private:
  std::vector<LevelRow> levelRows(const char* statement, int level, int limit);
  ConnectionPool<Connection>::Lease lease();
  void stream(const char* statement, const std::function<void(const ::pg_result*)>& visit);
  static void streamOn(::pg_conn* conn, const char* statement, const std::vector<std::string>& params,
                       const std::function<void(const ::pg_result*)>& visit);

  std::string url_;
  ConnectionPool<Connection> pool_;
};

}  // namespace tc::server
