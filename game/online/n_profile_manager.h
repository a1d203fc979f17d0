#pragma once
// The player's profile as every leaderboard request sends it, and the total score.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tc/object.h"
#include "tc/texture.h"

namespace tc {
class Settings;
}

class NProfileManager : public tc::Component {
 public:
  static tc::Ref<NProfileManager> Instance;
  static constexpr const char* kAllScoreKey = "allScore";
  // Opens the leaderboard's list (world or friends); the leaderboard screen sets it.
  static std::function<void()> openLeaderboardView;
  static std::shared_ptr<tc::Texture> avatar;  // the player's picture
  static std::string id;                       // the social network's user id; "" until the profile arrives
  static std::string name;
  static std::string email;      // or "nomail"
  static std::string avatarUrl;  // public address of the player's picture
  static int score;              // the total posted to the world list
  static int currentLevel;       // the level just played, whose score is to be posted
  static int currentScoreLevel;  // that level's score
  // The record of that game (its bytes, "" for none) and its stars: posted with the score, the
  // server plays the game again and marks the score proved.
  static std::string currentLevelRecord;
  static int currentLevelStars;

  // Back to the values a fresh start has; each new engine does this.
  static void resetProfile();

  int coin = 0;

  void awake() override;
  void onDestroy() override;
  // Adds to the stored total and keeps it.
  void SaveScore(int s);
  // A first sign-in posts the total before the list opens; a returning player's opens at once.
  void LoadDataDB();
  int GetPlayerCoin() const { return coin; }
  // Compares the server's record with what this device earned (the total and every level's
  // "NStage" best) and posts whatever the server lacks: what was earned offline goes up at the
  // next chance.
  void SyncRecord();
  static constexpr int kLevelsChecked = 1000;  // levels whose bests SyncRecord compares

  // Signs the player out and leaves no trace of the account in what the next one posts or sees:
  // the account, its id, total and level bests go in one change, and the profile is emptied.
  // `notice`, when given, is what the player is told (and stays in signedOutNotice).
  static void SignOut(tc::Engine& engine, const std::string& notice = "");
  // The account `id` becomes the player's (inside the change that stores it): a total and level
  // bests kept for another account are dropped first, what was earned signed out is kept.
  static void AdoptAccount(tc::Settings& settings, const std::string& id);
  // The best score of each level won on this device (level, score), signed in or not; the map's
  // side of the game gives it. At a sign-in every one not yet counted goes into the level bests
  // ("NStage") and the total, so what was won before signing in is on the lists at once.
  static std::function<std::vector<std::pair<int, int>>()> deviceBests;
  static void CountDeviceBests(tc::Settings& settings);
  // Drops the id, the total, the level bests and the first-login mark from the settings.
  static void ForgetScores(tc::Settings& settings);
  // The latest sign-out the player did not ask for, and who shows it; cleared by a sign-in.
  static std::string signedOutNotice;
  static std::function<void(const std::string& notice)> onSignedOut;
};
