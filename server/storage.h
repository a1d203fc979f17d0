#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/rank_index.h"

struct sqlite3;

namespace tc::server {

// The store failed (connection lost, disk full, ...). Whatever the call was
// doing has been rolled back.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Profile {
  std::string id;
  std::string name;
  std::string avatar;
};

struct PlayerRow {
  std::string id;
  std::string name;
  std::string avatar;
  ScoreKey total;
};

struct LevelRow {
  std::string id;
  std::string name;
  std::string avatar;
  int64_t score = 0;
  bool proved = false;  // the server played the game again and it ended in this score
};

struct LevelBest {
  int level = 0;
  int64_t score = 0;
};

// What a post did to the player's total, so the rank index can follow.
struct TotalChange {
  std::optional<ScoreKey> before;  // empty: the player is new
  ScoreKey after;
  // The seq this post took. For one player it grows in commit order, so the
  // last writer of a name can be told apart from an earlier one.
  int64_t rev = 0;
};

struct LevelPostResult {
  TotalChange total;  // a level post creates an unknown player with total 0
  int64_t levelBest = 0;
};

// One post that passed every check and waits to be stored: a total, or a level score.
struct PostOp {
  Profile player;
  int level = 0;  // 0: a total post
  int64_t score = 0;
  bool proved = false;  // a level score whose game the server replayed
};

// What storing one post of a group did. A post whose own statements failed has `error` set
// and left nothing behind; the others of its group are stored all the same.
struct PostOutcome {
  LevelPostResult result;  // for a total post only `result.total` counts
  std::string error;
};

// A write to other tables of the same SQLite file (the accounts'), run by the committer inside a
// group's transaction, in a savepoint of its own, on the committer's connection. It throws
// StorageError to fail alone; `error` then says why.
struct GroupWrite {
  std::function<void(sqlite3* db)> apply;
  std::string error;
};

// Players and their level bests. Writes keep a best score: a lower post only
// refreshes name and avatar. Every post takes the next `seq` of the store,
// inside its transaction; it is stored with a score only when the score
// improves and orders equal scores (first to reach it ranks higher).
// Implementations are safe to call from many threads.
class Storage {
 public:
  virtual ~Storage() = default;

  virtual TotalChange postTotal(const Profile& player, int64_t score) = 0;
  // A proved score is also kept as the player's best proved score of the level, which the
  // proved-only list orders.
  virtual LevelPostResult postLevel(const Profile& player, int level, int64_t score, bool proved) = 0;
  // Stores several posts, in their order. A store that commits them together in one
  // transaction (one disk sync for all) says so in groupsPosts(); the default stores each
  // alone. Throws StorageError when the group's commit failed: then none of it is stored.
  // `writes` (stores that group posts only) join the same transaction.
  virtual std::vector<PostOutcome> postGroup(const std::vector<PostOp>& posts,
                                             std::vector<GroupWrite>* writes = nullptr);
  virtual bool groupsPosts() const { return false; }
  // Commits a small write of its own (to the store's probe table), to tell whether the store can
  // commit now; throws StorageError when it cannot. A store that groups posts is only probed
  // from the thread that commits them.
  virtual void probeWrite() = 0;

  virtual std::vector<PlayerRow> worldTop(int limit) = 0;
  // Players by the sum of their best proved level scores; players with none are left out.
  virtual std::vector<PlayerRow> worldTopProved(int limit) = 0;
  virtual std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) = 0;
  virtual std::optional<PlayerRow> player(const std::string& id) = 0;
  virtual std::vector<LevelBest> levelBests(const std::string& id) = 0;
  // Each player's best; `proved` when a proved post reached it.
  virtual std::vector<LevelRow> levelTop(int level, int limit) = 0;
  // Each player's best proved score.
  virtual std::vector<LevelRow> levelTopProved(int level, int limit) = 0;

  // Start-up: every player's total key.
  virtual void forEachTotal(const std::function<void(ScoreKey)>& visit) = 0;
  // Start-up: every player, row by row.
  virtual void forEachRow(const std::function<void(const PlayerRow&)>& visit) = 0;

  virtual bool healthy() = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a
// SQLite file, created when missing. poolSize is the number of connections.
std::unique_ptr<Storage> openStorage(const std::string& target, int poolSize);

}  // namespace tc::server
