#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/connection_pool.h"
#include "server/rank_backend.h"
#include "server/redis_connection.h"

namespace tc::server {

class PostgresStorage;

// The world order in a Redis sorted set shared by every server process over
// one PostgreSQL. A member is the player's seq (19 digits) followed by the
// id, with the negated score as its value: ascending order is then score
// descending, ties by seq ascending, a total order that Redis keeps itself.
// A hash maps each id to its current member, another to the name and avatar
// the world and friends lists show, tagged with the seq of the post that
// wrote them. Writes merge in Lua, keeping the better key and the later
// profile, so posts from several processes may land in any order.
//
// Redis holds a high-water mark beside its ready mark: tc:covered, a seq of the store's such
// that every post up to it is in Redis (see PostgresStorage::syncSnapshot). A sync reads the
// store's players written after the mark, merges them and raises the mark; it runs under a lock
// in Redis that one process holds at a time. It is a refill when Redis lost its ranks (no mark:
// all of them) or when a write of this process missed Redis; the ready mark is cleared before
// a refill and set only once it is done. It is a check at this process's start and every 30 s
// in the cluster: a player that Redis holds behind the store (a post committed but never merged:
// its process was stopped between the two) is merged. This process answers from the store until
// its start's check is done, and whenever Redis is not ready or misses a write of its own.
// Redis that cannot be reached is tried again on a fixed schedule, every 500 ms, which failures
// do not push out.
class RedisRanks : public RankBackend {
 public:
  RedisRanks(RedisAddress address, int connections, PostgresStorage& store, RequestLog& log);
  ~RedisRanks() override;

  void load() override;
  std::unique_lock<std::mutex> lockWrites() override { return {}; }
  void follow(const Profile& player, const TotalChange& change) override;
  int64_t rankOf(const std::string& id, ScoreKey key) override;
  std::optional<RankedPlayer> myRank(const std::string& id) override;
  std::vector<PlayerRow> worldTop(int limit) override;
  std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) override;
  size_t playerCount() override;

  // True while answers come from Redis rather than from the store.
  bool serving() const { return usable_; }

  static std::string member(const std::string& id, ScoreKey key);

 private:
  using Clock = std::chrono::steady_clock;
  using Lease = ConnectionPool<RedisConnection>::Lease;

  // Runs ask on a Redis connection when Redis is filled and reachable; false
  // (answer from the store) otherwise. ask returns false when Redis says it
  // holds no filled order.
  template <class Ask>
  bool fromRedis(Ask ask);
  void notFilled();
  // The retry schedule: an attempt only when it is due; a failed one makes the next due later.
  bool mayTry() const;
  void failedAttempt();
  void missedWrite();
  void wakeFiller();

  void fillLoop();
  // What the filler does each time round: true when this process may answer from Redis.
  bool settle();
  enum class Sync { Refill, Check };
  // Under the fill lock `token`: the store's players after `covered` into Redis, then the mark.
  bool sync(RedisConnection& c, const std::string& token, Sync how, int64_t covered);
  void periodicCheck();
  void releaseLock(const std::string& token);  // "" for none
  // Rows from triples of member, value and profile; false if one lacks its profile.
  bool rowsFrom(const redisReply* reply, std::vector<PlayerRow>& rows);

  PostgresStorage& store_;
  RequestLog& log_;
  ConnectionPool<RedisConnection> pool_;

  std::atomic<bool> usable_{false};
  std::atomic<int64_t> nextTryMs_{0};
  // Writes that missed Redis; a refill that started after the last one makes up for them.
  std::atomic<uint64_t> missedWrites_{0};
  uint64_t missesMadeUp_ = 0;  // fill thread only
  bool checked_ = false;       // fill thread only: Redis checked against the store since this start
  bool saidDown_ = false;      // fill thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};
  std::thread filler_;
};

}  // namespace tc::server
