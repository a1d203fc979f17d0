// A level as the player hears it: the generated music and effects through the program's own
// wiring, recorded from the mixer, and the settings popup's switches across a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "app.h"
#include "audio_content.h"
#include "audio_log.h"
#include "audio_setup.h"
#include "item.h"
#include "item_grid.h"
#include "json_driver.h"
#include "ox_canary.h"
#include "r_ui_settings.h"
#include "scenes.h"
#include "tc/audio.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("tc-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// Notes, each frame, when the first crunch started and when the tapped piece began to go.
class Watcher : public tc::Component {
 public:
  const std::vector<float>* recorded = nullptr;
  tc::Ref<Item> tapped;
  int64_t frame = 0, crunchFrame = -1, destroyFrame = -1;
  size_t crunchSample = 0;
  std::vector<std::string> effects;
  void update() override {
    ++frame;
    for (auto& name : takeStartedEffects()) {
      effects.push_back(name);
      if (name == "itemCrush" && crunchFrame < 0) {
        crunchFrame = frame;
        crunchSample = recorded->size() / 2;
      }
    }
    // The destroy animation has begun once the piece starts shrinking (or is already gone).
    if (destroyFrame < 0 && (!tapped || tapped->transform().localScale().x < 0.999f)) destroyFrame = frame;
  }
};

struct Game {
  std::unique_ptr<tc::Engine> engine;
  std::unique_ptr<JsonDriver> driver;
  std::vector<float> recorded;

  Game(const fs::path& dataDir, std::optional<int> soundOn, std::optional<int> music) {
    tc::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.seed = 11;
    engine = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    if (soundOn) engine->settings().setInt("sound_on", *soundOn);
    if (music) engine->settings().setInt("tMusic", *music);
    tc::registerPrefabs(*engine);
    tc::registerScenes(*engine);
    tc::startAudio(*engine, o);
    engine->mixer().setRecorder([this](const float* f, int n) { recorded.insert(recorded.end(), f, f + 2 * n); });
    driver = std::make_unique<JsonDriver>(*engine);
  }
  ~Game() {
    tc::stopAudio(*engine);
    engine->notifyQuit();
  }
  json cmd(const std::string& line) {
    json a = driver->handle(line);
    EXPECT_TRUE(a.value("ok", false)) << line << " -> " << a.dump();
    return a;
  }
  itemGrid* board() {
    tc::GameObject* go = engine->find("Board");
    return go ? go->getComponent<itemGrid>() : nullptr;
  }
  // Loads level 1, lets its opening pass, taps the biggest group and waits for the board.
  Watcher* playOneTap() {
    cmd(R"({"cmd":"load","level":1,"seed":3})");
    cmd(R"({"cmd":"settle"})");
    cmd(R"({"cmd":"run","seconds":3})");
    itemGrid* g = board();
    EXPECT_TRUE(g);
    if (!g) return nullptr;
    std::vector<Item*> best;
    for (auto& group : g->GetMatches(FIND_DIRECTION::NONE, 2))
      if (group.size() > best.size()) best = group;
    EXPECT_GE(best.size(), 2u);
    if (best.empty()) return nullptr;
    auto* w = engine->createObject("Watcher")->addComponent<Watcher>();
    w->recorded = &recorded;
    w->tapped = best.front();
    const Node* n = best.front()->node.get();
    cmd(json{{"cmd", "tap"}, {"i", n->i}, {"j", n->j}}.dump());
    cmd(R"({"cmd":"settle"})");
    cmd(R"({"cmd":"run","seconds":1})");
    return w;
  }
};

struct Level {
  double rms = 0;
  float peak = 0;
  size_t clipped = 0;
};
Level measure(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  Level l;
  to = std::min(to, s.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    sum += double(s[i]) * s[i];
    l.peak = std::max(l.peak, std::fabs(s[i]));
    l.clipped += std::fabs(s[i]) >= 0.999f;
  }
  l.rms = to > from ? std::sqrt(sum / double(to - from)) : 0;
  return l;
}

}  // namespace

