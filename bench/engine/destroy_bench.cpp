// Ending a big board: N pieces under one parent, destroyed one by one in a frame as a scene
// unload or a board-wide clear does, against making the same pieces (the reference, measured in
// the same run). Both should grow linearly with N; the fitted order is printed at the end
// ("BigO"). Goal: ending costs no more than a small multiple of making.
#include <benchmark/benchmark.h>

#include "tc/engine.h"

namespace {

using namespace tc;

void makeBoard(Engine& e, int n) {
  GameObject* board = e.createObject("Board");
  for (int k = 0; k < n; ++k) e.createObject("Node", e.createObject("Piece", board));
}

void BM_MakeBoard(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Engine e;
    makeBoard(e, n);
    state.PauseTiming();
    e.destroy(e.find("Board"));
    e.frame(0.01f);
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void BM_EndBoard(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Engine e;
    makeBoard(e, n);
    GameObject* board = e.find("Board");
    state.ResumeTiming();
    for (int k = 0; k < board->transform().childCount(); ++k) e.destroy(board->transform().child(k));
    e.destroy(board);
    e.frame(0.01f);
  }
  state.SetComplexityN(n);
}

BENCHMARK(BM_MakeBoard)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndBoard)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
