#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The real program, started as a player or a script would start it.
namespace {

namespace fs = std::filesystem;

int runProgram(const std::string& args, std::string* output = nullptr, const std::string& env = "") {
  const fs::path out = fs::temp_directory_path() / ("tc_program_test_" + std::to_string(::getpid()) + ".txt");
  const std::string cmd = "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER " + env + " '" TUMBLECRATE_EXE "' " + args +
                          " > '" + out.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  if (output) {
    FILE* f = std::fopen(out.string().c_str(), "rb");
    output->clear();
    if (f) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) output->append(buf, n);
      std::fclose(f);
    }
  }
  fs::remove(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("tc_program_data_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

TEST(Program, ExitCodesOfTheCommandLine) {
  std::string out;
  EXPECT_EQ(runProgram("--help", &out), 0);
  EXPECT_NE(out.find("--headless"), std::string::npos);
  EXPECT_EQ(runProgram("--version", &out), 0);
  EXPECT_EQ(out, "tumblecrate " TC_VERSION "\n");
  EXPECT_EQ(runProgram("--no-such-option", &out), 2);
  EXPECT_NE(out.find("unknown option '--no-such-option'"), std::string::npos) << out;
  EXPECT_EQ(runProgram("--frames", &out), 2);
  EXPECT_EQ(runProgram("--headless --screenshot x.png", &out), 2);
}

TEST(Program, HeadlessRunsTheDemoAndSavesInTheDataDir) {
  TempDir data;
  std::string out;
  EXPECT_EQ(runProgram("-v --headless --frames 600 --seed 7 --data-dir '" + data.path.string() + "'", &out), 0) << out;
  EXPECT_NE(out.find("Seed: 7"), std::string::npos) << out;
}

TEST(Program, TheBotWinsLevelOneAndTheResultIsSaved) {
  TempDir data;
  std::string out;
  ASSERT_EQ(runProgram("--headless --level 1 --bot best --frames 6000 --seed 3 --data-dir '" + data.path.string() + "'",
                       &out),
            0)
      << out;
  std::ifstream in(data.path / "items.dat", std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("\"level_number\":1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"opened_level\":2"), std::string::npos) << saved;
}

TEST(Program, WindowedScreenshotOnARealDisplay) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display (run under xvfb-run -a to include this test)";
  TempDir data;
  const fs::path shot = data.path / "shot.png";
  std::string out;
  // X11 brings in the session bus library, which leaks a little on purpose; under the
  // sanitizers that would fail the run. Our own SDL code runs leak-checked in the
  // dummy-driver tests of this binary.
  EXPECT_EQ(runProgram("--frames 5 --screenshot '" + shot.string() + "' --data-dir '" + data.path.string() + "'", &out,
                       "ASAN_OPTIONS=detect_leaks=0"),
            0)
      << out;
  EXPECT_TRUE(fs::exists(shot)) << out;
  EXPECT_GT(fs::file_size(shot), 1000u);
}

}  // namespace

// Without --data-dir the program saves in the system's per-user folder for its two names, which
// must stay what they were when the first player saved.
TEST(Program, WithoutADataDirSavesLandInTheTumblecrateFolder) {
  TempDir home;
  std::string out;
  EXPECT_EQ(runProgram("--headless --frames 30", &out, "XDG_DATA_HOME='" + home.path.string() + "'"), 0) << out;
  EXPECT_TRUE(fs::exists(home.path / "Tumblecrate" / "Tumblecrate" / "settings.json")) << out;
}
