// Whole levels played headless by the bot, counted as the whole process: levels 1 to 10 with
// `rounds` seeds each (1000, 1001, ...), a fresh engine for each game, every frame through the
// same path the window runs. Nothing is timed inside: scripts/run-benchmarks.sh takes the
// process's CPU from outside (dynamic loading, fonts, level files, engines, frames, exit), and
// the program adds its own CPU at the end of main for a look without the exit.
//   bench_play [rounds]   (default 3)
// Last line: "RESULT play_levels GAME_SECONDS CPU_SECONDS FRAMES TAPS".
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "item_grid.h"
#include "play_common.h"
#include "tc/headless/headless_backend.h"

namespace {

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  double gameSeconds = 0;
  long frames = 0, taps = 0;
  std::printf("%-6s %-5s %-12s %6s %9s\n", "level", "seed", "end", "taps", "game s");
  for (int round = 0; round < rounds; ++round)
    for (int level = 1; level <= 10; ++level) {
      const uint64_t seed = 1000 + static_cast<uint64_t>(round);
      auto e = playbench::makeBoardEngine(seed);
      itemGrid* g = playbench::openLevel(*e, level);
      tc::HeadlessBackend backend(*e);
      const double start = e->time().time;
      const char* end = nullptr;
      int levelTaps = 0;
      while (!(end = playbench::levelOver(*e, *g, start))) {
        if (playbench::settled(*g)) {
          Node* n = playbench::chooseTap(*g);
          if (!n) {
            end = "no move";
            break;
          }
          const tc::Vec2 at = playbench::screenOf(*e, *g, *n);
          e->input().press(at);
          backend.step();
          e->input().release(at);
          backend.step();
          frames += 2;
          ++levelTaps;
          continue;
        }
        backend.step();
        ++frames;
      }
      const double played = e->time().time - start;
      gameSeconds += played;
      taps += levelTaps;
      std::printf("%-6d %-5llu %-12s %6d %9.1f\n", level, static_cast<unsigned long long>(seed), end, levelTaps,
                  played);
    }
  const double cpu = processCpuSeconds();
  std::printf("%.0f game seconds, %ld frames, %ld taps; %.3f CPU seconds of the process until here: %.0f x real time\n",
              gameSeconds, frames, taps, cpu, gameSeconds / cpu);
  std::printf("RESULT play_levels %.1f %.3f %ld %ld\n", gameSeconds, cpu, frames, taps);
  return 0;
}
