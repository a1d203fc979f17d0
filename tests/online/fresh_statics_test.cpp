// The profile and the server address live in statics; a new engine starts them afresh, so nothing
// one test (or one game) leaves behind reaches the next.
#include <gtest/gtest.h>

#include <memory>

#include "n_database.h"
#include "n_profile_manager.h"
#include "tc/engine.h"

TEST(FreshStatics, ANewEngineStartsTheProfileAndTheServerAddressAfresh) {
  auto first = std::make_unique<tc::Engine>();
  NProfileManager::id = "p1";
  NProfileManager::name = "Ann";
  NProfileManager::email = "ann@example.org";
  NProfileManager::avatarUrl = "http://pics.test/p1.png";
  NProfileManager::score = 900;
  NProfileManager::currentLevel = 7;
  NProfileManager::currentScoreLevel = 1200;
  ASSERT_TRUE(NDatabase::setServerUrl("https://scores.test/tc"));
  first.reset();

  tc::Engine second;
  EXPECT_EQ(NProfileManager::id, "");
  EXPECT_EQ(NProfileManager::name, "");
  EXPECT_EQ(NProfileManager::email, "");
  EXPECT_EQ(NProfileManager::avatarUrl, "");
  EXPECT_EQ(NProfileManager::score, 9999);
  EXPECT_EQ(NProfileManager::currentLevel, 0);
  EXPECT_EQ(NProfileManager::currentScoreLevel, 0);
  EXPECT_EQ(NDatabase::serverUrl, NDatabase::kDefaultServerUrl);

  // The address stored in the new engine's settings is what its client uses again.
  second.settings().setString(NDatabase::kServerUrlKey, "http://other.test/");
  auto* db = second.createObject("NDatabase")->addComponent<NDatabase>();
  EXPECT_EQ(db->linkGet, "http://other.test/GetDataWorld.php");
}
