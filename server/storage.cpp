#include "server/storage.h"

#include "server/postgres_storage.h"
#include "server/sqlite_storage.h"

namespace tc::server {

std::unique_ptr<Storage> openStorage(const std::string& target, int poolSize) {
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStorage>(target, poolSize);
  return std::make_unique<SqliteStorage>(target, poolSize);
}

}  // namespace tc::server
