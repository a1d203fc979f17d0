// One headless frame of a scene with 100 sprites, 100 running tweens and 100 waiting
// coroutines. Goal: at most 20 us a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "tc/components.h"
#include "tc/coroutine.h"
#include "tc/engine.h"
#include "tc/headless/headless_backend.h"
#include "tc/scheduler.h"

namespace {

using namespace tc;

// How the coroutines wait: for scaled seconds (resumed on time) or on a condition
// (checked every frame, the dearer kind).
enum WaitMode { kSeconds = 0, kUntil = 1 };

class Waiter : public Component {
 public:
  explicit Waiter(WaitMode m) : mode_(m) {}
  void start() override { startCoroutine(run()); }

 private:
  Task run() {
    while (true) {
      if (mode_ == kSeconds)
        co_await wait::seconds(0.5f);
      else
        co_await wait::until([this] { return ready_; });
    }
  }
  WaitMode mode_;
  bool ready_ = false;
};

void buildBusyScene(Engine& e, WaitMode mode) {
  e.registerScene("Busy", [mode](Engine& en) {
    en.createObject("Main Camera")->addComponent<Camera>();
    std::vector<uint8_t> px(64 * 64 * 4, 200);
    auto sprite = Sprite::whole(Texture::fromPixels(64, 64, std::move(px)));
    for (int i = 0; i < 100; ++i) {
      GameObject* go = en.createObject("Piece");
      const int row = i / 10, column = i % 10;
      go->transform().setPosition({float(column) * 0.6f - 3, float(row) * 0.6f - 3, 0});
      auto* sr = go->addComponent<SpriteRenderer>();
      sr->sprite = sprite;
      sr->sortingOrder = i % 3;
      go->addComponent<Waiter>(mode);
      en.tweens().moveTo(go, go->transform().position() + Vec3{0, 0.5f, 0}).time(1.0f).loop(LoopType::PingPong);
    }
  });
  e.loadSceneNow("Busy");
}

void BM_HeadlessFrame(benchmark::State& state) {
  Engine engine;
  buildBusyScene(engine, static_cast<WaitMode>(state.range(0)));
  HeadlessBackend backend(engine);
  for (int i = 0; i < 10; ++i) backend.step();  // starts run, coroutines reach their waits
  for (auto _ : state) backend.step();
  state.counters["tweens"] = static_cast<double>(engine.tweens().count());
  state.counters["coroutines"] = static_cast<double>(engine.scheduler().count());
}
BENCHMARK(BM_HeadlessFrame)->ArgName("until")->Arg(kSeconds)->Arg(kUntil)->Unit(benchmark::kMicrosecond);

// What a windowed frame adds on the CPU before painting: the draw list of the same scene.
void BM_BuildDrawList(benchmark::State& state) {
  Engine engine;
  buildBusyScene(engine, kSeconds);
  HeadlessBackend backend(engine);
  backend.step();
  DrawList list;
  for (auto _ : state) {
    engine.buildDrawList(list);
    benchmark::DoNotOptimize(list.commands.data());
  }
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
