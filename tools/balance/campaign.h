#pragma once
// The whole game played as a player plays it, day after day: lives spent and recovered, coins
// from wins, the daily reward and the lucky spin, the free booster offer, boosters bought when
// a level is lost twice, "+5 moves" bought after a near miss. Every attempt is a real game on
// the headless board; the economy is the game's, read from its tunables.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "players.h"

namespace balance {

// The boosters a player owns, in the game's order: the five in-level ones, then the three
// pre-level ones.
enum Owned { kHammer, kColumnBooster, kRowBooster, kRainbowBooster, kOven, kFiveMoves, kBeginRainbow, kBeginBomb };
constexpr int kOwnedKinds = 8;

struct Prize {
  int coins = 0;
  int booster = -1;  // an Owned kind, or -1
  int count = 0;
};

// The game's economy. The tunables file gives prices, packages, star bonuses and the lives;
// the daily reward's days, the wheel's sectors and the free booster offer are the game's own
// (game/progression, game/ads) and are copied here as they stand.
struct Economy {
  int starCoins[4] = {};  // coins for a win with 0 .. 3 stars
  int package1 = 3, package2 = 10;
  int unlockLevel[kOwnedKinds] = {};  // level from which a pre-level booster is offered (0: always)
  int price1[kOwnedKinds] = {};       // package 1 of each booster
  int keepPlayingCost = 0, plusMoves = 5;
  int maxLife = 5, lifeSeconds = 1200, refillPerLife = 0;
  std::vector<Prize> daily;  // days 1 .. 5; the fifth repeats
  std::vector<Prize> wheel;  // twelve sectors, each 1/12
  // Reads resources/Levels/tunables.json; false with the reason when it can not.
  bool load(const std::filesystem::path& tunables, std::string* error);
};

// How a kind of player plays: when, how long, how fast, what it takes and what it buys.
struct Profile {
  std::string name;
  Model model = Model::Casual;
  std::vector<double> sessionHours;  // when sessions start, hours after midnight
  double sessionMinutes = 15;        // a session ends at this much play or with the lives
  double secondsPerTap = 2;          // looking at the board before a tap
  double secondsPerAttempt = 25;     // map, start popup, end popup
  double offerWatchChance = 0.5;     // watches the free booster offer's video
  double videoSeconds = 30;
  bool refillsLives = false;  // buys a refill when out of lives, keeping a reserve of coins
  int refillReserve = 0;
  int saveBoostersFor = 0;           // fires held in-level boosters only on a level lost this many times
  double keepPlayingWhenLeft = 0.2;  // buys "+5 moves" when at most this share of the targets is left
  int keepPlayingReserve = 0;        // ... and this many coins would remain
};
Profile casualPlayer();
Profile planningPlayer();

struct CampaignOptions {
  std::filesystem::path levelsDir;
  std::vector<std::filesystem::path> resourceRoots;
  Economy economy;
  int days = 60;  // simulated; the report reads days 1, 3, 7 and 30 and the time to the last level
  int lastLevel = 100;
};

// One player's campaign with one seed.
struct CampaignRun {
  std::string profile;
  uint64_t seed = 0;
  struct Day {
    int levelsWon = 0;
    int coins = 0;
    int boosters[kOwnedKinds] = {};
    double playHours = 0;  // played so far
  };
  std::vector<Day> days;            // at the end of each day
  std::vector<int> attempts, wins;  // by level (index 0 is level 1)
  double hoursToLast = -1;          // play hours until the last level was won; -1 if not within the days
  int daysToLast = -1;
  int coinsFromWins = 0, coinsFromDaily = 0, coinsFromWheel = 0, coinsSpent = 0;
  int boostersBought = 0, boostersUsed = 0, movesBought = 0, livesRefilled = 0, offersWatched = 0;
  std::string error;
  nlohmann::json toJson() const;
  static CampaignRun fromJson(const nlohmann::json& j);
};

CampaignRun playCampaign(const Profile& profile, uint64_t seed, const CampaignOptions& options);

// Many seeds of each profile over worker processes.
std::vector<CampaignRun> playCampaigns(const std::vector<Profile>& profiles, int seeds, uint64_t seedBase,
                                       const CampaignOptions& options, int workers);

}  // namespace balance
