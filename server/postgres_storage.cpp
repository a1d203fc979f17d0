#include "server/postgres_storage.h"

#include <libpq-fe.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace tc::server {

namespace {

// One multi-statement text runs as one transaction, under the schema lock.
constexpr const char* kSchema = TC_PG_SCHEMA_LOCK R"sql(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  avatar TEXT NOT NULL,
  score BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_rank ON players (score DESC, seq ASC);
CREATE TABLE IF NOT EXISTS level_scores (
  level INTEGER NOT NULL,
  player_id TEXT NOT NULL,
  score BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  PRIMARY KEY (level, player_id)
);
CREATE INDEX IF NOT EXISTS level_scores_by_rank ON level_scores (level, score DESC, seq ASC);
CREATE INDEX IF NOT EXISTS level_scores_by_player ON level_scores (player_id);
CREATE TABLE IF NOT EXISTS proved_level_scores (
  level INTEGER NOT NULL,
  player_id TEXT NOT NULL,
  score BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  PRIMARY KEY (level, player_id)
);
CREATE INDEX IF NOT EXISTS proved_level_scores_by_rank ON proved_level_scores (level, score DESC, seq ASC);
CREATE SEQUENCE IF NOT EXISTS players_seq;
ALTER TABLE players ADD COLUMN IF NOT EXISTS rev BIGINT NOT NULL DEFAULT 0;
)sql";

// Every post takes its seq from the sequence, inside its transaction, so
// several processes can write at once. A store written before the sequence
// existed has seqs it never handed out: move it past them.
// In steady use the sequence is ahead of every stored seq, so this changes
// nothing and cannot race a nextval of a running process.
constexpr const char* kCatchUpSeq = R"sql(
SELECT setval('players_seq', m) FROM (SELECT GREATEST(
  COALESCE((SELECT max(seq) FROM players), 0), COALESCE((SELECT max(seq) FROM level_scores), 0))) AS t(m),
  players_seq AS s
WHERE m > s.last_value OR (NOT s.is_called AND m >= s.last_value)
)sql";

struct Statement {
  const char* name;
  const char* sql;
};

constexpr Statement kStatements[] = {
    {"sel_total", "SELECT score, seq FROM players WHERE id = $1 FOR UPDATE"},
    {"ins_player",
     "INSERT INTO players (id, name, avatar, score, seq, updated_at, rev) VALUES ($1, $2, $3, $4, $5, $6, $5) "
     "ON CONFLICT (id) DO NOTHING"},
    {"upd_score",
     "UPDATE players SET name = $2, avatar = $3, score = $4, seq = $5, updated_at = $6, rev = $5 WHERE id = $1"},
    {"upd_profile", "UPDATE players SET name = $2, avatar = $3, updated_at = $4, rev = $5 WHERE id = $1"},
    {"sel_level", "SELECT score FROM level_scores WHERE level = $1 AND player_id = $2 FOR UPDATE"},
    {"ins_level",
     "INSERT INTO level_scores (level, player_id, score, seq) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (level, player_id) DO NOTHING"},
    {"upd_level", "UPDATE level_scores SET score = $3, seq = $4 WHERE level = $1 AND player_id = $2"},
    {"sel_proved", "SELECT score FROM proved_level_scores WHERE level = $1 AND player_id = $2 FOR UPDATE"},
    {"ins_proved",
     "INSERT INTO proved_level_scores (level, player_id, score, seq) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (level, player_id) DO NOTHING"},
    {"upd_proved", "UPDATE proved_level_scores SET score = $3, seq = $4 WHERE level = $1 AND player_id = $2"},
    {"level_top_proved",
     "SELECT p.id, p.name, p.avatar, q.score, true FROM proved_level_scores AS q JOIN players AS p ON p.id = "
     "q.player_id WHERE q.level = $1 ORDER BY q.score DESC, q.seq ASC LIMIT $2"},
    // Ties go to whoever reached the sum first: the latest proved best of each.
    {"world_top_proved",
     "SELECT p.id, p.name, p.avatar, q.total, q.seq FROM (SELECT player_id, sum(score)::bigint AS total, max(seq) AS "
     "seq FROM proved_level_scores GROUP BY player_id) AS q JOIN players AS p ON p.id = q.player_id ORDER BY q.total "
     "DESC, q.seq ASC LIMIT $1"},
    {"world_top", "SELECT id, name, avatar, score, seq FROM players ORDER BY score DESC, seq ASC LIMIT $1"},
    {"friends",
     "SELECT id, name, avatar, score, seq FROM players WHERE id IN (SELECT jsonb_array_elements_text($1::jsonb)) "
     "ORDER BY score DESC, seq ASC LIMIT $2"},
    {"player", "SELECT id, name, avatar, score, seq FROM players WHERE id = $1"},
    {"level_bests", "SELECT level, score FROM level_scores WHERE player_id = $1 ORDER BY level"},
    {"level_top",
     "SELECT p.id, p.name, p.avatar, l.score, COALESCE(q.score >= l.score, false) FROM level_scores AS l "
     "JOIN players AS p ON p.id = l.player_id LEFT JOIN proved_level_scores AS q ON q.level = l.level AND "
     "q.player_id = l.player_id WHERE l.level = $1 ORDER BY l.score DESC, l.seq ASC LIMIT $2"},
    {"all_totals", "SELECT score, seq FROM players"},
    {"all_entries", "SELECT id, name, avatar, score, seq, rev FROM players"},
    {"next_seq", "SELECT nextval('players_seq')"},
    {"sync_lock", "SELECT pg_advisory_lock(" TC_PG_SYNC_LOCK ")"},
    {"sync_unlock", "SELECT pg_advisory_unlock(" TC_PG_SYNC_LOCK ")"},
    {"seq_now", "SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM players_seq"},
    {"entries_after", "SELECT id, name, avatar, score, seq, rev FROM players WHERE rev > $1"},
    {"rank_of", "SELECT count(*) + 1 FROM players WHERE score > $1 OR (score = $1 AND seq < $2)"},
    {"ping", "SELECT 1"},
    // A transaction id makes the commit write and sync a record: what a post needs too.
    {"probe", "SELECT txid_current()"},
};

