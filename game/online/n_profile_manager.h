#pragma once
// The player's profile as every leaderboard request sends it. Only the shared values live here
// so far; the login that fills them in builds on this class.
#include <string>

#include "tc/object.h"

class NProfileManager : public tc::Component {
 public:
  static std::string id;  // the social network's user id; "" until the profile arrives
  static std::string name;
  static std::string email;      // or "nomail"
  static std::string avatarUrl;  // public address of the player's picture
  static int score;              // the total posted to the world list
  static int currentLevel;       // the level just played, whose score is to be posted
  static int currentScoreLevel;  // that level's score

  // Back to the values a fresh start has; each new engine does this.
  static void resetProfile();
};
