/*
 * Holds the player's profile in statics and the total and level bests in the settings store, and
 * brings device, account and server into step. AdoptAccount drops another account's scores, then
 * CountDeviceBests merges in the bests known on the device; SyncRecord fetches the server's record
 * and posts what it lacks. SignOut clears the profile and the stored scores. NDatabase reads the
 * statics while building its forms, so they must be set before a post starts.
 */
#include "n_profile_manager.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "n_database.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/engine_statics.h"
#include "tc/json.h"
#include "tc/log.h"

tc::Ref<NProfileManager> NProfileManager::Instance;
std::function<void()> NProfileManager::openLeaderboardView;
std::shared_ptr<tc::Texture> NProfileManager::avatar;
std::string NProfileManager::signedOutNotice;
std::function<void(const std::string&)> NProfileManager::onSignedOut;
std::function<std::vector<std::pair<int, int>>()> NProfileManager::deviceBests;

std::string NProfileManager::id;
std::string NProfileManager::name;
std::string NProfileManager::email;
std::string NProfileManager::avatarUrl;
// awake replaces this with the stored total, or 0 when none is stored.
int NProfileManager::score = 9999;
int NProfileManager::currentLevel = 0;
int NProfileManager::currentScoreLevel = 0;
std::string NProfileManager::currentLevelRecord;
int NProfileManager::currentLevelStars = 0;

namespace {
// The player's profile as it is before anyone signs in, but for the total.
void forgetProfile() {
  NProfileManager::id.clear();
  NProfileManager::name.clear();
  NProfileManager::email.clear();
  NProfileManager::avatarUrl.clear();
  NProfileManager::avatar.reset();
  NProfileManager::currentLevel = 0;
  NProfileManager::currentScoreLevel = 0;
  NProfileManager::currentLevelRecord.clear();
  NProfileManager::currentLevelStars = 0;
}
}  // namespace

// Also drops the hooks, which SignOut must not do: it still has to call onSignedOut, and
// deviceBests is needed at the next sign-in.
void NProfileManager::resetProfile() {
  forgetProfile();
  score = 9999;
  signedOutNotice.clear();
  onSignedOut = nullptr;
  deviceBests = nullptr;
}

namespace {
// These are the keys as stored, spelling included; changing one would leave values already saved
// under it unread.
constexpr const char* kFacebookIdKey = "facebooID";
constexpr const char* kFirstLoginKey = "isFristLogin";
constexpr const char* kStagePrefix = "NStage";

bool isStageKey(const std::string& key) {
  // 6 is the length of the prefix. "NStage12" is a stage key; "NStage" alone and "NStageX" are
  // not, so other settings survive ForgetScores.
  return key.size() > 6 && key.compare(0, 6, kStagePrefix) == 0 &&
         key.find_first_not_of("0123456789", 6) == std::string::npos;
}
}  // namespace

void NProfileManager::ForgetScores(tc::Settings& settings) {
  // Keys are gathered first so that nothing is deleted while the loop still walks the settings.
  // Saving is left to the caller.
  std::vector<std::string> stages;
  for (const auto& [key, value] : settings.values())
    if (isStageKey(key)) stages.push_back(key);
  for (const auto& key : stages) settings.deleteKey(key);
  settings.deleteKey(kAllScoreKey);
  settings.deleteKey(kFacebookIdKey);
  settings.deleteKey(kFirstLoginKey);
}

void NProfileManager::AdoptAccount(tc::Settings& settings, const std::string& newId) {
  const std::string before = settings.hasKey(kFacebookIdKey) ? settings.getString(kFacebookIdKey) : std::string();
  // An empty stored id means the scores were earned before any sign-in, so the first account to
  // sign in keeps them. Signing in again with the same id keeps them too.
  if (!before.empty() && before != newId) {
    tc::logLine("The scores kept on this device were another account's; " + newId + " starts with its own");
    ForgetScores(settings);
  }
  // The order matters: ForgetScores deletes this key, so the id is written after it, and score is
  // read only once the device's bests have been added to the total.
  settings.setString(kFacebookIdKey, newId);
  CountDeviceBests(settings);
  settings.save();
  score = settings.getInt(kAllScoreKey, 0);
  signedOutNotice.clear();
}

