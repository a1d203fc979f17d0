// The board's speed, headless on one core:
//  1. whole seeded levels played by a simple bot through the same frames the window runs,
//     reported as game seconds per wall second (goal: 5000 x real time or more);
//  2. the heaviest frames: a tapped rainbow piece sweeping a full 9 x 9 board with breakers
//     in it, reported as the CPU time of the dearest frames (goal: 0.17 ms or less);
//  3. levels 1 to 100 played to their end by one bot twice, through the frames and on the rules
//     alone, reported as games per CPU second of the whole process (goal: the rules alone 100 x
//     the frames or more).
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board_model.h"
#include "board_prefabs.h"
#include "configuration.h"
#include "item_grid.h"
#include "play_common.h"
#include "play_scene.h"
#include "popup.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/headless/headless_backend.h"

namespace {

// The same bot, settling rule and level end as the other play benchmarks.
using playbench::chooseTap;
using playbench::levelEnd;
using playbench::settled;

double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::unique_ptr<tc::Engine> makeEngine(uint64_t seed) {
  tc::EngineConfig cfg;
  cfg.resourceRoots = {TC_SOURCE_RESOURCE_DIR};
#ifdef TC_GENERATED_RESOURCE_DIR
  cfg.resourceRoots.emplace_back(TC_GENERATED_RESOURCE_DIR);
#endif
  cfg.seed = seed;
  auto e = std::make_unique<tc::Engine>(std::move(cfg));
  registerBoardPrefabs(*e);
  e->registerScene(kPlaySceneName, buildPlayScene);
  ensureBoardManagers(*e);
  return e;
}

// `endless`: moves and a target out of reach, so that repeated sweeps measure frames and never
// finish the level (a won or lost level waits for its end popup, which this scene does not have).
itemGrid* openLevel(tc::Engine& e, int level, bool endless = false) {
  StageLoader* sl = StageLoader::instance.get();
  sl->Stage = level;
  if (!sl->LoadLevel(false)) {
    std::fprintf(stderr, "level %d: %s\n", level, sl->lastError().c_str());
    std::exit(1);
  }
  if (endless) {
    sl->moves = 100000;
    sl->target1Amount = 1000000;
  }
  e.loadSceneNow(kPlaySceneName);
  e.frame(tc::kHeadlessStep);
  return e.find("Board")->getComponent<itemGrid>();
}

// A board that shows no change a player could see (state, moves, score, targets, the lock) for
// a minute of game time is stuck: the run fails with what replays it instead of waiting for ever.
class StuckWatch {
 public:
  static constexpr double kSeconds = 60;
  explicit StuckWatch(const tc::Engine& e) : engine_(e), since_(e.time().time) {}
  // Throws once the board has been unchanged for kSeconds.
  void check(const itemGrid& g) {
    const Look now = look(g);
    const double t = engine_.time().time;
    if (now != last_) {
      last_ = now;
      since_ = t;
    } else if (t - since_ >= kSeconds) {
      throw std::runtime_error("stuck for " + std::to_string(static_cast<int>(t - since_)) + " game seconds at " +
                               describe(last_));
    }
  }

