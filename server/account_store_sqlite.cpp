/*
 * Keeps accounts and friendships in an SQLite file. Reads lease a Reader from the pool and run one
 * of its prepared statements, while changes pass as callbacks through write(), which hands them to
 * the given GroupWriter or runs them in a transaction on the store's own connection. The
 * constructor must commit the schema before the pool opens, because each Reader prepares
 * statements against those tables. SQLite failures on these paths surface as StorageError.
 */
#include <sqlite3.h>

#include <mutex>

#include "server/account_store.h"
#include "server/connection_pool.h"
#include "server/storage.h"

namespace tc::server {

namespace {

// The UNIQUE columns do two jobs: they index the lookups by code and token hash, and they make
// create() notice a clash. A friendship is stored as two rows, one per direction, so one player's
// friends are found by the leading column of the primary key.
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

[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw StorageError(std::string("sqlite: ") + what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// Runs SQL that returns no rows of interest. The message is copied before sqlite3_free, since
// SQLite allocated the buffer and the throw would otherwise leak it.
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err != nullptr ? err : "unknown error";
    sqlite3_free(err);
    throw StorageError("sqlite: " + msg);
  }
}

// A statement whose values are always bound; kept prepared (`persistent`) on a read connection,
// prepared for one call on the committer's.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql, bool persistent = false) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr) != SQLITE_OK)
      fail(db, "prepare");
  }
  // The source is left with a null statement, so its destructor finalizes nothing.
  Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
  // Swapping hands the old statement to the temporary on the right, which finalizes it when it
  // dies. Reader::close() relies on this when it assigns an empty Statement.
  Statement& operator=(Statement&& o) noexcept {
    std::swap(db_, o.db_);
    std::swap(stmt_, o.stmt_);
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
  // SQLite copy the bytes, so the string need not outlive the call.
  Statement& bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, int v) {
    sqlite3_bind_int(stmt_, i, v);
    return *this;
  }
  // True means a row is ready to read, false means the statement has finished. A write therefore
  // returns false on success, and failure is an exception.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db_, "step");
    return false;
  }
  // Resetting ends the read the statement holds open; clearing the bindings keeps one caller's
  // values from reaching the next.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // The text is fetched before its length, so the byte count belongs to the UTF-8 form. A NULL
  // column reads as an empty string.
  std::string text(int col) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  // Expects the columns in the order id, name, avatar, friend_code; a query read through this must
  // select them that way.
  Account account() const { return Account{text(0), text(1), static_cast<int>(integer(2)), text(3)}; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a kept statement however the scope is left.
struct Using {
  explicit Using(Statement& s) : stmt(s) {}
  ~Using() { stmt.reset(); }
  Statement* operator->() { return &stmt; }
  Statement& stmt;
};

sqlite3* openFile(const std::string& path) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one at
  // once. The pool's leases and ownMutex_ see to that.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open can still return a handle, which holds the error text and has to be closed.
    // The text is copied first.
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StorageError("sqlite: cannot open " + path + ": " + msg);
  }
  // Waits up to five seconds for another connection's lock before giving up with a busy error.
  sqlite3_busy_timeout(db, 5000);
  return db;
}

constexpr const char* kAccountColumns = "SELECT id, name, avatar, friend_code FROM accounts WHERE ";

// A connection for reads; in WAL mode it never waits for a writer.
struct Reader {
  explicit Reader(const std::string& path) : db(openFile(path)) {
    // A constructor that throws never reaches its destructor, so a failed prepare has to close the
    // connection here.
    try {
      byId = Statement(db, (std::string(kAccountColumns) + "id = ?1").c_str(), true);
      byCode = Statement(db, (std::string(kAccountColumns) + "friend_code = ?1").c_str(), true);
      byToken = Statement(db, (std::string(kAccountColumns) + "token_hash = ?1").c_str(), true);
      exists = Statement(db, "SELECT 1 FROM accounts WHERE id = ?1", true);
      friendCount = Statement(db, "SELECT count(*) FROM account_friends WHERE account_id = ?1", true);
      friends = Statement(db,
                          "SELECT a.id, a.name, a.avatar, a.friend_code FROM account_friends AS f JOIN accounts AS a "
                          "ON a.id = f.friend_id WHERE f.account_id = ?1 ORDER BY a.name, a.id",
                          true);
    } catch (...) {
      close();
      throw;
    }
  }
  ~Reader() { close(); }
  void close() {
    // Statements go before the connection: sqlite3_close refuses to close while any are still
    // unfinalized.
    for (Statement* s : {&byId, &byCode, &byToken, &exists, &friendCount, &friends}) *s = Statement();
    sqlite3_close(db);
    db = nullptr;
  }

  sqlite3* db = nullptr;
  Statement byId, byCode, byToken, exists, friendCount, friends;
};

