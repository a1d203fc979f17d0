/*
 * Holds one generator with a fixed seed, set again on context reset so draws repeat.
 */
#include "audio_random.h"

#include "core_kit/ox_kit_context.h"

namespace {
tc::Random gRandom(0xa0d10ULL);
void reset() { gRandom.setSeed(0xa0d10ULL); }
}  // namespace

tc::Random& audioRandom() {
  Ox::KitContext::onReset(&reset);
  Ox::KitContext::check();
  return gRandom;
}
