#pragma once
// The real program, `tumblecrate --headless --driver` on a data folder, fed and read through
// pipes, for the tests that kill it (SIGKILL) at chosen moments.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_session.h"

// `tumblecrate --headless --driver` on a data folder, fed and read through pipes.
class DriverProcess {
 public:
  // `extra` options follow the data folder and the pinned clock; the log goes to `logFile` (none:
  // nowhere).
  explicit DriverProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {},
                         const std::filesystem::path& logFile = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int log =
          logFile.empty() ? ::open("/dev/null", O_WRONLY) : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(log, 2);
      const std::string dir = dataDir.string();
      std::vector<std::string> args = {TUMBLECRATE_EXE,         "--headless", "--driver", "--data-dir", dir, "--clock",
                                       std::to_string(kEvening)};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(TUMBLECRATE_EXE, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toGame_ = in[1];
    fromGame_ = ::fdopen(out[0], "r");
  }
  ~DriverProcess() {
    kill();
    if (toGame_ >= 0) ::close(toGame_);
    if (fromGame_) std::fclose(fromGame_);
  }
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;

  // False once the game is gone.
  bool send(const std::string& line) {
    const std::string l = line + "\n";
    return ::write(toGame_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
  }
  // One answer, or null at the end of the output (an answer the kill cut off is none).
  nlohmann::json answer() {
    std::string line;
    int c = 0;
    while ((c = std::fgetc(fromGame_)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF) return nullptr;
    nlohmann::json a = nlohmann::json::parse(line, nullptr, false);
    return a.is_discarded() ? nlohmann::json() : a;
  }
  // Sends a line and returns its answer (null once the game is gone).
  nlohmann::json ask(const std::string& line) { return send(line) ? answer() : nlohmann::json(nullptr); }
  // Ends the input as a closing game would see it and waits: the exit status (-1 if killed).
  int finish() {
    if (toGame_ >= 0) ::close(toGame_);
    toGame_ = -1;
    const pid_t pid = pid_.exchange(-1);
    if (pid <= 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() {
    const pid_t pid = pid_.exchange(-1);
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

 private:
  std::atomic<pid_t> pid_{-1};
  int toGame_ = -1;
  FILE* fromGame_ = nullptr;
};
