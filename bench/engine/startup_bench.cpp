// Start of the windowed program to its first drawn frame, beside a bare SDL window opened with
// the same flags that draws textured, blended, rotated quads in the same run (goal: at most 1.3
// times it; one that draws nothing is printed beside), and the headless `--frames 1` run from
// spawn to exit beside a bare SDL start with the dummy driver (goal: at most 2.5 times it).
//
// Starts `tumblecrate --frames 1` again and again as a player would (a fresh process each
// time, so the dynamic loader, SDL, the window, the renderer, fonts and the first scene are all
// counted), each run followed by the references, and times from just before the spawn:
//   first frame: the program reports it on stderr right after its first SDL_RenderPresent
//                (the TC_BENCH_FIRST_FRAME hook), which is the figure the goal is about;
//   exit:        the process has ended, tear-down included, an upper bound.
// The last lines ("RESULT ...") are read by scripts/run-benchmarks.sh. Needs a display: run
// under `xvfb-run -a`.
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

Sample runOnce(const std::vector<std::string>& args) {
  const std::string& exe = args.front();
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
  std::vector<std::string> argsCopy = args;
  std::vector<char*> argv;
  for (auto& a : argsCopy) argv.push_back(a.data());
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

double report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const double median = v[v.size() / 2];
  std::printf("%-24s min %7.1f ms   median %7.1f ms   max %7.1f ms\n", what, v.front(), median, v.back());
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = argc > 1 ? argv[1] : TUMBLECRATE_EXE;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const std::string bare = BARE_WINDOW_EXE;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "bench_startup: needs a display; run it as: xvfb-run -a %s\n", argv[0]);
    return 2;
  }
  const auto dataDir = std::filesystem::temp_directory_path() / ("tc_bench_startup_" + std::to_string(getpid()));
  std::filesystem::create_directories(dataDir);
  const std::vector<std::string> game = {exe, "--frames", "1", "--seed", "1", "--data-dir", dataDir.string()};
  const std::vector<std::string> headless = {exe, "--headless", "--frames", "1", "--data-dir", dataDir.string()};
  const std::vector<std::string> window = {bare, "--frames", "1", "--draw"};
  const std::vector<std::string> still = {bare, "--frames", "1"};
  const std::vector<std::string> dummy = {bare, "--frames", "1", "--dummy"};

  // Warm the file cache and the data folder (a player's second start onwards); not counted.
  runOnce(game);
  runOnce(window);
  runOnce(headless);
  runOnce(still);
  runOnce(dummy);
  std::vector<double> first, exit, bareFirst, bareExit, headlessExit, stillFirst, dummyExit;
  for (int i = 0; i < runs; ++i) {
    // Interleaved, so both see the same load on a shared machine.
    const Sample s = runOnce(game), b = runOnce(window), h = runOnce(headless), n = runOnce(still), d = runOnce(dummy);
    if (s.status != 0 || s.firstFrameMs < 0 || b.status != 0 || b.firstFrameMs < 0 || h.status != 0 || n.status != 0 ||
        n.firstFrameMs < 0 || d.status != 0) {
      std::filesystem::remove_all(dataDir);
      return 1;
    }
    first.push_back(s.firstFrameMs);
    exit.push_back(s.exitMs);
    bareFirst.push_back(b.firstFrameMs);
    bareExit.push_back(b.exitMs);
    headlessExit.push_back(h.exitMs);
    stillFirst.push_back(n.firstFrameMs);
    dummyExit.push_back(d.exitMs);
  }
  std::filesystem::remove_all(dataDir);
  std::printf("tumblecrate --frames 1 beside a bare SDL window, %d runs each, interleaved\n", runs);
  const double game1 = report("first frame", first);
  report("exit", exit);
  const double bare1 = report("drawing bare window first frame", bareFirst);
  report("drawing bare window exit", bareExit);
  const double still1 = report("bare window that draws nothing, first frame", stillFirst);
  const double head = report("headless --frames 1 exit", headlessExit);
  const double dummy1 = report("bare SDL start, dummy driver, exit", dummyExit);
  std::printf("first frame: %.2f x the drawing bare window (goal <= 1.3), %.2f x one that draws nothing\n",
              game1 / bare1, game1 / still1);
  std::printf("headless: %.2f x the bare SDL start (goal <= 2.5)\n", head / dummy1);
  std::printf("RESULT startup_first_frame_ms %.1f %.1f %.1f\n", game1, bare1, still1);
  std::printf("RESULT headless_frames1_ms %.1f %.1f\n", head, dummy1);
  return 0;
}
