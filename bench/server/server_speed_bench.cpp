// The leaderboard server's figures beside a reference measured in the same run: the world
// top 100, a level's top list, a friends list and a player's rank against nginx answering the
// same POSTs with a file of the same size, total posts
// (each answered only after its commit), and the program's memory over a million players.
// Prints one markdown table line per figure:
//   | figure | measured | reference | ratio | goal | met? |
//
//   tc_server_speed_bench [--players N] [--duration SECONDS] [--connections N] [--header 0|1]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "tests/server/child_process.h"
#include "tests/server/test_http.h"
#include "tests/server/test_process.h"

namespace fs = std::filesystem;
using namespace tc::bench;
using tc::server::test::ChildOptions;
using tc::server::test::ChildProcess;
using tc::server::test::ServerProcess;

namespace {

struct Options {
  int players = 1000000;
  int perLevel = 20000;
  int duration = 5;
  int connections = 64;
  int header = 1;  // 0: the table's lines only, for a script that prints its own header
};

// What docs/server.md allows a million players: the index, every player's name and avatar for
// the friends lists, the replies kept ready and the store connections' page caches.
constexpr double kDocumentedMb = 130;

std::string nginxBinary() {
  for (const char* path : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/local/nginx/sbin/nginx"})
    if (fs::exists(path)) return path;
  return "";
}

// nginx on a free loopback port serving `dir`, as many workers as cores, keep-alive on.
class Nginx {
 public:
  Nginx(const std::string& binary, const fs::path& dir) : dir_(dir) {
    port = tc::server::test::freePort();
    fs::create_directories(dir / "www");
    std::ofstream(dir / "nginx.conf") << "daemon off;\nmaster_process on;\nworker_processes auto;\nerror_log "
                                      << (dir / "error.log").string() << ";\npid " << (dir / "nginx.pid").string()
                                      << ";\nevents { worker_connections 1024; }\nhttp {\n"
                                      << "  access_log off;\n  keepalive_requests 1000000;\n"
                                      << "  client_body_temp_path " << (dir / "tmp").string() << ";\n"
                                      << "  server {\n    listen 127.0.0.1:" << port << ";\n    root "
                                      << (dir / "www").string()
                                      << ";\n    default_type text/plain;\n"
                                      // A static file refuses a POST with 405: answer it with the
                                      // file, so the reference answers the same method as we do.
                                      << "    error_page 405 =200 $uri;\n  }\n}\n";
    fs::create_directories(dir / "tmp");
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{binary, "-p", dir.string(), "-c", (dir / "nginx.conf").string()},
        ChildOptions{.stderrFile = (dir / "stderr.log").string()});
    for (int i = 0; i < 200; ++i) {
      try {
        std::ofstream(dir / "www" / "probe") << "ok";
        if (tc::server::test::get(port, "/probe").status == 200) return;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A master killed outright would leave its workers behind: ask it to stop, and wait.
    process_->signal(SIGQUIT);
    process_->wait();
    process_.reset();
    std::ifstream log(dir / "error.log");
    std::stringstream text;
    text << log.rdbuf();
    throw std::runtime_error("nginx did not start: " + text.str());
  }
  ~Nginx() {
    if (process_) {
      process_->signal(SIGQUIT);
      process_->wait();
    }
  }
  // A file of `bytes` bytes under /NAME.
  std::string serve(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "www" / name, std::ios::binary) << bytes;
    return "/" + name;
  }
  uint16_t port = 0;

 private:
  fs::path dir_;
  std::unique_ptr<ChildProcess> process_;
};

long statusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

std::string fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string rate(double rps) { return rps >= 10000 ? fmt("%.1fk req/s", rps / 1000) : fmt("%.0f req/s", rps); }

void row(const std::string& figure, const std::string& measured, const std::string& reference, const std::string& ratio,
         const std::string& goal, bool met) {
  std::printf("| %s | %s | %s | %s | %s | %s |\n", figure.c_str(), measured.c_str(), reference.c_str(), ratio.c_str(),
              goal.c_str(), met ? "yes" : "no");
  std::fflush(stdout);
}

// The disk's own pace in this run: 1 KB appends, each synced, for a second (a post alone would
// need one of these; in groups many posts share one).
double syncsPerSecond(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  std::string page(1024, 'x');
  long syncs = 0;
  auto t0 = Clock::now();
  while (secondsSince(t0) < 1.0) {
    if (::write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size()) || ::fdatasync(fd) != 0) break;
    ++syncs;
  }
  double took = secondsSince(t0);
  ::close(fd);
  fs::remove(file);
  return took > 0 ? static_cast<double>(syncs) / took : 0;
}

struct Started {
  ChildProcess* program = nullptr;
  uint16_t port = 0;
};

uint16_t portFrom(const std::string& listening) {
  if (listening.rfind("listening on ", 0) != 0) throw std::runtime_error("the server did not start");
  return static_cast<uint16_t>(std::stoi(listening.substr(listening.rfind(':') + 1)));
}

long requestCount(const std::string& wrkOutput) {
  auto at = wrkOutput.find(" requests in ");
  if (at == std::string::npos) return 0;
  size_t start = wrkOutput.find_last_not_of("0123456789", at - 1);
  return std::atol(wrkOutput.c_str() + (start == std::string::npos ? 0 : start + 1));
}

struct AccountSeed {
  std::string id, token, code;
};

// Accounts to loop over, made through the endpoint itself.
std::vector<AccountSeed> registerAccounts(uint16_t port, int n) {
  std::vector<AccountSeed> out;
  for (int i = 0; i < n; ++i) {
    auto r = tc::server::test::post(port, "/Register.php", "name=Looper" + std::to_string(i) + "&avatar=1");
    // Done:<id>:<token>:<code>
    std::vector<std::string> parts;
    for (size_t at = 0, next; at <= r.body.size(); at = next + 1) {
      next = r.body.find(':', at);
      if (next == std::string::npos) next = r.body.size();
      parts.push_back(r.body.substr(at, next - at));
    }
    if (r.status != 200 || parts.size() != 4) throw std::runtime_error("cannot register: " + r.body);
    out.push_back({parts[1], parts[2], parts[3]});
  }
  return out;
}

// Each request the next account endpoint in turn, for the next account: rename, add and remove a
// friend (the next account's code), the profile, the friends list and a new account.
std::string accountLoopScript(const std::vector<AccountSeed>& accounts) {
  std::string s = luaHeader() + "local accounts = {\n";
  for (const auto& a : accounts) s += "  {\"" + a.id + "\", \"" + a.token + "\", \"" + a.code + "\"},\n";
  s += R"lua(}
local n, step = #accounts, 0
request = function()
  step = step + 1
  local a = accounts[(step % n) + 1]
  local other = accounts[((step + 1) % n) + 1]
  local kind = step % 6
  if kind == 0 then
    return wrk.format(nil, "/Rename.php", nil, "token=" .. a[2] .. "&name=Looper" .. (step % 1000) .. "&avatar=" .. (step % 12))
  elseif kind == 1 then
    return wrk.format(nil, "/AddFriend.php", nil, "token=" .. a[2] .. "&code=" .. other[3])
  elseif kind == 2 then
    return wrk.format(nil, "/RemoveFriend.php", nil, "token=" .. a[2] .. "&code=" .. other[3])
  elseif kind == 3 then
    return wrk.format(nil, "/GetProfile.php", nil, "id=" .. a[1] .. "&token=" .. a[2])
  elseif kind == 4 then
    return wrk.format(nil, "/GetFriends.php", nil, "token=" .. a[2])
  end
  return wrk.format(nil, "/Register.php", nil, "name=New" .. step .. "&avatar=2")
end
)lua";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!readOptions(argc, argv,
                   {{"--players", &opt.players, 1000, 100000000},
                    {"--per-level", &opt.perLevel, 1, 10000000},
                    {"--duration", &opt.duration, 1, 120},
                    {"--connections", &opt.connections, 1, 1000},
                    {"--header", &opt.header, 0, 1}}))
    return 2;
  if (!haveWrk()) {
    std::fprintf(stderr, "wrk is not installed (scripts/install-deps.sh installs it)\n");
    return 1;
  }
  std::string nginx = nginxBinary();
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  int wrkThreads = static_cast<int>(std::min(4u, cores));

  char tmpl[] = "/tmp/tc-server-speed-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  fs::path dir = tmpl;
  // nginx's workers run as another user when it is started as root: they must read the files.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  std::string db = (dir / "board.db").string();
  int code = 0;
  try {
    std::fprintf(stderr, "seeding %d players and 100 levels x %d scores ...\n", opt.players, opt.perLevel);
    auto t0 = Clock::now();
    seedSqlite(db, SeedOptions{opt.players, opt.perLevel, 100});
    std::fprintf(stderr, "seeded in %.1f s; load average %s\n", secondsSince(t0), loadAverage().c_str());

    // The program as it runs in service: its own process, its request log on stderr (to a file).
    // TC_BENCH_SERVER names another build of the program (an older one, for figures before a change).
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", db, "--post-limit", "0"};
    const char* other = std::getenv("TC_BENCH_SERVER");
    // Our build: health checks on a listener of its own, and the account limits off, so the
    // accounts' run below does its store work on every request.
    const bool withAccounts = other == nullptr || *other == '\0';
    if (withAccounts)
      args.insert(args.end(), {"--metrics-listen", "127.0.0.1:0", "--register-limit", "0", "--account-limit", "0",
                               "--account-limit-per-account", "0", "--code-guess-limit", "0"});
    std::unique_ptr<ServerProcess> ours;
    std::unique_ptr<ChildProcess> theirs;
    Started server;
    if (other != nullptr && *other != '\0') {
      args.insert(args.begin(), other);
      theirs = std::make_unique<ChildProcess>(args, ChildOptions{.stderrFile = (dir / "server.log").string()});
      server = Started{theirs.get(), portFrom(theirs->readLine())};
    } else {
      ours = std::make_unique<ServerProcess>(args, (dir / "server.log").string());
      server = Started{&ours->program, ours->port};
    }
    uint16_t metricsPort = 0;
    if (withAccounts) {
      std::string line = server.program->readLine();  // "metrics on HOST:PORT"
      if (line.rfind("metrics on ", 0) != 0) throw std::runtime_error("no metrics listener: " + line);
      metricsPort = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
    }
    pid_t pid = server.program->pid();
    long loadedKb = statusKb(pid, "VmRSS:");

    std::unique_ptr<Nginx> reference;
    if (nginx.empty())
      std::fprintf(stderr, "nginx is not installed (scripts/install-deps.sh installs nginx-light): no reference\n");
    else
      reference = std::make_unique<Nginx>(nginx, dir / "nginx");

    long served = 0;  // requests wrk counted at our server
    auto run = [&](const std::string& name, const std::string& script, uint16_t port) {
      fs::path file = dir / (name + ".lua");
      std::ofstream(file) << script;
      WrkResult r = runWrk(WrkRun{file.string(), port, wrkThreads, opt.connections, opt.duration});
      if (port == server.port) served += requestCount(r.raw);
      if (!r.ok || r.errors > 0) {
        std::fprintf(stderr, "%s: wrk failed or saw errors:\n%s\n", name.c_str(), r.raw.c_str());
        code = 1;
      }
      return r;
    };
    std::fprintf(stderr, "wrk: %d threads, %d connections, %d s a run; %u cores; load average %s\n", wrkThreads,
                 opt.connections, opt.duration, cores, loadAverage().c_str());
    if (opt.header) std::printf("| figure | measured | reference | ratio | goal | met? |\n|---|---|---|---|---|---|\n");

    // A list, and nginx answering the same POSTs (same bodies, same pool) with a file of the
    // same size; the runs take turns, ours then nginx's, and the machine's load is shown.
    auto versus = [&](const std::string& figure, const std::string& path, const std::string& body,
                      const std::vector<std::string>& bodies, double goal) {
      auto sample = tc::server::test::post(server.port, path, body);
      const std::string goalText = fmt("≥ %.1f× nginx POST", goal);
      const std::string load = loadAverage();
      WrkResult ours = run(figure, luaPool(path, bodies), server.port);
      const std::string named = figure + " (load " + load.substr(0, load.find(' ')) + ")";
      if (!reference) {
        row(named, rate(ours.rps), "nginx not installed", "—", goalText, false);
        return;
      }
      std::string file = reference->serve("same-size", sample.body);
      WrkResult theirs = run(figure + " nginx", luaPool(file, bodies), reference->port);
      double ratio = theirs.rps > 0 ? ours.rps / theirs.rps : 0;
      row(named, rate(ours.rps) + fmt(", p99 %.1f ms", ours.p99),
          "nginx POST, a " + std::to_string(sample.body.size()) + " B file: " + rate(theirs.rps), fmt("%.2f×", ratio),
          goalText, ratio >= goal);
    };
    versus("world top 100", "/GetDataWorld.php", "table=user&limit=100", {"table=user&limit=100"}, 0.8);
    std::vector<std::string> levels;
    for (int lv = 1; lv <= 100; ++lv) levels.push_back("table=hightscorelevel&level=" + std::to_string(lv));
    versus("level top list", "/GetLevelTopScore.php", levels.front(), levels, 0.8);
    std::vector<std::string> friends = friendLists(opt.players, 5);
    versus("friends list, 51 ids", "/GetDataFriend.php", friends.front(), friends, 0.5);
    std::vector<std::string> players;
    for (int i = 0; i < 1000; ++i)
      players.push_back("table=user&facebookID=p" + std::to_string((static_cast<long>(i) * 7919) % opt.players));
    versus("my rank", "/GetMyRank.php", players.front(), players, 0.5);

    WrkResult posts = run("posts", luaPool("/PostData.php", totalPosts(opt.players, 4)), server.port);
    double syncs = syncsPerSecond(dir / "sync-probe");
    row("posts (total, \"Done\" after commit)", rate(posts.rps) + fmt(", p99 %.1f ms", posts.p99),
        fmt("the disk: %.0f synced 1 KB writes/s", syncs),
        syncs > 0 ? fmt("%.1f posts a sync", posts.rps / syncs) : "—", "≥ 20k req/s, p99 ≤ 20 ms",
        posts.rps >= 20000 && posts.p99 <= 20);

    if (withAccounts) {
      // The posts again, while 16 clients loop every account endpoint, and a health check on the
      // metrics listener every 20 ms throughout. Posts are bound by the disk's syncs, whose pace
      // moves by a factor of two within seconds on a shared machine: so posts alone and posts with
      // the accounts' clients take turns, four rounds of short runs, and the totals are compared.
      fs::path accountFile = dir / "accounts.lua";
      std::ofstream(accountFile) << accountLoopScript(registerAccounts(server.port, 16));
      fs::path postFile = dir / "posts-again.lua";
      std::ofstream(postFile) << luaPool("/PostData.php", totalPosts(opt.players, 6));
      std::atomic<bool> checking{true};
      long checks = 0, notOk = 0;
      double slowestMs = 0;
      std::thread health([&] {
        while (checking) {
          auto t0 = Clock::now();
          unsigned status = 0;
          try {
            status = tc::server::test::get(metricsPort, "/healthz").status;
          } catch (const std::exception&) {
          }
          slowestMs = std::max(slowestMs, secondsSince(t0) * 1000);
          ++checks;
          notOk += status != 200;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
      const int turn = std::max(2, opt.duration / 2);
      double aloneRps = 0, mixedRps = 0, accountRps = 0, aloneP99 = 0, mixedP99 = 0, accountP99 = 0;
      bool accountsOk = true;
      auto check = [&](const WrkResult& r, const char* what) {
        served += requestCount(r.raw);
        if (!r.ok || r.errors > 0) {
          std::fprintf(stderr, "%s: wrk failed or saw errors:\n%s\n", what, r.raw.c_str());
          code = 1;
          return false;
        }
        return true;
      };
      for (int round = 0; round < 4; ++round) {
        WrkResult alone = runWrk(WrkRun{postFile.string(), server.port, wrkThreads, opt.connections, turn});
        check(alone, "posts alone");
        auto accountRun = std::async(std::launch::async, [&] {
          return runWrk(WrkRun{accountFile.string(), server.port, 4, 16, turn});
        });
        WrkResult mixed = runWrk(WrkRun{postFile.string(), server.port, wrkThreads, opt.connections, turn});
        WrkResult accounts = accountRun.get();
        check(mixed, "posts with the accounts");
        accountsOk = check(accounts, "account requests") && accountsOk;
        aloneRps += alone.rps / 4;
        mixedRps += mixed.rps / 4;
        accountRps += accounts.rps / 4;
        aloneP99 = std::max(aloneP99, alone.p99);
        mixedP99 = std::max(mixedP99, mixed.p99);
        accountP99 = std::max(accountP99, accounts.p99);
      }
      checking = false;
      health.join();
      served += checks;
      double kept = aloneRps > 0 ? mixedRps / aloneRps : 0;
      row("posts while 16 clients loop every account endpoint",
          rate(mixedRps) + fmt(", p99 %.1f ms (worst of 4 runs)", mixedP99),
          "posts alone, taking turns with it: " + rate(aloneRps) + fmt(", p99 %.1f ms", aloneP99), fmt("%.2f×", kept),
          "≥ 0.5× alone, p99 < 20 ms", kept >= 0.5 && mixedP99 < 20);
      row("account requests meanwhile (16 clients, limits off)", rate(accountRps) + fmt(", p99 %.1f ms", accountP99),
          "—", "—", "every one answered", accountsOk);
      row("health checks on the metrics listener meanwhile",
          std::to_string(checks) + " checks, " + std::to_string(notOk) + " not 200, slowest " +
              fmt("%.1f ms", slowestMs),
          "—", "—", "200 throughout", checks > 0 && notOk == 0);
    }

    long peakKb = statusKb(pid, "VmHWM:");
    long nowKb = statusKb(pid, "VmRSS:");
    double peakMb = static_cast<double>(peakKb) / 1024;
    row("memory at " + std::to_string(opt.players) + " players",
        fmt("%.0f MB", static_cast<double>(loadedKb) / 1024) + " loaded, " +
            fmt("%.0f MB", static_cast<double>(nowKb) / 1024) + fmt(" after the runs, peak %.0f MB", peakMb),
        "—", "—", fmt("≤ %.0f MB (docs/server.md)", kDocumentedMb), opt.players < 1000000 || peakMb <= kDocumentedMb);

    server.program->signal(SIGTERM);
    server.program->wait();
    // Every request of the runs has a line: the log kept up, off the requests' path.
    std::ifstream log(dir / "server.log");
    long lines = 0;
    long dropped = 0;
    for (std::string line; std::getline(log, line);) {
      ++lines;
      auto at = line.find("log: ");
      if (at != std::string::npos) dropped += std::atol(line.c_str() + at + 5);
    }
    // wrk counts only the requests it saw answered, so the log holds at least as many lines.
    row("request log", std::to_string(lines) + " lines, " + std::to_string(dropped) + " dropped",
        std::to_string(served) + " requests answered", "—", "off the request's path, every line written or counted",
        lines + dropped >= served);
    std::fprintf(stderr, "load average at the end %s\n", loadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    code = 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return code;
}
