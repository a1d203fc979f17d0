#include "server/redis_ranks.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>

#include "server/postgres_storage.h"

namespace tc::server {

namespace {

const std::string kRanks = "tc:ranks";        // sorted set: member seq+id, value -score
const std::string kKeys = "tc:keys";          // hash: id -> member
const std::string kProfiles = "tc:profiles";  // hash: id -> "rev;name;avatar" (neither holds a ';')
const std::string kReady = "tc:ready";        // set once a fill is complete
const std::string kFilling = "tc:filling";    // the fill lock, holding the filler's token

constexpr int kSeqDigits = 19;
constexpr size_t kFillBatch = 1000;
constexpr const char* kLockMs = "30000";
constexpr std::chrono::milliseconds kRetryDown{500};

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

// KEYS filling, ready; ARGV token.
constexpr const char* kFinishScript = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[2], '1')
redis.call('DEL', KEYS[1])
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
  // A filled Redis serves at once; an empty one is filled in the background
  // while the store answers.
  if (!tryToServe(false)) log_.note("ranks: Redis not filled yet; answering from the store meanwhile");
  filler_ = std::thread([this] { fillLoop(); });
}

bool RedisRanks::down() const { return nowMs() < downUntilMs_; }

void RedisRanks::wakeFiller() {
  // Through the mutex, so the fill thread cannot miss it between its look at usable_ and its wait.
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void RedisRanks::wentDown() {
  downUntilMs_ = nowMs() + kRetryDown.count();
  usable_ = false;
  wakeFiller();
}

void RedisRanks::notFilled() {
  if (usable_.exchange(false)) log_.note("ranks: Redis lost its ranks; answering from the store until it is filled");
  wakeFiller();
}

template <class Ask>
bool RedisRanks::fromRedis(Ask ask) {
  if (!usable_ || down()) return false;
  try {
    auto lease = pool_.lease([](RedisConnection& c) { c.ensureOpen(); });
    if (ask(*lease.operator->())) return true;
    notFilled();
  } catch (const RedisError&) {
    wentDown();
  }
  return false;
}

void RedisRanks::follow(const Profile& player, const TotalChange& change) {
  // Even an unchanged total may bring a new name or avatar.
  std::vector<std::string> args = {"", ""};
  addEntry(args, player.id, player.name, player.avatar, change.after, change.rev);
  try {
    if (down()) throw RedisError("redis: down");
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    c->script(kMergeScript, {kRanks, kKeys, kProfiles, kFilling}, args);
  } catch (const RedisError&) {
    // Stored but not in Redis: answer from the store until a fill has caught up.
    ++missedWrites_;
    wentDown();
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
  if (down()) return 0;
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    return static_cast<size_t>(replyInteger(c->command({"ZCARD", kRanks}).get()));
  } catch (const RedisError&) {
    wentDown();
    return 0;
  }
}

void RedisRanks::fillLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (usable_) {
      wake_.wait(lock, [&] { return stopping_ || !usable_; });
      continue;
    }
    lock.unlock();
    bool serving = tryToServe(true);
    lock.lock();
    if (!serving) wake_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_.load(); });
  }
}

bool RedisRanks::tryToServe(bool mayFill) {
  try {
    auto c = pool_.lease([](RedisConnection& conn) { conn.ensureOpen(); });
    if (saidDown_) log_.note("ranks: Redis answers again");
    saidDown_ = false;
    uint64_t missed = missedWrites_;
    bool ready = replyInteger(c->command({"EXISTS", kReady}).get()) == 1;
    if (ready && missed == missedAtLastFill_) {
      if (!usable_.exchange(true)) log_.note("ranks: Redis is filled; answering from it");
      return true;
    }
    if (!mayFill) return false;
    std::string token = randomToken();
    if (ready) {
      // Writes of ours are missing from a filled Redis: until the fill has put them back, no
      // process may answer from it.
      c->command({"DEL", kReady});
      log_.note("ranks: writes of this process missed Redis; every process answers from the store until it is filled");
    }
    if (isNil(c->command({"SET", kFilling, token, "NX", "PX", kLockMs}).get())) return false;  // another one fills
    if (missed == missedAtLastFill_ && replyInteger(c->command({"EXISTS", kReady}).get()) == 1) {
      // Another process finished filling between our two looks.
      c->script(kFinishScript, {kFilling, kReady}, {token});
      if (!usable_.exchange(true)) log_.note("ranks: Redis is filled; answering from it");
      return true;
    }
    log_.note("ranks: filling Redis from the store");
    auto started = Clock::now();
    size_t players = 0;
    if (!fill(*c.operator->(), token)) return false;
    if (replyInteger(c->script(kFinishScript, {kFilling, kReady}, {token}).get()) != 1) return false;
    players = static_cast<size_t>(replyInteger(c->command({"ZCARD", kRanks}).get()));
    missedAtLastFill_ = missed;
    char took[32];
    std::snprintf(took, sizeof took, "%.2f", std::chrono::duration<double>(Clock::now() - started).count());
    log_.note("ranks: Redis filled with " + std::to_string(players) + " players in " + took + " s");
    if (missedWrites_ != missed) return false;  // a write missed Redis during the fill: once more
    if (!usable_.exchange(true)) log_.note("ranks: Redis is filled; answering from it");
    return true;
  } catch (const RedisError& e) {
    if (!saidDown_) log_.note(std::string("ranks: ") + e.what() + "; answering from the store");
    saidDown_ = true;
    downUntilMs_ = nowMs() + kRetryDown.count();
  } catch (const StorageError& e) {
    log_.note(std::string("ranks: cannot fill Redis: ") + e.what());
  }
  return false;
}

bool RedisRanks::fill(RedisConnection& c, const std::string& token) {
  std::vector<std::string> args = {token, kLockMs};
  bool stop = false;
  std::string failure;
  auto send = [&] {
    if (args.size() > 2 && !stop &&
        replyInteger(c.script(kMergeScript, {kRanks, kKeys, kProfiles, kFilling}, args).get()) < 0)
      stop = true;  // the lock is gone: Redis was flushed under us
    args.resize(2);
  };
  // Entries merge with what live posts write meanwhile, so the better key and
  // the later profile win whichever arrives last.
  store_.forEachPlayer([&](const PostgresStorage::PlayerEntry& e) {
    if (stop || stopping_) return;  // a server on its way out leaves the fill to the next one
    addEntry(args, e.id, e.name, e.avatar, e.total, e.rev);
    if (args.size() >= 2 + 5 * kFillBatch) {
      try {
        send();
      } catch (const RedisError& err) {
        // Not thrown through the store's row stream, which must be read to its end.
        failure = err.what();
        stop = true;
      }
    }
  });
  if (!failure.empty()) throw RedisError(failure);
  if (stopping_) {
    c.script(kReleaseScript, {kFilling}, {token});
    return false;
  }
  if (!stop) send();
  return !stop;
}

}  // namespace tc::server
