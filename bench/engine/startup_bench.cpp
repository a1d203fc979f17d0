// Start of the windowed program to its first drawn frame. Goal: at most 150 ms.
//
// Starts `tumblecrate --frames 1` again and again as a player would (a fresh process each
// time, so the dynamic loader, SDL, the window, the renderer, fonts and the first scene are all
// counted) and times two points from just before the spawn:
//   first frame: the program reports it on stderr right after its first SDL_RenderPresent
//                (the TC_BENCH_FIRST_FRAME hook), which is the figure the goal is about;
//   exit:        the process has ended, tear-down included, an upper bound.
// Needs a display: run under `xvfb-run -a`.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double firstFrameMs = -1;
  double exitMs = -1;
  int status = -1;
};

Sample runOnce(const std::string& exe, const std::string& dataDir) {
  Sample s;
  int fds[2];
  if (pipe(fds) != 0) return s;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", 0, 0);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("TC_BENCH_FIRST_FRAME=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {exe, "--frames", "1", "--seed", "1", "--data-dir", dataDir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return s;
  }
  std::string seen;
  char buf[512];
  while (true) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (s.firstFrameMs < 0 && seen.find("first-frame\n") != std::string::npos)
      s.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  s.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (s.status != 0) std::fprintf(stderr, "run failed (%d): %s\n", s.status, seen.c_str());
  return s;
}

void report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const double median = v[v.size() / 2];
  std::printf("%-12s min %7.1f ms   median %7.1f ms   max %7.1f ms\n", what, v.front(), median, v.back());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = argc > 1 ? argv[1] : TUMBLECRATE_EXE;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "bench_startup: needs a display; run it as: xvfb-run -a %s\n", argv[0]);
    return 2;
  }
  const auto dataDir = std::filesystem::temp_directory_path() / ("tc_bench_startup_" + std::to_string(getpid()));
  std::filesystem::create_directories(dataDir);

  runOnce(exe, dataDir.string());  // warm the file cache; not counted
  std::vector<double> first, exit;
  for (int i = 0; i < runs; ++i) {
    Sample s = runOnce(exe, dataDir.string());
    if (s.status != 0 || s.firstFrameMs < 0) {
      std::filesystem::remove_all(dataDir);
      return 1;
    }
    first.push_back(s.firstFrameMs);
    exit.push_back(s.exitMs);
  }
  std::filesystem::remove_all(dataDir);
  std::printf("tumblecrate --frames 1, %d runs\n", runs);
  report("first frame", first);
  report("exit", exit);
  return 0;
}
