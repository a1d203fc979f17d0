/*
 * Keeps accounts and friendships in PostgreSQL over a single libpq connection. The constructor
 * connects and creates the tables; after that each operation takes mutex_, and run() checks the
 * connection, sends the values apart from the SQL and turns a failed status into StorageError.
 * Friendship is stored as two rows, one per direction, so counting and listing need only look at
 * account_id. The function at the end picks this store or the SQLite one by the target's prefix.
 */
#include <libpq-fe.h>

#include <memory>
#include <mutex>

#include "server/account_store.h"
#include "server/postgres_storage.h"
#include "server/storage.h"

namespace tc::server {

namespace {

// One multi-statement text, one transaction, under the schema lock the leaderboard's tables take too.
constexpr const char* kSchema = TC_PG_SCHEMA_LOCK R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  avatar INTEGER NOT NULL,
  friend_code TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS account_friends (
  account_id TEXT NOT NULL,
  friend_id TEXT NOT NULL,
  PRIMARY KEY (account_id, friend_id)
);
)sql";

// Lets unique_ptr release a result with PQclear, also when an exception leaves the method.
struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

std::string text(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// The columns are read by position, so a SELECT that feeds this has to list id, name, avatar and
// friend_code in that order. Values arrive as text, hence the stoi.
Account accountAt(const PGresult* r, int row) {
  return Account{text(r, row, 0), text(r, row, 1), std::stoi(text(r, row, 2)), text(r, row, 3)};
}

// One connection behind a lock, re-opened when it drops; account traffic is
// light next to the leaderboard's.
class PostgresAccountStore : public AccountStore {
 public:
  explicit PostgresAccountStore(const std::string& url) : url_(url) {
    connect();
    plain(kSchema);
  }
  ~PostgresAccountStore() override { PQfinish(conn_); }

  bool create(const Account& a, const std::string& tokenHash) override {
    std::lock_guard lock(mutex_);
    auto r =
        run("INSERT INTO accounts (id, name, avatar, friend_code, token_hash, created_at) "
            "VALUES ($1, $2, $3, $4, $5, extract(epoch from now())::bigint) ON CONFLICT DO NOTHING",
            {a.id, a.name, std::to_string(a.avatar), a.friendCode, tokenHash});
    // A clash on any unique column inserts nothing and reports "0", which becomes false; a real
    // insert reports "1".
    return std::string(PQcmdTuples(r.get())) == "1";
  }
  std::optional<Account> byId(const std::string& id) override {
    return one("SELECT id, name, avatar, friend_code FROM accounts WHERE id = $1", id);
  }
  std::optional<Account> byCode(const std::string& code) override {
    return one("SELECT id, name, avatar, friend_code FROM accounts WHERE friend_code = $1", code);
  }
  std::optional<Account> byTokenHash(const std::string& hash) override {
    return one("SELECT id, name, avatar, friend_code FROM accounts WHERE token_hash = $1", hash);
  }
  // Takes no lock of its own: byId() ends in one(), which locks mutex_, and locking it twice on
  // one thread is not allowed.
  bool exists(const std::string& id) override { return byId(id).has_value(); }

  void update(const std::string& id, const std::string& name, int avatar) override {
    std::lock_guard lock(mutex_);
    // An id without an account changes no row and is not reported.
    run("UPDATE accounts SET name = $2, avatar = $3 WHERE id = $1", {id, name, std::to_string(avatar)});
  }

  void addFriend(const std::string& a, const std::string& b) override {
    std::lock_guard lock(mutex_);
    // Both directions go in with one statement, so they are stored together or not at all; rows
    // already there are skipped.
    run("INSERT INTO account_friends (account_id, friend_id) VALUES ($1, $2), ($2, $1) ON CONFLICT DO NOTHING", {a, b});
  }
  void removeFriend(const std::string& a, const std::string& b) override {
    std::lock_guard lock(mutex_);
    run("DELETE FROM account_friends WHERE (account_id = $1 AND friend_id = $2) OR (account_id = $2 AND friend_id = "
        "$1)",
        {a, b});
  }
  size_t friendCount(const std::string& id) override {
    std::lock_guard lock(mutex_);
    auto r = run("SELECT count(*) FROM account_friends WHERE account_id = $1", {id});
    // count(*) without grouping returns one row even when nothing matches, so row 0 is there for
    // an unknown id too.
    return static_cast<size_t>(std::stoull(text(r.get(), 0, 0)));
  }
  std::vector<Account> friends(const std::string& id) override {
    std::lock_guard lock(mutex_);
    // The join leaves out friend ids that have no account row, and the id settles the order of
    // equal names.
    auto r =
        run("SELECT a.id, a.name, a.avatar, a.friend_code FROM account_friends AS f JOIN accounts AS a "
            "ON a.id = f.friend_id WHERE f.account_id = $1 ORDER BY a.name, a.id",
            {id});
    std::vector<Account> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back(accountAt(r.get(), i));
    return out;
  }

 private:
  void connect() {
    conn_ = PQconnectdb(url_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The message is copied first, because PQfinish frees the connection that owns it.
      std::string msg = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw StorageError("postgresql: cannot connect: " + msg);
    }
    // The default processor prints to stderr, and CREATE TABLE IF NOT EXISTS sends a notice
    // whenever the table is already there.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }

  void ensureOpen() {
    if (!conn_) return connect();
    // PQstatus gives the last known state without asking the server, so a drop shows first as a
    // failed query and the next call reopens the connection.
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) throw StorageError("postgresql: connection lost");
  }

  // Uses PQexec because the schema holds several statements, which PQexecParams does not accept.
  void plain(const char* sql) {
    Result r(PQexec(conn_, sql));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StorageError(std::string("postgresql: cannot create the account tables: ") + PQerrorMessage(conn_));
  }

  // Call with mutex_ held: the connection can carry one query at a time.
  Result run(const char* sql, std::initializer_list<std::string> params) {
    ensureOpen();
    std::vector<const char*> values;
    // The pointers lead into the caller's strings, which live until the call to run() is over.
    for (const auto& p : params) values.push_back(p.c_str());
    // With no types given the server infers them from the columns, so the avatar can travel as
    // text into an INTEGER column.
    Result r(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    auto status = PQresultStatus(r.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      throw StorageError(std::string("postgresql: account query failed: ") + PQerrorMessage(conn_));
    return r;
  }

  std::optional<Account> one(const char* sql, const std::string& value) {
    std::lock_guard lock(mutex_);
    auto r = run(sql, {value});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return accountAt(r.get(), 0);
  }

  std::string url_;
  PGconn* conn_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<AccountStore> openPostgresAccountStore(const std::string& url) {
  return std::make_unique<PostgresAccountStore>(url);
}

std::unique_ptr<AccountStore> openAccountStore(const std::string& target) {
  // rfind at position 0 tests only the prefix; a target with neither prefix is taken as a SQLite
  // path.
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return openPostgresAccountStore(target);
  return openSqliteAccountStore(target);
}

}  // namespace tc::server
