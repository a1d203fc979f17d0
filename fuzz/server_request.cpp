// A whole HTTP request (or several on one connection) as the server reads it: the session's
// parser and limits, then the endpoint's handling and the store. The bytes go over a loopback
// connection to a server in this process, and the write side is closed after them, so a request
// cut short ends at once instead of waiting out the server's timeout.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "server/secret.h"
#include "server/server.h"

namespace {

tc::server::Server& server() {
  static std::unique_ptr<tc::server::Server> s = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tc-fuzz-server-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    tc::server::ServerConfig cfg;
    cfg.port = 0;
    cfg.db = (dir / "board.db").string();
    cfg.threads = 1;  // one worker, whose library state the warm-up below makes
    cfg.requestTimeout = std::chrono::milliseconds(2000);
    cfg.leaderboard.postsPerMinute = 0;  // one client posts everything here
    cfg.logSink = [](std::string_view) {};
    auto made = std::make_unique<tc::server::Server>(cfg);
    made->start();
    return made;
  }();
  return *s;
}

// Sends the bytes, closes the write side and reads the answer to its end.
std::string exchange(std::string_view bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(server().port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Thousands of connections a second use up the loopback's free ports for a while (each closed
  // one waits out its TIME_WAIT): wait for one then. A refused connection is the server's fault.
  for (int attempt = 0; ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0; ++attempt) {
    if (errno == ECONNREFUSED || attempt == 200) {
      std::fprintf(stderr, "can not connect to the server: %s\n", std::strerror(errno));
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The server may answer (413, 431) and close before taking everything: that is fine.
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  std::string reply;
  char buf[16384];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return reply;
}

}  // namespace

// The crypto library keeps state that it makes on its first use, on the thread that uses it, and
// that the leak check can not see: every seed once, before any input is watched for leaks.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  namespace fs = std::filesystem;
  (void)tc::server::sha256Hex("");  // its one-time set-up, here rather than in an input
  for (const auto& seed : fs::directory_iterator(TC_FUZZ_CORPUS "/fuzz_server_request"))
    exchange(std::string(std::istreambuf_iterator<char>(std::ifstream(seed.path(), std::ios::binary).rdbuf()), {}));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply = exchange(std::string_view(reinterpret_cast<const char*>(data), size));
  // Every answer is an HTTP response; a request cut short may get none.
  if (!reply.empty() && reply.rfind("HTTP/1.", 0) != 0) {
    std::fprintf(stderr, "not an HTTP answer: %.200s\n", reply.c_str());
    std::abort();
  }
  // Whatever came before, the server still serves.
  static unsigned count = 0;
  if (++count % 64 == 0) {
    const std::string health = exchange("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    if (health.rfind("HTTP/1.1 200", 0) != 0) {
      std::fprintf(stderr, "health check failed: %.200s\n", health.c_str());
      std::abort();
    }
  }
  return 0;
}
