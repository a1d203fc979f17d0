/*
 * Gives the tests real processes to talk to. Redis is forked through spawn on a port picked
 * beforehand, polled with PING until it answers, and ended through stopProcess. The game server
 * instead runs as a ChildProcess and reports its own port on its first output line. A
 * RedisInstance keeps its port, password and directory for its whole life, while pid_ changes with
 * each restart and is -1 when there is no process to stop.
 */
#include "test_process.h"

#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "server/redis_connection.h"
#include "test_http.h"

namespace tc::server::test {

namespace fs = std::filesystem;

uint16_t freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel to pick an unused port; getsockname then reads back which one it took.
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

pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile, const std::string& user) {
  // The user is looked up before the fork, so an unknown name can be thrown to the caller instead
  // of ending as a child's exit code.
  passwd* as = ::geteuid() == 0 && !user.empty() ? ::getpwnam(user.c_str()) : nullptr;
  if (::geteuid() == 0 && !user.empty() && as == nullptr)
    throw std::runtime_error("running as root but there is no " + user + " user");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Groups go first, because after setuid the child may no longer change them. The switch also
    // comes before prctl, as a change of credentials clears the parent-death signal.
    if (as != nullptr) {
      if (::initgroups(as->pw_name, as->pw_gid) != 0 || ::setgid(as->pw_gid) != 0 || ::setuid(as->pw_uid) != 0)
        ::_exit(126);
    }
    // If the test program dies, take the child with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Append mode keeps the output of earlier runs when a restart uses the same log.
    FILE* log = std::fopen(logFile.c_str(), "a");
    if (log != nullptr) {
      ::dup2(fileno(log), 1);
      ::dup2(fileno(log), 2);
    }
    // execv needs an array of pointers that ends in null. The strings stay owned by argv.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

void stopProcess(pid_t pid) {
  // kill treats 0 and negative pids as process groups or as every process it may signal, so -1
  // must not get through.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // 100 polls of 50 ms give the process about 5 seconds to end by itself.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

bool inCi() {
  const char* ci = std::getenv("CI");
  // Unset, empty, "0" and "false" mean no; other values mean yes, even "False".
  return ci != nullptr && *ci != '\0' && std::string(ci) != "0" && std::string(ci) != "false";
}

namespace {

std::vector<std::string> serverArgv(std::vector<std::string> args) {
  args.insert(args.begin(), TC_SERVER_PROGRAM);
  return args;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& logFile)
    : program(serverArgv(args), ChildOptions{.stderrFile = logFile}) {
  std::string first = program.readLine();
  if (first.rfind("listening on ", 0) != 0) throw std::runtime_error("the server did not start; see " + logFile);
  // The digits after the last colon are the port: a line ending in ":41234" gives 41234.
  port = static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
}

std::string RedisInstance::binary() {
  for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
    if (fs::exists(path)) return path;
  return "";
}

RedisInstance& RedisInstance::shared() {
  // Started by the first call and stopped when the program's statics are destroyed.
  static std::unique_ptr<RedisInstance> instance(new RedisInstance());
  return *instance;
}

std::unique_ptr<RedisInstance> RedisInstance::withPassword(const std::string& password) {
  return std::unique_ptr<RedisInstance>(new RedisInstance(password));
}

RedisInstance::RedisInstance(std::string password) : password_(std::move(password)) {
  // Checked before a directory is made or a process started.
  if (binary().empty()) throw std::runtime_error("no redis-server installed");
  dir_ = makeTempDir();
  port_ = freePort();
  start();
}

RedisInstance::~RedisInstance() {
  // The process goes first, since its log and working directory lie in the tree removed next.
  stopProcess(pid_);
  if (!dir_.empty()) removeTree(dir_);
}

void RedisInstance::start() {
  // Persistence off: a restart always comes back empty, which is what the tests want.
  std::vector<std::string> argv = {
      binary(),       "--port", std::to_string(port_), "--bind", "127.0.0.1",        "--dir", dir_, "--save", "",
      "--appendonly", "no",     "--daemonize",         "no",     "--protected-mode", "yes"};
  if (!password_.empty()) {
    argv.push_back("--requirepass");
    argv.push_back(password_);
  }
  pid_ = spawn(argv, dir_ + "/log.txt");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  RedisConnection c(RedisAddress{"127.0.0.1", port_, 0}, password_);
  for (;;) {
    // A RedisError here means it is not answering yet, so the PING is repeated every 30 ms.
    try {
      c.command({"PING"});
      return;
    } catch (const RedisError&) {
      int status = 0;
      // waitpid notices a server that has already exited, so a bad start fails at once rather than
      // after 20 seconds.
      if (std::chrono::steady_clock::now() > deadline || ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("redis-server did not start; see " + dir_ + "/log.txt");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
}

void RedisInstance::flushAll() {
  RedisConnection c(RedisAddress{"127.0.0.1", port_, 0}, password_);
  c.command({"FLUSHALL"});
}

void RedisInstance::killClients() {
  RedisConnection c(RedisAddress{"127.0.0.1", port_, 0}, password_);
  // CLIENT KILL with a filter spares the calling connection by default, so the reply still
  // arrives.
  c.command({"CLIENT", "KILL", "TYPE", "normal"});
}

void RedisInstance::restartEmpty() {
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // The old pid is reaped and may be reused, so the destructor must not signal it if start throws
  // before setting a new one.
  pid_ = -1;
  start();
}

}  // namespace tc::server::test
