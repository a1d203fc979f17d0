#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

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

// Every player's total in order, for ranks: O(log n) to find where a key
// stands however far down it is. Thread-safe.
//
// The keys sit in sorted blocks of at most `blockSize` (16 bytes a key, no
// node per player), with a Fenwick tree over the blocks' sizes to count the
// keys before a block: a million players take about 21 MB, where a tree with
// a node per key took 64.
class RankIndex {
 public:
  explicit RankIndex(size_t blockSize = 1024);
  ~RankIndex();
  RankIndex(const RankIndex&) = delete;
  RankIndex& operator=(const RankIndex&) = delete;

  void insert(ScoreKey key);  // a key already there stays once
  void erase(ScoreKey key);   // a key not there is no change
  // Moves a player from `from` (if any) to `to` in one step.
  void replace(const ScoreKey* from, ScoreKey to);
  // Replaces everything with these keys (any order, no repeats): the start-up load.
  void assign(std::vector<ScoreKey> keys);
  // 1-based position the key has (or would have) in the world order.
  int64_t rankOf(ScoreKey key) const;
  size_t size() const;
  void clear();
  // Bytes the keys and blocks take.
  size_t memoryBytes() const;

 private:
  struct Blocks;
  mutable std::shared_mutex mutex_;
  std::unique_ptr<Blocks> blocks_;
};

}  // namespace tc::server
