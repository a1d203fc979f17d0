// The set-up steps of docs/server.md, read from the page itself and run as written, so the page
// cannot drift from what works: a PostgreSQL role with a password file for the service's dynamic
// user, Redis with the settings the package ships, then the server started as its unit would.
// Only what needs a package manager or systemd (apt-get, systemctl) is left out; the paths
// under /etc go to a temporary folder, and the services are this test's own, on free ports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "pg_instance.h"
#include "server/redis_connection.h"
#include "test_http.h"
#include "test_process.h"

namespace tc::server::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shell block that follows "<!-- set-up: NAME -->" in the page, its indentation taken off.
std::string documentedSteps(const std::string& page, const std::string& name) {
  size_t marker = page.find("<!-- set-up: " + name + " -->");
  if (marker == std::string::npos) return "";
  size_t open = page.find("```sh\n", marker);
  if (open == std::string::npos) return "";
  size_t lineStart = page.rfind('\n', open) + 1;
  size_t indent = open - lineStart;
  size_t close = page.find("```", open + 6);
  std::istringstream block(page.substr(open + 6, close - open - 6));
  std::string out;
  for (std::string line; std::getline(block, line);) {
    if (line.size() >= indent && line.find_first_not_of(' ') >= indent) line.erase(0, indent);
    out += line + "\n";
  }
  return out;
}

// The steps as this test runs them: without the package manager and systemd, and with /etc and
// Redis's port moved to this test's own.
std::string runnable(const std::string& steps, const std::map<std::string, std::string>& moved) {
  std::istringstream in(steps);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("apt-get ", 0) == 0 || line.rfind("systemctl ", 0) == 0) continue;
    out += line + "\n";
  }
  for (const auto& [from, to] : moved)
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  return out;
}