// One game per test: a second level played in the same process does not repeat the first
// exactly (the board keeps some state of its own between engines), and ctest runs each test alone.
TEST(LevelAudio, TheCrunchIsHeardInTheFrameTheTappedGroupStartsToClear) {
  TempDir dir;
  Game g(dir.path, 1, 0);  // the music off: only the effects are left to find the crunch in
  Watcher* w = g.playOneTap();
  ASSERT_TRUE(w);
  ASSERT_GE(w->crunchFrame, 0) << "the tap cleared a group";
  EXPECT_EQ(w->crunchFrame, w->destroyFrame) << "the crunch starts with the tapped piece's destroy animation";
  // Where the crunch's own waveform sits in the output: the best match of its first 50 ms
  // within a quarter second either side of the frame it was started in (the tap's tick and
  // other effects may overlap it; the crunch still matches itself best).
  auto crunch = effectClip(*g.engine, "itemCrush");
  ASSERT_TRUE(crunch && !crunch->streamed() && crunch->decode());
  const int64_t n = tc::kAudioRate / 20, span = tc::kAudioRate / 4;
  const int64_t total = static_cast<int64_t>(g.recorded.size() / 2);
  double best = -1;
  int64_t bestAt = -1;
  for (int64_t at = static_cast<int64_t>(w->crunchSample) - span; at <= static_cast<int64_t>(w->crunchSample) + span;
       ++at) {
    if (at < 0 || at + n > total) continue;
    double dot = 0, energy = 0;
    for (int64_t k = 0; k < n; ++k) {
      const double x = g.recorded[static_cast<size_t>((at + k) * 2)];
      dot += x * crunch->samples[static_cast<size_t>(k * 2)];
      energy += x * x;
    }
    const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
    if (score > best) best = score, bestAt = at;
  }
  EXPECT_NEAR(static_cast<double>(bestAt), static_cast<double>(w->crunchSample), tc::kAudioRate / 60.0)
      << "the crunch is heard within a frame of the clear";
}

TEST(LevelAudio, MusicRunsUnderTheEffectsAndNothingClips) {
  TempDir dir;
  Game g(dir.path, 1, 1);
  Watcher* w = g.playOneTap();
  ASSERT_TRUE(w);
  ASSERT_GE(w->crunchFrame, 0);
  const Level all = measure(g.recorded);
  EXPECT_GT(all.rms, 0.02) << "not silent";
  EXPECT_EQ(all.clipped, 0u);
  EXPECT_LE(all.peak, tc::Mixer::kCeiling + 1e-6f);
  // The music in 50 ms slices over the second before the tap's tick, against the slice the
  // crunch begins in: the effect stands out of the music, and the music goes on under it.
  const size_t slice = static_cast<size_t>(0.05 * tc::kAudioRate) * 2;  // samples
  const size_t at = w->crunchSample * 2;
  double musicRms = 0;
  for (int k = 0; k < 20; ++k) {
    const size_t from = at - static_cast<size_t>(25 - k) * slice;  // ends 0.25 s before the crunch
    musicRms += measure(g.recorded, from, from + slice).rms / 20;
  }
  const Level crunch = measure(g.recorded, at, at + slice);
  EXPECT_GT(musicRms, 0.01) << "the music plays before the tap";
  EXPECT_GT(crunch.rms, 1.5 * musicRms) << "the crunch stands out of the music";
  const Level after = measure(g.recorded, at + 6 * slice, at + 10 * slice);
  EXPECT_GT(after.rms, 0.3 * musicRms) << "and the music goes on";
}

TEST(LevelAudio, TheDriverReportsWhatIsSoundingAndTheEffectsSinceItLastAsked) {
  TempDir dir;
  Game g(dir.path, 1, 1);
  g.cmd(R"({"cmd":"load","level":1,"seed":3})");
  g.cmd(R"({"cmd":"run","seconds":6})");
  json a = g.cmd(R"({"cmd":"audio"})");
  std::set<std::string> tracks;
  for (auto& s : a["sources"]) {
    ASSERT_TRUE(s.contains("clip") && s.contains("volume") && s.contains("loop") && s.contains("position")) << s;
    if (s.contains("track")) tracks.insert(s["track"].get<std::string>());
  }
  EXPECT_TRUE(tracks.count("Ruby") && tracks.count("Sapphire")) << a.dump();
  const auto& fx = a["effects"];
  EXPECT_NE(std::find(fx.begin(), fx.end(), "Target"), fx.end()) << "the target popup's chime: " << a.dump();
  json again = g.cmd(R"({"cmd":"audio"})");
  EXPECT_TRUE(again["effects"].empty()) << "each effect is reported once";

  // A tap on a piece with no group to clear bounces: the tap's tick, then the bounce.
  g.cmd(R"({"cmd":"settle"})");
  itemGrid* board = g.board();
  ASSERT_TRUE(board);
  std::set<const Item*> grouped;
  for (auto& group : board->GetMatches(FIND_DIRECTION::NONE, 2)) grouped.insert(group.begin(), group.end());
  const Node* lone = nullptr;
  for (auto& n : board->nodes)
    if (n && n->item && n->item->IsCookie() && !grouped.count(n->item.get())) lone = n.get();
  ASSERT_TRUE(lone) << "level 1 with this seed has a piece standing alone";
  g.cmd(json{{"cmd", "tap"}, {"i", lone->i}, {"j", lone->j}}.dump());
  g.cmd(R"({"cmd":"run","seconds":0.5})");
  json bounce = g.cmd(R"({"cmd":"audio"})");
  EXPECT_EQ(bounce["effects"], json::array({"tap", "tapBck"})) << bounce.dump();
}

