/*
 * Ranks players from this process's memory, or through Redis when several processes share one
 * PostgreSQL database. In memory, a directory finds a player's total by id and an index turns that
 * total into a rank. Loading fills both from the store; each followed post then updates them.
 */
#include "server/rank_backend.h"

#include <stdexcept>

#include "server/postgres_storage.h"
#include "server/redis_ranks.h"

namespace tc::server {

void InProcessRanks::load() {
  auto lock = lockWrites();
  std::vector<ScoreKey> keys;
  directory_.clear();
  storage_.forEachRow([&](const PlayerRow& row) {
    keys.push_back(row.total);
    directory_.put(row.id, row.name, row.avatar, row.total);
  });
  index_.assign(std::move(keys));
}

void InProcessRanks::follow(const Profile& player, const TotalChange& change) {
  // Every post refreshes the name and avatar, whatever it does to the total.
  directory_.put(player.id, player.name, player.avatar, change.after);
  // A post of 50 against a stored 80 keeps both score and seq, so the index already holds this
  // key.
  if (change.before && *change.before == change.after) return;
  // Null means a new player, with no old key to take out.
  index_.replace(change.before ? &*change.before : nullptr, change.after);
}

std::optional<RankedPlayer> InProcessRanks::myRank(const std::string& id) {
  auto row = directory_.find(id);
  if (!row) return std::nullopt;
  return RankedPlayer{*row, index_.rankOf(row->total)};
}

std::unique_ptr<RankBackend> openRankBackend(const RankOptions& options, Storage& storage, RequestLog& log) {
  if (options.target.empty() || options.target == "index") return std::make_unique<InProcessRanks>(storage);
  auto address = parseRedisAddress(options.target);
  if (auto* problem = std::get_if<std::string>(&address)) throw std::runtime_error(*problem);
  // The pointer form of the cast yields null for another store, instead of throwing std::bad_cast.
  auto* pg = dynamic_cast<PostgresStorage*>(&storage);
  if (pg == nullptr)
    throw std::runtime_error(
        "--rank redis:// is for several processes over one PostgreSQL; give --db postgresql://...");
  return std::make_unique<RedisRanks>(std::get<RedisAddress>(address), options.connections, *pg, log);
}

}  // namespace tc::server
