/*
 * Keeps every score key in sorted blocks and answers what place a key holds. A lookup finds the
 * block by binary search, counts the keys in the blocks before it through a Fenwick tree, then
 * adds the position inside the block. Inserts and erases touch one block and adjust the tree,
 * which is rebuilt only when the number of blocks changes. The public methods wrap this in a
 * shared mutex: changes lock it exclusively, while reads share it.
 */
#include "server/rank_index.h"

#include <algorithm>
#include <mutex>

namespace tc::server {

struct RankIndex::Blocks {
  explicit Blocks(size_t blockSize) : max(std::max<size_t>(blockSize, 2)) {}

  size_t max;
  std::vector<std::vector<ScoreKey>> blocks;  // each sorted and never empty; all in order
  std::vector<int64_t> fenwick;               // over the blocks' sizes, 1-based
  size_t count = 0;

  void rebuild() {
    fenwick.assign(blocks.size() + 1, 0);
    for (size_t i = 1; i <= blocks.size(); ++i) {
      fenwick[i] += static_cast<int64_t>(blocks[i - 1].size());
      // i & (~i + 1) is the lowest set bit of i, so 6 (binary 110) passes its sum on to 6 + 2 = 8.
      // Each slot is complete when its turn comes, which makes the build linear.
      size_t parent = i + (i & (~i + 1));
      if (parent <= blocks.size()) fenwick[parent] += fenwick[i];
    }
  }
  void add(size_t block, int64_t delta) {
    for (size_t i = block + 1; i < fenwick.size(); i += i & (~i + 1)) fenwick[i] += delta;
  }
  int64_t before(size_t block) const {
    int64_t sum = 0;
    // Clearing the lowest bit walks down the ranges: before(6) adds slot 6 (blocks 5 and 6,
    // counted from 1) and slot 4 (blocks 1 to 4).
    for (size_t i = block; i > 0; i -= i & (~i + 1)) sum += fenwick[i];
    return sum;
  }
  // The first block whose last key is not before `key` (blocks.size() when none is).
  size_t blockFor(ScoreKey key) const {
    auto it = std::partition_point(blocks.begin(), blocks.end(),
                                   [&](const std::vector<ScoreKey>& b) { return ScoreKeyOrder{}(b.back(), key); });
    return static_cast<size_t>(it - blocks.begin());
  }

  void insert(ScoreKey key) {
    if (blocks.empty()) {
      blocks.emplace_back().reserve(max + 1);
      blocks.back().push_back(key);
      count = 1;
      rebuild();
      return;
    }
    // A key after all others has no block of its own, so it joins the last one.
    size_t b = std::min(blockFor(key), blocks.size() - 1);
    auto& keys = blocks[b];
    auto at = std::lower_bound(keys.begin(), keys.end(), key, ScoreKeyOrder{});
    if (at != keys.end() && *at == key) return;
    keys.insert(at, key);
    ++count;
    if (keys.size() <= max) return add(b, 1);
    // Full: the upper half moves to a new block after it.
    std::vector<ScoreKey> upper;
    upper.reserve(max + 1);
    // With max 4, the fifth key splits the block into 2 and 3. Both halves are done before
    // blocks.insert, which may move the vectors and leave `keys` dangling.
    upper.assign(keys.begin() + static_cast<long>(keys.size() / 2), keys.end());
    keys.resize(keys.size() / 2);
    blocks.insert(blocks.begin() + static_cast<long>(b) + 1, std::move(upper));
    rebuild();
  }

  void erase(ScoreKey key) {
    size_t b = blockFor(key);
    if (b == blocks.size()) return;
    auto& keys = blocks[b];
    auto at = std::lower_bound(keys.begin(), keys.end(), key, ScoreKeyOrder{});
    if (at == keys.end() || !(*at == key)) return;
    keys.erase(at);
    --count;
    if (!keys.empty()) return add(b, -1);
    // An empty block would break blockFor, which reads back() of the blocks it probes.
    blocks.erase(blocks.begin() + static_cast<long>(b));
    rebuild();
  }

  int64_t rankOf(ScoreKey key) const {
    size_t b = blockFor(key);
    if (b == blocks.size()) return static_cast<int64_t>(count) + 1;
    const auto& keys = blocks[b];
    auto at = std::lower_bound(keys.begin(), keys.end(), key, ScoreKeyOrder{});
    // With blocks of 3 and 4 keys, index 2 in the second block gives 3 + 2 + 1 = 6.
    return before(b) + (at - keys.begin()) + 1;
  }
};

RankIndex::RankIndex(size_t blockSize) : blocks_(std::make_unique<Blocks>(blockSize)) {}
RankIndex::~RankIndex() = default;

void RankIndex::insert(ScoreKey key) {
  std::unique_lock lock(mutex_);
  blocks_->insert(key);
}

void RankIndex::erase(ScoreKey key) {
  std::unique_lock lock(mutex_);
  blocks_->erase(key);
}

// One lock spans both steps, so no reader sees the player missing or counted twice.
void RankIndex::replace(const ScoreKey* from, ScoreKey to) {
  std::unique_lock lock(mutex_);
  if (from != nullptr) blocks_->erase(*from);
  blocks_->insert(to);
}

void RankIndex::assign(std::vector<ScoreKey> keys) {
  std::sort(keys.begin(), keys.end(), ScoreKeyOrder{});
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  auto fresh = std::make_unique<Blocks>(blocks_->max);
  // Three quarters full, so posts fill the blocks a while before any splits.
  size_t fill = std::max<size_t>(1, fresh->max * 3 / 4);
  // For 1024 the fill is 768, so 2000 keys become blocks of 768, 768 and 464.
  for (size_t i = 0; i < keys.size(); i += fill) {
    auto& block = fresh->blocks.emplace_back();
    block.reserve(fresh->max + 1);
    block.assign(keys.begin() + static_cast<long>(i),
                 keys.begin() + static_cast<long>(std::min(keys.size(), i + fill)));
  }
  fresh->count = keys.size();
  fresh->rebuild();
  // Sorting and building are done by now, so readers wait only for the swap.
  std::unique_lock lock(mutex_);
  blocks_ = std::move(fresh);
}

int64_t RankIndex::rankOf(ScoreKey key) const {
  std::shared_lock lock(mutex_);
  return blocks_->rankOf(key);
}

size_t RankIndex::size() const {
  std::shared_lock lock(mutex_);
  return blocks_->count;
}

void RankIndex::clear() {
  std::unique_lock lock(mutex_);
  blocks_ = std::make_unique<Blocks>(blocks_->max);
}

size_t RankIndex::memoryBytes() const {
  std::shared_lock lock(mutex_);
  size_t bytes = blocks_->blocks.capacity() * sizeof(std::vector<ScoreKey>) + blocks_->fenwick.capacity() * 8;
  for (const auto& b : blocks_->blocks) bytes += b.capacity() * sizeof(ScoreKey);
  return bytes;
}

}  // namespace tc::server
