#include "server/rank_index.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <mutex>

namespace tc::server {

struct RankIndex::Tree {
  __gnu_pbds::tree<ScoreKey, __gnu_pbds::null_type, ScoreKeyOrder, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      keys;
};

RankIndex::RankIndex() : tree_(std::make_unique<Tree>()) {}
RankIndex::~RankIndex() = default;

void RankIndex::insert(ScoreKey key) {
  std::unique_lock lock(mutex_);
  tree_->keys.insert(key);
}

void RankIndex::erase(ScoreKey key) {
  std::unique_lock lock(mutex_);
  tree_->keys.erase(key);
}

void RankIndex::replace(const ScoreKey* from, ScoreKey to) {
  std::unique_lock lock(mutex_);
  if (from != nullptr) tree_->keys.erase(*from);
  tree_->keys.insert(to);
}

int64_t RankIndex::rankOf(ScoreKey key) const {
  std::shared_lock lock(mutex_);
  return static_cast<int64_t>(tree_->keys.order_of_key(key)) + 1;
}

size_t RankIndex::size() const {
  std::shared_lock lock(mutex_);
  return tree_->keys.size();
}

void RankIndex::clear() {
  std::unique_lock lock(mutex_);
  tree_->keys.clear();
}

}  // namespace tc::server
