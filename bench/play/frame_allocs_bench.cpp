// Heap allocations per frame in steady play (every malloc of the process, operator new included,
// counted by alloc_count.cpp), in two set-ups:
//   board: levels 1 to 10 (seed 1000) on the board's play scene, the bot tapping as soon as the
//          board settles, a fresh engine for each level (the games bench_play times);
//   game:  the whole program headless as `tumblecrate --headless --level 1 --bot best` runs it
//          (music, sound effects, the level's screens, the game's own bot with its pause before
//          each tap), levels 1 to 10 in a row in one engine. The frames in which that bot looks
//          for its tap are counted apart: its search is not the game's.
// A level's opening (until the board first waits for a tap) and its end (from the end popup)
// are not steady play and are counted apart. "waiting" frames are the steady frames in which
// the board waits for the player from start to end, no tap made.
//   bench_frame_allocs [--sites N [--waiting]]   also print the N call stacks that allocate most
//                       in steady frames of the game set-up, the bot's search left out (--waiting:
//                       in the waiting frames only)
// Last line: "RESULT frame_allocs BOARD_PER_FRAME GAME_PER_FRAME GAME_WAITING_PER_FRAME
// BOARD_ZERO_SHARE GAME_ZERO_SHARE".
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "alloc_count.h"
#include "app.h"
#include "audio_setup.h"
#include "auto_player.h"
#include "item_grid.h"
#include "play_common.h"
#include "play_scene.h"
#include "stage_loader.h"
#include "tc/headless/headless_backend.h"

