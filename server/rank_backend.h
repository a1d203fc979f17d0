#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/player_directory.h"
#include "server/rank_index.h"
#include "server/request_log.h"
#include "server/storage.h"

namespace tc::server {

struct RankedPlayer {
  PlayerRow row;
  int64_t rank = 0;
};

// Where the world order lives: the world list, friends lists and ranks are
// asked here; records and level lists always come from the store.
class RankBackend {
 public:
  virtual ~RankBackend() = default;

  // Before serving: builds or finds the order.
  virtual void load() = 0;
  // Held from storing a post until follow() returned. The in-process index
  // needs one lock so it equals the committed totals; a shared order merges
  // writes in any order and needs none (an empty lock).
  virtual std::unique_lock<std::mutex> lockWrites() = 0;
  // A committed post: the player's total and profile as stored. Never
  // throws: the post is stored whatever happens here.
  virtual void follow(const Profile& player, const TotalChange& change) = 0;

  // 1-based place of the player whose stored key this is.
  virtual int64_t rankOf(const std::string& id, ScoreKey key) = 0;
  // A player with their place; empty for an unknown id.
  virtual std::optional<RankedPlayer> myRank(const std::string& id) = 0;
  virtual std::vector<PlayerRow> worldTop(int limit) = 0;
  virtual std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) = 0;
  // The friends list's lines ("name;avatar;score;id\n", best first) of these ids (a repeat counts
  // once) appended to `out`, when this order can write them itself; false when it cannot (ask players()).
  virtual bool appendLines(const std::vector<std::string_view>&, int, std::string&) { return false; }
  virtual size_t playerCount() = 0;
  // True when every write to the store passes through this process (under lockWrites()), so
  // a list read from the store stays right until one of them changes it.
  virtual bool seesEveryWrite() const { return false; }
};

// The order in this process, built from the store at start: the rank index, and beside it every
// player's name, avatar and total, so ranks and friends lists need no store lookup.
class InProcessRanks : public RankBackend {
 public:
  explicit InProcessRanks(Storage& storage) : storage_(storage) {}

  void load() override;
  std::unique_lock<std::mutex> lockWrites() override { return std::unique_lock(writeMutex_); }
  void follow(const Profile& player, const TotalChange& change) override;
  int64_t rankOf(const std::string&, ScoreKey key) override { return index_.rankOf(key); }
  std::optional<RankedPlayer> myRank(const std::string& id) override;
  std::vector<PlayerRow> worldTop(int limit) override { return storage_.worldTop(limit); }
  std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) override {
    return directory_.players(ids, limit);
  }
  bool appendLines(const std::vector<std::string_view>& ids, int limit, std::string& out) override {
    directory_.appendLines(ids, limit, out);
    return true;
  }
  size_t playerCount() override { return index_.size(); }
  bool seesEveryWrite() const override { return true; }

 private:
  Storage& storage_;
  RankIndex index_;
  PlayerDirectory directory_;
  std::mutex writeMutex_;
};

struct RankOptions {
  std::string target;  // "" or "index": in-process; "redis://HOST:PORT[/DB]"
  int connections = 4;
};

// Throws std::runtime_error for a target it cannot use.
std::unique_ptr<RankBackend> openRankBackend(const RankOptions& options, Storage& storage, RequestLog& log);

}  // namespace tc::server
