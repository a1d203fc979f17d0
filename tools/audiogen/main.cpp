// tumblecrate-audiogen: composes and renders the game's music and synthesises its effects.
//
//   tumblecrate-audiogen OUTDIR [--rate HZ] [--jobs N]
//
// Writes OUTDIR/Audio/Music/*.ogg, OUTDIR/Audio/Effects/*.ogg and OUTDIR/Audio/music.json (the
// sets the music engine plays). A music clip whose score is unchanged since the last run is
// not rendered again.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dsp.h"
#include "effects.h"
#include "renderer.h"
#include "score.h"
#include "tc/cli.h"

namespace fs = std::filesystem;
using namespace audiogen;

namespace {

// Composes the music, spreads synthesis and rendering over worker threads, and writes the clips
// with a JSON list of them. Each score's fingerprint is compared with the one stored by the
// previous run, and only a score whose fingerprint differs or whose file is gone reaches the
// renderer; the effects are made afresh on every run. The workers share two counters, an error
// list and a total of audio seconds. The list and then the fingerprints are written last, once the
// workers have joined without an error.
const char* const kTrackNames[6] = {"Ruby", "Topaz", "Emerald", "Sapphire", "Ivory", "Obsidian"};
constexpr int kGeneratorVersion = 1;  // bump when the renderer changes how a score sounds

// A fingerprint of everything that decides how a score sounds.
std::string fingerprint(const Score& s, int rate, const std::string& font) {
  std::ostringstream o;
  // The separators keep neighbouring values apart: without them 1 followed by 12 would give the
  // same text as 11 followed by 2. The score's name is left out because it is the key the
  // fingerprint is stored under.
  o << kGeneratorVersion << '|' << kSynthSetup.describe() << '|' << rate << '|' << font << '|' << s.bpm << '|'
    << s.beats << '|' << s.tailSeconds << '|' << s.loop;
  for (const Part& p : s.parts) {
    o << "|P" << p.program << ',' << p.drums << ',' << p.volume << ',' << p.pan << ',' << p.reverb;
    for (const Note& n : p.notes) o << ';' << n.beat << ',' << n.beats << ',' << n.key << ',' << n.velocity;
  }
  return std::to_string(std::hash<std::string>{}(o.str()));
}

// A file that can not be opened gives an empty string, not an error.
std::string readText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool writeText(const fs::path& p, const std::string& text) {
  // The text goes to a neighbour such as music.json.part first, and the rename puts it in place,
  // so a failed write leaves the old file as it was.
  fs::path tmp = p;
  tmp += ".part";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

}  // namespace

static int run(int argc, char** argv) {
  std::string outArg;
  int rate = 48000;  // the mixer's rate: nothing is resampled while it plays
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound: 0 gives 1
  // job, 4 gives 4 and 16 gives 6.
  int jobs = static_cast<int>(std::max(1u, std::min(6u, std::thread::hardware_concurrency())));
  tc::cli::Parser cli("tumblecrate-audiogen",
                      "Composes the game's music and synthesises its sound effects into OUTDIR/Audio.");
  cli.operand("OUTDIR", "the generated resources folder", tc::cli::text(outArg, "a folder"));
  cli.option("rate", "HZ", "sample rate (default 48000, the mixer's)", tc::cli::wholeNumber(rate, 8000, 192000));
  cli.option("jobs", "N", "clips rendered at once (default: the cores, at most 6)", tc::cli::wholeNumber(jobs, 1, 256));
  if (auto exit = cli.run(argc, argv)) return *exit;
  const fs::path out = outArg;
  const auto t0 = std::chrono::steady_clock::now();
  const fs::path musicDir = out / "Audio" / "Music", effectDir = out / "Audio" / "Effects";
  std::error_code ec;
  fs::create_directories(musicDir, ec);
  fs::create_directories(effectDir, ec);
  if (ec) {
    std::fprintf(stderr, "audiogen: can not make %s: %s\n", musicDir.c_str(), ec.message().c_str());
    return 1;
  }
  const std::string font = findSoundFont();
  if (font.empty()) {
    std::fputs(
        "audiogen: no General MIDI sound font found (install musescore-general-soundfont-small, or set "
        "TC_SOUNDFONT)\n",
        stderr);
    return 1;
  }

  const Music music = composeMusic();
  // These pointers reach into music, which must stay alive and unchanged until the workers are
  // done.
  std::vector<const Score*> scores;
  for (const MusicSet& set : music.sets)
    for (const SetClip& c : set.clips) scores.push_back(&c.score);
  for (const Score& s : music.rendered) scores.push_back(&s);

  // What the previous run rendered, so unchanged clips are kept.
  const fs::path stampFile = musicDir / "fingerprints.json";
  nlohmann::json previous = nlohmann::json::object();
  if (fs::exists(stampFile, ec)) {
    // With exceptions off, damaged or empty text gives a discarded value, which is no object, so
    // the run goes on as if nothing had been rendered before.
    previous = nlohmann::json::parse(readText(stampFile), nullptr, false);
    if (!previous.is_object()) previous = nlohmann::json::object();
  }
  nlohmann::json fingerprints = nlohmann::json::object();
  std::vector<const Score*> toRender;
  for (const Score* s : scores) {
    const std::string fp = fingerprint(*s, rate, font);
    // The name is both the key here and the file name, so clip names have to be unique. Starting
    // from an empty object drops the entries of clips no longer composed.
    fingerprints[s->name] = fp;
    // A clip without an entry yields the empty string, which no fingerprint equals, so new clips
    // are rendered too.
    if (previous.value(s->name, std::string()) != fp || !fs::exists(musicDir / (s->name + ".ogg"), ec))
      toRender.push_back(s);
  }

  std::mutex mu;
  std::vector<std::string> errors;
  // Each increment hands an index to one worker alone; a worker stops at its first index past the
  // end.
  std::atomic<size_t> nextScore{0}, nextEffect{0};
  const auto& effects = effectRecipes();
  double audioSeconds = 0;
  auto worker = [&] {
    // Effects first (cheap), then the music clips; each worker has a synthesiser of its own.
    for (size_t i; (i = nextEffect++) < effects.size();) {
      Stereo s = effects[i].make();
      s.normalizePeak(effects[i].peak);
      std::string err;
      if (!writeOgg(effectDir / (effects[i].name + ".ogg"), s, 0.5, &err)) {
        std::lock_guard lock(mu);
        errors.push_back(err);
      }
    }
    Renderer renderer;
    // The font is loaded at the worker's first clip, so a worker that gets none, or a run with
    // nothing to render, never loads it.
    bool opened = false;
    for (size_t i; (i = nextScore++) < toRender.size();) {
      if (!opened) {
        std::string err;
        if (!renderer.open(font, rate, &err)) {
          std::lock_guard lock(mu);
          errors.push_back(err);
          return;
        }
        opened = true;
      }
      Stereo s = renderer.render(*toRender[i]);
      std::string err;
      const bool ok = writeOgg(musicDir / (toRender[i]->name + ".ogg"), s, 0.35, &err);
      // Held to the end of the pass, the lock covers both the total and the error list; rendering
      // and encoding stay outside it.
      std::lock_guard lock(mu);
      audioSeconds += s.seconds();
      if (!ok) errors.push_back(err);
    }
  };
  std::vector<std::thread> threads;
  // The closure refers to locals of this function, so the threads must be joined before it
  // returns.
  for (int i = 0; i < jobs; ++i) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  if (!errors.empty()) {
    for (auto& e : errors) std::fprintf(stderr, "audiogen: %s\n", e.c_str());
    return 1;  // the fingerprints stay as they were, so the next run tries again
  }

  // The music engine's sets, in the order of their types.
  nlohmann::ordered_json sets = nlohmann::ordered_json::array();
  for (const MusicSet& set : music.sets) {
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    for (const SetClip& c : set.clips)
      clips.push_back({{"track", kTrackNames[c.track]}, {"clip", "Audio/Music/" + c.score.name}});
    sets.push_back({{"name", set.name},
                    {"type", set.type},
                    {"lengthInSeconds", set.lengthSeconds},
                    {"setsToGoTo", set.setsToGoTo},
                    {"canGoToAllSets", set.canGoToAllSets},
                    {"clips", clips}});
  }
  nlohmann::ordered_json rendered = nlohmann::ordered_json::array();
  // Every map piece and ambient loop is listed, including those kept from an earlier run.
  for (const Score& s : music.rendered) rendered.push_back("Audio/Music/" + s.name);
  nlohmann::ordered_json effectList = nlohmann::ordered_json::array();
  for (const auto& e : effects) effectList.push_back("Audio/Effects/" + e.name);
  nlohmann::ordered_json doc = {
      {"bpm", music.bpm}, {"sets", sets}, {"renderedClips", rendered}, {"effects", effectList}};
  // The fingerprints come second: if the list fails they are not written, and the clips rendered
  // now are rendered again next time.
  if (!writeText(out / "Audio" / "music.json", doc.dump(1)) || !writeText(stampFile, fingerprints.dump(1))) {
    std::fputs("audiogen: can not write the music list\n", stderr);
    return 1;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("audiogen: %zu effects, %zu of %zu music clips rendered (%.0f s of music) in %.1f s with %d jobs\n",
              effects.size(), toRender.size(), scores.size(), audioSeconds, secs, jobs);
  return 0;
}

int main(int argc, char** argv) {
  // A tool run from the build: anything unexpected ends it with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 1;
  }
}
