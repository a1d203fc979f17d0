#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "server/server.h"
#include "server/server_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = tc::server::parseCommandLine(args);
  if (std::holds_alternative<tc::server::CliHelp>(parsed)) {
    std::fputs(tc::server::usageText().c_str(), stdout);
    return 0;
  }
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "tumblecrate-server: %s\n%s", problem->c_str(), tc::server::usageText().c_str());
    return 2;
  }

  // Blocked before any thread starts, so only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    tc::server::Server server(std::get<tc::server::ServerConfig>(parsed));
    server.start();
    std::printf("listening on %s:%u\n", std::get<tc::server::ServerConfig>(parsed).host.c_str(), server.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tumblecrate-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