namespace {

struct Tally {
  long frames = 0, withAllocs = 0;
  uint64_t allocs = 0, worst = 0;
  void add(uint64_t n) {
    ++frames;
    withAllocs += n > 0;
    allocs += n;
    worst = std::max(worst, n);
  }
  double perFrame() const { return frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0; }
  double zeroShare() const { return frames ? 1.0 - static_cast<double>(withAllocs) / static_cast<double>(frames) : 0; }
};

void print(const char* setup, const char* part, const Tally& t) {
  std::printf("%-6s %-10s %8ld %12ld %11.1f%% %10.2f %8llu\n", setup, part, t.frames, t.withAllocs,
              100.0 * t.zeroShare(), t.perFrame(), static_cast<unsigned long long>(t.worst));
}

uint64_t stepCounted(tc::HeadlessBackend& backend) {
  const uint64_t before = alloccount::count();
  backend.step();
  return alloccount::count() - before;
}

struct BoardTallies {
  Tally opening, steady, taps;
};

BoardTallies boardPlay() {
  BoardTallies t;
  for (int level = 1; level <= 10; ++level) {
    auto e = playbench::makeBoardEngine(1000);
    itemGrid* g = playbench::openLevel(*e, level);
    tc::HeadlessBackend backend(*e);
    const double start = e->time().time;
    bool opened = false;
    while (!playbench::levelOver(*e, *g, start)) {
      if (playbench::settled(*g)) {
        opened = true;
        Node* n = playbench::chooseTap(*g);
        if (!n) break;
        const tc::Vec2 at = playbench::screenOf(*e, *g, *n);
        e->input().press(at);
        uint64_t made = stepCounted(backend);
        e->input().release(at);
        made += stepCounted(backend);
        t.taps.add(made);
        continue;
      }
      (opened ? t.steady : t.opening).add(stepCounted(backend));
    }
  }
  return t;
}

struct GameTallies {
  Tally opening, steady, waiting, choosing, ending;
};

GameTallies gamePlay(bool sites, bool onlyWaiting) {
  GameTallies t;
  const auto dataDir = std::filesystem::temp_directory_path() / ("tc_bench_allocs_" + std::to_string(getpid()));
  tc::AppOptions o;
  o.headless = true;
  o.dataDir = dataDir;
  o.seed = 3;
  o.level = 1;
  o.bot = "best";
  {
    tc::Engine engine(tc::makeEngineConfig(o));
    const tc::StartPlan plan = tc::prepareStart(engine, o);
    if (plan.exitCode != 0) {
      std::fprintf(stderr, "bench_frame_allocs: %s\n", plan.error.c_str());
      std::exit(1);
    }
    tc::startAudio(engine, o);
    tc::startAutoPlayer(engine, tc::AutoPlayer::Style::Best);
    tc::HeadlessBackend backend(engine);
    engine.loadSceneNow(plan.scene);
    for (int level = 1; level <= 10; ++level) {
      if (level > 1) {
        StageLoader* stage = StageLoader::instance.get();
        stage->Stage = level;
        if (!stage->LoadLevel(false)) {
          std::fprintf(stderr, "level %d: %s\n", level, stage->lastError().c_str());
          std::exit(1);
        }
        engine.loadSceneNow(kPlaySceneName);
      }
      const double start = engine.time().time;
      bool opened = false;
      double endedAt = -1;
      while (engine.time().time - start < 900) {
        tc::GameObject* board = engine.find("Board");
        itemGrid* g = board ? board->getComponent<itemGrid>() : nullptr;
        if (!g) {
          std::fprintf(stderr, "level %d: no board\n", level);
          std::exit(1);
        }
        const bool waitsBefore = playbench::settled(*g);
        opened = opened || waitsBefore;
        if (endedAt < 0 && playbench::levelEnd(engine)) endedAt = engine.time().time;
        // Past the end popup's arrival the level's closing animations play; one second of them.
        if (endedAt >= 0 && engine.time().time - endedAt > 1) break;
        const bool steady = opened && endedAt < 0;
        if (steady && sites) alloccount::startRecording();
        const uint64_t made = stepCounted(backend);
        if (sites) alloccount::stopRecording();
        const bool waiting = waitsBefore && playbench::settled(*g) && g->state == GAME_STATE::WAITING_USER_SWAP &&
                             !engine.input().pointerHeld && !engine.input().pressQueued();
        if (!opened)
          t.opening.add(made);
        else if (!steady)
          t.ending.add(made);
        else if (engine.input().pressQueued())
          t.choosing.add(made);  // the bot's own search for a group, not the game's
        else {
          t.steady.add(made);
          if (waiting) t.waiting.add(made);
        }
        if (sites && steady && (engine.input().pressQueued() || (onlyWaiting && !waiting)))
          alloccount::discardRecording();
      }
    }
    tc::stopAudio(engine);
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  size_t sites = 0;
  bool onlyWaiting = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sites") == 0 && i + 1 < argc)
      sites = static_cast<size_t>(std::max(0, std::atoi(argv[i + 1])));
    if (std::strcmp(argv[i], "--waiting") == 0) onlyWaiting = true;
  }
  if (!alloccount::active()) {
    std::printf("bench_frame_allocs: this build keeps a sanitizer's allocator; nothing is counted\n");
    return 0;
  }
  const BoardTallies b = boardPlay();
  const GameTallies g = gamePlay(sites > 0, onlyWaiting);
  std::printf("Heap allocations per frame (every malloc of the process)\n");
  std::printf("%-6s %-10s %8s %12s %12s %10s %8s\n", "setup", "frames", "count", "allocating", "none", "per frame",
              "most");
  print("board", "opening", b.opening);
  print("board", "steady", b.steady);
  print("board", "tap pairs", b.taps);
  print("game", "opening", g.opening);
  print("game", "steady", g.steady);
  print("game", "waiting", g.waiting);
  print("game", "bot taps", g.choosing);
  print("game", "ending", g.ending);
  Tally boardSteady = b.steady;
  boardSteady.frames += b.taps.frames * 2;
  boardSteady.withAllocs += b.taps.withAllocs;  // a pair counts once: a lower bound of frames
  boardSteady.allocs += b.taps.allocs;
  boardSteady.worst = std::max(boardSteady.worst, b.taps.worst);
  if (sites) std::printf("\nWhere the game's steady frames allocate:\n%s", alloccount::report(sites).c_str());
  std::printf("RESULT frame_allocs %.2f %.2f %.2f %.3f %.3f\n", boardSteady.perFrame(), g.steady.perFrame(),
              g.waiting.perFrame(), boardSteady.zeroShare(), g.steady.zeroShare());
  return 0;
}
