// The campaign plays the game as a player would, day after day, on the real board: one seed is
// one campaign, and its coins add up.
#include "campaign.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tc/files.h"

namespace {
const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";

balance::CampaignOptions shortCampaign() {
  balance::CampaignOptions o;
  o.levelsDir = kLevels;
  o.resourceRoots = {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR};
  std::string error;
  EXPECT_TRUE(o.economy.load(kLevels / "tunables.json", &error)) << error;
  o.days = 2;
  o.lastLevel = 14;
  return o;
}
}  // namespace

TEST(Campaign, OneSeedIsOneCampaignAndItsCoinsAddUp) {
  const auto o = shortCampaign();
  const balance::CampaignRun a = balance::playCampaign(balance::casualPlayer(), 3, o);
  const balance::CampaignRun b = balance::playCampaign(balance::casualPlayer(), 3, o);
  ASSERT_TRUE(a.error.empty()) << a.error;
  EXPECT_EQ(a.toJson(), b.toJson());
  ASSERT_EQ(a.days.size(), 2u);
  EXPECT_GT(a.days.back().levelsWon, 5) << "the first levels are won in a day or two";
  int attempts = 0, wins = 0;
  for (size_t k = 0; k < a.attempts.size(); ++k) {
    attempts += a.attempts[k];
    wins += a.wins[k];
    EXPECT_LE(a.wins[k], 1) << "a level is won once, then the next one is played";
  }
  EXPECT_EQ(wins, a.days.back().levelsWon);
  EXPECT_GE(attempts, wins);
  // Every coin the player holds came from a win, the daily reward or the wheel, less what it spent.
  EXPECT_EQ(a.days.back().coins, a.coinsFromWins + a.coinsFromDaily + a.coinsFromWheel - a.coinsSpent);
  EXPECT_GT(a.coinsFromDaily, 0) << "the daily reward is claimed";
  // The same economy file read back: a planning player with another seed plays another game.
  const balance::CampaignRun c = balance::playCampaign(balance::planningPlayer(), 3, o);
  EXPECT_NE(c.toJson().dump(), a.toJson().dump());
}

TEST(Campaign, TheEconomyIsTheTunablesFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("tc-campaign-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto text = tc::readFile(kLevels / "tunables.json");
  ASSERT_TRUE(text);
  auto doc = nlohmann::json::parse(*text);
  doc["keepPlayingCost"] = 999;
  doc["lifeRecoveryMinute"] = 7;
  std::ofstream(dir / "tunables.json") << doc.dump();
  balance::Economy e;
  std::string error;
  ASSERT_TRUE(e.load(dir / "tunables.json", &error)) << error;
  EXPECT_EQ(e.keepPlayingCost, 999);
  EXPECT_EQ(e.lifeSeconds, 7 * 60);
  doc.erase("bonus2Star");
  std::ofstream(dir / "tunables.json") << doc.dump();
  EXPECT_FALSE(e.load(dir / "tunables.json", &error));
  EXPECT_NE(error.find("bonus2Star"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}
