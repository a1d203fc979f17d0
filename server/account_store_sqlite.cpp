/*
 * Keeps accounts and friendships in a SQLite file over one connection guarded by mutex_. The
 * constructor opens the file, sets the journal mode, creates the tables and prepares the one
 * long-lived statement, in that order. Other calls make a short-lived Query, which prepares,
 * binds, steps and finalizes itself, and failures come out as StorageError. A friendship is two
 * mirrored rows, which pair() writes or deletes in one transaction.
 */
#include <sqlite3.h>

#include <mutex>

#include "server/account_store.h"
#include "server/storage.h"

namespace tc::server {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  avatar INTEGER NOT NULL,
  friend_code TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS account_friends (
  account_id TEXT NOT NULL,
  friend_id TEXT NOT NULL,
  PRIMARY KEY (account_id, friend_id)
) WITHOUT ROWID;
)sql";

// Account traffic is a few requests per player and session, so one
// connection behind a lock is plenty; the leaderboard keeps its own pool.
class SqliteAccountStore : public AccountStore {
 public:
  explicit SqliteAccountStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // SQLite usually hands back a handle even when opening fails, so the message is read from it
      // before it is closed. The destructor does not run when the constructor throws.
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StorageError("sqlite: cannot open " + path + ": " + msg);
    }
    // Set before the first statement, so the journal switch and the schema also wait up to five
    // seconds for another connection's lock.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // In WAL mode, FULL syncs the log at each commit, so a finished write is meant to survive a
    // power cut.
    exec("PRAGMA synchronous=FULL");
    exec(kSchema);
    // Asked on every score post, so prepared once.
    if (sqlite3_prepare_v3(db_, "SELECT 1 FROM accounts WHERE id = ?1", -1, SQLITE_PREPARE_PERSISTENT, &exists_,
                           nullptr) != SQLITE_OK) {
      std::string msg = sqlite3_errmsg(db_);
      sqlite3_close(db_);
      throw StorageError("sqlite: prepare: " + msg);
    }
  }
  ~SqliteAccountStore() override {
    // The statement goes first, because sqlite3_close refuses a connection that still has
    // statements open.
    sqlite3_finalize(exists_);
    sqlite3_close(db_);
  }

  bool create(const Account& a, const std::string& tokenHash) override {
    std::lock_guard lock(mutex_);
    Query q(*this,
            "INSERT OR IGNORE INTO accounts (id, name, avatar, friend_code, token_hash, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, strftime('%s','now'))");
    q.bind(1, a.id).bind(2, a.name).bind(3, a.avatar).bind(4, a.friendCode).bind(5, tokenHash);
    q.step();
    // The change count belongs to the connection, so it is read under the same lock as the insert;
    // an ignored duplicate leaves it at 0.
    return sqlite3_changes(db_) == 1;
  }
  std::optional<Account> byId(const std::string& id) override { return one("id", id); }
  std::optional<Account> byCode(const std::string& code) override { return one("friend_code", code); }
  std::optional<Account> byTokenHash(const std::string& hash) override { return one("token_hash", hash); }
  bool exists(const std::string& id) override {
    std::lock_guard lock(mutex_);
    sqlite3_bind_text(exists_, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(exists_);
    // Reset before the result is judged, so the shared statement is ready for the next call after
    // an error too and holds no read open.
    sqlite3_reset(exists_);
    sqlite3_clear_bindings(exists_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("step");
    return rc == SQLITE_ROW;
  }

  void update(const std::string& id, const std::string& name, int avatar) override {
    std::lock_guard lock(mutex_);
    Query q(*this, "UPDATE accounts SET name = ?2, avatar = ?3 WHERE id = ?1");
    q.bind(1, id).bind(2, name).bind(3, avatar);
    q.step();
  }

  void addFriend(const std::string& a, const std::string& b) override { pair(a, b, true); }
  void removeFriend(const std::string& a, const std::string& b) override { pair(a, b, false); }

  size_t friendCount(const std::string& id) override {
    std::lock_guard lock(mutex_);
    Query q(*this, "SELECT count(*) FROM account_friends WHERE account_id = ?1");
    q.bind(1, id);
    return q.step() ? static_cast<size_t>(sqlite3_column_int64(q.stmt, 0)) : 0;
  }

  std::vector<Account> friends(const std::string& id) override {
    std::lock_guard lock(mutex_);
    Query q(*this,
            "SELECT a.id, a.name, a.avatar, a.friend_code FROM account_friends AS f JOIN accounts AS a "
            "ON a.id = f.friend_id WHERE f.account_id = ?1 ORDER BY a.name, a.id");
    q.bind(1, id);
    std::vector<Account> out;
    while (q.step()) out.push_back(q.account());
    return out;
  }

 private:
  // A statement prepared for one call; values are always bound.
  struct Query {
    // When preparing fails the destructor does not run, but SQLite has then set stmt to null and
    // nothing is left to free.
    Query(SqliteAccountStore& s, const char* sql) : owner(s) {
      if (sqlite3_prepare_v2(s.db_, sql, -1, &stmt, nullptr) != SQLITE_OK) s.fail("prepare");
    }
    ~Query() { sqlite3_finalize(stmt); }
    Query& bind(int i, const std::string& v) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so `v` may go away before step().
      // Placeholders count from 1.
      sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      return *this;
    }
    Query& bind(int i, int v) {
      sqlite3_bind_int(stmt, i, v);
      return *this;
    }
    // True means a row is ready to read. A write has no rows, so a single call runs it to its end
    // and gives false.
    bool step() {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) return true;
      if (rc != SQLITE_DONE) owner.fail("step");
      return false;
    }
    std::string text(int col) const {
      // The text is asked for before its length, so that the byte count belongs to the converted
      // value. A NULL column becomes an empty string.
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
    }
    // Reads by position: the SELECT has to list id, name, avatar and friend_code in that order.
    Account account() const { return Account{text(0), text(1), sqlite3_column_int(stmt, 2), text(3)}; }

    SqliteAccountStore& owner;
    sqlite3_stmt* stmt = nullptr;
  };

  // The message describes the connection's latest failed call, so this has to run under the lock
  // and before another SQLite call.
  [[noreturn]] void fail(const char* what) {
    throw StorageError(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db_));
  }

  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // Copied before the buffer is freed, since the exception outlives it.
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw StorageError("sqlite: " + msg);
    }
  }

  std::optional<Account> one(const char* column, const std::string& value) {
    std::lock_guard lock(mutex_);
    // column comes from the three names above, never from a request.
    std::string sql = std::string("SELECT id, name, avatar, friend_code FROM accounts WHERE ") + column + " = ?1";
    Query q(*this, sql.c_str());
    q.bind(1, value);
    // Each of the columns searched is unique, so the first row is also the only one.
    if (!q.step()) return std::nullopt;
    return q.account();
  }

  void pair(const std::string& a, const std::string& b, bool add) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock here, so waiting happens before the first row and not between
    // the two. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    exec("BEGIN IMMEDIATE");
    try {
      const char* sql = add ? "INSERT OR IGNORE INTO account_friends (account_id, friend_id) VALUES (?1, ?2)"
                            : "DELETE FROM account_friends WHERE account_id = ?1 AND friend_id = ?2";
      for (int k = 0; k < 2; ++k) {
        Query q(*this, sql);
        // For a = x and b = y the two rounds handle (x, y) and then (y, x).
        q.bind(1, k == 0 ? a : b).bind(2, k == 0 ? b : a);
        q.step();
      }
      exec("COMMIT");
    } catch (...) {
      // Called directly, since an exception from exec() would replace the one being passed on.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* exists_ = nullptr;
  // Not recursive: the public calls, one() and pair() take it, while Query, exec() and fail()
  // expect it to be held once the store is in use.
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<AccountStore> openSqliteAccountStore(const std::string& path) {
  return std::make_unique<SqliteAccountStore>(path);
}

}  // namespace tc::server
