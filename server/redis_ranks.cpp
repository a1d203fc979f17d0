#include "server/redis_ranks.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

#include "server/postgres_storage.h"

namespace tc::server {

namespace {

const std::string kRanks = "tc:ranks";        // sorted set: member seq+id, value -score
const std::string kKeys = "tc:keys";          // hash: id -> member
const std::string kProfiles = "tc:profiles";  // hash: id -> "rev;name;avatar" (neither holds a ';')
const std::string kReady = "tc:ready";        // set once a refill is complete; processes answer from Redis
const std::string kCovered = "tc:covered";    // every post up to this seq of the store is in Redis
const std::string kFilling = "tc:filling";    // the fill lock, holding the filler's token
const std::string kSyncDue = "tc:sync-due";   // while it lives, no process starts the periodic check

constexpr int kSeqDigits = 19;
constexpr size_t kFillBatch = 1000;
constexpr const char* kLockMs = "30000";
constexpr std::chrono::milliseconds kRetryEvery{500};
constexpr const char* kCheckEveryMs = "30000";
// How long a post committed before a check may take to reach Redis by its own merge, before the
// check merges it instead.
constexpr std::chrono::milliseconds kMergeGrace{250};

// Keeps the better of the stored and the given key per player, and the
// profile of the later post. With a token, only while the fill lock is still
// that token's (a flush in the middle of a fill drops the lock, and the fill
// starts over).
// KEYS ranks, keys, profiles, filling; ARGV token or "", lock ms, then
// id, -score, member, rev (19 digits), "name;avatar" for each player.
constexpr const char* kMergeScript = R"lua(
if ARGV[1] ~= '' then
  if redis.call('GET', KEYS[4]) ~= ARGV[1] then return -1 end
  redis.call('PEXPIRE', KEYS[4], ARGV[2])
end
for i = 3, #ARGV, 5 do
  local id, s, m, rev = ARGV[i], tonumber(ARGV[i + 1]), ARGV[i + 2], ARGV[i + 3]
  local old = redis.call('HGET', KEYS[2], id)
  local take = true
  if old and old ~= m then
    local os = redis.call('ZSCORE', KEYS[1], old)
    if os then
      os = tonumber(os)
      if os < s or (os == s and old < m) then
        take = false
      else
        redis.call('ZREM', KEYS[1], old)
      end
    end
  end
  if take then
    redis.call('ZADD', KEYS[1], s, m)
    redis.call('HSET', KEYS[2], id, m)
  end
  local profile = redis.call('HGET', KEYS[3], id)
  if not profile or string.sub(profile, 1, 19) < rev then
    redis.call('HSET', KEYS[3], id, rev .. ';' .. ARGV[i + 4])
  end
end
return 0
)lua";

// KEYS filling, ready, covered; ARGV token, high-water mark, "1" to set the ready mark too.
constexpr const char* kFinishScript = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[3], ARGV[2])
if ARGV[3] == '1' then redis.call('SET', KEYS[2], ARGV[2]) end
redis.call('DEL', KEYS[1])
return 1
)lua";

// KEYS filling; ARGV token, lock ms. Keeps the fill lock while a check reads.
constexpr const char* kTouchScript = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

// KEYS filling; ARGV token. Gives up the fill lock if it is still ours.
constexpr const char* kReleaseScript = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 0
)lua";

// KEYS ranks, ready; ARGV member. -1: not filled; -2: not there (yet).
constexpr const char* kRankScript = R"lua(
if redis.call('EXISTS', KEYS[2]) == 0 then return -1 end
local r = redis.call('ZRANK', KEYS[1], ARGV[1])
if not r then return -2 end
return r
)lua";

// KEYS ranks, keys, profiles, ready; ARGV id. -1: not filled; empty: not
// known here (unknown, or its first post still on its way).
constexpr const char* kMyRankScript = R"lua(
if redis.call('EXISTS', KEYS[4]) == 0 then return -1 end
local m = redis.call('HGET', KEYS[2], ARGV[1])
if not m then return {} end
local r = redis.call('ZRANK', KEYS[1], m)
local s = redis.call('ZSCORE', KEYS[1], m)
local p = redis.call('HGET', KEYS[3], ARGV[1])
if not r or not s or not p then return {} end
return {m, s, p, r}
)lua";

