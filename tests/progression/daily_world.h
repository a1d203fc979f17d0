#pragma once
// A player's device for the daily reward and lucky spin tests: the map scene on a fresh
// engine with a pinned wall clock that the test moves, a data folder that outlives restarts,
// and presses on interface objects through the engine's pointer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "configuration.h"
#include "core_data.h"
#include "core_kit/core_kit_prefabs.h"
#include "map_scene_builder.h"
#include "tc/engine.h"
#include "temp_dir.h"
#include "zone_guard.h"

struct DailyWorld {
  static constexpr float kFrame = 1.0f / 60;
  static constexpr int64_t kStartMs = 1'797'000'000'000;  // 2026-12-10, a Thursday
  static constexpr int64_t kHourMs = 3'600'000;

  ZoneGuard zone{"UTC"};
  TempDir dir;
  int64_t clockMs = kStartMs;
  std::unique_ptr<tc::Engine> engine;
  // Runs on every start before the map opens (player data, settings).
  std::function<void(tc::Engine&)> prepare;

  explicit DailyWorld(std::function<void(tc::Engine&)> before = nullptr, bool open = true)
      : prepare(std::move(before)) {
    if (open) start();
  }
  ~DailyWorld() { stop(); }

  void start() {
    tc::EngineConfig cfg;
    cfg.dataDir = dir.path;
    cfg.resourceRoots = {TC_MAP_RESOURCES};
    engine = std::make_unique<tc::Engine>(std::move(cfg));
    engine->clock().pin(clockMs);
    registerCoreKitPrefabs(*engine);
    registerMapPrefabs(*engine);
    engine->registerScene(kMapSceneName, buildMapScene);
    ensureProgressionManagers(*engine);
    if (prepare) prepare(*engine);
    engine->loadSceneNow(kMapSceneName);
    engine->frame(kFrame);
  }
  void stop() {
    if (!engine) return;
    engine->notifyQuit();
    engine.reset();
  }
  // The game is closed and started again, later by `hours` on the wall clock.
  void restartAfter(double hours) {
    stop();
    clockMs += static_cast<int64_t>(hours * kHourMs);
    start();
  }
  // The wall clock moves (back, for a negative count) while the game keeps running.
  void moveClock(double hours) {
    clockMs += static_cast<int64_t>(hours * kHourMs);
    engine->clock().pin(clockMs);
  }
  void run(float seconds) { engine->runFor(seconds, kFrame); }

  // The object at a path under the canvas ("DailyLogin/Panel/Claim"), or null when it is not
  // on screen.
  tc::GameObject* ui(const std::string& path) const { return engine->find("Canvas/" + path); }
  // Presses and releases the pointer on an object, as a player's tap; false when it is not on
  // screen.
  bool press(const std::string& path) {
    tc::GameObject* go = ui(path);
    if (!go) return false;
    const tc::Vec2 at = engine->worldToScreen(go->transform().position());
    engine->input().press(at);
    engine->frame(kFrame);
    engine->input().release(at);
    engine->frame(kFrame);
    return true;
  }
  std::string text(const std::string& path) const {
    tc::GameObject* go = ui(path);
    auto* t = go ? go->getComponent<tc::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  CoreData& data() const { return *CoreData::instance; }
  tc::Settings& settings() const { return engine->settings(); }
};
