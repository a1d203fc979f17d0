/*
 * Chooses the backend by the target string's prefix, and supplies the group post for stores that
 * do not commit several posts in one transaction.
 */
#include "server/storage.h"

#include "server/postgres_storage.h"
#include "server/sqlite_storage.h"

namespace tc::server {

std::vector<PostOutcome> Storage::postGroup(const std::vector<PostOp>& posts, std::vector<GroupWrite>* writes) {
  // Thrown before the first post is stored, so a refused group leaves nothing behind.
  if (writes != nullptr && !writes->empty()) throw StorageError("this store takes no other writes in a group");
  std::vector<PostOutcome> out(posts.size());
  for (size_t i = 0; i < posts.size(); ++i) {
    const PostOp& op = posts[i];
    try {
      if (op.level > 0)
        out[i].result = postLevel(op.player, op.level, op.score, op.proved);
      else
        out[i].result.total = postTotal(op.player, op.score);
    } catch (const StorageError& e) {
      // The loop goes on after a failure, and out[i] still answers posts[i].
      out[i].error = e.what();
    }
  }
  return out;
}

std::unique_ptr<Storage> openStorage(const std::string& target, int poolSize) {
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStorage>(target, poolSize);
  return std::make_unique<SqliteStorage>(target, poolSize);
}

}  // namespace tc::server