// KEYS ranks, profiles, ready; ARGV last index. -1: not filled. One HMGET
// for all the profiles: a call per player would cost Redis several times more.
constexpr const char* kTopScript = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return -1 end
local top = redis.call('ZRANGE', KEYS[1], 0, ARGV[1], 'WITHSCORES')
if #top == 0 then return {} end
local ids = {}
for i = 1, #top, 2 do ids[#ids + 1] = string.sub(top[i], 20) end
local profiles = redis.call('HMGET', KEYS[2], unpack(ids))
local out = {}
for i = 1, #ids do
  out[#out + 1] = top[2 * i - 1]
  out[#out + 1] = top[2 * i]
  out[#out + 1] = profiles[i] or ''
end
return out
)lua";

// KEYS ranks, keys, profiles, ready; ARGV ids (at most a few thousand). The
// same triples for each known id.
constexpr const char* kFriendsScript = R"lua(
if redis.call('EXISTS', KEYS[4]) == 0 then return -1 end
local members = redis.call('HMGET', KEYS[2], unpack(ARGV))
local found, ids = {}, {}
for i = 1, #ARGV do
  if members[i] then
    found[#found + 1] = members[i]
    ids[#ids + 1] = ARGV[i]
  end
end
if #found == 0 then return {} end
local scores = redis.call('ZMSCORE', KEYS[1], unpack(found))
local profiles = redis.call('HMGET', KEYS[3], unpack(ids))
local out = {}
for i = 1, #found do
  if scores[i] then
    out[#out + 1] = found[i]
    out[#out + 1] = scores[i]
    out[#out + 1] = profiles[i] or ''
  end
end
return out
)lua";

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Member and value of a sorted-set entry back to id and key.
std::pair<std::string, ScoreKey> entryAt(const redisReply* list, size_t i) {
  std::string m = replyString(replyAt(list, i));
  std::string value = replyString(replyAt(list, i + 1));
  if (m.size() <= static_cast<size_t>(kSeqDigits)) throw RedisError("redis: a rank entry that is not ours: " + m);
  ScoreKey key{-std::llround(std::strtod(value.c_str(), nullptr)),
               std::strtoll(m.substr(0, kSeqDigits).c_str(), nullptr, 10)};
  return {m.substr(kSeqDigits), key};
}

std::string digits19(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%019lld", static_cast<long long>(n));
  return buf;
}

// The five merge values of one player.
void addEntry(std::vector<std::string>& args, const std::string& id, const std::string& name, const std::string& avatar,
              ScoreKey key, int64_t rev) {
  args.push_back(id);
  args.push_back(std::to_string(-key.score));
  args.push_back(digits19(key.seq) + id);
  args.push_back(digits19(rev));
  args.push_back(name + ";" + avatar);
}

std::string randomToken() {
  std::random_device rd;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
  return buf;
}

std::string describe(const RedisAddress& a) {
  return a.host + ":" + std::to_string(a.port) + "/" + std::to_string(a.db);
}

}  // namespace

std::string RedisRanks::member(const std::string& id, ScoreKey key) { return digits19(key.seq) + id; }

RedisRanks::RedisRanks(RedisAddress address, int connections, PostgresStorage& store, RequestLog& log)
    : store_(store), log_(log) {
  const char* password = std::getenv("TC_REDIS_PASSWORD");
  log_.note("ranks: in Redis at " + describe(address));
  pool_.open(connections + 1,
             [&](int) { return std::make_unique<RedisConnection>(address, password ? password : ""); });
}

RedisRanks::~RedisRanks() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (filler_.joinable()) filler_.join();
}

void RedisRanks::load() {
  // Redis serves once it is checked against the store (a filled one: the players written since its
  // mark) or filled; the store answers meanwhile.
  log_.note("ranks: answering from the store until Redis is checked against it");
  filler_ = std::thread([this] { fillLoop(); });
}

bool RedisRanks::mayTry() const { return nowMs() >= nextTryMs_; }

void RedisRanks::failedAttempt() {
  // Only an attempt moves the schedule; the requests skipped meanwhile do not.
  nextTryMs_ = nowMs() + kRetryEvery.count();
  usable_ = false;
  wakeFiller();
}

void RedisRanks::missedWrite() {
  ++missedWrites_;
  usable_ = false;
  wakeFiller();
}

void RedisRanks::wakeFiller() {
  // Through the mutex, so the fill thread cannot miss it between its look at usable_ and its wait.
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void RedisRanks::notFilled() {
  if (usable_.exchange(false)) log_.note("ranks: Redis lost its ranks; answering from the store until it is filled");
  wakeFiller();
}

template <class Ask>
bool RedisRanks::fromRedis(Ask ask) {
  if (!usable_ || !mayTry()) return false;
  try {
    auto lease = pool_.lease([](RedisConnection& c) { c.ensureOpen(); });
    if (ask(*lease.operator->())) return true;
    notFilled();
  } catch (const RedisError&) {
    failedAttempt();
  }
  return false;
}

void RedisRanks::follow(const Profile& player, const TotalChange& change) {
  // Even an unchanged total may bring a new name or avatar.
  std::vector<std::string> args = {"", ""};
  addEntry(args, player.id, player.name, player.avatar, change.after, change.rev);
  // Not due yet: stored but not in Redis, which a refill makes up for.
  if (!mayTry()) return missedWrite();
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    c->script(kMergeScript, {kRanks, kKeys, kProfiles, kFilling}, args);
  } catch (const RedisError&) {
    failedAttempt();
    missedWrite();
  }
}

int64_t RedisRanks::rankOf(const std::string& id, ScoreKey key) {
  long long rank = -1;
  bool asked = fromRedis([&](RedisConnection& c) {
    rank = replyInteger(c.script(kRankScript, {kRanks, kReady}, {member(id, key)}).get());
    return rank != -1;
  });
  // -2: the post is committed and its merge is on its way; count in the store.
  if (asked && rank >= 0) return rank + 1;
  return store_.rankOf(key);
}

bool RedisRanks::rowsFrom(const redisReply* reply, std::vector<PlayerRow>& rows) {
  for (size_t i = 0; i + 2 < replySize(reply); i += 3) {
    auto [id, key] = entryAt(reply, i);
    std::string profile = replyString(replyAt(reply, i + 2));
    size_t nameEnd = profile.find(';', kSeqDigits + 1);
    if (profile.size() <= static_cast<size_t>(kSeqDigits) || nameEnd == std::string::npos) {
      ++missedWrites_;  // an entry without its profile: fill again
      return false;
    }
    rows.push_back(
        PlayerRow{id, profile.substr(kSeqDigits + 1, nameEnd - kSeqDigits - 1), profile.substr(nameEnd + 1), key});
  }
  return true;
}

std::optional<RankedPlayer> RedisRanks::myRank(const std::string& id) {
  std::optional<RankedPlayer> found;
  bool asked = fromRedis([&](RedisConnection& c) {
    auto r = c.script(kMyRankScript, {kRanks, kKeys, kProfiles, kReady}, {id});
    if (r->type == REDIS_REPLY_INTEGER) return false;
    std::vector<PlayerRow> rows;
    if (replySize(r.get()) == 4 && rowsFrom(r.get(), rows) && rows.size() == 1)
      found = RankedPlayer{rows.front(), replyInteger(replyAt(r.get(), 3)) + 1};
    return true;
  });
  if (asked && found) return found;
  auto row = store_.player(id);
  if (!row) return std::nullopt;
  return RankedPlayer{*row, rankOf(id, row->total)};
}

std::vector<PlayerRow> RedisRanks::worldTop(int limit) {
  std::vector<PlayerRow> rows;
  bool asked = fromRedis([&](RedisConnection& c) {
    rows.clear();
    auto r = c.script(kTopScript, {kRanks, kProfiles, kReady}, {std::to_string(limit - 1)});
    return r->type != REDIS_REPLY_INTEGER && rowsFrom(r.get(), rows);
  });
  if (!asked) return store_.worldTop(limit);
  return rows;
}

std::vector<PlayerRow> RedisRanks::players(const std::vector<std::string>& ids, int limit) {
  std::vector<PlayerRow> rows;
  bool asked = fromRedis([&](RedisConnection& c) {
    rows.clear();
    auto r = c.script(kFriendsScript, {kRanks, kKeys, kProfiles, kReady}, ids);
    return r->type != REDIS_REPLY_INTEGER && rowsFrom(r.get(), rows);
  });
  if (!asked) return store_.players(ids, limit);
  ScoreKeyOrder better;
  std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return better(a.total, b.total); });
  if (rows.size() > static_cast<size_t>(limit)) rows.resize(static_cast<size_t>(limit));
  return rows;
}

size_t RedisRanks::playerCount() {
  // What Redis holds now, also while it is being filled; 0 while it is out of reach.
  if (!mayTry()) return 0;
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    return static_cast<size_t>(replyInteger(c->command({"ZCARD", kRanks}).get()));
  } catch (const RedisError&) {
    failedAttempt();
    return 0;
  }
}

void RedisRanks::fillLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (usable_) {
      // Serving: wake when that stops, and now and then to see whether the cluster's check is due.
      wake_.wait_for(lock, std::chrono::seconds(2), [&] { return stopping_ || !usable_; });
      if (stopping_ || !usable_) continue;
      lock.unlock();
      periodicCheck();
      lock.lock();
      continue;
    }
    lock.unlock();
    bool serving = settle();
    lock.lock();
    if (!serving) wake_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_.load(); });
  }
}

