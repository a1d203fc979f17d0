// Seeds a SQLite store with a million players and 100 levels of scores, then
// drives each endpoint of an in-process server with wrk over loopback at 64
// connections and prints requests per second and latency percentiles.
//
//   tc_server_load_bench [--players N] [--per-level N] [--duration SECONDS] [--connections N]
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/score_token.h"
#include "server/server.h"
#include "server/sqlite_storage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int players = 1000000;
  int perLevel = 20000;
  int levels = 100;
  int duration = 10;
  int connections = 64;
};

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

struct Seeded {
  std::string firstId, middleId;  // ranked 1st and players/2-th
};

// Writes straight into the server's tables: going through HTTP would take
// longer than the measurement itself.
Seeded seed(const std::string& path, const Options& opt) {
  { tc::server::SqliteStorage schema(path, 1); }
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* player = nullptr;
  check(sqlite3_prepare_v2(
            db, "INSERT INTO players (id, name, avatar, score, seq, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 0)", -1,
            &player, nullptr),
        db, "prepare");
  std::mt19937_64 rng(42);
  std::vector<std::pair<int64_t, int>> order;  // (score, index); seq = index + 1
  order.reserve(static_cast<size_t>(opt.players));
  int64_t seq = 0;
  for (int i = 0; i < opt.players; ++i) {
    std::string id = std::string("p") + std::to_string(i);
    std::string name = "Player " + std::to_string(i);
    std::string avatar = "https://pics.example/avatars/" + id + ".png";
    int64_t score = static_cast<int64_t>(rng() % 5000000);
    sqlite3_bind_text(player, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(player, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(player, 3, avatar.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(player, 4, score);
    sqlite3_bind_int64(player, 5, ++seq);
    check(sqlite3_step(player), db, "insert player");
    sqlite3_reset(player);
    order.emplace_back(score, i);
  }
  sqlite3_finalize(player);

  sqlite3_stmt* level = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT OR IGNORE INTO level_scores (level, player_id, score, seq) VALUES (?1, ?2, ?3, ?4)",
                           -1, &level, nullptr),
        db, "prepare");
  for (int lv = 1; lv <= opt.levels; ++lv) {
    for (int n = 0; n < opt.perLevel; ++n) {
      std::string id = std::string("p") + std::to_string(rng() % static_cast<uint64_t>(opt.players));
      sqlite3_bind_int(level, 1, lv);
      sqlite3_bind_text(level, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(level, 3, static_cast<int64_t>(rng() % 100000));
      sqlite3_bind_int64(level, 4, ++seq);
      check(sqlite3_step(level), db, "insert level score");
      sqlite3_reset(level);
    }
  }
  sqlite3_finalize(level);
  check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);

  auto better = [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  Seeded out;
  auto mid = order.begin() + static_cast<long>(order.size() / 2 - 1);
  std::nth_element(order.begin(), mid, order.end(), better);
  out.middleId = std::string("p") + std::to_string(mid->second);
  out.firstId = std::string("p") + std::to_string(std::min_element(order.begin(), order.end(), better)->second);
  return out;
}

std::string luaString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string luaHeader() {
  return "wrk.method = \"POST\"\n"
         "wrk.headers[\"Content-Type\"] = \"application/x-www-form-urlencoded\"\n"
         "math.randomseed(7)\n";
}

// A script that posts a random one of the given bodies to path.
std::string luaPool(const std::string& path, const std::vector<std::string>& bodies) {
  std::string s = luaHeader() + "local bodies = {\n";
  for (const auto& b : bodies) s += "  " + luaString(b) + ",\n";
  s += "}\nrequest = function()\n  return wrk.format(nil, " + luaString(path) +
       ", nil, bodies[math.random(1, #bodies)])\nend\n";
  return s;
}

struct Scenario {
  std::string name;
  std::string script;
};

struct Result {
  double rps = 0;
  double p50 = 0, p75 = 0, p90 = 0, p99 = 0;
  long errors = 0;
  bool ok = false;
  std::string raw;
};

double toMs(const std::string& number, const std::string& unit) {
  double v = std::stod(number);
  if (unit == "us") return v / 1000;
  if (unit == "s") return v * 1000;
  if (unit == "m") return v * 60000;
  return v;
}

Result runWrk(const std::string& scriptPath, uint16_t port, const Options& opt) {
  std::string cmd = "wrk -t4 -c" + std::to_string(opt.connections) + " -d" + std::to_string(opt.duration) +
                    "s --timeout 5s --latency -s '" + scriptPath + "' http://127.0.0.1:" + std::to_string(port) +
                    "/ 2>&1";
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.raw += buf;
  int status = ::pclose(p);
  std::smatch m;
  if (std::regex_search(r.raw, m, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) r.rps = std::stod(m[1]);
  const std::pair<const char*, double*> pct[] = {{"50", &r.p50}, {"75", &r.p75}, {"90", &r.p90}, {"99", &r.p99}};
  for (auto [label, out] : pct) {
    if (std::regex_search(r.raw, m, std::regex(std::string("\\s") + label + R"(%\s+([0-9.]+)(us|ms|s|m)\b)")))
      *out = toMs(m[1], m[2]);
  }
  if (std::regex_search(r.raw, m, std::regex(R"(Non-2xx or 3xx responses:\s+(\d+))"))) r.errors += std::stol(m[1]);
  if (std::regex_search(r.raw, m,
                        std::regex(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))")))
    r.errors += std::stol(m[1]) + std::stol(m[2]) + std::stol(m[3]) + std::stol(m[4]);
  r.ok = status == 0 && r.rps > 0;
  return r;
}

long maxRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    int v = std::atoi(argv[i + 1]);
    if (a == "--players")
      opt.players = std::max(1000, v);
    else if (a == "--per-level")
      opt.perLevel = std::max(1, v);
    else if (a == "--duration")
      opt.duration = std::clamp(v, 1, 120);
    else if (a == "--connections")
      opt.connections = std::clamp(v, 1, 1000);
    else {
      std::fprintf(stderr, "usage: %s [--players N] [--per-level N] [--duration S] [--connections N]\n", argv[0]);
      return 2;
    }
  }
  if (std::system("wrk --version >/dev/null 2>&1") == -1 || std::system("command -v wrk >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "wrk is not installed (Debian package wrk)\n");
    return 1;
  }

  char tmpl[] = "/tmp/tc-server-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  fs::path dir = tmpl;
  std::string db = (dir / "board.db").string();
  int code = 0;
  try {
    std::printf("seeding %d players and %d levels x %d scores ...\n", opt.players, opt.levels, opt.perLevel);
    std::fflush(stdout);
    auto t0 = Clock::now();
    Seeded seeded = seed(db, opt);
    std::printf("seeded in %.1f s (%.0f MB on disk)\n", secondsSince(t0), static_cast<double>(fs::file_size(db)) / 1e6);

    FILE* logFile = std::fopen((dir / "requests.log").c_str(), "w");
    tc::server::ServerConfig cfg;
    cfg.port = 0;
    cfg.db = db;
    cfg.leaderboard.postsPerMinute = 0;  // one address drives all the load
    cfg.logSink = [logFile](std::string_view line) { std::fwrite(line.data(), 1, line.size(), logFile); };
    auto t1 = Clock::now();
    tc::server::Server server(cfg);
    server.start();
    std::printf("server started in %.1f s (rank index of %d players loaded); max RSS %ld MB\n", secondsSince(t1),
                opt.players, maxRssMb());

    std::mt19937 rng(3);
    auto randomId = [&] {
      std::string id(1, 'p');
      id += std::to_string(rng() % static_cast<unsigned>(opt.players));
      return id;
    };
    const int64_t k = 638700000000000000;
    std::vector<std::string> friends, totals, levels;
    for (int i = 0; i < 500; ++i) {
      std::string list = randomId();
      for (int f = 0; f < 50; ++f) list.append(",").append(randomId());
      friends.push_back("table=user&limit=50&fb_list=" + list);
    }
    for (int i = 0; i < 2000; ++i) {
      std::string id = randomId();
      std::string token = tc::server::encodeScoreToken(static_cast<int64_t>(rng() % 6000000), k);
      std::string esc;
      for (char c : token) esc += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
      totals.push_back("table=user&avatar=https%3A%2F%2Fpics.example%2Favatars%2F" + id + ".png&facebookID=" + id +
                       "&score=" + esc + "&k=" + std::to_string(k) + "&name=Player&email=a%40b.example&idDevice=d" +
                       id);
      std::string ltoken = tc::server::encodeScoreToken(static_cast<int64_t>(rng() % 120000), k);
      esc.clear();
      for (char c : ltoken) esc += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
      levels.push_back("table=hightscorelevel&facebookID=" + id + "&avatar=https%3A%2F%2Fpics.example%2Favatars%2F" +
                       id + ".png&name=Player&score=" + esc + "&k=" + std::to_string(k) +
                       "&level=" + std::to_string(1 + rng() % 100));
    }
    std::string randomPlayer = luaHeader() + "local n = " + std::to_string(opt.players) +
                               "\nrequest = function()\n  return wrk.format(nil, \"/%s\", nil, "
                               "\"table=user&facebookID=p\" .. math.random(0, n - 1))\nend\n";
    auto forPath = [&](const char* path) {
      std::string s = randomPlayer;
      s.replace(s.find("%s"), 2, path);
      return s;
    };

    std::vector<Scenario> scenarios = {
        {"world top 100 (GetDataWorld)", luaPool("/GetDataWorld.php", {"table=user&limit=100"})},
        {"my rank, random player (GetMyRank)", forPath("GetMyRank.php")},
        {"my rank, 1st player", luaPool("/GetMyRank.php", {"table=user&facebookID=" + seeded.firstId})},
        {"my rank, " + std::to_string(opt.players / 2) + "th player",
         luaPool("/GetMyRank.php", {"table=user&facebookID=" + seeded.middleId})},
        {"level top list (GetLevelTopScore)",
         [&] {
           std::vector<std::string> b;
           for (int lv = 1; lv <= 100; ++lv) b.push_back("table=hightscorelevel&level=" + std::to_string(lv));
           return luaPool("/GetLevelTopScore.php", b);
         }()},
        {"friends list, 51 ids (GetDataFriend)", luaPool("/GetDataFriend.php", friends)},
        {"own record (GetLoadData)", forPath("GetLoadData.php")},
        {"post total (PostData)", luaPool("/PostData.php", totals)},
        {"post level score (PostLevelScore)", luaPool("/PostLevelScore.php", levels)},
    };

    std::printf("\nwrk, 4 threads, %d connections, %d s per endpoint, loopback\n\n", opt.connections, opt.duration);
    std::printf("%-40s %10s %9s %9s %9s %9s %7s\n", "endpoint", "req/s", "p50 ms", "p75 ms", "p90 ms", "p99 ms",
                "errors");
    for (size_t i = 0; i < scenarios.size(); ++i) {
      fs::path script = dir / ("s" + std::to_string(i) + ".lua");
      std::ofstream(script) << scenarios[i].script;
      Result r = runWrk(script.string(), server.port(), opt);
      if (!r.ok) {
        std::printf("%-40s wrk failed:\n%s\n", scenarios[i].name.c_str(), r.raw.c_str());
        code = 1;
        continue;
      }
      std::printf("%-40s %10.0f %9.2f %9.2f %9.2f %9.2f %7ld\n", scenarios[i].name.c_str(), r.rps, r.p50, r.p75, r.p90,
                  r.p99, r.errors);
      std::fflush(stdout);
    }
    std::printf("\nmax RSS %ld MB\n", maxRssMb());
    server.stop();
    std::fclose(logFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    code = 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return code;
}
