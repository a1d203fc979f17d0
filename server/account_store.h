#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tc::server {

// A player account of our own social kit. The id is also the player's id in
// the leaderboard tables; the token itself is never stored, only its hash.
struct Account {
  std::string id;
  std::string name;
  int avatar = 0;
  std::string friendCode;  // 8 characters, shown as XXXX-XXXX
};

// Accounts and friendships, in their own tables beside the leaderboard's.
// Safe to call from many threads. Every call throws StorageError when the
// store fails; nothing is half-written then.
class AccountStore {
 public:
  virtual ~AccountStore() = default;

  // False when the id, the friend code or the token hash is taken already.
  virtual bool create(const Account& account, const std::string& tokenHash) = 0;
  virtual std::optional<Account> byId(const std::string& id) = 0;
  virtual std::optional<Account> byCode(const std::string& friendCode) = 0;
  virtual std::optional<Account> byTokenHash(const std::string& tokenHash) = 0;
  // Whether the id belongs to an account: posts under it need its token.
  virtual bool exists(const std::string& id) = 0;
  virtual void update(const std::string& id, const std::string& name, int avatar) = 0;
  // Friendship goes both ways; adding twice or removing a stranger is harmless.
  virtual void addFriend(const std::string& a, const std::string& b) = 0;
  virtual void removeFriend(const std::string& a, const std::string& b) = 0;
  virtual size_t friendCount(const std::string& id) = 0;
  // Ordered by name, so the list reads the same on every call.
  virtual std::vector<Account> friends(const std::string& id) = 0;
};

// Runs a write inside a transaction of the leaderboard's committer and waits for its commit:
// "" once committed, else why nothing of it was stored.
using GroupWriter = std::function<std::string(std::function<void(sqlite3*)>)>;

// The same target as openStorage: a postgresql:// address or a SQLite file. `connections` for
// the threads that ask at once; a SQLite store's writes go through `writer` when there is one.
std::unique_ptr<AccountStore> openAccountStore(const std::string& target, int connections, GroupWriter writer = {});

std::unique_ptr<AccountStore> openSqliteAccountStore(const std::string& path, int readers, GroupWriter writer);
std::unique_ptr<AccountStore> openPostgresAccountStore(const std::string& url, int connections);

}  // namespace tc::server