bool RedisRanks::settle() {
  std::string token;
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    nextTryMs_ = 0;  // reached: the others may try at once
    if (saidDown_) log_.note("ranks: Redis answers again");
    saidDown_ = false;
    uint64_t missed = missedWrites_;
    bool owesWrites = missed != missesMadeUp_;
    if (owesWrites && replyInteger(c->command({"DEL", kReady}).get()) == 1) {
      // Before anything else: no process may answer from Redis without these writes.
      log_.note("ranks: writes of this process missed Redis; every process answers from the store until it is filled");
    }
    bool ready = replyInteger(c->command({"EXISTS", kReady}).get()) == 1;
    if (ready && !owesWrites && checked_) {
      if (!usable_.exchange(true)) log_.note("ranks: Redis is filled; answering from it");
      return true;
    }
    std::string mine = randomToken();
    if (isNil(c->command({"SET", kFilling, mine, "NX", "PX", kLockMs}).get())) return false;  // another one syncs
    token = mine;
    // Under the lock, what Redis holds now decides.
    ready = replyInteger(c->command({"EXISTS", kReady}).get()) == 1;
    auto coveredReply = c->command({"GET", kCovered});
    std::optional<int64_t> covered;
    if (!isNil(coveredReply.get())) covered = std::strtoll(replyString(coveredReply.get()).c_str(), nullptr, 10);
    Sync how = !ready || owesWrites || !covered ? Sync::Refill : Sync::Check;
    if (how == Sync::Refill) c->command({"DEL", kReady});  // cleared before a refill
    if (!sync(*c.operator->(), token, how, covered.value_or(0))) return false;
    token.clear();
    checked_ = true;
    if (how == Sync::Refill) missesMadeUp_ = missed;
    if (missedWrites_ != missed) return false;  // a write missed Redis meanwhile: once more
    if (!usable_.exchange(true)) log_.note("ranks: Redis is filled; answering from it");
    return true;
  } catch (const RedisError& e) {
    if (!saidDown_) log_.note(std::string("ranks: ") + e.what() + "; answering from the store");
    saidDown_ = true;
    nextTryMs_ = nowMs() + kRetryEvery.count();
  } catch (const StorageError& e) {
    log_.note(std::string("ranks: cannot fill Redis: ") + e.what());
  }
  releaseLock(token);
  return false;
}

