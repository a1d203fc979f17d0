/*
 * Turns the command line into options, runs one server until a stop signal arrives, and maps the
 * outcome to an exit code: 0 for a clean stop, help or version, 1 for an exception, 2 for options
 * that could not be used. Once the server has started, the main thread only waits for signals.
 */
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "server/config_file.h"
#include "server/server.h"
#include "server/server_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = tc::server::loadServerOptions(args, tc::server::defaultConfigFile());
  if (std::holds_alternative<tc::server::CliHelp>(parsed)) {
    std::fputs(tc::server::usageText().c_str(), stdout);
    return 0;
  }
  if (std::holds_alternative<tc::server::CliVersion>(parsed)) {
    std::puts("tumblecrate-server " TC_VERSION);
    return 0;
  }
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    std::fputs(tc::server::usageErrorText(*problem).c_str(), stderr);
    return 2;
  }

  // Blocked before any thread starts, so only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  // New threads inherit this mask, so it has to be set before the server is built.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  try {
    tc::server::Server server(std::get<tc::server::ServerConfig>(parsed));
    server.start();
    const auto& cfg = std::get<tc::server::ServerConfig>(parsed);
    std::printf("listening on %s:%u\n", cfg.host.c_str(), server.port());
    if (!cfg.metricsHost.empty()) std::printf("metrics on %s:%u\n", cfg.metricsHost.c_str(), server.metricsPort());
    // Output to a pipe or file is buffered in blocks, so without the flush these lines could stay
    // unseen while the server runs.
    std::fflush(stdout);
    // SIGHUP (log rotation) opens the log file again and changes nothing else; SIGTERM and
    // SIGINT stop cleanly.
    for (int sig = 0; sigwait(&stopSignals, &sig) == 0 && sig == SIGHUP;) server.reopenLog();
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tumblecrate-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
