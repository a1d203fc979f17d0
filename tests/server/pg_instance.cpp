/*
 * Sets up a private PostgreSQL cluster in a temporary directory, runs its server on a free
 * loopback port and takes both away at the end. The three factories differ just in the two flags
 * they pass to the constructor. It runs initdb to completion, starts postgres and returns once a
 * ping is answered, so url() can be used straight away. The directory holds the data, the log and
 * the Unix socket, so it has to outlive the server process.
 */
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
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "test_http.h"
#include "test_process.h"

namespace tc::server::test {

namespace fs = std::filesystem;

// Of the directories holding both programs, the greatest path as text wins: with 14 and 16
// installed, 16 is taken. If the parent directory is missing, ec takes the error, the loop has no
// entries and the result stays empty.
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
  // Built on the first call and destroyed at program exit, which stops the server. If the
  // constructor throws, the next call tries again.
  static std::unique_ptr<PgInstance> instance(new PgInstance(false, false));
  return *instance;
}

std::unique_ptr<PgInstance> PgInstance::start(bool durable) {
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<PgInstance>(new PgInstance(durable, false));
}

std::unique_ptr<PgInstance> PgInstance::startDebianLike() {
  return std::unique_ptr<PgInstance>(new PgInstance(false, true));
}

PgInstance::PgInstance(bool durable, bool debianLike) {
  std::string bin = binDir();
  if (bin.empty()) throw std::runtime_error("no PostgreSQL binaries under /usr/lib/postgresql");
  dir_ = makeTempDir();
  // The server may run as another user than the test, and clients must get through this directory
  // to reach the socket.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  if (::geteuid() == 0) {
    passwd* pg = ::getpwnam("postgres");
    if (pg == nullptr || ::chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0)
      throw std::runtime_error("cannot hand " + dir_ + " to the postgres user");
  }
  std::string data = dir_ + "/data";
  std::string log = dir_ + "/log.txt";

  std::vector<std::string> initdb = {bin + "/initdb", "-D", data, "-E", "UTF8", "--no-sync", "--no-instructions"};
  if (debianLike) {
    // A password for the superuser too: initdb wants one when TCP asks for passwords.
    std::string pwfile = dir_ + "/superuser-password";
    {
      std::FILE* f = std::fopen(pwfile.c_str(), "w");
      if (f == nullptr) throw std::runtime_error("cannot write " + pwfile);
      std::fputs("not-used-over-the-socket\n", f);
      std::fclose(f);
    }
    // The test has just created the file as root, while initdb reads it as postgres.
    passwd* pg = ::getpwnam("postgres");
    if (pg == nullptr || ::chown(pwfile.c_str(), pg->pw_uid, pg->pw_gid) != 0)
      throw std::runtime_error("cannot hand " + pwfile + " to the postgres user");
    initdb.insert(initdb.end(),
                  {"-U", "postgres", "--auth-local=peer", "--auth-host=scram-sha-256", "--pwfile", pwfile});
  } else {
    initdb.insert(initdb.end(), {"-A", "trust", "-U", "tc"});
  }
  pid_t init = spawn(initdb, log, "postgres");
  int status = 0;
  ::waitpid(init, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("initdb failed; see " + log);

  uint16_t port = freePort();
  port_ = port;
  pid_ = spawn({bin + "/postgres", "-D", data, "-p", std::to_string(port), "-k", dir_, "-c",
                "listen_addresses=127.0.0.1", "-c", durable ? "fsync=on" : "fsync=off", "-c",
                durable ? "synchronous_commit=on" : "synchronous_commit=off", "-c", "max_connections=200"},
               log, "postgres");
  url_ = "postgresql://" + std::string(debianLike ? "postgres" : "tc") + "@127.0.0.1:" + std::to_string(port) +
         "/postgres";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // PQping answers without logging in, so it needs no password.
  while (PQping(url_.c_str()) != PQPING_OK) {
    // With WNOHANG, waitpid returns the pid only once the server has ended, so a failed start is
    // reported at once and not after 30 seconds.
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("postgres did not start; see " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PgInstance::~PgInstance() {
  // SIGINT disconnects the clients, where SIGTERM would wait for them to leave. The wait must come
  // before removeTree, as the server still writes to its files while it shuts down.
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
    // Copied first, because PQfinish frees the connection that owns the message.
    std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot connect to the test database: " + msg);
  }
  // IF EXISTS raises a notice for each missing table, which libpq would otherwise print to stderr.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  // Both statements go in one PQexec and so in one transaction; the result is that of the last one
  // run, so an error in either shows up. The tables themselves go, not just their rows.
  PGresult* r = PQexec(
      c, "DROP TABLE IF EXISTS players, level_scores, accounts, account_friends; DROP SEQUENCE IF EXISTS players_seq");
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot empty the test database");
}

}  // namespace tc::server::test
