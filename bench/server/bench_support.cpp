/*
 * Fills a SQLite or PostgreSQL store with a repeatable board, builds the Lua scripts and form
 * bodies that wrk sends, runs wrk and turns its printed report into numbers. One generator hands
 * out the rows through callbacks, so both stores receive the same data while each writes it in its
 * own way. The request builders draw ids from p0 to p(players - 1), the same names the generator
 * gives, so they need the player count used for seeding. Seeding throws on failure, while a failed
 * wrk run comes back as a result whose ok is false.
 */
#include "bench_support.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <regex>
#include <stdexcept>
#include <unordered_set>

#include "server/postgres_storage.h"
#include "server/score_token.h"
#include "server/sqlite_storage.h"

namespace tc::bench {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

namespace {

struct PlayerSeed {
  std::string id, name, avatar;
  int64_t score, seq;
};
struct LevelSeed {
  int level;
  std::string id;
  int64_t score, seq;
};

// The one board both stores get: the same players, scores and order.
Seeded generate(const SeedOptions& opt, const std::function<void(const PlayerSeed&)>& player,
                const std::function<void(const LevelSeed&)>& level) {
  // The fixed seed and plain modulo make the rows repeat from run to run; the standard fixes this
  // engine's sequence, but not that of its distributions. Adding or reordering a draw changes all
  // rows after it.
  std::mt19937_64 rng(42);
  std::vector<std::pair<int64_t, int>> order;  // (score, index); seq = index + 1
  order.reserve(static_cast<size_t>(opt.players));
  int64_t seq = 0;
  for (int i = 0; i < opt.players; ++i) {
    std::string id = std::string("p") + std::to_string(i);
    int64_t score = static_cast<int64_t>(rng() % 5000000);
    player(PlayerSeed{id, "Player " + std::to_string(i), "https://pics.example/avatars/" + id + ".png", score, ++seq});
    order.emplace_back(score, i);
  }
  for (int lv = 1; lv <= opt.levels; ++lv) {
    std::unordered_set<uint64_t> seen;
    for (int n = 0; n < opt.perLevel; ++n) {
      uint64_t who = rng() % static_cast<uint64_t>(opt.players);
      int64_t score = static_cast<int64_t>(rng() % 100000);
      ++seq;
      // A player drawn twice for a level keeps the first score, so a level can end up with fewer
      // than perLevel rows. seq has already moved on by then, which leaves gaps but keeps it
      // rising.
      if (seen.insert(who).second) level(LevelSeed{lv, "p" + std::to_string(who), score, seq});
    }
  }
  // Higher score first; on equal scores the lower index, which is also the lower seq, ranks
  // better.
  auto better = [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  Seeded out;
  // Zero-based position of the players/2-th place: 1000 players give index 499, the 500th. This
  // needs at least two players. nth_element puts the right entry there without sorting the whole
  // list.
  auto mid = order.begin() + static_cast<long>(order.size() / 2 - 1);
  std::nth_element(order.begin(), mid, order.end(), better);
  out.middleId = std::string("p") + std::to_string(mid->second);
  // Under this order the smallest element is the best ranked. The shuffling done by nth_element
  // does no harm, as each pair carries its own index.
  out.firstId = std::string("p") + std::to_string(std::min_element(order.begin(), order.end(), better)->second);
  return out;
}

// SQLITE_DONE and SQLITE_ROW are what a successful step returns, so they pass beside SQLITE_OK.
// The message is read from the connection at once, before another call can replace it.
void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Brings wrk's units to milliseconds: 250 us gives 0.25, 1.5 s gives 1500 and 2 m gives 120000. A
// number in ms falls through unchanged.
double toMs(const std::string& number, const std::string& unit) {
  double v = std::stod(number);
  if (unit == "us") return v / 1000;
  if (unit == "s") return v * 1000;
  if (unit == "m") return v * 60000;
  return v;
}

// Escapes just the quote and the backslash, so the text must hold no line break: a Lua string in
// quotes can not run over one.
std::string luaString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void pgExec(PGconn* c, const char* sql) {
  PGresult* r = PQexec(c, sql);
  // The status is taken out before PQclear frees the result; the error text belongs to the
  // connection and can still be read afterwards.
  auto status = PQresultStatus(r);
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error(std::string(sql) + ": " + PQerrorMessage(c));
}

// COPY FROM STDIN in text format; values hold no tab, line feed or backslash.
class PgCopy {
 public:
  // On success the connection is in copy mode and takes no other command until finish() has run.
  // Two of these can therefore not be open on one connection at once.
  PgCopy(PGconn* c, const char* sql) : c_(c) {
    PGresult* r = PQexec(c, sql);
    bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ok) throw std::runtime_error(std::string(sql) + ": " + PQerrorMessage(c));
  }
  void row(const std::string& line) {
    buffer_ += line;
    // Rows are gathered and sent in pieces of a little over 1 MiB rather than one call each;
    // finish() sends what is left.
    if (buffer_.size() > (1 << 20)) flush();
  }
  void finish() {
    flush();
    if (PQputCopyEnd(c_, nullptr) != 1) throw std::runtime_error("COPY end failed");
    // The server reports on the whole COPY only here, so a bad row shows up now and not in row().
    // The verdict is kept while the remaining results are read up to null, which libpq needs
    // before the connection takes another command.
    PGresult* r = PQgetResult(c_);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(c_)) != nullptr) PQclear(r);
    if (!ok) throw std::runtime_error(std::string("COPY failed: ") + PQerrorMessage(c_));
  }

