#pragma once
// A game started the way the program starts it (scenes, prefabs, first scene, pinned clock),
// with a fresh data folder, and talked to through the driver one line at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "app.h"
#include "json_driver.h"
#include "n_database.h"

struct TempDataDir {
  std::filesystem::path path;
  TempDataDir() {
    static int counter = 0;
    path = std::filesystem::temp_directory_path() /
           ("tc-driver-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDataDir() { std::filesystem::remove_all(path); }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
};

// 2026-12-11 20:00 UTC: a fixed evening, so the lives' dates never depend on the day of the run.
inline constexpr int64_t kEvening = 1'797'019'200'000;

class GameSession {
 public:
  // With `server`, the leaderboard's base address, as --server gives it; with `seed`, as --seed;
  // with `level`, started straight in that level, as --level does.
  explicit GameSession(const std::filesystem::path& dataDir, int64_t clockUnixMs = kEvening,
                       std::optional<std::pair<int, int>> windowSize = std::nullopt,
                       const std::optional<std::string>& server = std::nullopt,
                       std::optional<uint64_t> seed = std::nullopt, std::optional<int> level = std::nullopt)
      : server_(server.has_value()) {
    tc::AppOptions o;
    o.size = windowSize;
    o.level = level;
    o.headless = true;
    o.driver = true;
    o.dataDir = dataDir;
    o.clockUnixMs = clockUnixMs;
    o.server = server;
    o.seed = seed;
    engine_ = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    if (server) {
      EXPECT_TRUE(NDatabase::setServerUrl(*server)) << *server;
    }
    const tc::StartPlan plan = tc::prepareStart(*engine_, o);
    EXPECT_EQ(plan.exitCode, 0) << plan.error;
    driver_ = std::make_unique<JsonDriver>(*engine_);
    EXPECT_EQ(driver_->openScene(plan.scene)["ok"], true);
  }
  ~GameSession() {
    engine_->notifyQuit();
    driver_.reset();
    engine_.reset();
    if (server_) NDatabase::resetServerUrl();
  }

  nlohmann::ordered_json ask(const std::string& line) { return driver_->handle(line); }
  // Asks and expects ok:true.
  nlohmann::ordered_json must(const std::string& line) {
    nlohmann::ordered_json a = ask(line);
    EXPECT_EQ(a["ok"], true) << line << " -> " << a.dump().substr(0, 600);
    return a;
  }
  tc::Engine& engine() { return *engine_; }

 private:
  bool server_;
  std::unique_ptr<tc::Engine> engine_;
  std::unique_ptr<JsonDriver> driver_;
};

// The text of the first visible text whose path ends with `suffix`, or "(none)".
inline std::string textOf(const nlohmann::ordered_json& ui, const std::string& suffix) {
  for (const auto& t : ui["texts"]) {
    const std::string p = t["path"];
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) return t["text"];
  }
  return "(none)";
}

// The first active button of that name, or null.
inline nlohmann::ordered_json buttonOf(const nlohmann::ordered_json& ui, const std::string& name) {
  for (const auto& b : ui["buttons"])
    if (b["name"] == name) return b;
  return nullptr;
}

inline bool hasPopup(const nlohmann::ordered_json& ui, const std::string& name) {
  for (const auto& p : ui["popups"])
    if (p == name) return true;
  return false;
}
