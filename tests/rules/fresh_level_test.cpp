// A level played after another in one process is the game a fresh process plays: the same
// level, seed and taps give the same answers, whatever was played before.
//
// One level of each target kind, picked from the shipped levels, is played by the real program
// (`tumblecrate --headless --driver`) once in a process of its own and once within a chain of
// all of them in one process, each after another level. The taps are a fixed walk over the
// board, so the same script plays both; most of them land on a group.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// The first shipped level that has each target kind, by kind.
std::map<int, int> levelPerTargetKind() {
  std::map<int, int> out;
  for (int level = 1; level <= 100; ++level) {
    std::ifstream in(fs::path(TC_SOURCE_DIR) / "resources" / "Levels" / (std::to_string(level) + ".json"));
    if (!in) continue;
    const json file = json::parse(in, nullptr, false);
    if (file.is_discarded() || !file.contains("properties")) continue;
    for (const json& p : file["properties"]) {
      const std::string name = p.value("name", "");
      if (name.rfind("target_", 0) != 0 || name == "target_lbl" || !p["value"].is_string()) continue;
      const std::string value = p["value"];
      if (value.empty()) continue;
      out.emplace(std::atoi(value.c_str()), level);
    }
  }
  return out;
}

// A level opened with a seed and played by `taps` taps on a walk over the board, each followed
// by a settle, then a few seconds of idling and the whole state.
std::vector<std::string> play(int level, int seed, int taps) {
  std::vector<std::string> lines = {
      R"({"cmd":"load","level":)" + std::to_string(level) + R"(,"seed":)" + std::to_string(seed) + "}",
      R"({"cmd":"settle"})"};
  for (int k = 0; k < taps; ++k) {
    lines.push_back(R"({"cmd":"tap","i":)" + std::to_string((k * 5 + 2) % 8) + R"(,"j":)" +
                    std::to_string((k * 3 + 4) % 8) + "}");
    lines.push_back(R"({"cmd":"settle"})");
  }
  lines.push_back(R"({"cmd":"run","seconds":2.5})");
  lines.push_back(R"({"cmd":"state"})");
  return lines;
}

struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name) {
    path = fs::temp_directory_path() / ("tc-fresh-level-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path);
    fs::create_directories(path / "data");
  }
  ~TempDir() { fs::remove_all(path); }
};

// Runs the program's driver on these lines, in a process of its own with a fresh data folder.
std::vector<json> runProgram(const std::string& name, const std::vector<std::string>& lines) {
  TempDir dir(name);
  {
    std::ofstream in(dir.path / "in.txt");
    for (const auto& l : lines) in << l << "\n";
  }
  const std::string cmd = "'" TUMBLECRATE_EXE "' --headless --driver --clock 1797019200000 --data-dir '" +
                          (dir.path / "data").string() + "' < '" + (dir.path / "in.txt").string() + "' > '" +
                          (dir.path / "out.txt").string() + "' 2> /dev/null";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << cmd;
  std::vector<json> answers;
  std::ifstream out(dir.path / "out.txt");
  for (std::string line; std::getline(out, line);) answers.push_back(json::parse(line, nullptr, false));
  EXPECT_EQ(answers.size(), lines.size()) << name << ": one answer per line";
  return answers;
}

constexpr int kTaps = 12;

TEST(FreshLevel, EachLevelKindPlayedAfterAnotherInOneProcessIsTheGameAFreshProcessPlays) {
  const std::map<int, int> kinds = levelPerTargetKind();
  ASSERT_GE(kinds.size(), 10u) << "the shipped levels have lost most of their target kinds";
  std::vector<int> levels;
  for (auto [kind, level] : kinds)
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);

  // The chain: the last level first, for a few taps, then every level after the one before it.
  std::vector<std::string> chain = play(levels.back(), 99, 3);
  std::vector<size_t> starts;
  for (size_t k = 0; k < levels.size(); ++k) {
    starts.push_back(chain.size());
    const std::vector<std::string> lines = play(levels[k], 100 + static_cast<int>(k), kTaps);
    chain.insert(chain.end(), lines.begin(), lines.end());
  }

  std::vector<std::future<std::vector<json>>> fresh;
  for (size_t k = 0; k < levels.size(); ++k)
    fresh.push_back(std::async(std::launch::async, [&levels, k] {
      return runProgram("level" + std::to_string(levels[k]), play(levels[k], 100 + static_cast<int>(k), kTaps));
    }));
  const std::vector<json> chained = runProgram("chain", chain);
  ASSERT_EQ(chained.size(), chain.size());

  for (size_t k = 0; k < levels.size(); ++k) {
    const std::vector<json> alone = fresh[k].get();
    ASSERT_EQ(alone.size(), 2u * kTaps + 4) << "level " << levels[k];
    int groupsCleared = 0;
    for (size_t a = 0; a < alone.size(); ++a) {
      const json& after = chained[starts[k] + a];
      EXPECT_EQ(after, alone[a]) << "level " << levels[k] << ", answer " << a << " to " << chain[starts[k] + a];
      if (a >= 2 && a % 2 == 1 && alone[a].contains("state") && alone[a - 2].contains("state") &&
          alone[a]["state"]["moveLeft"] != alone[a - 2]["state"]["moveLeft"])
        ++groupsCleared;
    }
    // The walk must have played the level, not only tapped at it.
    EXPECT_GE(groupsCleared, 3) << "level " << levels[k];
  }
}

}  // namespace