int runShell(const std::string& script, const std::string& dir, const std::vector<std::string>& env) {
  std::ofstream(dir + "/steps.sh") << "set -eu\n" << script;
  std::string cmd = "cd '" + dir + "' && env";
  for (const auto& e : env) cmd += " '" + e + "'";
  cmd += " bash '" + dir + "/steps.sh' >'" + dir + "/steps.log' 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string value(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

TEST(Setup, TheDocumentedStepsGiveAServerOnPostgresqlAndRedis) {
  if (::geteuid() != 0) GTEST_SKIP() << "the documented steps run as root (runuser), and so does this test";
  if (PgInstance::binDir().empty() || RedisInstance::binary().empty()) {
    if (inCi()) FAIL() << "PostgreSQL or redis-server is not installed (scripts/install-deps.sh installs them)";
    GTEST_SKIP() << "PostgreSQL or redis-server is not installed";
  }
  const std::string page = readFile(TC_SOURCE_DIR "/docs/server.md");
  const std::string pgSteps = documentedSteps(page, "postgresql");
  const std::string redisSteps = documentedSteps(page, "redis");
  ASSERT_NE(pgSteps, "") << "docs/server.md has no <!-- set-up: postgresql --> block";
  ASSERT_NE(redisSteps, "") << "docs/server.md has no <!-- set-up: redis --> block";

  const std::string dir = makeTempDir();
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);  // runuser's users start here
  const std::string etc = dir + "/etc/tumblecrate";
  fs::create_directories(etc);
  fs::create_directories(dir + "/etc/redis");
  fs::create_directories(dir + "/systemd");
  // What the package installs, and Debian's own Redis settings (persistence on) before ours.
  fs::copy_file(TC_SERVER_CONF, etc + "/server.conf");
  fs::copy_file(TC_SOURCE_DIR "/packaging/redis.conf", etc + "/redis.conf");
  std::ofstream(dir + "/etc/redis/redis.conf") << "bind 127.0.0.1 -::1\nprotected-mode yes\nport 6379\n"
                                               << "save 3600 1 300 100 60 10000\nappendonly no\n";
  const uint16_t redisPort = freePort();
  const std::map<std::string, std::string> moved = {{"/etc/tumblecrate/", etc + "/"},
                                                    {"/etc/redis/", dir + "/etc/redis/"},
                                                    {"/etc/systemd/system/", dir + "/systemd/"},
                                                    {":6379", ":" + std::to_string(redisPort)}};

  // PostgreSQL as Debian sets it up, reached as the steps reach the system's: through libpq's
  // defaults, which these two point at this test's instance.
  auto pg = PgInstance::startDebianLike();
  const std::vector<std::string> pgEnv = {"PGHOST=" + pg->socketDir(), "PGPORT=" + std::to_string(pg->port())};
  ASSERT_EQ(runShell(runnable(pgSteps, moved), dir, pgEnv), 0) << readFile(dir + "/steps.log");
  ASSERT_TRUE(fs::exists(etc + "/pgpass"));
  EXPECT_EQ(fs::status(etc + "/pgpass").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  const std::string dropIn = readFile(dir + "/systemd/tumblecrate-server.service.d/postgresql.conf");
  const std::string conf = readFile(etc + "/server.conf");
  EXPECT_NE(conf.find("\ndb = postgresql://tumblecrate@localhost/tumblecrate\n"), std::string::npos) << conf;

  ASSERT_EQ(runShell(runnable(redisSteps, moved), dir, {}), 0) << readFile(dir + "/steps.log");
  // redis-server as Debian's unit starts it, from its settings file.
  fs::create_directories(dir + "/redis-data");
  pid_t redis = spawn({RedisInstance::binary(), dir + "/etc/redis/redis.conf", "--port", std::to_string(redisPort),
                       "--dir", dir + "/redis-data", "--daemonize", "no"},
                      dir + "/redis.log");
  RedisConnection ask(RedisAddress{"127.0.0.1", redisPort, 0}, "");
  for (int i = 0;; ++i) {
    try {
      ask.command({"PING"});
      break;
    } catch (const RedisError&) {
      ASSERT_LT(i, 500) << "redis-server did not start from the documented settings:\n" << readFile(dir + "/redis.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  auto setting = [&](const std::string& name) {
    auto r = ask.command({"CONFIG", "GET", name});
    return replySize(r.get()) == 2 ? replyString(replyAt(r.get(), 1)) : std::string("?");
  };
  EXPECT_EQ(setting("save"), "");
  EXPECT_EQ(setting("appendonly"), "no");
  EXPECT_EQ(setting("maxmemory-policy"), "noeviction");
  EXPECT_NE(setting("maxmemory"), "0");

  // The server as its unit starts it; systemd's LoadCredential= hands over a copy of the password
  // file that only the service's user reads, and %d names the folder of that copy.
  const std::string credentials = dir + "/credentials";
  fs::create_directories(credentials);
  std::string load = value(dropIn, "LoadCredential");
  ASSERT_EQ(load.rfind("pgpass:", 0), 0u) << dropIn;
  fs::copy_file(load.substr(7), credentials + "/pgpass");
  fs::permissions(credentials + "/pgpass", fs::perms::owner_read);
  std::string environment = value(dropIn, "Environment");
  ASSERT_EQ(environment.rfind("PGPASSFILE=%d/", 0), 0u) << dropIn;
  std::string passFile = credentials + environment.substr(13);
  ChildProcess server(
      {TC_SERVER_PROGRAM, "--config", etc + "/server.conf", "--listen", "127.0.0.1:0"},
      {.env = {"PGPASSFILE=" + passFile, "PGPORT=" + std::to_string(pg->port())}, .stderrFile = dir + "/server.log"});
  std::string first = server.readLine();
  ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << readFile(dir + "/server.log");
  const auto port = static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
  for (int i = 0; readFile(dir + "/server.log").find("ranks: Redis is filled; answering from it") == std::string::npos;
       ++i) {
    ASSERT_LT(i, 1000) << readFile(dir + "/server.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(post(port, "/PostData.php", formBody(totalForm("11", "Ann", 900))).body, "Done:900:1");
  EXPECT_EQ(post(port, "/GetMyRank.php", "table=user&facebookID=11").body, "1;Ann;https://pics.example/11.png;900");
  EXPECT_EQ(replyInteger(ask.command({"ZCARD", "tc:ranks"}).get()), 1);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
  // The password is in no log.
  std::string password = readFile(etc + "/pgpass");
  password = password.substr(password.rfind(':') + 1);
  while (!password.empty() && password.back() == '\n') password.pop_back();
  ASSERT_FALSE(password.empty());
  for (const char* log : {"/server.log", "/steps.log"})
    EXPECT_EQ(readFile(dir + log).find(password), std::string::npos) << log;
  stopProcess(redis);
  pg.reset();
  removeTree(dir);
}

}  // namespace
}  // namespace tc::server::test
