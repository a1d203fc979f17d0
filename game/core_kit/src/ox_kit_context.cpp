#include "core_kit/ox_kit_context.h"

#include <memory>
#include <vector>

#include "tc/engine.h"

namespace Ox {
namespace {

std::vector<KitContext::ResetFn>& resets() {
  static std::vector<KitContext::ResetFn> list;
  return list;
}

tc::Engine* gEngine = nullptr;
// Held by a listener the engine owns, so it expires with that engine even if a new engine
// later lands at the same address.
std::weak_ptr<char> gToken;
bool gResetting = false;

}  // namespace

void KitContext::onReset(ResetFn fn) {
  for (ResetFn f : resets())
    if (f == fn) return;
  resets().push_back(fn);
}

void KitContext::resetNow() {
  if (gResetting) return;
  gResetting = true;
  auto list = resets();
  for (ResetFn f : list) f();
  gResetting = false;
}

void KitContext::check() {
  if (gResetting || !tc::Engine::hasCurrent()) return;
  tc::Engine& e = tc::Engine::current();
  if (&e == gEngine && !gToken.expired()) return;
  if (gEngine) resetNow();
  auto token = std::make_shared<char>(0);
  gToken = token;
  gEngine = &e;
  e.addSceneLoadedListener([token](const std::string&, int) {});
}

}  // namespace Ox
