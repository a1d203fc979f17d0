#include "audio_log.h"

#include "core_kit/ox_kit_context.h"

namespace {
std::vector<std::string> gStarted;
void reset() { gStarted.clear(); }
void guard() {
  Ox::KitContext::onReset(&reset);
  Ox::KitContext::check();
}
}  // namespace

void noteEffectStarted(const std::string& clipName) {
  guard();
  // A driver that never asks should not make this grow without end.
  if (gStarted.size() >= 4096) gStarted.erase(gStarted.begin(), gStarted.begin() + 2048);
  gStarted.push_back(clipName);
}

std::vector<std::string> takeStartedEffects() {
  guard();
  std::vector<std::string> out;
  out.swap(gStarted);
  return out;
}