TEST(LevelAudio, MusicAndSoundTurnedOffInThePopupStayOffAfterARestartAndTheLevelIsSilent) {
  TempDir dir;
  auto labels = [](Game& g) {
    g.engine->findObjectOfType<R_UISettings>()->SettingsClick();
    g.cmd(R"({"cmd":"run","seconds":0.5})");
    auto text = [&](const char* name) {
      tc::GameObject* b = g.engine->find(name);
      return b ? b->getComponentInChildren<tc::Text>()->text : std::string("missing");
    };
    return text("MusicButton") + " / " + text("SoundButton");
  };
  {
    Game g(dir.path, std::nullopt, std::nullopt);  // a first launch
    g.cmd(R"({"cmd":"load","level":1,"seed":3})");
    g.cmd(R"({"cmd":"run","seconds":3})");
    EXPECT_EQ(labels(g), "Music: On / Sound: On");
    EXPECT_GT(measure(g.recorded).rms, 0.01);
    g.engine->find("MusicButton")->getComponent<tc::Button>()->click();
    g.engine->find("SoundButton")->getComponent<tc::Button>()->click();
    g.cmd(R"({"cmd":"run","seconds":0.2})");
    EXPECT_EQ(g.engine->find("MusicButton")->getComponentInChildren<tc::Text>()->text, "Music: Off");
    EXPECT_EQ(g.engine->find("SoundButton")->getComponentInChildren<tc::Text>()->text, "Sound: Off");
  }
  Game g(dir.path, std::nullopt, std::nullopt);
  EXPECT_FALSE(OxCanary::IsMusicEnabled());
  Watcher* w = g.playOneTap();
  ASSERT_TRUE(w);
  EXPECT_EQ(labels(g), "Music: Off / Sound: Off");
  EXPECT_EQ(measure(g.recorded).peak, 0) << "with both off the level is silent";
  EXPECT_TRUE(w->effects.empty());
}

TEST(LevelAudio, TheProgramWritesWhatItPlaysToAWav) {
  TempDir dir;
  const fs::path wav = dir.path / "level.wav";
  const std::string exe = TUMBLECRATE_EXE;
  auto runGame = [&](const fs::path& out) {
    const std::string line = exe + " --headless --level 1 --bot best --frames 900 --seed 4 --data-dir '" +
                             dir.path.string() + "' --audio-out '" + out.string() + "' 2>/dev/null";
    return std::system(line.c_str());
  };
  ASSERT_EQ(runGame(wav), 0);
  std::string err;
  auto clip = tc::AudioClip::loadWav(wav, &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_NEAR(clip->length(), 15.0, 0.02) << "900 frames of 1/60 s";
  const Level l = measure(clip->samples);
  EXPECT_GT(l.rms, 0.02);
  EXPECT_EQ(l.clipped, 0u);

  std::ofstream(dir.path / "settings.json")
      << R"({"floats":{},"ints":{"tMusic":0,"sound_on":0,"music_on":1},"strings":{}})";
  const fs::path quiet = dir.path / "quiet.wav";
  ASSERT_EQ(runGame(quiet), 0);
  auto silent = tc::AudioClip::loadWav(quiet, &err);
  ASSERT_TRUE(silent) << err;
  EXPECT_NEAR(silent->length(), 15.0, 0.02);
  EXPECT_EQ(measure(silent->samples).peak, 0) << "music and sound off: silence";
}
