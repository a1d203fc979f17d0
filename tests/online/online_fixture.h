#pragma once
// A fresh engine with a fake network and a fake social network, and one leaderboard client.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "n_database.h"
#include "n_profile_manager.h"
#include "social_kit.h"
#include "tc/engine.h"
#include "tc/http.h"

// Answers Graph requests when the test says so.
class FakeSocialKit : public ISocialKit {
 public:
  bool loggedIn = true;
  struct Asked {
    std::string query;
    GraphMethod method;
    std::function<void(const GraphResult&)> onResult;
  };
  std::vector<Asked> asked;

  bool isLoggedIn() const override { return loggedIn; }
  void graphRequest(const std::string& query, GraphMethod method,
                    std::function<void(const GraphResult&)> onResult) override {
    asked.push_back({query, method, std::move(onResult)});
  }
  void answer(size_t i, const std::string& raw) { asked.at(i).onResult(GraphResult{{}, raw, nullptr}); }
  void answerError(size_t i, const std::string& error) { asked.at(i).onResult(GraphResult{error, {}, nullptr}); }
};

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.reset();  // engines must go in the reverse order they came
    auto transport = std::make_unique<tc::FakeTransport>();
    net = transport.get();
    // A new engine starts the profile and the server address afresh; the player is set after.
    engine = std::make_unique<tc::Engine>(tc::EngineConfig{.transport = std::move(transport)});
    NProfileManager::id = "me";
    NProfileManager::name = "Ann";
    NProfileManager::email = "ann@example.org";
    NProfileManager::avatarUrl = "http://pics.example.org/ann.png";
    kit = std::make_shared<FakeSocialKit>();
  }
  void TearDown() override { engine.reset(); }

  NDatabase* makeClient(const std::string& objectName = "NDatabase") {
    auto* db = engine->createObject(objectName)->addComponent<NDatabase>();
    db->socialKit = kit;
    db->deviceIdSource = [] { return std::string("0123456789abcdef0123456789abcdef"); };
    return db;
  }

  // Field names of a request, in the order sent.
  static std::vector<std::string> names(const tc::HttpRequest& r) {
    std::vector<std::string> out;
    for (auto& [k, v] : r.form) out.push_back(k);
    return out;
  }
  static std::string field(const tc::HttpRequest& r, const std::string& name) {
    for (auto& [k, v] : r.form)
      if (k == name) return v;
    ADD_FAILURE() << "no field " << name;
    return {};
  }

  void run(float seconds) { engine->runFor(seconds); }

  tc::FakeTransport* net = nullptr;
  std::unique_ptr<tc::Engine> engine;
  std::shared_ptr<FakeSocialKit> kit;
};