void NProfileManager::CountDeviceBests(tc::Settings& settings) {
  if (!deviceBests) return;
  // Wider than int, so the sum can not overflow before it is capped. A negative stored total
  // counts as 0.
  long long total = std::max(settings.getInt(kAllScoreKey, 0), 0);
  bool changed = false;
  for (const auto& [level, best] : deviceBests()) {
    if (level <= 0 || level > kLevelsChecked || best <= 0) continue;
    const std::string key = kStagePrefix + std::to_string(level);
    // A best below 0 can not be one (a hand-edited file): counted as none.
    const int counted = std::max(settings.getInt(key, 0), 0);
    if (best <= counted) continue;
    // Only the gain is added: with 300 stored, a best of 450 and a total of 1000, the total
    // becomes 1150. The key then holds 450, so a second run adds nothing.
    total += best - counted;
    settings.setInt(key, best);
    changed = true;
  }
  // Totals stay in an int, as the server keeps them: saturate rather than wrap.
  if (changed) settings.setInt(kAllScoreKey, static_cast<int>(std::min(total, 2147483647LL)));
}

// The cleared settings are saved and the profile is emptied before onSignedOut runs, so the
// handler already sees the signed-out state. With an empty notice it is not called.
void NProfileManager::SignOut(tc::Engine& engine, const std::string& notice) {
  NDatabase* db = NDatabase::Instance.get();
  {
    tc::Change change("sign-out");
    if (db && db->socialKit) db->socialKit->signOut();
    ForgetScores(engine.settings());
    engine.settings().save();
  }
  forgetProfile();
  score = 0;
  if (db) db->listFB.clear();
  tc::logLine(notice.empty() ? "Signed out" : "Signed out: " + notice);
  signedOutNotice = notice;
  if (!notice.empty() && onSignedOut) onSignedOut(notice);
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
  // The sum is made in long long: 2147483000 plus 1000 is 2147484000, which is stored as
  // 2147483647.
  score = static_cast<int>(std::min<long long>(total, 2147483647LL));
  engine().settings().setInt(kAllScoreKey, score);
  engine().settings().save();
}

void NProfileManager::LoadDataDB() {
  NDatabase* db = NDatabase::Instance.get();
  if (!db) return;
  db->GetDataLoadData([](const std::string& reply) {
    tc::logDebug(reply);
    // Looked up again, since the client may have gone while the request ran.
    NDatabase* db = NDatabase::Instance.get();
    // "null" means the server has no record, so the total is posted first and the view opens from
    // that post's handler. Any other reply, an empty one included, opens the view directly.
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
  // A request of its own: a first sign-in's record request (the list it opens) runs beside it.
  db->startCoroutine(db->LoadRecord([self](const std::string& reply) {
    NDatabase* db = NDatabase::Instance.get();
    if (!self || !db || reply.empty()) return;  // no server: the next chance comes
    // Only well-typed numbers count; anything else reads as "the server lacks it".
    const auto record = tc::parseJson(reply);
    std::map<int, long long> onServer;
    // Below any real total, so when the server gives none even a score of 0 is posted.
    long long serverTotal = -1;
    if (record.is_object()) {
      // Fractions and numbers written as strings fail this test and leave serverTotal at -1.
      if (record.contains("score") && record["score"].is_number_integer()) serverTotal = record["score"].get<int64_t>();
      if (record.contains("levels") && record["levels"].is_array())
        for (const auto& l : record["levels"])
          if (l.is_object() && l.contains("level") && l["level"].is_number_integer() && l.contains("score") &&
              l["score"].is_number_integer() && l["level"].get<int64_t>() > 0 &&
              l["level"].get<int64_t>() <= kLevelsChecked)
            onServer[static_cast<int>(l["level"].get<int64_t>())] = l["score"].get<int64_t>();
    }
    tc::Settings& settings = self->engine().settings();
    for (int level = 1; level <= kLevelsChecked; ++level) {
      const std::string key = "NStage" + std::to_string(level);
      if (!settings.hasKey(key)) continue;
      const int best = settings.getInt(key, 0);
      auto it = onServer.find(level);
      // A best of 450 is posted when the server has 300 or nothing, but not when it has 450 or
      // more. Each level gets a sequence of its own, with confirms false so that no waiting level
      // handler is used up.
      if (best > 0 && (it == onServer.end() || it->second < best))
        db->startCoroutine(db->_PostScoreLevel(level, best, false));
    }
    // Its own post: a handler another post waits for (the list a first sign-in opens) stays.
    if (serverTotal < score) db->startCoroutine(db->PostScore(false));
  }));
}

namespace {
// The constant exists for its initialiser, which registers the reset when the program's statics
// are set up.
const bool kProfileResets = tc::resetWithEachEngine(&NProfileManager::resetProfile);
}  // namespace
