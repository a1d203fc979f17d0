/*
 * Keeps accounts and friendships in PostgreSQL through libpq. Each store method leases a
 * connection from the pool, runs one parameterised statement on it and turns the result into plain
 * values before the lease ends. The first connection creates the tables while the pool opens. A
 * failed statement or a connection that cannot be restored surfaces as StorageError.
 */
#include <libpq-fe.h>

#include <memory>

#include "server/account_store.h"
#include "server/connection_pool.h"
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

// Lets Result free libpq's memory on every way out, including when run() throws.
struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Takes the length from libpq instead of looking for a terminator; a NULL column would read as an
// empty string.
std::string text(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// Reads columns by position: id, name, avatar, friend_code. Every SELECT whose rows come here must
// list them in that order.
Account accountAt(const PGresult* r, int row) {
  return Account{text(r, row, 0), text(r, row, 1), std::stoi(text(r, row, 2)), text(r, row, 3)};
}

std::string errorText(PGconn* c) {
  // libpq ends its messages with a newline, which is trimmed so the text fits into a one-line
  // error. A null connection has no message of its own.
  std::string msg = c != nullptr ? PQerrorMessage(c) : "out of memory";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

// One pooled connection, opened again when it dropped.
struct Connection {
  explicit Connection(const std::string& url) : url(url) { connect(); }
  ~Connection() { PQfinish(conn); }

  void connect() { conn = connectPostgres(url); }

  void ensureOpen() {
    if (conn == nullptr) return connect();
    // PQstatus reports the state libpq last recorded and asks the server nothing, so a drop shows
    // here only after some traffic has run into it.
    if (PQstatus(conn) == CONNECTION_OK) return;
    // Reconnects with the parameters of the first connection and keeps the same PGconn, so `conn`
    // stays valid.
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK) throw StorageError("postgresql: connection lost: " + errorText(conn));
  }

  // Sends the values apart from the SQL text, as $1, $2 and so on, so names and ids need no
  // quoting. Parameters and results are both in text format, which is why numbers pass through
  // std::to_string and std::stoi.
  Result run(const char* sql, std::initializer_list<std::string> params) {
    std::vector<const char*> values;
    // These pointers refer into `params`, which outlives the call below.
    for (const auto& p : params) values.push_back(p.c_str());
    Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    auto status = PQresultStatus(r.get());
    // TUPLES_OK is the answer to a SELECT, COMMAND_OK to a statement that returns no rows; any
    // other status, or a null result, is a failure.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      throw StorageError("postgresql: account query failed: " + errorText(conn));
    return r;
  }

  std::string url;
  PGconn* conn = nullptr;
};

// A pool of connections, one for each thread that may ask at once (the workers and the event
// loops, which ask whether a post's id has an account).
class PostgresAccountStore : public AccountStore {
 public:
  PostgresAccountStore(const std::string& url, int connections) {
    pool_.open(connections, [&](int i) {
      auto c = std::make_unique<Connection>(url);
      // The tables are shared by all connections, so creating them once is enough. PQexec is used
      // because PQexecParams accepts only a single statement.
      if (i == 0) {
        Result r(PQexec(c->conn, kSchema));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
          throw StorageError("postgresql: cannot create the account tables: " + errorText(c->conn));
      }
      return c;
    });
  }

  bool create(const Account& a, const std::string& tokenHash) override {
    auto c = lease();
    auto r = c->run(
        "INSERT INTO accounts (id, name, avatar, friend_code, token_hash, created_at) "
        "VALUES ($1, $2, $3, $4, $5, extract(epoch from now())::bigint) ON CONFLICT DO NOTHING",
        {a.id, a.name, std::to_string(a.avatar), a.friendCode, tokenHash});
    // A conflict on id, friend code or token hash skips the insert without an error, so the
    // affected row count is "0" and the caller gets false. Letting the constraints decide avoids a
    // gap between checking and inserting when two threads create at once.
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
  bool exists(const std::string& id) override {
    auto c = lease();
    return PQntuples(c->run("SELECT 1 FROM accounts WHERE id = $1", {id}).get()) > 0;
  }

  void update(const std::string& id, const std::string& name, int avatar) override {
    // The leased connection is a temporary that lives to the end of this statement, so it is held
    // while the query runs. An unknown id changes no row and raises no error.
    lease()->run("UPDATE accounts SET name = $2, avatar = $3 WHERE id = $1", {id, name, std::to_string(avatar)});
  }

  // Both rows in one statement, so both or neither.
  void addFriend(const std::string& a, const std::string& b) override {
    // Friends A and B are stored as (A, B) and (B, A), so the reads below need to filter on
    // account_id alone. Rows already there are skipped, which makes a repeated add harmless.
    lease()->run("INSERT INTO account_friends (account_id, friend_id) VALUES ($1, $2), ($2, $1) ON CONFLICT DO NOTHING",
                 {a, b});
  }
  void removeFriend(const std::string& a, const std::string& b) override {
    // Removes both directions together; a pair that was never stored matches nothing and is no
    // error.
    lease()->run(
        "DELETE FROM account_friends WHERE (account_id = $1 AND friend_id = $2) OR (account_id = $2 AND friend_id = "
        "$1)",
        {a, b});
  }
  size_t friendCount(const std::string& id) override {
    auto c = lease();
    auto r = c->run("SELECT count(*) FROM account_friends WHERE account_id = $1", {id});
    // count(*) returns exactly one row, even for an id without friends, so row 0 can be read
    // unchecked.
    return static_cast<size_t>(std::stoull(text(r.get(), 0, 0)));
  }
  std::vector<Account> friends(const std::string& id) override {
    auto c = lease();
    // The id settles the order between friends of the same name, which the name alone would leave
    // open.
    auto r = c->run(
        "SELECT a.id, a.name, a.avatar, a.friend_code FROM account_friends AS f JOIN accounts AS a "
        "ON a.id = f.friend_id WHERE f.account_id = $1 ORDER BY a.name, a.id",
        {id});
    std::vector<Account> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back(accountAt(r.get(), i));
    return out;
  }

 private:
  // Passes ensureOpen to the pool as the check on a leased connection, so the methods here don't
  // deal with reconnecting.
  ConnectionPool<Connection>::Lease lease() {
    return pool_.lease([](Connection& c) { c.ensureOpen(); });
  }

  // Shared by the three lookups. Each filters on a unique column, so at most one row comes back,
  // and no row means no such account.
  std::optional<Account> one(const char* sql, const std::string& value) {
    auto c = lease();
    auto r = c->run(sql, {value});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return accountAt(r.get(), 0);
  }

  ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<AccountStore> openPostgresAccountStore(const std::string& url, int connections) {
  return std::make_unique<PostgresAccountStore>(url, connections);
}

std::unique_ptr<AccountStore> openAccountStore(const std::string& target, int connections, GroupWriter writer) {
  // rfind with position 0 can match only at the start, making this a prefix test; anything else is
  // taken as a SQLite path. The writer is handed on only to the SQLite store.
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return openPostgresAccountStore(target, connections);
  return openSqliteAccountStore(target, connections, std::move(writer));
}

}  // namespace tc::server
