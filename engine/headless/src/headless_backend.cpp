#include "tc/headless/headless_backend.h"

namespace tc {

HeadlessBackend::HeadlessBackend(Engine& engine) : engine_(engine) {
  engine_.platform().name = "headless";
  // No browser here; the engine's own log line records the address that was asked for.
  engine_.platform().openURL = nullptr;
}

void HeadlessBackend::step() {
  engine_.frame(kHeadlessStep);
  engine_.mixer().render(nullptr, kHeadlessAudioFramesPerStep);
  engine_.input().textWanted = false;  // no platform text entry to turn on here
  engine_.input().endFrame();
  ++frames_;
}

int64_t HeadlessBackend::run(int64_t maxFrames) {
  const int64_t start = frames_;
  while (!engine_.quitRequested() && (maxFrames <= 0 || frames_ - start < maxFrames)) step();
  engine_.notifyQuit();
  return frames_ - start;
}

}  // namespace tc
