// The driver of the real program: what it shows first, and a check that quits, moves the clock,
// starts again on the same data folder and sees what the first run saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game_session.h"

using json = nlohmann::ordered_json;

namespace {

// Runs `tumblecrate --headless --driver ARGS` with these lines in; one parsed answer per line out.
std::vector<json> runDriverProgram(const std::string& args, const std::vector<std::string>& lines) {
  TempDataDir io;
  {
    std::ofstream in(io.path / "in.txt");
    for (const auto& l : lines) in << l << "\n";
  }
  const std::string cmd = "'" TUMBLECRATE_EXE "' --headless --driver " + args + " < '" + (io.path / "in.txt").string() +
                          "' > '" + (io.path / "out.txt").string() + "' 2> '" + (io.path / "err.txt").string() + "'";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::vector<json> answers;
  std::ifstream out(io.path / "out.txt");
  for (std::string line; std::getline(out, line);) {
    json a = json::parse(line, nullptr, false);
    EXPECT_FALSE(a.is_discarded()) << line;
    answers.push_back(a);
  }
  EXPECT_EQ(answers.size(), lines.size()) << "one answer per line";
  return answers;
}

std::string clockArgs(const TempDataDir& data, int64_t unixMs) {
  return "--data-dir '" + data.path.string() + "' --clock " + std::to_string(unixMs);
}

}  // namespace

TEST(DriverProgram, QuitMoveTheClockRestartAndTheLivesHaveRecovered) {
  TempDataDir data;
  // A new player starts level 1: one life spent, its twenty-minute countdown begun.
  auto first = runDriverProgram(clockArgs(data, kEvening), {
                                                               R"({"cmd":"scene"})",
                                                               R"({"cmd":"clock"})",
                                                               R"({"cmd":"press","name":"Level 1"})",
                                                               R"({"cmd":"settle"})",
                                                               R"({"cmd":"press","name":"PlayButton"})",
                                                               R"({"cmd":"settle"})",
                                                               R"({"cmd":"quit"})",
                                                           });
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[0], json::parse(R"({"ok":true,"scene":"Map"})")) << "the windowed game's first scene";
  EXPECT_EQ(first[1]["unixMs"], kEvening) << "--clock pins the wall clock";
  EXPECT_EQ(first[5]["scene"], "Play");

  // Five minutes later: four lives and fifteen minutes to go.
  auto second = runDriverProgram(clockArgs(data, kEvening + 300'000), {
                                                                          R"({"cmd":"ui"})",
                                                                          R"({"cmd":"settings"})",
                                                                      });
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0]["scene"], "Map");
  EXPECT_EQ(textOf(second[0], "LifeBar/Heart/LifeText"), "4");
  const std::string timer = textOf(second[0], "LifeBar/TimerText");
  EXPECT_TRUE(timer == "15:00" || timer == "14:59") << timer;
  EXPECT_EQ(second[1]["settings"]["string_life"], 4) << second[1].dump();

  // Twenty minutes after that (the input simply ends: that saves as well): all five back.
  auto third = runDriverProgram(clockArgs(data, kEvening + 300'000 + 1'200'000), {R"({"cmd":"ui"})"});
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(textOf(third[0], "LifeBar/Heart/LifeText"), "5");
  EXPECT_EQ(textOf(third[0], "LifeBar/TimerText"), "Full");
}
