#pragma once
// A real tumblecrate-server on a free loopback port over a fresh SQLite file, and a fresh game
// engine pointed at it with our account kit, for the sign-in and leaderboard tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "account_kit.h"
#include "n_database.h"
#include "n_facebook.h"
#include "n_profile_manager.h"
#include "server/server.h"
#include "tc/engine.h"
#include "tc/scheduler.h"

class LiveServerTest : public ::testing::Test {
 public:
  // As pump, for helpers outside the fixture.
  bool pumpFor(const std::function<bool()>& done, double seconds = 10) { return pump(done, seconds); }

 protected:
  void SetUp() override {
    NProfileManager::resetProfile();
    NProfileManager::openLeaderboardView = nullptr;
    NDatabase::resetServerUrl();
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("tc-live-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    engine.reset();
    server.reset();
    NDatabase::resetServerUrl();
    NProfileManager::resetProfile();
    NProfileManager::openLeaderboardView = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void startServer(bool requireToken = true) {
    tc::server::ServerConfig cfg;
    cfg.port = 0;
    cfg.db = (dir / "board.db").string();
    cfg.threads = 2;
    cfg.leaderboard.postsPerMinute = 0;
    cfg.accounts.registersPerMinute = 0;  // one address does it all: no limit on it
    cfg.accounts.requestsPerMinute = 0;
    cfg.accounts.accountRequestsPerMinute = 0;
    cfg.accounts.requireToken = requireToken;
    cfg.logSink = [this](std::string_view line) {
      std::lock_guard lock(serverLogMutex);
      serverLog.emplace_back(line);
    };
    server = std::make_unique<tc::server::Server>(cfg);
    server->start();
    base = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
  }

  // The game side: the client, the profile, the kit and the login, as the program wires them.
  void startGame(const std::string& player = "player") {
    engine.reset();
    engine =
        std::make_unique<tc::Engine>(tc::EngineConfig{.dataDir = dir / player, .transport = tc::makeCurlTransport()});
    engine->settings().setString(NDatabase::kServerUrlKey, base);
    kit = std::make_shared<AccountKit>(engine->dataDir());
    kit->presentSignIn = [this] { signInShown = true; };
    tc::GameObject* online = engine->createObject("NDatabase");
    db = online->addComponent<NDatabase>();
    db->socialKit = kit;
    db->deviceIdSource = [] { return std::string("0123456789abcdef0123456789abcdef"); };
    profile = online->addComponent<NProfileManager>();
    db->loadPlayerRecord = [] {
      if (NProfileManager::Instance) NProfileManager::Instance->LoadDataDB();
    };
    facebook = online->addComponent<NFacebook>();
  }

  // Frames until `done` holds; false when it did not within the wall-clock limit.
  bool pump(const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Signs in through the kit's screen as a player would; true once the profile is complete and
  // what the sign-in sends on its own (the bests the server lacks) has been answered.
  bool signIn(const std::string& name, int avatar = 0) {
    bool complete = false;
    facebook->Login([&] { complete = true; });
    if (!signInShown) return false;
    std::string error = "pending";
    kit->submitSignIn(name, avatar, [&](const std::string& e) { error = e; });
    if (!pump([&] { return complete; }) || !error.empty()) return false;
    engine->runFor(0.1f);  // the sign-in's own requests start
    return pump([&] { return engine->http().inFlight() == 0; });
  }

  std::vector<std::string> logLines() {
    std::lock_guard lock(serverLogMutex);
    return serverLog;
  }

  std::filesystem::path dir;
  std::string base;
  std::unique_ptr<tc::server::Server> server;
  std::mutex serverLogMutex;
  std::vector<std::string> serverLog;
  std::unique_ptr<tc::Engine> engine;
  std::shared_ptr<AccountKit> kit;
  NDatabase* db = nullptr;
  NProfileManager* profile = nullptr;
  NFacebook* facebook = nullptr;
  bool signInShown = false;
};
