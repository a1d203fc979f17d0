/*
 * Keeps players, their totals and their level bests in a SQLite file in WAL mode. Posts and probe
 * writes run on one writer connection under writerMutex_, each in an immediate transaction, while
 * reads lease a connection from a pool and so need not wait for the writer. The writer must be
 * opened first, because it creates the tables that the pool connections prepare statements on.
 * Each post takes the next number from lastSeq_, and that number settles ties in the rankings. A
 * background thread holds a pool connection and moves the log into the file until the destructor
 * stops it.
 */
#include "server/sqlite_storage.h"

#include <sqlite3.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace tc::server {

namespace {

// Stored in the file as user_version. Raising it does not change an existing table by itself: the
// schema below uses IF NOT EXISTS, so a changed column needs a migration step of its own in
// setUp().
constexpr int kSchemaVersion = 1;

// The rank indexes follow the ORDER BY of the top lists, score down and then seq up, so a short
// list can be read off the index without sorting the table. The WITHOUT ROWID tables store their
// rows in primary key order, which suits the lookup by level and player. The CHECK on store_probe
// holds that table to a single row.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  avatar TEXT NOT NULL,
  score INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_rank ON players (score DESC, seq ASC);
CREATE TABLE IF NOT EXISTS level_scores (
  level INTEGER NOT NULL,
  player_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (level, player_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS level_scores_by_rank ON level_scores (level, score DESC, seq ASC);
CREATE INDEX IF NOT EXISTS level_scores_by_player ON level_scores (player_id);
CREATE TABLE IF NOT EXISTS proved_level_scores (
  level INTEGER NOT NULL,
  player_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (level, player_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS proved_level_scores_by_rank ON proved_level_scores (level, score DESC, seq ASC);
CREATE TABLE IF NOT EXISTS store_probe (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  at INTEGER NOT NULL,
  pad BLOB
);
)sql";

// Wall-clock seconds for the timestamp columns. Rankings go by seq instead, so a clock that is set
// back does not reorder anyone.
int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Call it straight after the failing call, since the message and code are those of the latest call
// on this connection. Being noreturn, it lets step() end without a return value.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  if (db == nullptr) throw StorageError("sqlite: " + what + ": out of memory");
  // The extended code tells a full disk (778, an I/O error writing) from a broken file and the like.
  throw StorageError("sqlite: " + what + ": " + sqlite3_errmsg(db) + " (" +
                     std::to_string(sqlite3_extended_errcode(db)) + ")");
}

// A prepared statement that resets itself after each use.
class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    // The persistent flag tells SQLite that the statement will be kept for long. When preparing
    // fails stmt_ stays null, so the throwing constructor leaves nothing to finalize.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      fail(db, std::string("prepare ") + sql);
  }
  // The source gives up its handle, so the statement is finalized once.
  Stmt(Stmt&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
  // Swapping hands the old statement to the right-hand side, which finalizes it when it dies.
  // Connection::finalize() relies on this when it assigns an empty Stmt.
  Stmt& operator=(Stmt&& o) noexcept {
    std::swap(db_, o.db_);
    std::swap(stmt_, o.stmt_);
    return *this;
  }
  // SQLite accepts a null handle here, so empty and moved-from objects need no check.
  ~Stmt() { sqlite3_finalize(stmt_); }

  // Parameters count from 1, as in ?1, while result columns count from 0. Returning the object
  // lets binds be chained.
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Stmt& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be bound, as
    // players() does with its JSON.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row.
  bool step() {
    // Errors met while running a statement, such as a full disk or a lock not obtained in time,
    // surface here as a StorageError.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
  }
  // For statements whose rows do not matter; steps to the end so that a write is carried out in
  // full.
  void run() {
    while (step()) {
    }
  }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    // The text is fetched before its length, because this call may convert the value and the byte
    // count must be that of the converted text. SQL NULL becomes an empty string.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  void reset() {
    // Resetting also ends the read a SELECT holds open; left open, it would pin an old snapshot
    // and keep the checkpointer from copying the newer log. A reset alone keeps the bound values,
    // so they are cleared separately.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement however the scope is left.
struct Use {
  // As a temporary, as in Use(begin)->run(), it resets at the end of that full statement; as a
  // named local, at the end of the scope.
  explicit Use(Stmt& s) : stmt(s) {}
  ~Use() { stmt.reset(); }
  Stmt* operator->() { return &stmt; }
  Stmt& stmt;
};

// Runs all statements in the text, which kSchema needs; Stmt would prepare just the first.
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // Copied first, because the message belongs to SQLite and is freed on the next line.
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw StorageError(std::string("sqlite: ") + msg);
  }
}

// Expects the columns id, name, avatar, score, seq in this order; the SELECTs whose rows come here
// must keep to it.
PlayerRow readPlayer(Stmt& s) {
  return PlayerRow{s.text(0), s.text(1), s.text(2), ScoreKey{s.integer(3), s.integer(4)}};
}

}  // namespace