 private:
  void flush() {
    if (!buffer_.empty() && PQputCopyData(c_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
      throw std::runtime_error("COPY data failed");
    buffer_.clear();
  }
  PGconn* c_;
  std::string buffer_;
};

}  // namespace

// The storage object in the inner block creates the tables and is destroyed before the plain
// connection opens the same file. The inserts below name the columns, so they must agree with that
// schema.
Seeded seedSqlite(const std::string& path, const SeedOptions& opt) {
  { tc::server::SqliteStorage schema(path, 1); }
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  // One transaction around all rows and no waiting for the disk: a commit for each row would make
  // seeding far slower. The price is that a crash of the machine midway can spoil the file.
  check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* player = nullptr;
  sqlite3_stmt* level = nullptr;
  check(sqlite3_prepare_v2(
            db, "INSERT INTO players (id, name, avatar, score, seq, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 0)", -1,
            &player, nullptr),
        db, "prepare");
  check(sqlite3_prepare_v2(db, "INSERT INTO level_scores (level, player_id, score, seq) VALUES (?1, ?2, ?3, ?4)", -1,
                           &level, nullptr),
        db, "prepare");
  Seeded out = generate(
      opt,
      [&](const PlayerSeed& p) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long
        // the seed's strings live.
        sqlite3_bind_text(player, 1, p.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(player, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(player, 3, p.avatar.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(player, 4, p.score);
        sqlite3_bind_int64(player, 5, p.seq);
        check(sqlite3_step(player), db, "insert player");
        // A stepped statement has to be reset before it takes new values. The old bindings survive
        // a reset, but each of them is overwritten for the next row.
        sqlite3_reset(player);
      },
      [&](const LevelSeed& l) {
        sqlite3_bind_int(level, 1, l.level);
        sqlite3_bind_text(level, 2, l.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(level, 3, l.score);
        sqlite3_bind_int64(level, 4, l.seq);
        check(sqlite3_step(level), db, "insert level score");
        sqlite3_reset(level);
      });
  sqlite3_finalize(player);
  sqlite3_finalize(level);
  // The checkpoint moves the write-ahead log into the database file and empties the log, so the
  // size of that file covers the seeded rows and the server does not start on a long log.
  check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
  return out;
}

Seeded seedPostgres(const std::string& url, const SeedOptions& opt) {
  { tc::server::PostgresStorage schema(url, 1); }
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(c));
  Seeded out;
  try {
    PgCopy players(c, "COPY players (id, name, avatar, score, seq, updated_at) FROM STDIN");
    // generate() yields players and level scores in one pass, but the connection can run one COPY
    // at a time. The level rows wait in memory until the players' COPY is finished.
    std::vector<std::string> levelRows;
    out = generate(
        opt,
        [&](const PlayerSeed& p) {
          players.row(p.id + "\t" + p.name + "\t" + p.avatar + "\t" + std::to_string(p.score) + "\t" +
                      std::to_string(p.seq) + "\t0\n");
        },
        [&](const LevelSeed& l) {
          levelRows.push_back(std::to_string(l.level) + "\t" + l.id + "\t" + std::to_string(l.score) + "\t" +
                              std::to_string(l.seq) + "\n");
        });
    players.finish();
    PgCopy levels(c, "COPY level_scores (level, player_id, score, seq) FROM STDIN");
    for (const auto& row : levelRows) levels.row(row);
    levels.finish();
    // Gives the planner statistics for the new rows; the checkpoint after it writes the changed
    // pages out now instead of during a measurement.
    pgExec(c, "ANALYZE");
    pgExec(c, "CHECKPOINT");
  } catch (...) {
    // The exception already holds its own copy of the error text, so the connection can be closed
    // before it is thrown on.
    PQfinish(c);
    throw;
  }
  PQfinish(c);
  return out;
}

std::string luaHeader() {
  return "wrk.method = \"POST\"\n"
         "wrk.headers[\"Content-Type\"] = \"application/x-www-form-urlencoded\"\n"
         "math.randomseed(7)\n";
}

// The whole pool is written into the script as a Lua table and each request picks one entry, from
// 1 to #bodies as Lua counts. bodies must not be empty, since math.random(1, 0) is an error.
std::string luaPool(const std::string& path, const std::vector<std::string>& bodies) {
  std::string s = luaHeader() + "local bodies = {\n";
  for (const auto& b : bodies) s += "  " + luaString(b) + ",\n";
  s += "}\nrequest = function()\n  return wrk.format(nil, " + luaString(path) +
       ", nil, bodies[math.random(1, #bodies)])\nend\n";
  return s;
}

// endpoint comes without its leading slash, which is added here, whereas luaPool takes the path
// with it. The id is drawn inside wrk, so the script stays short for any number of players.
std::string luaRandomPlayer(const std::string& endpoint, int players) {
  return luaHeader() + "local n = " + std::to_string(players) + "\nrequest = function()\n  return wrk.format(nil, \"/" +
         endpoint + "\", nil, \"table=user&facebookID=p\" .. math.random(0, n - 1))\nend\n";
}

std::vector<std::string> friendLists(int players, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> bodies;
  for (int i = 0; i < 500; ++i) {
    std::string list;
    for (int f = 0; f < 51; ++f) {
      if (f > 0) list += ',';
      // Drawn independently, so a list may name the same player more than once.
      list += "p" + std::to_string(rng() % static_cast<unsigned>(players));
    }
    bodies.push_back("table=user&limit=50&fb_list=" + list);
  }
  return bodies;
}

std::vector<std::string> totalPosts(int players, unsigned seed) {
  std::mt19937 rng(seed);
  const int64_t k = 638700000000000000;
  std::vector<std::string> bodies;
  for (int i = 0; i < 2000; ++i) {
    std::string id = "p" + std::to_string(rng() % static_cast<unsigned>(players));
    std::string token = tc::server::encodeScoreToken(static_cast<int64_t>(rng() % 6000000), k);
    std::string esc;
    // Base64 uses three characters that mean something else in a form body; a bare + would be read
    // as a space. The token ab+/ goes out as ab%2B%2F.
    for (char c : token) esc += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    // k is sent beside the token because the token was encoded with it; the two must agree.
    bodies.push_back("table=user&avatar=https%3A%2F%2Fpics.example%2Favatars%2F" + id + ".png&facebookID=" + id +
                     "&score=" + esc + "&k=" + std::to_string(k) + "&name=Player&email=a%40b.example&idDevice=d" + id);
  }
  return bodies;
}

WrkResult runWrk(const WrkRun& run) {
  // The script's path stands in single quotes in a shell command, so it must hold none itself.
  // Error output is joined to the report, which leaves the reason for a failed run in raw.
  std::string cmd = "wrk -t" + std::to_string(run.threads) + " -c" + std::to_string(run.connections) + " -d" +
                    std::to_string(run.durationSeconds) + "s --timeout 5s --latency -s '" + run.script +
                    "' http://127.0.0.1:" + std::to_string(run.port) + "/ 2>&1";
  WrkResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.raw += buf;
  // Waits for wrk to exit and gives its status, which is checked at the end together with the
  // rate.
  int status = ::pclose(p);
  std::smatch m;
  if (std::regex_search(r.raw, m, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) r.rps = std::stod(m[1]);
  // Each label is looked up in the latency table of the report: a line with 99% and 12.50ms sets
  // p99 to 12.5. A percentile that is not found stays 0.
  const std::pair<const char*, double*> pct[] = {{"50", &r.p50}, {"75", &r.p75}, {"90", &r.p90}, {"99", &r.p99}};
  for (auto [label, out] : pct) {
    if (std::regex_search(r.raw, m, std::regex(std::string("\\s") + label + R"(%\s+([0-9.]+)(us|ms|s|m)\b)")))
      *out = toMs(m[1], m[2]);
  }
  // wrk prints this line and the socket one just when there is something to count, so no match
  // means no errors of that kind.
  if (std::regex_search(r.raw, m, std::regex(R"(Non-2xx or 3xx responses:\s+(\d+))"))) r.errors += std::stol(m[1]);
  if (std::regex_search(r.raw, m,
                        std::regex(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))")))
    r.errors += std::stol(m[1]) + std::stol(m[2]) + std::stol(m[3]) + std::stol(m[4]);
  // Failed responses do not clear ok, they are counted in errors; a caller that cares has to look
  // at both.
  r.ok = status == 0 && r.rps > 0;
  return r;
}

// The async policy gives each run a thread of its own, so they overlap instead of starting when
// their result is asked for. Results are gathered in the order of runs, and one failed run makes
// the total not ok.
WrkResult runWrkTogether(const std::vector<WrkRun>& runs) {
  std::vector<std::future<WrkResult>> pending;
  for (const auto& run : runs) pending.push_back(std::async(std::launch::async, [run] { return runWrk(run); }));
  WrkResult total;
  total.ok = true;
  for (auto& f : pending) {
    WrkResult r = f.get();
    total.ok = total.ok && r.ok;
    total.rps += r.rps;
    total.errors += r.errors;
    total.p50 = std::max(total.p50, r.p50);
    total.p75 = std::max(total.p75, r.p75);
    total.p90 = std::max(total.p90, r.p90);
    total.p99 = std::max(total.p99, r.p99);
    total.raw += r.raw;
  }
  return total;
}

// Arguments are taken in twos, so a name without a value ends in the usage text. Numbers out of
// range are moved to the nearest end: with a range of 1 to 120, 500 becomes 120. Text that is no
// number reads as 0 and is then clamped. Pairs before a bad one have already been stored when
// false is returned.
bool readOptions(int argc, char** argv, const std::vector<IntOption>& options) {
  for (int i = 1; i < argc; i += 2) {
    auto known = std::find_if(options.begin(), options.end(),
                              [&](const IntOption& o) { return argv[i] == std::string(o.name); });
    if (known == options.end() || i + 1 >= argc) {
      std::string usage = std::string("usage: ") + argv[0];
      for (const auto& o : options) usage += std::string(" [") + o.name + " N]";
      std::fprintf(stderr, "%s\n", usage.c_str());
      return false;
    }
    *known->value = std::clamp(std::atoi(argv[i + 1]), known->min, known->max);
  }
  return true;
}

bool haveWrk() { return std::system("command -v wrk >/dev/null 2>&1") == 0; }

long maxRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux gives the peak in kilobytes; it is the highest value since the process began and does
  // not fall when memory is freed.
  return u.ru_maxrss / 1024;
}

}  // namespace tc::bench