void RedisRanks::releaseLock(const std::string& token) {
  // A sync that failed gives the lock back, so another process need not wait it out.
  if (token.empty()) return;
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    c->script(kReleaseScript, {kFilling}, {token});
  } catch (const RedisError&) {
  }
}

void RedisRanks::periodicCheck() {
  std::string token;
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    // One process in the cluster, once a period.
    if (isNil(c->command({"SET", kSyncDue, "1", "NX", "PX", kCheckEveryMs}).get())) return;
    std::string mine = randomToken();
    if (isNil(c->command({"SET", kFilling, mine, "NX", "PX", kLockMs}).get())) return;  // a sync is under way
    token = mine;
    auto coveredReply = c->command({"GET", kCovered});
    bool ready = replyInteger(c->command({"EXISTS", kReady}).get()) == 1;
    if (isNil(coveredReply.get()) || !ready) {
      c->script(kReleaseScript, {kFilling}, {token});
      return notFilled();
    }
    int64_t covered = std::strtoll(replyString(coveredReply.get()).c_str(), nullptr, 10);
    if (sync(*c.operator->(), token, Sync::Check, covered)) token.clear();
  } catch (const RedisError&) {
    failedAttempt();
  } catch (const StorageError& e) {
    log_.note(std::string("ranks: cannot check Redis against the store: ") + e.what());
  }
  releaseLock(token);
}

