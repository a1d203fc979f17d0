// Our account kit and the social login against a real server: signing in, the stored account,
// the profile, the first-time and returning flows, friends by code, and the token's safety.
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "live_fixture.h"
#include "n_database_waiting.h"
#include "tc/files.h"
#include "tc/log.h"

namespace {

TEST_F(LiveServerTest, SignInCoversTheGameStoresTheAccountPrivatelyAndFillsTheProfile) {
  startServer();
  startGame();
  EXPECT_FALSE(kit->isLoggedIn());
  bool complete = false;
  facebook->Login([&] { complete = true; });
  ASSERT_TRUE(signInShown);
  EXPECT_EQ(engine->time().timeScale, 0.0f);  // the sign-in screen covers the game

  std::string error = "pending";
  kit->submitSignIn("  Zoë 山田 ", 3, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(pump([&] { return complete; }));
  EXPECT_EQ(error, "");
  EXPECT_EQ(engine->time().timeScale, 1.0f);
  EXPECT_EQ(NProfileManager::name, "Zoë 山田");
  EXPECT_EQ(NProfileManager::email, "nomail");
  EXPECT_EQ(NProfileManager::id, kit->account()->id);
  EXPECT_EQ(engine->settings().getString("facebooID"), NProfileManager::id);
  EXPECT_EQ(NProfileManager::avatarUrl, base + "avatars/3.png");

  struct stat st {};
  ASSERT_EQ(::stat(kit->file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto stored = nlohmann::json::parse(*tc::readFile(kit->file()));
  EXPECT_EQ(stored["token"].get<std::string>().size(), 64u);

  // A new run on the same device is signed in at once, with no screen.
  std::string id = kit->account()->id;
  signInShown = false;
  startGame();
  EXPECT_TRUE(kit->isLoggedIn());
  EXPECT_EQ(kit->account()->id, id);
  ASSERT_TRUE(pump([&] { return NProfileManager::id == id; }));
  EXPECT_FALSE(signInShown);
}

TEST_F(LiveServerTest, ACancelledOrRefusedSignInStoresNothing) {
  startServer();
  startGame();
  tc::LogCapture log;
  bool complete = false;
  facebook->Login([&] { complete = true; });
  std::string error;
  kit->submitSignIn("Semi;colon", 0, [&](const std::string& e) { error = e; });
  EXPECT_FALSE(error.empty());
  kit->cancelSignIn();
  EXPECT_EQ(engine->time().timeScale, 1.0f);
  EXPECT_TRUE(log.contains("User cancelled login"));
  EXPECT_FALSE(NDatabaseWaiting::Instance()->waiting);  // no busy layer left over the game
  engine->runFor(0.5f);
  EXPECT_FALSE(complete);
  EXPECT_FALSE(kit->isLoggedIn());
  EXPECT_FALSE(std::filesystem::exists(kit->file()));

  // No server: the screen says so and the player stays signed out.
  server->stop();
  facebook->Login([&] { complete = true; });
  error.clear();
  kit->submitSignIn("Ann", 0, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(pump([&] { return !error.empty(); }));
  EXPECT_EQ(error, "The score server can not be reached.");
  EXPECT_FALSE(kit->isLoggedIn());
}

TEST_F(LiveServerTest, FirstSignInPostsTheTotalBeforeTheListOpensAndAReturningPlayerSeesItAtOnce) {
  startServer();
  startGame();
  engine->settings().setInt("allScore", 4200);
  profile->awake();
  std::string rankWhenOpened;
  int opened = 0;
  NProfileManager::openLeaderboardView = [&] {
    ++opened;
    // What the list would show at this moment: the player must already be on the server.
    rankWhenOpened = "?";
    db->GetDataMyRank([&](const std::string& text) { rankWhenOpened = text; });
  };
  ASSERT_TRUE(signIn("Ann"));
  db->LoginFacebook();
  ASSERT_TRUE(pump([&] { return opened == 1 && rankWhenOpened != "?"; }));
  EXPECT_EQ(rankWhenOpened, "1;Ann;" + base + "avatars/0.png;4200");

  // Returning: the record exists, so the view opens on the record's reply without a post first.
  size_t postsBefore = 0;
  for (const auto& l : logLines()) postsBefore += l.find("POST /PostData.php") != std::string::npos;
  opened = 0;
  profile->LoadDataDB();
  ASSERT_TRUE(pump([&] { return opened == 1; }));
  size_t postsAfter = 0;
  for (const auto& l : logLines()) postsAfter += l.find("POST /PostData.php") != std::string::npos;
  EXPECT_EQ(postsAfter, postsBefore);
}

TEST_F(LiveServerTest, AFriendAddedByCodeIsInTheFriendsListAndTheTokenLeaksNowhere) {
  startServer();
  startGame("bob");
  ASSERT_TRUE(signIn("Bob"));
  NProfileManager::score = 700;
  bool posted = false;
  db->PostData([&] { posted = true; });
  ASSERT_TRUE(pump([&] { return posted; }));
  std::string bobCode = kit->account()->friendCode, bobToken = kit->account()->token;

  signInShown = false;
  NProfileManager::resetProfile();
  startGame("ann");
  tc::LogCapture log;
  ASSERT_TRUE(signIn("Ann"));
  std::string added, error = "pending";
  kit->addFriend(bobCode, [&](const std::string& e, const std::string& name) {
    error = e;
    added = name;
  });
  ASSERT_TRUE(pump([&] { return error != "pending"; }));
  EXPECT_EQ(error, "");
  EXPECT_EQ(added, "Bob");

  std::optional<std::string> friends;
  db->GetDataFriend([&](const std::string& text) { friends = text; });
  ASSERT_TRUE(pump([&] { return friends.has_value(); }));
  EXPECT_NE(friends->find("Bob;" + base + "avatars/0.png;700;"), std::string::npos) << *friends;

  std::string annToken = kit->account()->token;
  for (const std::string& token : {annToken, bobToken}) {
    for (const auto& l : logLines()) EXPECT_EQ(l.find(token), std::string::npos) << l;
    EXPECT_FALSE(log.contains(token));
  }
}

}  // namespace
