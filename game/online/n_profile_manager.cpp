#include "n_profile_manager.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "n_database.h"
#include "tc/engine.h"
#include "tc/engine_statics.h"
#include "tc/log.h"

tc::Ref<NProfileManager> NProfileManager::Instance;
std::function<void()> NProfileManager::openLeaderboardView;
std::shared_ptr<tc::Texture> NProfileManager::avatar;

std::string NProfileManager::id;
std::string NProfileManager::name;
std::string NProfileManager::email;
std::string NProfileManager::avatarUrl;
int NProfileManager::score = 9999;
int NProfileManager::currentLevel = 0;
int NProfileManager::currentScoreLevel = 0;

void NProfileManager::resetProfile() {
  id.clear();
  name.clear();
  email.clear();
  avatarUrl.clear();
  score = 9999;
  currentLevel = 0;
  currentScoreLevel = 0;
  avatar.reset();
}

void NProfileManager::awake() {
  Instance = this;
  score = engine().settings().getInt(kAllScoreKey, 0);
  tc::logDebug("score" + std::to_string(score));
}

void NProfileManager::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void NProfileManager::SaveScore(int s) {
  // Totals stay in an int, as the server keeps them: saturate rather than wrap.
  long long total = static_cast<long long>(s) + engine().settings().getInt(kAllScoreKey, 0);
  score = static_cast<int>(std::min<long long>(total, 2147483647LL));
  engine().settings().setInt(kAllScoreKey, score);
  engine().settings().save();
}

void NProfileManager::LoadDataDB() {
  NDatabase* db = NDatabase::Instance.get();
  if (!db) return;
  db->GetDataLoadData([](const std::string& reply) {
    tc::logDebug(reply);
    NDatabase* db = NDatabase::Instance.get();
    if (reply == "null" && db) {
      db->callbackPostData = [] {
        if (openLeaderboardView) openLeaderboardView();
      };
      db->startCoroutine(db->PostScore());
    } else if (openLeaderboardView) {
      openLeaderboardView();
    }
  });
}

void NProfileManager::SyncRecord() {
  NDatabase* db = NDatabase::Instance.get();
  if (!db || id.empty()) return;
  tc::Ref<NProfileManager> self(this);
  db->GetDataLoadData([self](const std::string& reply) {
    NDatabase* db = NDatabase::Instance.get();
    if (!self || !db || reply.empty()) return;  // no server: the next chance comes
    auto record = nlohmann::json::parse(reply, nullptr, false);
    std::map<int, long long> onServer;
    long long serverTotal = -1;
    if (record.is_object()) {
      serverTotal = record.value("score", -1LL);
      if (record.contains("levels") && record["levels"].is_array())
        for (const auto& l : record["levels"])
          if (l.is_object()) onServer[l.value("level", 0)] = l.value("score", 0LL);
    }
    tc::Settings& settings = self->engine().settings();
    for (int level = 1; level <= kLevelsChecked; ++level) {
      const std::string key = "NStage" + std::to_string(level);
      if (!settings.hasKey(key)) continue;
      const int best = settings.getInt(key, 0);
      auto it = onServer.find(level);
      if (best > 0 && (it == onServer.end() || it->second < best)) db->startCoroutine(db->_PostScoreLevel(level, best));
    }
    if (serverTotal < score) {
      db->callbackPostData = nullptr;
      db->startCoroutine(db->PostScore());
    }
  });
}

namespace {
const bool kProfileResets = tc::resetWithEachEngine(&NProfileManager::resetProfile);
}  // namespace
