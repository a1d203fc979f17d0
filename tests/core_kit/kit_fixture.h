#pragma once
// Shared helpers for the kit's tests: a fresh engine per test and a plain callback target.
#include <memory>
#include <string>
#include <vector>

#include "core_kit/ox_delegate.h"
#include "tc/engine.h"

namespace kit_test {

// A plain object with a few methods to bind timers to; every call is written to a shared log.
struct Probe : Ox::LifeToken {
  std::string name;
  std::vector<std::string>* log = nullptr;
  int calls = 0;
  explicit Probe(std::string n, std::vector<std::string>* l = nullptr) : name(std::move(n)), log(l) {}
  void tick() { note("tick"); }
  void tock() { note("tock"); }
  void on() { note("on"); }
  void off() { note("off"); }
  void done() { note("done"); }
  void note(const std::string& what) {
    ++calls;
    if (log) log->push_back(name + "." + what);
  }
  Ox::VoidDelegate d(void (Probe::*m)()) { return Ox::VoidDelegate::bind(this, m); }
};

inline void frames(tc::Engine& e, int n, float dt = 1.0f / 60) {
  for (int i = 0; i < n; ++i) e.frame(dt);
}

}  // namespace kit_test