int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A null connection means libpq could not allocate one. Its messages end in a newline, which is
// trimmed so the text fits inside a longer one.
std::string errorText(PGconn* c) {
  std::string msg = c ? PQerrorMessage(c) : "out of memory";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

// Results come in text format, so numbers are parsed here. An SQL NULL would read as an empty
// string and make stoll throw; the columns read this way are NOT NULL, and count and nextval give
// a number.
int64_t integerAt(const PGresult* r, int row, int col) { return std::stoll(PQgetvalue(r, row, col)); }
std::string textAt(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// Expects the columns id, name, avatar, score, seq in that order, as world_top, friends and player
// select them.
PlayerRow playerAt(const PGresult* r, int row) {
  return PlayerRow{textAt(r, row, 0), textAt(r, row, 1), textAt(r, row, 2),
                   ScoreKey{integerAt(r, row, 3), integerAt(r, row, 4)}};
}

}  // namespace

PGconn* connectPostgres(const std::string& url) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string msg = errorText(conn);
    PQfinish(conn);
    throw StorageError("postgresql: cannot connect: " + msg);
  }
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  return conn;
}

struct PostgresStorage::Connection {
  PGconn* conn = nullptr;

  // Only the connection opened with first set creates the tables and moves the sequence. This
  // comes before prepareAll because PostgreSQL resolves table and column names when it prepares a
  // statement.
  Connection(const std::string& url, bool first) {
    open(url);
    try {
      if (first) {
        Result r(PQexec(conn, kSchema));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
          throw StorageError("postgresql: cannot create the tables: " + errorText(conn));
        Result seq(PQexec(conn, kCatchUpSeq));
        if (PQresultStatus(seq.get()) != PGRES_TUPLES_OK)
          throw StorageError("postgresql: cannot set up the seq sequence: " + errorText(conn));
      }
      prepareAll();
    } catch (...) {
      // The destructor does not run when a constructor throws, so the connection is closed here.
      // open stays outside the try because it closes its own failed connection.
      PQfinish(conn);
      throw;
    }
  }
  ~Connection() { PQfinish(conn); }

  void open(const std::string& url) { conn = connectPostgres(url); }

