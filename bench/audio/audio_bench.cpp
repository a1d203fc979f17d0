// Audio figures, each beside a reference taken in the same run:
//  1. mixing cost: 16 voices at 48 kHz stereo, as audio seconds mixed per CPU second
//     (goal: at most 1 % of a core, a ratio of 100 or more), beside an empty mixer and one voice;
//  2. audio held in memory while a level plays (goal: at most 16 MB), beside the whole heap;
//  3. the build-time generation: a full run and a run with nothing changed.
//
//   build/release/bench/audio/bench_audio
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "audio_content.h"
#include "audio_setup.h"
#include "json_driver.h"
#include "scenes.h"
#include "sfx_manager.h"
#include "tc/audio.h"
#include "tc/engine.h"

namespace fs = std::filesystem;

namespace {

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Mixes `seconds` of output in device-sized blocks; returns audio seconds per CPU second.
double mixRatio(tc::Mixer& m, double seconds) {
  std::vector<float> out(1024 * 2);
  const int blocks = static_cast<int>(seconds * tc::kAudioRate / 1024);
  const double start = cpuSeconds();
  for (int i = 0; i < blocks; ++i) m.render(out.data(), 1024);
  const double cpu = cpuSeconds() - start;
  return (blocks * 1024.0 / tc::kAudioRate) / std::max(cpu, 1e-9);
}

void mixing(tc::Engine& e) {
  std::vector<std::shared_ptr<tc::AudioClip>> effects, music;
  for (const char* name :
       {"itemCrush", "bombExplode", "colRowBreakerExplode", "rainbowExplode", "Win", "star3", "collectTarget", "drop"})
    if (auto c = effectClip(e, name)) effects.push_back(c);
  for (const char* name : {"Set1_Ruby_0", "Set1_Topaz", "Set1_Emerald", "Set1_Sapphire", "Set1_Ivory", "Set1_Obsidian",
                           "Overworld1", "Overworld2"})
    if (auto c = e.resources().audioClip(std::string("Audio/Music/") + name)) music.push_back(c);
  if (effects.size() < 8 || music.size() < 8) {
    std::printf("mixing: the generated clips are missing (build the tc_audio_content target)\n");
    return;
  }
  const double seconds = 60;
  // Each mixer stands for one a device pulls from: a mixer nobody listens to decodes nothing.
  tc::Mixer empty;
  empty.setDeviceActive(true);
  const double refEmpty = mixRatio(empty, seconds);
  tc::Mixer one;
  one.setDeviceActive(true);
  one.play(music[0], {.volume = 0.7f, .loop = true});
  const double refOne = mixRatio(one, seconds);
  tc::Mixer sixteen;
  sixteen.setDeviceActive(true);
  // A busy level: eight streamed music sources and eight effects, half at a random pitch.
  for (int i = 0; i < 8; ++i) sixteen.play(music[static_cast<size_t>(i)], {.volume = 0.7f, .loop = true});
  for (int i = 0; i < 8; ++i)
    sixteen.play(effects[static_cast<size_t>(i)], {.volume = 0.6f, .loop = true, .pitch = i % 2 ? 1.13f : 1.0f});
  const double ratio = mixRatio(sixteen, seconds);
  tc::Mixer resident;
  resident.setDeviceActive(true);
  for (int i = 0; i < 16; ++i)
    resident.play(effects[static_cast<size_t>(i % 8)], {.volume = 0.6f, .loop = true, .pitch = i % 2 ? 1.13f : 1.0f});
  const double residentRatio = mixRatio(resident, seconds);
  std::printf("mixing, 48 kHz stereo, %.0f s of output in 1024-frame blocks (audio s per CPU s):\n", seconds);
  std::printf("  empty mixer (limiter only)  %10.0f x\n", refEmpty);
  std::printf("  1 streamed voice            %10.0f x\n", refOne);
  std::printf("  16 voices held in memory    %10.0f x   = %.3f %% of one core (goal <= 1 %%)\n", residentRatio,
              100.0 / residentRatio);
  std::printf("  16 voices, 8 of them Ogg    %10.0f x   = %.3f %% of one core (decoding included)\n", ratio,
              100.0 / ratio);
  std::fflush(stdout);
}

// Small blocks from the arena plus the large ones malloc maps by themselves.
size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Heap in use after level 1 has played for a while, with or without the game's audio.
size_t levelHeap(bool withAudio, size_t* residentClips, size_t* streams, size_t* voices) {
  tc::AppOptions o;
  o.headless = true;
  o.seed = 5;
  const fs::path dir = fs::temp_directory_path() / "tc-bench-audio";
  fs::remove_all(dir);
  fs::create_directories(dir);
  o.dataDir = dir;
  size_t inUse = 0;
  {
    tc::Engine e(tc::makeEngineConfig(o));
    tc::registerPrefabs(e);
    tc::registerScenes(e);
    if (withAudio) {
      tc::startAudio(e, o);
      e.mixer().setDeviceActive(true);  // as a window with a sound device: every effect played is decoded
    }
    JsonDriver d(e);
    d.handle(R"({"cmd":"load","level":1,"seed":3})");
    size_t peak = 0;
    for (int k = 0; k < 10; ++k) {
      d.handle(R"({"cmd":"run","seconds":3})");
      peak = std::max(peak, heapInUse());
      if (voices) *voices = std::max(*voices, e.mixer().voiceCount());
      if (streams) *streams = std::max(*streams, e.mixer().streamBufferBytes());
    }
    inUse = peak;
    if (residentClips && withAudio) {
      *residentClips = 0;
      for (const char* name : SFXManager::kClipNames)
        if (auto c = effectClip(e, name)) *residentClips += c->memoryBytes();
    }
    tc::stopAudio(e);
    e.notifyQuit();
  }
  fs::remove_all(dir);
  return inUse;
}

}  // namespace

int main() {
  {
    tc::AppOptions o;
    o.headless = true;
    tc::Engine e(tc::makeEngineConfig(o));
    mixing(e);
  }

  size_t resident = 0, streams = 0, voices = 0;
  const size_t without = levelHeap(false, nullptr, nullptr, nullptr);
  const size_t with = levelHeap(true, &resident, &streams, &voices);
  const double mb = 1024.0 * 1024.0;
  std::printf("\nlevel 1 played for 30 s, heap in use at its peak:\n");
  std::printf("  without audio               %8.1f MB (reference)\n", without / mb);
  std::printf("  with music and effects      %8.1f MB\n", with / mb);
  std::printf(
      "  audio's share               %8.1f MB (goal <= 16 MB): effect clips %.1f MB, "
      "stream buffers %.2f MB, %zu voices at most\n",
      (static_cast<double>(with) - static_cast<double>(without)) / mb, resident / mb, streams / mb, voices);

  const fs::path out = fs::temp_directory_path() / "tc-bench-audiogen";
  fs::remove_all(out);
  auto generate = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string cmd = std::string(AUDIOGEN_EXE) + " '" + out.string() + "'";
    const int rc = std::system(cmd.c_str());
    return rc == 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1.0;
  };
  std::printf("\nbuild-time generation into an empty folder, then again with nothing changed:\n");
  std::fflush(stdout);
  const double first = generate();
  const double again = generate();
  std::printf("  full run %.1f s, unchanged run %.1f s\n", first, again);
  fs::remove_all(out);
  return 0;
}