// One database handle with the statements prepared on it. It is opened without SQLite's own mutex,
// so one thread at a time may use it: writerMutex_ sees to that for the writer, a lease for the
// pool.
struct SqliteStorage::Connection {
  sqlite3* db = nullptr;
  Stmt begin, commit, savepoint, release, rollbackTo;
  Stmt selTotal, insPlayer, updScore, updProfile;
  Stmt selLevel, insLevel, updLevel;
  Stmt selProved, insProved, updProved, levelTopProved, worldTopProved;
  Stmt worldTop, friends, player, levelBests, levelTop, allTotals, allPlayers, maxSeq, ping, probe;

  explicit Connection(const std::string& path, bool first) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      // A failed open usually still yields a handle, which carries the message and has to be
      // closed.
      std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw StorageError("sqlite: cannot open " + path + ": " + msg);
    }
    // The destructor does not run for an object whose constructor throws, so the handle must be
    // closed here.
    try {
      // Waits up to five seconds for a lock held by another connection before a statement fails as
      // busy.
      sqlite3_busy_timeout(db, 5000);
      // In WAL mode FULL syncs the log at each commit, so a post that was reported as stored
      // survives a power cut.
      exec(db, "PRAGMA synchronous=FULL");
      // The checkpointer thread moves the log into the file; a commit never waits for that.
      exec(db, "PRAGMA wal_autocheckpoint=0");
      if (first) setUp();
      prepare();
    } catch (...) {
      finalize();
      throw;
    }
  }
  ~Connection() { finalize(); }

  void finalize() {
    // Statements must go before the handle: sqlite3_close refuses a connection that still has
    // some. A statement added to this struct has to be added to this list too.
    for (Stmt* s : {&begin,          &commit,     &savepoint,  &release,   &rollbackTo, &selTotal,  &insPlayer,
                    &updScore,       &updProfile, &selLevel,   &insLevel,  &updLevel,   &worldTop,  &friends,
                    &player,         &levelBests, &levelTop,   &selProved, &insProved,  &updProved, &levelTopProved,
                    &worldTopProved, &allTotals,  &allPlayers, &maxSeq,    &ping,       &probe})
      *s = Stmt();
    sqlite3_close(db);
    db = nullptr;
  }

  void setUp() {
    // A new file only (a file's page size is fixed once it holds a table). Every page a commit
    // changes is written whole to the log and synced; a post changes about four, so small pages
    // are what lets a disk sync take many posts.
    exec(db, "PRAGMA page_size=1024");
    {
      Stmt wal(db, "PRAGMA journal_mode=WAL");
      if (!wal.step() || wal.text(0) != "wal") throw StorageError("sqlite: cannot switch the database to WAL mode");
    }
    Stmt version(db, "PRAGMA user_version");
    version.step();
    int64_t v = version.integer(0);
    // A new file reads as 0 and goes on, as does 1; a 2 would stop here, before anything in the
    // schema is touched.
    if (v > kSchemaVersion) throw StorageError("sqlite: the database was made by a newer server");
    // Tables and version number are committed together, so a setup cut short does not leave a file
    // that claims a schema it lacks.
    exec(db, "BEGIN IMMEDIATE");
    try {
      exec(db, kSchema);
      exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
      exec(db, "COMMIT");
    } catch (...) {
      // Called directly and not through exec(), whose own exception would replace the one being
      // passed on.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Needs the tables to exist, since SQLite resolves table and column names while preparing.
  void prepare() {
    // IMMEDIATE takes the write lock at the start. The posts read before they write, and a plain
    // BEGIN could fail when the read has to turn into a write.
    begin = Stmt(db, "BEGIN IMMEDIATE");
    commit = Stmt(db, "COMMIT");
    // One name serves for all savepoints, since each is released before the next one opens.
    savepoint = Stmt(db, "SAVEPOINT post");
    release = Stmt(db, "RELEASE post");
    rollbackTo = Stmt(db, "ROLLBACK TO post");
    selTotal = Stmt(db, "SELECT score, seq FROM players WHERE id = ?1");
    insPlayer =
        Stmt(db, "INSERT INTO players (id, name, avatar, score, seq, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    updScore =
        Stmt(db, "UPDATE players SET name = ?2, avatar = ?3, score = ?4, seq = ?5, updated_at = ?6 WHERE id = ?1");
    updProfile = Stmt(db, "UPDATE players SET name = ?2, avatar = ?3, updated_at = ?4 WHERE id = ?1");
    selLevel = Stmt(db, "SELECT score FROM level_scores WHERE level = ?1 AND player_id = ?2");
    insLevel = Stmt(db, "INSERT INTO level_scores (level, player_id, score, seq) VALUES (?1, ?2, ?3, ?4)");
    updLevel = Stmt(db, "UPDATE level_scores SET score = ?3, seq = ?4 WHERE level = ?1 AND player_id = ?2");
    worldTop = Stmt(db, "SELECT id, name, avatar, score, seq FROM players ORDER BY score DESC, seq ASC LIMIT ?1");
    // The ids arrive as one JSON array that json_each turns into rows, so a single prepared
    // statement fits a list of any length. An id named twice still yields one row.
    friends = Stmt(db,
                   "SELECT id, name, avatar, score, seq FROM players WHERE id IN (SELECT value FROM json_each(?1)) "
                   "ORDER BY score DESC, seq ASC LIMIT ?2");
    player = Stmt(db, "SELECT id, name, avatar, score, seq FROM players WHERE id = ?1");
    levelBests = Stmt(db, "SELECT level, score FROM level_scores WHERE player_id = ?1 ORDER BY level");
    // The last column tells whether the shown best is proved. Best 1000 with proved 900 gives 0,
    // best 900 with proved 900 gives 1, and no proved row makes the comparison NULL, which
    // coalesce turns into 0.
    levelTop = Stmt(db,
                    "SELECT p.id, p.name, p.avatar, l.score, coalesce(q.score >= l.score, 0) FROM level_scores AS l "
                    "JOIN players AS p ON p.id = l.player_id LEFT JOIN proved_level_scores AS q ON q.level = l.level "
                    "AND q.player_id = l.player_id WHERE l.level = ?1 ORDER BY l.score DESC, l.seq ASC LIMIT ?2");
    selProved = Stmt(db, "SELECT score FROM proved_level_scores WHERE level = ?1 AND player_id = ?2");
    insProved = Stmt(db, "INSERT INTO proved_level_scores (level, player_id, score, seq) VALUES (?1, ?2, ?3, ?4)");
    updProved = Stmt(db, "UPDATE proved_level_scores SET score = ?3, seq = ?4 WHERE level = ?1 AND player_id = ?2");
    levelTopProved = Stmt(db,
                          "SELECT p.id, p.name, p.avatar, q.score, 1 FROM proved_level_scores AS q JOIN players AS p "
                          "ON p.id = q.player_id WHERE q.level = ?1 ORDER BY q.score DESC, q.seq ASC LIMIT ?2");
    // Ties go to whoever reached the sum first: the latest proved best of each.
    worldTopProved =
        Stmt(db,
             "SELECT p.id, p.name, p.avatar, q.total, q.seq FROM (SELECT player_id, sum(score) AS total, "
             "max(seq) AS seq FROM proved_level_scores GROUP BY player_id) AS q JOIN players AS p ON p.id = "
             "q.player_id ORDER BY q.total DESC, q.seq ASC LIMIT ?1");
    allTotals = Stmt(db, "SELECT score, seq FROM players");
    allPlayers = Stmt(db, "SELECT id, name, avatar, score, seq FROM players");
    // As many pages as a few posts write: a write of a page or two can fit in what a commit that
    // failed left of the log, while posts do not.
    probe = Stmt(db,
                 "INSERT INTO store_probe (id, at, pad) VALUES (1, ?1, zeroblob(16384)) "
                 "ON CONFLICT (id) DO UPDATE SET at = excluded.at, pad = excluded.pad");
    maxSeq = Stmt(db,
                  "SELECT max(coalesce((SELECT max(seq) FROM players), 0), "
                  "coalesce((SELECT max(seq) FROM level_scores), 0))");
    ping = Stmt(db, "SELECT 1");
  }

  // Runs fn inside BEGIN IMMEDIATE ... COMMIT; anything thrown rolls back.
  template <typename Fn>
  auto transaction(Fn&& fn) {
    // Outside the try: when BEGIN fails there is no transaction to roll back.
    Use(begin)->run();
    try {
      // The result is held until COMMIT has succeeded, so a caller does not see values that were
      // not stored. It is kept in a variable, so fn must return something.
      auto result = fn();
      Use(commit)->run();
      return result;
    } catch (...) {
      // The statement handles were reset while unwinding; ROLLBACK cannot
      // make things worse, so its own result is not checked.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Keeps the best total; returns what changed for the rank index.
  TotalChange upsertTotal(const Profile& p, int64_t score, int64_t seq) {
    // SQLite runs one write transaction at a time, so seq order is commit order.
    Use sel(selTotal);
    sel->bind(1, p.id);
    std::optional<ScoreKey> before;
    if (sel->step()) before = ScoreKey{sel->integer(0), sel->integer(1)};
    sel.stmt.reset();
    // Starts from "nothing changed": after equals the stored key, or the posted one for a new
    // player. With {500, 4} stored, a post of 700 numbered 9 changes after to {700, 9}, while
    // another 500 leaves {500, 4} and so keeps the earlier place among ties.
    TotalChange change{before, before.value_or(ScoreKey{score, seq}), seq};
    if (!before || score > before->score) {
      // A new player and a better total bind the same six values.
      if (before) change.after = ScoreKey{score, seq};
      Use(before ? updScore : insPlayer)
          ->bind(1, p.id)
          .bind(2, p.name)
          .bind(3, p.avatar)
          .bind(4, score)
          .bind(5, seq)
          .bind(6, unixNow())
          .run();
    } else {
      // A total that is not better still brings the current name and avatar; score and seq stay.
      Use(updProfile)->bind(1, p.id).bind(2, p.name).bind(3, p.avatar).bind(4, unixNow()).run();
    }
    return change;
  }

  // Proved scores live in a table of their own, so a higher unproved score cannot hide them. After
  // an unproved 1000, a proved 900 leaves levelBest at 1000 and stores 900 in the proved table.
  LevelPostResult upsertLevel(const Profile& player, int level, int64_t score, int64_t seq, bool proved) {
    LevelPostResult result;
    // An unknown player joins with total 0; the level score is not a total.
    result.total = upsertTotal(player, 0, seq);
    result.levelBest = keepBest(selLevel, insLevel, updLevel, player, level, score, seq);
    if (proved) keepBest(selProved, insProved, updProved, player, level, score, seq);
    return result;
  }

  // The higher of the stored and the posted score, stored; returns it.
  int64_t keepBest(Stmt& select, Stmt& insert, Stmt& update, const Profile& player, int level, int64_t score,
                   int64_t seq) {
    Use sel(select);
    // The level and proved statements number their parameters alike: level, player, score, seq.
    // That is what lets this method serve both tables.
    sel->bind(1, level).bind(2, player.id);
    std::optional<int64_t> before;
    if (sel->step()) before = sel->integer(0);
    sel.stmt.reset();
    if (!before) {
      Use(insert)->bind(1, level).bind(2, player.id).bind(3, score).bind(4, seq).run();
      return score;
    }
    // Strictly greater: an equal score keeps its old seq, so whoever reached it first stays ahead.
    if (score > *before) {
      Use(update)->bind(1, level).bind(2, player.id).bind(3, score).bind(4, seq).run();
      return score;
    }
    return *before;
  }
};

SqliteStorage::SqliteStorage(const std::string& path, int poolSize) {
  // One more connection than asked, kept for the checkpointer.
  // One more than asked for the checkpointer; the first one made sets the file up.
  writer_ = std::make_unique<Connection>(path, true);
  // These connections skip setUp(), which the writer has already done.
  pool_.open(poolSize + 1, [&](int) { return std::make_unique<Connection>(path, false); });
  {
    auto c = lease();
    Use s(c->maxSeq);
    s->step();
    // In an empty file this is 0, so the first post gets 1.
    lastSeq_ = s->integer(0);
  }
  // Started last, as the loop uses the pool at once; an exception further up thus leaves no
  // running thread behind.
  checkpointer_ = std::thread([this] { checkpointLoop(); });
}

SqliteStorage::~SqliteStorage() {
  {
    // The flag changes under the mutex the loop waits with, so the loop cannot check it and then
    // miss the wake-up.
    std::lock_guard lock(checkpointMutex_);
    closing_ = true;
  }
  checkpointWake_.notify_one();
  // The thread uses the pool, the mutex and the condition variable, so it has to end before those
  // members are destroyed.
  checkpointer_.join();
}

void SqliteStorage::checkpointLoop() {
  // Held for the life of the thread, not taken anew each round, so busy readers cannot keep the
  // checkpointer from its connection.
  auto c = lease();
  std::unique_lock lock(checkpointMutex_);
  while (!closing_) {
    // Waking early does no harm; it merely brings the next checkpoint forward.
    checkpointWake_.wait_for(lock, std::chrono::milliseconds(200));
    if (closing_) break;
    // Released during the disk work, so the destructor can set closing_ meanwhile; the flag is
    // seen at the next check of the loop.
    lock.unlock();
    // PASSIVE: copies what no reader still needs and waits for no one. A failure (the disk, a
    // lock held long) only leaves the log longer until the next try; the commits are in it.
    int logFrames = 0;
    int copied = 0;
    sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    lock.lock();
  }
}

ConnectionPool<SqliteStorage::Connection>::Lease SqliteStorage::lease() { return pool_.lease(); }

TotalChange SqliteStorage::postTotal(const Profile& player, int64_t score) {
  // Guards lastSeq_ as well as the connection, so numbers are handed out in the order the
  // transactions run.
  std::lock_guard lock(writerMutex_);
  Connection* c = writer_.get();
  // A post that fails has still used its number. The gap does not matter, since seq is just
  // compared, not counted.
  return c->transaction([&] { return c->upsertTotal(player, score, ++lastSeq_); });
}

LevelPostResult SqliteStorage::postLevel(const Profile& player, int level, int64_t score, bool proved) {
  std::lock_guard lock(writerMutex_);
  Connection* c = writer_.get();
  // One number covers the whole post: a new player's total, the level best and the proved best all
  // carry it.
  return c->transaction([&] { return c->upsertLevel(player, level, score, ++lastSeq_, proved); });
}

// Puts many posts into one transaction, so they share one commit and its sync. A StorageError
// inside one item is noted on that item and the rest go on; any other exception, or a failing
// COMMIT, undoes the whole group and reaches the caller, who then gets no outcomes. Of three posts
// whose second fails, the first and third are stored and out[1].error is set.
std::vector<PostOutcome> SqliteStorage::postGroup(const std::vector<PostOp>& posts, std::vector<GroupWrite>* writes) {
  std::lock_guard lock(writerMutex_);
  Connection* c = writer_.get();
  return c->transaction([&] {
    // The extra writes are optional and run before the posts, in the same transaction.
    if (writes != nullptr) {
      for (GroupWrite& w : *writes) {
        Use(c->savepoint)->run();
        try {
          // Works on the writer's raw handle inside the open savepoint, so it must not begin,
          // commit or roll back the transaction itself.
          w.apply(c->db);
        } catch (const StorageError& e) {
          w.error = e.what();
          // Undoes this write but leaves the savepoint open, which is why the release below runs
          // on both paths.
          Use(c->rollbackTo)->run();
        }
        Use(c->release)->run();
      }
    }
    // One outcome for each post, at the same index.
    std::vector<PostOutcome> out(posts.size());
    for (size_t i = 0; i < posts.size(); ++i) {
      const PostOp& op = posts[i];
      // Each post in a savepoint of its own, so one that fails leaves the others of its group.
      Use(c->savepoint)->run();
      try {
        // A level above 0 marks a level score; otherwise the score is a total.
        if (op.level > 0)
          out[i].result = c->upsertLevel(op.player, op.level, op.score, ++lastSeq_, op.proved);
        else
          out[i].result.total = c->upsertTotal(op.player, op.score, ++lastSeq_);
      } catch (const StorageError& e) {
        out[i].error = e.what();
        Use(c->rollbackTo)->run();
      }
      Use(c->release)->run();
    }
    return out;
  });
}

std::vector<PlayerRow> SqliteStorage::worldTop(int limit) {
  auto c = lease();
  // Declared after the lease, so it is destroyed first: the statement is reset before the
  // connection can go to another thread. The other reads keep the same order.
  Use s(c->worldTop);
  // Goes straight into LIMIT, where SQLite takes a negative number as no limit.
  s->bind(1, limit);
  std::vector<PlayerRow> rows;
  while (s->step()) rows.push_back(readPlayer(s.stmt));
  return rows;
}

std::vector<PlayerRow> SqliteStorage::worldTopProved(int limit) {
  auto c = lease();
  Use s(c->worldTopProved);
  s->bind(1, limit);
  std::vector<PlayerRow> rows;
  while (s->step()) rows.push_back(readPlayer(s.stmt));
  return rows;
}

// Rows come back in rank order, not in the order of ids, and ids without a player are left out.
std::vector<PlayerRow> SqliteStorage::players(const std::vector<std::string>& ids, int limit) {
  auto c = lease();
  Use s(c->friends);
  s->bind(1, nlohmann::json(ids).dump()).bind(2, limit);
  std::vector<PlayerRow> rows;
  while (s->step()) rows.push_back(readPlayer(s.stmt));
  return rows;
}

std::optional<PlayerRow> SqliteStorage::player(const std::string& id) {
  auto c = lease();
  Use s(c->player);
  s->bind(1, id);
  // No row means the id is unknown, which is not an error.
  if (!s->step()) return std::nullopt;
  return readPlayer(s.stmt);
}

// Sorted by level; a player without level scores, or an unknown id, gives an empty list.
std::vector<LevelBest> SqliteStorage::levelBests(const std::string& id) {
  auto c = lease();
  Use s(c->levelBests);
  s->bind(1, id);
  std::vector<LevelBest> rows;
  while (s->step()) rows.push_back(LevelBest{static_cast<int>(s->integer(0)), s->integer(1)});
  return rows;
}

std::vector<LevelRow> SqliteStorage::levelTop(int level, int limit) {
  auto c = lease();
  Use s(c->levelTop);
  s->bind(1, level).bind(2, limit);
  std::vector<LevelRow> rows;
  while (s->step()) rows.push_back(LevelRow{s->text(0), s->text(1), s->text(2), s->integer(3), s->integer(4) != 0});
  return rows;
}

// Ranks by the proved scores alone, so a player may show a lower score here than in levelTop(),
// and each row is marked proved without a column being read for it.
std::vector<LevelRow> SqliteStorage::levelTopProved(int level, int limit) {
  auto c = lease();
  Use s(c->levelTopProved);
  s->bind(1, level).bind(2, limit);
  std::vector<LevelRow> rows;
  while (s->step()) rows.push_back(LevelRow{s->text(0), s->text(1), s->text(2), s->integer(3), true});
  return rows;
}

// Visits the totals in no promised order, all from one snapshot. The connection and the read stay
// open while visit runs, so a slow visitor holds back the checkpointer.
void SqliteStorage::forEachTotal(const std::function<void(ScoreKey)>& visit) {
  auto c = lease();
  Use s(c->allTotals);
  while (s->step()) visit(ScoreKey{s->integer(0), s->integer(1)});
}

// Tests the path the posts take, lock, transaction and commit included, and throws when the store
// cannot write. The padding of 16,384 bytes fills about 16 pages of 1,024 bytes.
void SqliteStorage::probeWrite() {
  std::lock_guard lock(writerMutex_);
  Connection* c = writer_.get();
  c->transaction([&] {
    Use(c->probe)->bind(1, unixNow()).run();
    // transaction() stores what the function returns, so it needs a value, though nobody reads
    // this one.
    return 0;
  });
}

// The row passed to visit is a temporary, so a visitor that wants to keep it must copy it.
void SqliteStorage::forEachRow(const std::function<void(const PlayerRow&)>& visit) {
  auto c = lease();
  Use s(c->allPlayers);
  while (s->step()) visit(readPlayer(s.stmt));
}

// Shows that a connection can run a statement. SELECT 1 reads no table and writes nothing, so a
// full disk goes unnoticed here; probeWrite() is the test for that.
bool SqliteStorage::healthy() {
  try {
    auto c = lease();
    Use s(c->ping);
    return s->step();
  } catch (const StorageError&) {
    return false;
  }
}

}  // namespace tc::server