  void prepareAll() {
    for (const auto& s : kStatements) {
      Result r(PQprepare(conn, s.name, s.sql, 0, nullptr));
      if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw StorageError(std::string("postgresql: prepare ") + s.name + ": " + errorText(conn));
    }
  }

  // Brings a dropped connection back before it is used.
  void ensureOpen() {
    // PQstatus gives the last known state without asking the server. A connection that dropped
    // while idle therefore still looks fine until a statement fails on it, and is reset at the
    // lease after that.
    if (PQstatus(conn) == CONNECTION_OK) return;
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK) throw StorageError("postgresql: connection lost: " + errorText(conn));
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // Prepared statements belong to the server session, and PQreset starts a new one, so they must
    // be prepared again before run can name them.
    prepareAll();
  }

  // Sends the values as text and lets PostgreSQL take their types from the statement. The pointers
  // stay valid because the strings in params outlive this blocking call.
  Result run(const char* name, std::initializer_list<std::string> params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    Result r(PQexecPrepared(conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
    auto status = PQresultStatus(r.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      throw StorageError(std::string("postgresql: ") + name + ": " + errorText(conn));
    return r;
  }

  void plain(const char* sql) {
    Result r(PQexec(conn, sql));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StorageError(std::string("postgresql: ") + sql + ": " + errorText(conn));
  }

  // A post's transaction. It holds the shared side of the sync lock from its first statement
  // to its commit, before any row lock, so a sync that takes the other side finds every seq
  // handed out so far committed (or rolled back), and waits for no post that waits for it.
  template <typename Fn>
  auto transaction(Fn&& fn) {
    {
      // One round trip for both.
      Result r(PQexec(conn, "BEGIN; SELECT pg_advisory_xact_lock_shared(" TC_PG_SYNC_LOCK ")"));
      if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        std::string why = errorText(conn);
        Result rollback(PQexec(conn, "ROLLBACK"));
        throw StorageError("postgresql: BEGIN: " + why);
      }
    }
    try {
      auto result = fn();
      plain("COMMIT");
      return result;
    } catch (...) {
      Result r(PQexec(conn, "ROLLBACK"));
      throw;
    }
  }

  // Inserts a row that SELECT ... FOR UPDATE found missing. Another process
  // (or thread) may insert the same key in between: then nothing is inserted
  // and the caller reads the row again, which is now there and locked for it.
  bool insertedFresh(const char* statement, std::initializer_list<std::string> params) {
    auto r = run(statement, params);
    return std::string_view(PQcmdTuples(r.get())) == "1";
  }

  // Taken once the player's row is locked (or about to be inserted), so one
  // player's posts take increasing seqs in the order they commit.
  int64_t nextSeq() { return integerAt(run("next_seq", {}).get(), 0, 0); }

  // Must run inside transaction, as the row lock lasts until commit. With (500, seq 7) stored, a
  // post of 600 that draws 9 stores (600, 9). A post of 400 or 500 updates name and avatar, keeps
  // (500, 7) and returns rev 9.
  TotalChange upsertTotal(const Profile& p, int64_t score) {
    std::string now = std::to_string(unixNow());
    auto sel = run("sel_total", {p.id});
    int64_t seq = nextSeq();
    if (PQntuples(sel.get()) == 0) {
      if (insertedFresh("ins_player", {p.id, p.name, p.avatar, std::to_string(score), std::to_string(seq), now}))
        return TotalChange{std::nullopt, ScoreKey{score, seq}, seq};
      // The insert waited for the other transaction to commit, so this read finds its row and
      // locks it.
      sel = run("sel_total", {p.id});
      // The number drawn before the lock may be lower than the one the other post stored: with 8
      // drawn here and 9 stored there, keeping 8 would break the increasing order. Drawing again
      // gives a later one and leaves a gap, which does no harm as only the order counts.
      seq = nextSeq();
    }
    ScoreKey before{integerAt(sel.get(), 0, 0), integerAt(sel.get(), 0, 1)};
    // Starts as an unchanged total, so before equals after unless the score is higher. rev is the
    // new number either way, since the row is written in both branches.
    TotalChange change{before, before, seq};
    if (score > before.score) {
      change.after = ScoreKey{score, seq};
      run("upd_score", {p.id, p.name, p.avatar, std::to_string(score), std::to_string(seq), now});
    } else {
      run("upd_profile", {p.id, p.name, p.avatar, now, std::to_string(seq)});
    }
    return change;
  }
};

PostgresStorage::PostgresStorage(const std::string& url, int poolSize) : url_(url) {
  pool_.open(poolSize, [&](int i) { return std::make_unique<Connection>(url, i == 0); });
}

PostgresStorage::~PostgresStorage() = default;

// A connection that dropped is reopened before it is handed out.
ConnectionPool<PostgresStorage::Connection>::Lease PostgresStorage::lease() {
  return pool_.lease([](Connection& c) { c.ensureOpen(); });
}

TotalChange PostgresStorage::postTotal(const Profile& player, int64_t score) {
  auto c = lease();
  return c->transaction([&] { return c->upsertTotal(player, score); });
}

LevelPostResult PostgresStorage::postLevel(const Profile& player, int level, int64_t score, bool proved) {
  auto c = lease();
  return c->transaction([&] {
    LevelPostResult result;
    result.total = c->upsertTotal(player, 0);
    // The level row is only ever locked after the player's row, so the seq is ordered for it too.
    std::string seq = std::to_string(result.total.rev);
    std::string lv = std::to_string(level);
    // The higher of the stored and the posted score, stored; returns it.
    auto keepBest = [&](const char* select, const char* insert, const char* update) {
      auto sel = c->run(select, {lv, player.id});
      if (PQntuples(sel.get()) == 0) {
        if (c->insertedFresh(insert, {lv, player.id, std::to_string(score), seq})) return score;
        sel = c->run(select, {lv, player.id});
      }
      const int64_t before = integerAt(sel.get(), 0, 0);
      if (score <= before) return before;
      c->run(update, {lv, player.id, std::to_string(score), seq});
      return score;
    };
    result.levelBest = keepBest("sel_level", "ins_level", "upd_level");
    if (proved) keepBest("sel_proved", "ins_proved", "upd_proved");
    return result;
  });
}

std::vector<PlayerRow> PostgresStorage::worldTop(int limit) {
  auto c = lease();
  auto r = c->run("world_top", {std::to_string(limit)});
  std::vector<PlayerRow> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i) rows.push_back(playerAt(r.get(), i));
  return rows;
}

