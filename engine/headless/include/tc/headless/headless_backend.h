#pragma once
// The null backend: a fixed step of 1/60 s, no window, and sound that advances silently,
// so clips end and music moves on exactly as they would with a device.
#include <cstdint>

#include "tc/engine.h"

namespace tc {

constexpr float kHeadlessStep = 1.0f / 60.0f;
constexpr int kHeadlessAudioFramesPerStep = kAudioRate / 60;  // 800: exact at 48000 Hz

class HeadlessBackend {
 public:
  explicit HeadlessBackend(Engine& engine);

  // One frame of kHeadlessStep, then the mixer advanced by the same span.
  void step();
  // Runs until `maxFrames` frames (0: no limit) or until the game quits, then ends the
  // engine (notifyQuit). Returns the number of frames run.
  int64_t run(int64_t maxFrames);
  int64_t framesRun() const { return frames_; }

 private:
  Engine& engine_;
  int64_t frames_ = 0;
};

}  // namespace tc