bool RedisRanks::sync(RedisConnection& c, const std::string& token, Sync how, int64_t covered) {
  auto started = Clock::now();
  bool full = how == Sync::Refill && covered == 0;
  if (full) log_.note("ranks: filling Redis from the store");
  std::vector<PostgresStorage::PlayerEntry> batch;
  std::vector<PostgresStorage::PlayerEntry> behind;
  bool stop = false;
  std::string failure;
  size_t read = 0;
  auto merge = [&](const std::vector<PostgresStorage::PlayerEntry>& entries) {
    std::vector<std::string> args = {token, kLockMs};
    for (const auto& e : entries) addEntry(args, e.id, e.name, e.avatar, e.total, e.rev);
    if (entries.empty()) return;
    if (replyInteger(c.script(kMergeScript, {kRanks, kKeys, kProfiles, kFilling}, args).get()) < 0)
      stop = true;  // the lock is gone: Redis was flushed under us
  };
  // The players Redis holds behind these store rows, by their profile's seq.
  auto behindOf = [&](const std::vector<PostgresStorage::PlayerEntry>& entries) {
    std::vector<std::string> cmd = {"HMGET", kProfiles};
    for (const auto& e : entries) cmd.push_back(e.id);
    auto r = c.command(cmd);
    std::vector<PostgresStorage::PlayerEntry> out;
    for (size_t i = 0; i < entries.size(); ++i) {
      const redisReply* held = replyAt(r.get(), i);
      int64_t rev = isNil(held) ? -1 : std::strtoll(replyString(held).substr(0, kSeqDigits).c_str(), nullptr, 10);
      if (rev < entries[i].rev) out.push_back(entries[i]);
    }
    return out;
  };
  auto flush = [&] {
    if (batch.empty() || stop) return batch.clear();
    if (how == Sync::Refill) {
      merge(batch);
    } else {
      for (auto& e : behindOf(batch)) behind.push_back(std::move(e));
      if (replyInteger(c.script(kTouchScript, {kFilling}, {token, kLockMs}).get()) != 1) stop = true;
    }
    batch.clear();
  };
  // Entries merge with what live posts write meanwhile, so the better key and the later profile
  // win whichever arrives last.
  int64_t highWater = store_.syncSnapshot(covered, [&](const PostgresStorage::PlayerEntry& e) {
    if (stop || stopping_) return;  // a server on its way out leaves the sync to the next one
    ++read;
    batch.push_back(e);
    if (batch.size() < kFillBatch) return;
    try {
      flush();
    } catch (const RedisError& err) {
      // Not thrown through the store's row stream, which must be read to its end.
      failure = err.what();
      stop = true;
    }
  });
  if (!failure.empty()) throw RedisError(failure);
  if (stopping_) {
    c.script(kReleaseScript, {kFilling}, {token});
    return false;
  }
  flush();
  if (stop) return false;
  if (how == Sync::Check && !behind.empty()) {
    // A post committed before the snapshot whose own merge is still on its way is no miss: look
    // again a moment later, and merge what is still behind.
    std::this_thread::sleep_for(kMergeGrace);
    std::vector<PostgresStorage::PlayerEntry> still;
    for (size_t i = 0; i < behind.size(); i += kFillBatch) {
      std::vector<PostgresStorage::PlayerEntry> part(
          behind.begin() + static_cast<long>(i),
          behind.begin() + static_cast<long>(std::min(behind.size(), i + kFillBatch)));
      for (auto& e : behindOf(part)) still.push_back(std::move(e));
    }
    for (size_t i = 0; i < still.size() && !stop; i += kFillBatch)
      merge(std::vector<PostgresStorage::PlayerEntry>(
          still.begin() + static_cast<long>(i),
          still.begin() + static_cast<long>(std::min(still.size(), i + kFillBatch))));
    if (stop) return false;
    if (!still.empty())
      log_.note("ranks: Redis was behind the store for " + std::to_string(still.size()) +
                " players (posts stored but never merged); merged them");
  }
  std::string setReady = how == Sync::Refill ? "1" : "0";
  if (replyInteger(
          c.script(kFinishScript, {kFilling, kReady, kCovered}, {token, std::to_string(highWater), setReady}).get()) !=
      1)
    return false;
  char took[32];
  std::snprintf(took, sizeof took, "%.2f", std::chrono::duration<double>(Clock::now() - started).count());
  if (full) {
    size_t players = static_cast<size_t>(replyInteger(c.command({"ZCARD", kRanks}).get()));
    log_.note("ranks: Redis filled with " + std::to_string(players) + " players in " + took + " s");
  } else if (how == Sync::Refill) {
    log_.note("ranks: Redis brought up to the store (" + std::to_string(read) + " players written since seq " +
              std::to_string(covered) + ") in " + took + " s");
  }
  return true;
}

}  // namespace tc::server
