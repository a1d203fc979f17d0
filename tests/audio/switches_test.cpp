// The music and sound switches as a player hears them: the real program records its mix with
// --audio-out while a script presses the switches on the menu and in the pause popup, then the
// game starts again on the same data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tc/audio.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr double kRate = 48000;  // frames a second in the recording

struct TempDir {
  fs::path path;
  TempDir() {
    static int n = 0;
    path = fs::temp_directory_path() / ("tc-switches-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// One run of the program on `data`, its mix recorded: the answers, one per line, and the sound.
struct Recording {
  std::vector<json> answers;
  std::vector<float> samples;  // interleaved stereo

  // Loudest sample and root mean square between two moments of the recording, in seconds.
  float peak(double from, double to) const { return level(from, to).first; }
  double rms(double from, double to) const { return level(from, to).second; }

  std::pair<float, double> level(double from, double to) const {
    const size_t a = std::min(samples.size(), static_cast<size_t>(from * kRate) * 2);
    const size_t b = std::min(samples.size(), static_cast<size_t>(to * kRate) * 2);
    float p = 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
      p = std::max(p, std::fabs(samples[i]));
      sum += double(samples[i]) * samples[i];
    }
    return {p, b > a ? std::sqrt(sum / double(b - a)) : 0};
  }
  // The text of the first button of that name in the last `ui` answer.
  std::string label(const std::string& button) const {
    for (auto it = answers.rbegin(); it != answers.rend(); ++it)
      if (it->contains("buttons")) {
        for (const json& b : (*it)["buttons"])
          if (b["name"] == button) return b["text"];
        return "(no button " + button + ")";
      }
    return "(no ui)";
  }
};

Recording play(const fs::path& data, const std::vector<std::string>& script) {
  const fs::path in = data / "script.jsonl", out = data / "answers.jsonl", wav = data / "mix.wav";
  {
    std::ofstream f(in);
    for (const std::string& line : script) f << line << '\n';
    f << R"({"cmd":"quit"})" << '\n';
  }
  const std::string cmd = std::string(TUMBLECRATE_EXE) +
                          " --headless --driver --seed 5 --clock 1797019200000 --data-dir '" + data.string() +
                          "' --audio-out '" + wav.string() + "' < '" + in.string() + "' > '" + out.string() +
                          "' 2>/dev/null";
  Recording r;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream answers(out);
  for (std::string line; std::getline(answers, line);) {
    r.answers.push_back(json::parse(line));
    EXPECT_EQ(r.answers.back()["ok"], true) << line.substr(0, 400);
  }
  std::string err;
  auto clip = tc::AudioClip::loadWav(wav, &err);
  EXPECT_TRUE(clip) << err;
  if (clip) r.samples = clip->samples;
  return r;
}

// On the menu: the script starts with it, as a player's game does.
const std::vector<std::string> kOnTheMenu = {R"({"cmd":"settings","set":{"canvas":0}})",
                                             R"({"cmd":"scene","name":"Map"})"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The pause popup of level 1 and its ui.
const std::vector<std::string> kPauseInALevel = {R"({"cmd":"load","level":1,"seed":3})", R"({"cmd":"settle"})",
                                                 R"({"cmd":"press","name":"SettingsButton"})", R"({"cmd":"settle"})",
                                                 R"({"cmd":"ui"})"};

}  // namespace

// Frames: the scene's first frame, 4 s of the menu, the press (two frames), 4 s more.
TEST(SoundSwitches, TheMenusMusicSwitchSilencesTheMusicAtOnceAndAfterARestartAndThePauseAgrees) {
  TempDir dir;
  const Recording first =
      play(dir.path, kOnTheMenu + std::vector<std::string>{R"({"cmd":"run","seconds":4})",
                                                           R"({"cmd":"press","name":"MusicButton"})",
                                                           R"({"cmd":"run","seconds":4})", R"({"cmd":"ui"})"});
  EXPECT_GT(first.rms(2, 4), 0.005) << "the menu's music plays";
  EXPECT_EQ(first.label("MusicButton"), "Music: Off");
  EXPECT_EQ(first.peak(5, 8), 0) << "a second after the switch, and from then on, no music";

  const Recording again =
      play(dir.path,
           kOnTheMenu + std::vector<std::string>{R"({"cmd":"run","seconds":4})", R"({"cmd":"ui"})"} + kPauseInALevel);
  EXPECT_EQ(again.peak(0, 4), 0) << "after a restart the menu is silent";
  EXPECT_EQ(again.label("MusicButton"), "Music: Off") << "the pause popup shows the same switch";

  // Turned on again in the pause popup: the menu says so and its music comes back.
  const Recording on =
      play(dir.path, kPauseInALevel + std::vector<std::string>{
                                          R"({"cmd":"press","name":"MusicButton"})", R"({"cmd":"settle"})",
                                          R"({"cmd":"settings","set":{"canvas":0}})", R"({"cmd":"scene","name":"Map"})",
                                          R"({"cmd":"run","seconds":4})", R"({"cmd":"ui"})"});
  EXPECT_EQ(on.label("MusicButton"), "Music: On");
  const double end = static_cast<double>(on.samples.size()) / 2 / kRate;
  EXPECT_GT(on.rms(end - 2, end), 0.005) << "the menu's music plays again";
}

TEST(SoundSwitches, TheSoundSwitchSilencesEverythingAtOnceAndAfterARestart) {
  TempDir dir;
  const Recording first =
      play(dir.path, kOnTheMenu + std::vector<std::string>{R"({"cmd":"run","seconds":4})",
                                                           R"({"cmd":"press","name":"SoundButton"})",
                                                           R"({"cmd":"run","seconds":3})", R"({"cmd":"ui"})"});
  EXPECT_GT(first.rms(2, 4), 0.005);
  EXPECT_EQ(first.label("SoundButton"), "Sound: Off");
  EXPECT_EQ(first.label("MusicButton"), "Music: On") << "the music switch keeps its own state";
  EXPECT_EQ(first.peak(4.2, 7), 0) << "nothing sounds, music included, from the press on";

  // After a restart a whole level is silent, effects and music, and the pause shows Sound: Off.
  const Recording level =
      play(dir.path, kPauseInALevel + std::vector<std::string>{R"({"cmd":"press","name":"ResumeButton"})",
                                                               R"({"cmd":"run","seconds":3})"});
  EXPECT_EQ(level.label("SoundButton"), "Sound: Off");
  EXPECT_EQ(level.peak(0, 1e9), 0);
}