std::vector<PlayerRow> PostgresStorage::worldTopProved(int limit) {
  auto c = lease();
  auto r = c->run("world_top_proved", {std::to_string(limit)});
  std::vector<PlayerRow> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i) rows.push_back(playerAt(r.get(), i));
  return rows;
}

std::vector<PlayerRow> PostgresStorage::players(const std::vector<std::string>& ids, int limit) {
  auto c = lease();
  // The ids travel as one JSON array, so a single prepared statement serves a list of any length.
  // IN yields one row for a repeated id, unknown ids yield none, and an empty list gives no rows.
  auto r = c->run("friends", {nlohmann::json(ids).dump(), std::to_string(limit)});
  std::vector<PlayerRow> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i) rows.push_back(playerAt(r.get(), i));
  return rows;
}

std::optional<PlayerRow> PostgresStorage::player(const std::string& id) {
  auto c = lease();
  auto r = c->run("player", {id});
  if (PQntuples(r.get()) == 0) return std::nullopt;
  return playerAt(r.get(), 0);
}

std::vector<LevelBest> PostgresStorage::levelBests(const std::string& id) {
  auto c = lease();
  auto r = c->run("level_bests", {id});
  std::vector<LevelBest> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i)
    rows.push_back(LevelBest{static_cast<int>(integerAt(r.get(), i, 0)), integerAt(r.get(), i, 1)});
  return rows;
}

std::vector<LevelRow> PostgresStorage::levelTop(int level, int limit) { return levelRows("level_top", level, limit); }

std::vector<LevelRow> PostgresStorage::levelTopProved(int level, int limit) {
  return levelRows("level_top_proved", level, limit);
}

std::vector<LevelRow> PostgresStorage::levelRows(const char* statement, int level, int limit) {
  auto c = lease();
  auto r = c->run(statement, {std::to_string(level), std::to_string(limit)});
  std::vector<LevelRow> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i)
    rows.push_back(LevelRow{textAt(r.get(), i, 0), textAt(r.get(), i, 1), textAt(r.get(), i, 2),
                            integerAt(r.get(), i, 3), textAt(r.get(), i, 4) == "t"});
  return rows;
}

