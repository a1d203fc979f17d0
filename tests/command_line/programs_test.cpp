// Every program the build makes, run as a user would: the same --help, --version, error text and
// exit status; and the game quiet on standard error unless asked to say more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tc/cli.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* path;
};
const Program kPrograms[] = {
#include "programs.inc"
};

struct Ran {
  int status = -1;
  std::string out, err;
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program to its end with no input, its two output streams kept apart. `env` adds
// "NAME=value" entries to the test's environment; "-NAME" takes one out.
Ran run(std::vector<std::string> argv, const std::vector<std::string>& env = {}) {
  static int counter = 0;
  const fs::path scratch =
      fs::temp_directory_path() / ("tc-cli-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(scratch);
  const fs::path out = scratch / "out", err = scratch / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || chdir(scratch.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (const std::string& kv : env) {
      if (kv[0] == '-')
        unsetenv(kv.c_str() + 1);
      else
        putenv(const_cast<char*>(kv.c_str()));
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Ran r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  r.out = readAll(out);
  r.err = readAll(err);
  fs::remove_all(scratch);
  return r;
}

TEST(Programs, EveryProgramAnswersHelpVersionAndAnUnknownOptionAlike) {
  ASSERT_GE(std::size(kPrograms), 20u) << "the build lists fewer programs than it makes";
  const std::vector<std::string> sanitizers = {"ASAN_OPTIONS=detect_leaks=0"};
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string name = p.name;
    for (const char* help : {"--help", "-h"}) {
      Ran r = run({p.path, help}, sanitizers);
      EXPECT_EQ(r.status, 0) << help;
      EXPECT_EQ(r.out.rfind("Usage: " + name + " [OPTION]...", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("\n  -h, --help "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\n      --version "), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "");
    }
    Ran r = run({p.path, "--version"}, sanitizers);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, name + " " + tc::cli::version() + "\n");
    EXPECT_EQ(r.err, "");

    for (const char* wrong : {"--bogus", "--version=2"}) {
      r = run({p.path, wrong}, sanitizers);
      EXPECT_EQ(r.status, 2) << wrong;
      EXPECT_EQ(r.out, "") << wrong;
      const std::string why =
          std::string(wrong) == "--bogus" ? "unknown option '--bogus'" : "option --version takes no value";
      EXPECT_EQ(r.err, name + ": " + why + "\nTry '" + name + " --help' for more information.\n");
    }
  }
}

// A player's run prints nothing; -v adds what the game does, --log-level debug every line.
TEST(Programs, TheGameIsQuietUnlessAskedToSayMore) {
  const fs::path data = fs::temp_directory_path() / ("tc-cli-quiet-" + std::to_string(::getpid()));
  struct Case {
    std::vector<std::string> logArgs;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{"-v"}, {"Seed: 3", "Data: "}, {"score0", "FB.IsLoggedIn", "ShowAds", "canvas"}},
      {{"--log-level", "debug"}, {"Seed: 3", "score0", "FB.IsLoggedIn False", "ShowAds"}, {}},
  };
  for (const Case& c : cases) {
    fs::remove_all(data);
    std::vector<std::string> argv = {TUMBLECRATE_EXE, "--headless", "--level", "1", "--bot",      "best",
                                     "--frames",      "6000",       "--seed",  "3", "--data-dir", data.string()};
    argv.insert(argv.end(), c.logArgs.begin(), c.logArgs.end());
    const Ran r = run(argv);
    SCOPED_TRACE(c.logArgs.empty() ? "no log option" : c.logArgs[0]);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.logArgs.empty()) {
      EXPECT_EQ(r.err, "");
    }
    for (const std::string& line : c.present) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    for (const std::string& line : c.absent) EXPECT_EQ(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(readAll(data / "items.dat").find("\"opened_level\":2"), std::string::npos) << "level 1 was not won";
  }
  fs::remove_all(data);
}

// The same in a window (the menu, the map): nothing but what went wrong.
TEST(Programs, AWindowedRunIsQuietToo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run -a to include this test)";
  const fs::path data = fs::temp_directory_path() / ("tc-cli-window-" + std::to_string(::getpid()));
  // No sound card on a test machine: the sound library's own complaints are not the game's.
  const Ran r = run({TUMBLECRATE_EXE, "--frames", "120", "--data-dir", data.string()},
                    {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  fs::remove_all(data);
}

// Without a display there is no window to see, whichever video driver SDL would fall back to;
// only a driver asked for by name draws off screen.
TEST(Programs, AWindowWithNoDisplayToShowItOnIsAnError) {
  const fs::path data = fs::temp_directory_path() / ("tc-cli-nodisplay-" + std::to_string(::getpid()));
  const std::vector<std::string> noDisplay = {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER",
                                              "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
  struct Case {
    std::vector<std::string> env, args;
    int status;
  };
  const std::vector<Case> cases = {
      {{}, {}, 1},
      {{"SDL_VIDEODRIVER=x11"}, {}, 1},
      {{"SDL_VIDEODRIVER=wayland,x11"}, {}, 1},
      {{"SDL_VIDEODRIVER=offscreen"}, {}, 0},
      {{}, {"--headless"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env = noDisplay;
    env.insert(env.end(), c.env.begin(), c.env.end());
    std::vector<std::string> argv = {TUMBLECRATE_EXE, "--frames", "5", "--data-dir", data.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Ran r = run(argv, env);
    SCOPED_TRACE(c.env.empty() ? "no driver named" : c.env[0]);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 1) {
      EXPECT_NE(r.err.find("tumblecrate: can not start the window: there is no display to show it on"),
                std::string::npos)
          << r.err;
    }
  }
  fs::remove_all(data);
}

}  // namespace
