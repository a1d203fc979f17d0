/*
 * Keeps the debug switch, the profile and the message canvas as static state that returns to its
 * defaults when the kit meets a new engine. IsActive and AddToDebugCanvas check for that before
 * touching the state.
 */
#include "core_kit/ox_debug.h"

#include "core_kit/ox_debug_canvas.h"
#include "tc/engine.h"

namespace {
// Repeated calls add nothing, since onReset ignores a function it already holds.
void ensureResetHook() { Ox::KitContext::onReset(&OxDebug::resetStatics); }
}  // namespace

void OxDebug::resetStatics() {
  isActive = true;
  debugProfile = DebugProfile::None;
  debugCanvas.reset();
}

bool OxDebug::IsActive() {
  ensureResetHook();
  Ox::KitContext::check();
  return isActive;
}

void OxDebug::IsActive(bool on) {
  ensureResetHook();
  Ox::KitContext::check();
  isActive = on;
}

void OxDebug::OnInitialize() {
  ensureResetHook();
  // With debugging off no canvas is made, and AddToDebugCanvas then drops its messages.
  if (!isActive) return;
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* go = e.instantiate("OxDebugCanvas");
  if (!go) return;
  e.dontDestroyOnLoad(go);
  go->name = "Debug Canvas";
  debugCanvas = go->getComponent<OxDebugCanvas>();
}

void OxDebug::AddToDebugCanvas(const std::string& message) {
  ensureResetHook();
  Ox::KitContext::check();
  if (OxDebugCanvas* c = debugCanvas.get()) c->Add(message);
}