// Reads on connections of their own; writes, when the leaderboard commits in groups, go into
// its groups through `writer` (one writer for the whole file, one disk sync for posts and
// account changes together), else on a connection of their own, one at a time.
class SqliteAccountStore : public AccountStore {
 public:
  SqliteAccountStore(const std::string& path, int readers, GroupWriter writer)
      : writer_(std::move(writer)), own_(openFile(path)) {
    try {
      // The journal mode cannot be switched to WAL inside a transaction, so this precedes BEGIN.
      // The mode stays with the file, whereas synchronous applies to this connection alone.
      exec(own_, "PRAGMA journal_mode=WAL");
      exec(own_, "PRAGMA synchronous=FULL");
      exec(own_, "BEGIN IMMEDIATE");
      try {
        exec(own_, kSchema);
        exec(own_, "COMMIT");
      } catch (...) {
        sqlite3_exec(own_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
      // The first moment the readers can prepare their statements, as the tables are now committed
      // and visible to other connections.
      readers_.open(readers, [&](int) { return std::make_unique<Reader>(path); });
    } catch (...) {
      sqlite3_close(own_);
      throw;
    }
  }
  ~SqliteAccountStore() override { sqlite3_close(own_); }

  bool create(const Account& a, const std::string& tokenHash) override {
    bool inserted = false;
    write([&](sqlite3* db) {
      // OR IGNORE turns a clash of id, friend code or token hash into no inserted row instead of
      // an error. The change count then is 0 and the caller gets false, its cue to draw new
      // values.
      Statement q(db,
                  "INSERT OR IGNORE INTO accounts (id, name, avatar, friend_code, token_hash, created_at) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, strftime('%s','now'))");
      q.bind(1, a.id).bind(2, a.name).bind(3, a.avatar).bind(4, a.friendCode).bind(5, tokenHash).step();
      inserted = sqlite3_changes(db) == 1;
    });
    return inserted;
  }
  std::optional<Account> byId(const std::string& id) override { return one(&Reader::byId, id); }
  std::optional<Account> byCode(const std::string& code) override { return one(&Reader::byCode, code); }
  std::optional<Account> byTokenHash(const std::string& hash) override { return one(&Reader::byToken, hash); }
  bool exists(const std::string& id) override {
    auto r = readers_.lease();
    // Declared after the lease, so it is destroyed first: the statement is reset while the
    // connection is still ours.
    Using q(r->exists);
    return q->bind(1, id).step();
  }

  void update(const std::string& id, const std::string& name, int avatar) override {
    write([&](sqlite3* db) {
      // The temporary statement is finalized at the end of this expression, before the transaction
      // commits. An unknown id changes no row and raises no error.
      Statement(db, "UPDATE accounts SET name = ?2, avatar = ?3 WHERE id = ?1")
          .bind(1, id)
          .bind(2, name)
          .bind(3, avatar)
          .step();
    });
  }

  void addFriend(const std::string& a, const std::string& b) override { pair(a, b, true); }
  void removeFriend(const std::string& a, const std::string& b) override { pair(a, b, false); }

  size_t friendCount(const std::string& id) override {
    auto r = readers_.lease();
    Using q(r->friendCount);
    return q->bind(1, id).step() ? static_cast<size_t>(q->integer(0)) : 0;
  }

  std::vector<Account> friends(const std::string& id) override {
    auto r = readers_.lease();
    Using q(r->friends);
    q->bind(1, id);
    std::vector<Account> out;
    while (q->step()) out.push_back(q->account());
    return out;
  }

 private:
  // The member pointer picks which prepared lookup to run on whichever Reader was leased. The
  // Account is built before the statement is reset, while its column data is still valid.
  std::optional<Account> one(Statement Reader::*which, const std::string& value) {
    auto r = readers_.lease();
    Using q(r.operator->()->*which);
    if (!q->bind(1, value).step()) return std::nullopt;
    return q->account();
  }

  // Both rows or neither: one write.
  void pair(const std::string& a, const std::string& b, bool add) {
    write([&](sqlite3* db) {
      const char* sql = add ? "INSERT OR IGNORE INTO account_friends (account_id, friend_id) VALUES (?1, ?2)"
                            : "DELETE FROM account_friends WHERE account_id = ?1 AND friend_id = ?2";
      // For a = "u-1" and b = "u-2", the first pass binds (u-1, u-2) and the second (u-2, u-1).
      // Repeating an add or removing a missing pair changes nothing.
      for (int k = 0; k < 2; ++k) Statement(db, sql).bind(1, k == 0 ? a : b).bind(2, k == 0 ? b : a).step();
    });
  }

  // Both routes report failure as text, with an empty string meaning success, and the last line
  // turns it back into one StorageError. The callback must use the connection it is given, since
  // that is own_ only when there is no writer.
  void write(const std::function<void(sqlite3*)>& apply) {
    std::string error;
    if (writer_) {
      error = writer_(apply);
    } else {
      std::lock_guard lock(ownMutex_);
      try {
        // IMMEDIATE takes the write lock up front, so waiting for another writer happens here and
        // not halfway through the callback.
        exec(own_, "BEGIN IMMEDIATE");
        try {
          apply(own_);
          exec(own_, "COMMIT");
        } catch (...) {
          // Called directly and its result ignored, so a failing rollback cannot replace the error
          // that caused it.
          sqlite3_exec(own_, "ROLLBACK", nullptr, nullptr, nullptr);
          throw;
        }
      } catch (const StorageError& e) {
        error = e.what();
      }
    }
    if (!error.empty()) throw StorageError(error);
  }

  GroupWriter writer_;
  sqlite3* own_ = nullptr;  // the schema, and the writes when there is no writer
  std::mutex ownMutex_;
  ConnectionPool<Reader> readers_;
};

}  // namespace

std::unique_ptr<AccountStore> openSqliteAccountStore(const std::string& path, int readers, GroupWriter writer) {
  return std::make_unique<SqliteAccountStore>(path, readers, std::move(writer));
}

}  // namespace tc::server
