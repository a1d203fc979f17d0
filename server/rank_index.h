#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>

namespace tc::server {

// Where a player stands: higher score first; on equal scores, whoever reached
// it first (lower seq). seq is unique, so the order is total.
struct ScoreKey {
  int64_t score = 0;
  int64_t seq = 0;
  bool operator==(const ScoreKey&) const = default;
};

struct ScoreKeyOrder {
  bool operator()(const ScoreKey& a, const ScoreKey& b) const {
    return a.score != b.score ? a.score > b.score : a.seq < b.seq;
  }
};

// An order-statistic tree over every player's total: a rank is a walk from the
// root, O(log n), however far down the player is. Thread-safe.
class RankIndex {
 public:
  RankIndex();
  ~RankIndex();
  RankIndex(const RankIndex&) = delete;
  RankIndex& operator=(const RankIndex&) = delete;

  void insert(ScoreKey key);
  void erase(ScoreKey key);
  // Moves a player from `from` (if any) to `to` in one step.
  void replace(const ScoreKey* from, ScoreKey to);
  // 1-based position the key has (or would have) in the world order.
  int64_t rankOf(ScoreKey key) const;
  size_t size() const;
  void clear();

 private:
  struct Tree;
  mutable std::shared_mutex mutex_;
  std::unique_ptr<Tree> tree_;
};

}  // namespace tc::server