void PostgresStorage::stream(const char* statement, const std::function<void(const PGresult*)>& visit) {
  auto c = lease();
  streamOn(c->conn, statement, {}, visit);
}

void PostgresStorage::streamOn(PGconn* conn, const char* statement, const std::vector<std::string>& params,
                               const std::function<void(const PGresult*)>& visit) {
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p.c_str());
  // Row by row, so a million players never sit in one result at once.
  if (!PQsendQueryPrepared(conn, statement, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0) ||
      !PQsetSingleRowMode(conn))
    throw StorageError(std::string("postgresql: ") + statement + ": " + errorText(conn));
  std::string failure;
  while (Result r{PQgetResult(conn)}) {
    auto status = PQresultStatus(r.get());
    if (status == PGRES_SINGLE_TUPLE) {
      if (failure.empty()) visit(r.get());
    } else if (status != PGRES_TUPLES_OK) {
      failure = errorText(conn);
    }
  }
  if (!failure.empty()) throw StorageError(std::string("postgresql: ") + statement + ": " + failure);
}

// Visits the totals in no set order, as the statement has no ORDER BY.
void PostgresStorage::forEachTotal(const std::function<void(ScoreKey)>& visit) {
  stream("all_totals", [&](const PGresult* r) { visit(ScoreKey{integerAt(r, 0, 0), integerAt(r, 0, 1)}); });
}

void PostgresStorage::forEachRow(const std::function<void(const PlayerRow&)>& visit) {
  stream("all_entries", [&](const PGresult* r) { visit(playerAt(r, 0)); });
}

void PostgresStorage::forEachPlayer(const std::function<void(const PlayerEntry&)>& visit) {
  stream("all_entries", [&](const PGresult* r) {
    visit(PlayerEntry{textAt(r, 0, 0), textAt(r, 0, 1), textAt(r, 0, 2),
                      ScoreKey{integerAt(r, 0, 3), integerAt(r, 0, 4)}, integerAt(r, 0, 5)});
  });
}

int64_t PostgresStorage::syncSnapshot(int64_t afterRev, const std::function<void(const PlayerEntry&)>& visit) {
  auto c = lease();
  // The lock waits for every post between its seq and its commit and holds new ones back, for
  // the moment the snapshot is taken: then every seq up to the high-water mark is committed (or
  // rolled back), so the rows read are all the posts up to it.
  c->run("sync_lock", {});
  int64_t highWater = 0;
  try {
    c->plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    highWater = integerAt(c->run("seq_now", {}).get(), 0, 0);  // the snapshot is taken here
    c->run("sync_unlock", {});
  } catch (...) {
    Result rollback(PQexec(c->conn, "ROLLBACK"));
    Result unlock(PQexec(c->conn, "SELECT pg_advisory_unlock_all()"));
    throw;
  }
  try {
    streamOn(c->conn, "entries_after", {std::to_string(afterRev)}, [&](const PGresult* r) {
      visit(PlayerEntry{textAt(r, 0, 0), textAt(r, 0, 1), textAt(r, 0, 2),
                        ScoreKey{integerAt(r, 0, 3), integerAt(r, 0, 4)}, integerAt(r, 0, 5)});
    });
    c->plain("COMMIT");
  } catch (...) {
    Result rollback(PQexec(c->conn, "ROLLBACK"));
    throw;
  }
  return highWater;
}

// Counts the players ahead of the key and adds 1. With (900, 3), (500, 4) and (500, 9) stored, the
// key (500, 9) has two ahead and ranks 3. The key itself need not be stored.
int64_t PostgresStorage::rankOf(ScoreKey key) {
  auto c = lease();
  return integerAt(c->run("rank_of", {std::to_string(key.score), std::to_string(key.seq)}).get(), 0, 0);
}

void PostgresStorage::probeWrite() {
  auto c = lease();
  c->run("probe", {});
}

bool PostgresStorage::healthy() {
  try {
    // Leasing is inside the try because reopening a dropped connection can throw as well, and that
    // also means not healthy.
    auto c = lease();
    c->run("ping", {});
    return true;
  } catch (const StorageError&) {
    return false;
  }
}

}  // namespace tc::server