 private:
  // Compared every frame, so plain numbers; the words only for the failure.
  struct Look {
    GAME_STATE state = GAME_STATE::PREPARING_LEVEL;
    bool locked = false;
    int moves = 0, score = 0;
    int targets[4] = {};
    bool operator==(const Look&) const = default;
  };
  static Look look(const itemGrid& g) {
    Look l{g.state, g.lockSwap, g.moveLeft, g.score, {}};
    for (int slot = 1; slot <= 4; ++slot) l.targets[slot - 1] = g.TargetLeft(slot);
    return l;
  }
  static std::string describe(const Look& l) {
    std::string s = std::string(enumName(l.state)) + (l.locked ? " locked" : "") + " moves " + std::to_string(l.moves) +
                    " score " + std::to_string(l.score) + " targets";
    for (int t : l.targets) s += " " + std::to_string(t);
    return s;
  }
  const tc::Engine& engine_;
  Look last_;
  double since_;
};

// The taps of a level run as driver commands, so a failure can be replayed with
// `tumblecrate --headless --driver`.
std::string driverScript(int level, uint64_t seed, const std::vector<std::pair<int, int>>& taps) {
  std::string out =
      "{\"cmd\":\"load\",\"level\":" + std::to_string(level) + ",\"seed\":" + std::to_string(seed) + "}\n";
  for (auto [i, j] : taps)
    out += "{\"cmd\":\"settle\"}\n{\"cmd\":\"tap\",\"i\":" + std::to_string(i) + ",\"j\":" + std::to_string(j) + "}\n";
  out += "{\"cmd\":\"settle\"}\n{\"cmd\":\"state\"}\n";
  return out;
}

[[noreturn]] void failRun(const std::string& what, const std::string& replay) {
  std::fflush(stdout);
  std::fprintf(stderr, "FAILED: %s\nto replay:\n%s", what.c_str(), replay.c_str());
  std::exit(1);
}

struct Frames {
  double cpu = 0;  // seconds of CPU spent in frames
  long count = 0;
  double worst = 0;
  void add(double s) {
    cpu += s;
    ++count;
    worst = std::max(worst, s);
  }
};

void stepTimed(tc::HeadlessBackend& backend, Frames& f) {
  const double t0 = cpuNow();
  backend.step();
  f.add(cpuNow() - t0);
}

void tapTimed(tc::Engine& e, tc::HeadlessBackend& backend, itemGrid& g, Node* n, Frames& f) {
  tc::Vec2 screen = e.worldToScreen(g.transform().transformPoint(g.NodeLocalPosition(n->i, n->j)));
  e.input().press(screen);
  stepTimed(backend, f);
  e.input().release(screen);
  stepTimed(backend, f);
}

struct LevelRun {
  int level;
  double gameSeconds;
  Frames frames;
  double wall;
  int taps;
  const char* end;
};

LevelRun playLevel(int level, uint64_t seed) {
  std::vector<std::pair<int, int>> taps;
  try {
    auto e = makeEngine(seed);
    itemGrid* g = openLevel(*e, level);
    tc::HeadlessBackend backend(*e);
    LevelRun r{level, 0, {}, 0, 0, "time cap"};
    StuckWatch watch(*e);
    const double start = e->time().time;
    const double wall0 = wallNow();
    constexpr double kCapSeconds = 900;
    while (e->time().time - start < kCapSeconds) {
      watch.check(*g);
      // Only an end popup leaves the board in OPENING_POPUP once the opening is over.
      if (const char* end =
              g->state == GAME_STATE::OPENING_POPUP && e->time().time - start > 3 ? levelEnd(*e) : nullptr) {
        r.end = end;
        break;
      }
      if (g->state == GAME_STATE::WAITING_USER_SWAP && !g->AnyTargetLeft() && g->moveLeft > 0) {
        r.end = "targets met";  // the autoplay that would follow is not on the board yet
        break;
      }
      if (settled(*g)) {
        Node* n = chooseTap(*g);
        if (!n) {
          r.end = "no move";  // the reshuffle that would follow is not on the board yet
          break;
        }
        taps.emplace_back(n->i, n->j);
        tapTimed(*e, backend, *g, n, r.frames);
        ++r.taps;
        continue;
      }
      stepTimed(backend, r.frames);
    }
    r.wall = wallNow() - wall0;
    r.gameSeconds = e->time().time - start;
    return r;
  } catch (const std::exception& ex) {
    failRun("level " + std::to_string(level) + " seed " + std::to_string(seed) + ": " + ex.what(),
            driverScript(level, seed, taps));
  }
}

// A full 9 x 9 board of plain pieces with breakers of every kind and a rainbow piece in the middle.
void dressBoard(tc::Engine& e, itemGrid& g, int breakers) {
  tc::Random& rng = e.random();
  for (auto& ref : g.nodes) {
    Item* p = ref->item.get();
    if (!p) continue;
    g.DressPiece(ref->i, ref->j, Item::CookieOf(rng.range(1, 7)));
  }
  const ITEM_TYPE kinds[] = {ITEM_TYPE::BlueBox_COLUMN, ITEM_TYPE::BlueBox_ROW, ITEM_TYPE::BlueBox_BOMB,
                             ITEM_TYPE::BlueBox_Cross};
  for (int k = 0; k < breakers; ++k) {
    Node* n = g.GetNode(rng.range(0, 9), rng.range(0, 9));
    Item* p = n ? n->item.get() : nullptr;
    if (!p || (n->i == 4 && n->j == 4)) continue;
    ITEM_TYPE base = kinds[k % 4];
    ITEM_TYPE t = base == ITEM_TYPE::BlueBox_Cross    ? Item::GetXBreaker(p->type)
                  : base == ITEM_TYPE::BlueBox_COLUMN ? Item::GetColumnBreaker(p->type)
                  : base == ITEM_TYPE::BlueBox_ROW    ? Item::GetRowBreaker(p->type)
                                                      : Item::GetBombBreaker(p->type);
    g.DressPiece(n->i, n->j, t);
  }
  g.DressPiece(4, 4, ITEM_TYPE::ITEM_COLORCONE);
}

struct Sweep {
  Frames frames;
  std::vector<double> each;
  std::vector<long> objects;  // scene objects after each frame
};

Sweep sweepOnce(tc::Engine& e, tc::HeadlessBackend& backend, itemGrid& g, int breakers) {
  dressBoard(e, g, breakers);
  Sweep s;
  tc::Vec2 screen = e.worldToScreen(g.transform().transformPoint(g.NodeLocalPosition(4, 4)));
  e.input().press(screen);
  bool pressed = true;
  do {
    const double t0 = cpuNow();
    backend.step();
    const double dt = cpuNow() - t0;
    s.frames.add(dt);
    s.each.push_back(dt);
    s.objects.push_back(static_cast<long>(e.objectCount()));
    if (pressed) {
      e.input().release(screen);
      pressed = false;
    }
  } while (!settled(g) && s.frames.count < 60 * 20);
  return s;
}

// Frames until the board takes taps again, failing the run when it is stuck.
void settleWatched(tc::Engine& e, tc::HeadlessBackend& backend, itemGrid& g) {
  StuckWatch watch(e);
  while (!settled(g)) {
    watch.check(g);
    backend.step();
  }
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

double processCpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The third part's bot, reading the rules alone so that both ways of playing make the same
// choices: the biggest group, unless a special piece promises more.
std::optional<std::pair<int, int>> rulesBotTap(const rules::Board& m) {
  const rules::Piece* best = nullptr;
  size_t bestSize = 1;
  for (const auto& group : m.Groups())
    if (group.size() > bestSize) {
      bestSize = group.size();
      best = group.front();
    }
  if (bestSize < 5)
    for (const rules::Cell& c : m.Cells())
      if (const rules::Piece* p = m.PieceById(c.item); p && !p->destroying && rules::IsSpecial(p->type)) {
        best = p;
        break;
      }
  if (!best) return std::nullopt;
  const rules::Cell& c = m.Cells()[static_cast<size_t>(best->cell)];
  return std::pair{c.i, c.j};
}

// How a game of the third part ended, to show that both ways played the same game.
struct GameOutcome {
  const char* end = "time cap";
  int taps = 0, score = 0, movesLeft = 0;
  long frames = 0;
  bool operator==(const GameOutcome& o) const {
    return std::string(end) == o.end && taps == o.taps && score == o.score && movesLeft == o.movesLeft &&
           frames == o.frames;
  }
};

constexpr long kGameFrameCap = 60L * 1200;

const char* endOf(const rules::Board& m) { return m.Won() ? "won" : m.Lost() ? "lost" : nullptr; }

// The bot's game on a board, either way: `tap(i, j)` presses for one frame and lets go,
// `frame()` runs one frame.
template <class Tap, class Frame>
GameOutcome playOut(const rules::Board& m, Tap tap, Frame frame) {
  GameOutcome out;
  for (; out.frames < kGameFrameCap; ++out.frames) {
    if (const char* end = endOf(m)) {
      out.end = end;
      break;
    }
    if (m.WaitsForPlayer()) {
      auto at = rulesBotTap(m);
      if (!at) {
        out.end = "no move";
        break;
      }
      ++out.taps;
      tap(at->first, at->second);
      ++out.frames;
    }
    frame();
  }
  out.score = m.score;
  out.movesLeft = m.moveLeft;
  return out;
}

// A level through the play scene's frames, as the window plays it; its level data and the
// tunables are handed back for the rules-alone game.
GameOutcome framedGame(int level, uint64_t seed, StageLevel* data, rules::Settings* settings) {
  auto e = makeEngine(seed);
  itemGrid* g = openLevel(*e, level);
  *data = static_cast<const StageLevel&>(*StageLoader::instance);
  *settings = g->rules().settings();
  tc::HeadlessBackend backend(*e);
  return playOut(
      g->rules(),
      [&](int i, int j) {
        const tc::Vec2 screen = e->worldToScreen(g->transform().transformPoint(g->NodeLocalPosition(i, j)));
        e->input().press(screen);
        backend.step();
        e->input().release(screen);
      },
      [&] { backend.step(); });
}

// The same level on the rules alone: no engine, no scene, nothing drawn.
GameOutcome rulesGame(const StageLevel& level, const rules::Settings& settings, uint64_t seed) {
  rules::Board m;
  m.recordEvents(false);
  m.start(level, settings, {}, rules::Random(seed).state(), rules::StartClock::Level());
  m.finishFrame();
  return playOut(
      m,
      [&](int i, int j) {
        m.TapCell(i, j);
        m.frame();
      },
      [&] { m.frame(); });
}

int rulesAlone(int rounds) {
  constexpr int kLevels = 100;
  std::printf("Levels 1 to %d to their end, %d seed(s) each, one bot, whole-process CPU\n", kLevels, rounds);
  std::vector<StageLevel> levels(kLevels);
  std::vector<rules::Settings> settings(kLevels);
  std::vector<GameOutcome> framed, alone;
  const double f0 = processCpuNow();
  for (int round = 0; round < rounds; ++round)
    for (int level = 1; level <= kLevels; ++level)
      framed.push_back(framedGame(level, 2000 + static_cast<uint64_t>(round), &levels[static_cast<size_t>(level - 1)],
                                  &settings[static_cast<size_t>(level - 1)]));
  const double framedCpu = processCpuNow() - f0;
  // The level files were read by the framed games; the rules alone start from what they read.
  const double r0 = processCpuNow();
  for (int round = 0; round < rounds; ++round)
    for (int level = 1; level <= kLevels; ++level)
      alone.push_back(rulesGame(levels[static_cast<size_t>(level - 1)], settings[static_cast<size_t>(level - 1)],
                                2000 + static_cast<uint64_t>(round)));
  const double aloneCpu = processCpuNow() - r0;
  int same = 0;
  long frames = 0;
  for (size_t k = 0; k < framed.size(); ++k) {
    frames += alone[k].frames;
    if (framed[k] == alone[k])
      ++same;
    else
      std::printf(
          "level %zu seed %zu: framed %s %d taps score %d frames %ld, rules alone %s %d taps score %d frames %ld\n",
          k % kLevels + 1, 2000 + k / kLevels, framed[k].end, framed[k].taps, framed[k].score, framed[k].frames,
          alone[k].end, alone[k].taps, alone[k].score, alone[k].frames);
  }
  const double games = static_cast<double>(framed.size());
  std::printf("%.0f games, %ld frames each way; the same game both ways: %d of %.0f\n", games, frames, same, games);
  std::printf("framed:      %8.3f CPU s, %9.1f games/s\n", framedCpu, games / framedCpu);
  std::printf("rules alone: %8.3f CPU s, %9.1f games/s: %.0f x the framed (goal >= 100)\n\n", aloneCpu,
              games / aloneCpu, framedCpu / aloneCpu);
  std::printf("RESULT rules_alone_games_per_s %.1f %.1f %.1f\n", games / framedCpu, games / aloneCpu,
              framedCpu / aloneCpu);
  return same == static_cast<int>(framed.size()) ? 0 : 1;
}

}  // namespace

// Levels 1 to 10 in a row in one engine, as a player goes from one to the next: what is alive after
// each (objects, pictures, heap in use) should not grow from level to level.
int longPlay() try {
  auto e = makeEngine(4242);
  tc::HeadlessBackend backend(*e);
  std::printf("Levels 1 to 10 in a row in one engine\n%-6s %-12s %8s %10s %10s %10s\n", "level", "end", "objects",
              "pictures", "heap MB", "game s");
  size_t firstObjects = 0, firstPictures = 0;
  double firstHeap = 0;
  for (int level = 1; level <= 10; ++level) {
    itemGrid* g = openLevel(*e, level);
    StuckWatch watch(*e);
    const double start = e->time().time;
    const char* end = "time cap";
    Frames frames;
    while (e->time().time - start < 900) {
      watch.check(*g);
      if (const char* over =
              g->state == GAME_STATE::OPENING_POPUP && e->time().time - start > 3 ? levelEnd(*e) : nullptr) {
        end = over;
        break;
      }
      if (g->state == GAME_STATE::WAITING_USER_SWAP && !g->AnyTargetLeft() && g->moveLeft > 0) {
        end = "targets met";
        break;
      }
      if (settled(*g)) {
        Node* n = chooseTap(*g);
        if (!n) {
          end = "no move";
          break;
        }
        tapTimed(*e, backend, *g, n, frames);
        continue;
      }
      stepTimed(backend, frames);
    }
    // What the next level's opening would free: the scene goes, then the count is taken.
    e->loadSceneNow(kPlaySceneName);
    const size_t objects = e->objectCount(), pictures = tc::Texture::liveCount();
    const double heap = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
    if (level == 1) {
      firstObjects = objects;
      firstPictures = pictures;
      firstHeap = heap;
    }
    std::printf("%-6d %-12s %8zu %10zu %10.1f %10.1f\n", level, end, objects, pictures, heap, e->time().time - start);
  }
  std::printf("RESULT long_play %zu %zu %zu %zu %.1f %.1f\n", firstObjects, static_cast<size_t>(e->objectCount()),
              firstPictures, tc::Texture::liveCount(), firstHeap,
              static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0));
  return 0;
} catch (const std::exception& ex) {
  failRun(std::string("ten levels in a row, seed 4242: ") + ex.what(), "bench_board_play 1 long\n");
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // "levels", "sweep", "rules" or "long" runs one part
  const std::string only = argc > 2 ? argv[2] : "";
  if (only == "long") return longPlay();
  if (only == "rules") return rulesAlone(rounds);

  if (only != "sweep") {
    std::printf("Whole levels, bot taps, headless 1/60 s frames, one core\n");
    std::printf("%-6s %-5s %-12s %6s %9s %11s %11s %10s\n", "level", "seed", "end", "taps", "game s", "frame us",
                "worst us", "x real");
    double game = 0, cpu = 0;
    for (int round = 0; round < rounds; ++round)
      for (int level = 1; level <= 10; ++level) {
        const uint64_t seed = 1000 + static_cast<uint64_t>(round);
        LevelRun r = playLevel(level, seed);
        game += r.gameSeconds;
        cpu += r.frames.cpu;
        std::printf("%-6d %-5llu %-12s %6d %9.1f %11.2f %11.1f %10.0f\n", level, static_cast<unsigned long long>(seed),
                    r.end, r.taps, r.gameSeconds, r.frames.cpu / static_cast<double>(r.frames.count) * 1e6,
                    r.frames.worst * 1e6, r.gameSeconds / r.frames.cpu);
      }
    std::printf("all levels: %.0f game seconds in %.3f CPU seconds of frames: %.0f x real time (goal >= 5000)\n\n",
                game, cpu, game / cpu);
    std::printf("RESULT levels_x_real %.0f\n", game / cpu);
  }
  if (only == "levels") return 0;

  {
    // What the level's opening pays for a full board and all of its pictures, first time.
    auto e = makeEngine(5);
    const double t0 = wallNow();
    openLevel(*e, StageLoader::kTestLevel);
    std::printf("opening a 9 x 9 level (generation and every board picture loaded): %.1f ms\n\n",
                (wallNow() - t0) * 1e3);
  }

  std::printf("Rainbow sweep of a full 9 x 9 board with breakers, frames from the tap until the board settles\n");
  std::printf("%-8s %-5s %8s %10s %10s %10s %10s\n", "pool", "run", "frames", "worst ms", "2nd ms", "p99 ms",
              "mean us");
  std::vector<double> coldWorst, warmWorst;
  for (int run = 0; run < 10 * rounds; ++run) {
    const uint64_t seed = 77 + static_cast<uint64_t>(run);
    auto e = makeEngine(seed);
    itemGrid* g = openLevel(*e, StageLoader::kTestLevel, true);
    tc::HeadlessBackend backend(*e);
    const int warmSweeps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    int k = 0;
    try {
      settleWatched(*e, backend, *g);
      for (; k <= warmSweeps; ++k) {
        const char* pool = k == 0 ? "cold" : "warm";
        Sweep s = sweepOnce(*e, backend, *g, 12);
        std::vector<double> sorted = s.each;
        std::sort(sorted.rbegin(), sorted.rend());
        (pool[0] == 'c' ? coldWorst : warmWorst).push_back(sorted[0]);
        if (run < 3 && k < 2)
          std::printf("%-8s %-5d %8ld %10.3f %10.3f %10.3f %10.1f   worst at frame %ld\n", pool, run, s.frames.count,
                      sorted[0] * 1e3, sorted.size() > 1 ? sorted[1] * 1e3 : 0, percentile(s.each, 0.99) * 1e3,
                      s.frames.cpu / static_cast<double>(s.frames.count) * 1e6,
                      static_cast<long>(std::max_element(s.each.begin(), s.each.end()) - s.each.begin()));
        if (run < 3 && k < 2) {
          const size_t w = static_cast<size_t>(std::max_element(s.each.begin(), s.each.end()) - s.each.begin());
          std::printf("         objects before %ld, after %ld\n", w ? s.objects[w - 1] : -1, s.objects[w]);
        }
        settleWatched(*e, backend, *g);
      }
    } catch (const std::exception& ex) {
      // The sweeps dress the board directly, which no driver command does: the bench replays it.
      failRun("rainbow sweep run " + std::to_string(run) + " (seed " + std::to_string(seed) + "), after sweep " +
                  std::to_string(k) + ": " + ex.what(),
              std::string(argv[0]) + " " + std::to_string(run / 10 + 1) + " sweep" +
                  (argc > 3 ? std::string(" ") + argv[3] : std::string()) + "\n");
    }
  }
  std::printf(
      "worst frame over %zu sweeps: cold pool median %.3f ms, max %.3f ms; warm pool median %.3f ms, max %.3f "
      "ms (goal <= 0.17 ms)\n",
      coldWorst.size(), percentile(coldWorst, 0.5) * 1e3, percentile(coldWorst, 1) * 1e3,
      percentile(warmWorst, 0.5) * 1e3, percentile(warmWorst, 1) * 1e3);
  std::printf("RESULT sweep_worst_ms %.3f %.3f\n", std::max(percentile(coldWorst, 1), percentile(warmWorst, 1)) * 1e3,
              percentile(warmWorst, 0.5) * 1e3);
  if (only == "sweep") return 0;
  std::printf("\n");
  return rulesAlone(rounds);
}
