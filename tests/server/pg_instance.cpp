#include "pg_instance.h"

#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "test_http.h"

namespace tc::server::test {

namespace fs = std::filesystem;

namespace {

uint16_t freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Forks and runs argv, as the postgres user when we are root.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile) {
  passwd* pg = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
  if (::geteuid() == 0 && pg == nullptr) throw std::runtime_error("running as root but there is no postgres user");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (pg != nullptr) {
      if (::initgroups(pg->pw_name, pg->pw_gid) != 0 || ::setgid(pg->pw_gid) != 0 || ::setuid(pg->pw_uid) != 0)
        ::_exit(126);
    }
    // If the test program dies, take the database server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    FILE* log = std::fopen(logFile.c_str(), "a");
    if (log != nullptr) {
      ::dup2(fileno(log), 1);
      ::dup2(fileno(log), 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

std::string PgInstance::binDir() {
  std::string best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "postgres") && bin.string() > best) best = bin.string();
  }
  return best;
}

PgInstance& PgInstance::shared() {
  static std::unique_ptr<PgInstance> instance(new PgInstance());
  return *instance;
}

PgInstance::PgInstance() {
  std::string bin = binDir();
  if (bin.empty()) throw std::runtime_error("no PostgreSQL binaries under /usr/lib/postgresql");
  dir_ = makeTempDir();
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  if (::geteuid() == 0) {
    passwd* pg = ::getpwnam("postgres");
    if (pg == nullptr || ::chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0)
      throw std::runtime_error("cannot hand " + dir_ + " to the postgres user");
  }
  std::string data = dir_ + "/data";
  std::string log = dir_ + "/log.txt";

  pid_t init = spawn(
      {bin + "/initdb", "-D", data, "-A", "trust", "-U", "tc", "-E", "UTF8", "--no-sync", "--no-instructions"}, log);
  int status = 0;
  ::waitpid(init, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("initdb failed; see " + log);

  uint16_t port = freePort();
  pid_ = spawn({bin + "/postgres", "-D", data, "-p", std::to_string(port), "-k", dir_, "-c",
                "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off"},
               log);
  url_ = "postgresql://tc@127.0.0.1:" + std::to_string(port) + "/postgres";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PQping(url_.c_str()) != PQPING_OK) {
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("postgres did not start; see " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PgInstance::~PgInstance() {
  if (pid_ > 0) {
    ::kill(pid_, SIGINT);  // fast shutdown
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!dir_.empty()) removeTree(dir_);
}

void PgInstance::dropTables() {
  PGconn* c = PQconnectdb(url_.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot connect to the test database: " + msg);
  }
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  PGresult* r = PQexec(c, "DROP TABLE IF EXISTS players, level_scores, accounts, account_friends");
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot empty the test database");
}

}  // namespace tc::server::test
