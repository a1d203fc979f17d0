// Accounts of our own social kit end to end over HTTP, on SQLite and on a
// real PostgreSQL: registering, profiles, friend codes, the token guard on
// posts, the avatar pictures, and that the token leaks nowhere.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "server/accounts.h"
#include "server/server_cli.h"
#include "server_fixture.h"

namespace tc::server::test {
namespace {

// What Register.php hands out once. All three are empty when signUp could not split the reply.
struct Registered {
  std::string id, token, code;
};

// Runs each test once per storage named at the bottom. SetUp only opens the store; the server runs
// after the test calls start(), or fx.start() with a configuration of its own, and signUp and the
// other helpers need it running.
class AccountsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    // Skipping here keeps the test body from running, but TearDown still runs, so it has to cope
    // with an empty avatarDir.
    if (!fx.open(GetParam(), skip)) GTEST_SKIP() << skip;
  }
  // Zero registrations per minute means no limit: the friends test signs up three players in a row
  // although the burst is 2.
  void start(bool requireToken = false, int registersPerMinute = 0) {
    ServerConfig cfg = fx.config();
    cfg.accounts.requireToken = requireToken;
    cfg.accounts.registersPerMinute = registersPerMinute;
    cfg.accounts.registerBurst = 2;
    avatarDir = makeTempDir();
    // Twelve bytes: the eight of the PNG signature and the word zero. No other picture is put in
    // the folder, and the 404 for 5.png depends on that.
    std::ofstream(avatarDir + "/0.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\nzero", 12);
    cfg.accounts.avatarDir = avatarDir;
    fx.start(cfg);
  }
  void TearDown() override {
    if (!avatarDir.empty()) removeTree(avatarDir);
  }

  // Checks with EXPECT, since the ASSERT macros return without a value and cannot be used in a
  // function that returns one. The early return keeps a bad reply from being indexed past its end.
  Registered signUp(const std::string& name, int avatar = 0) {
    HttpReply r = fx.call("Register.php", {{"name", name}, {"avatar", std::to_string(avatar)}});
    EXPECT_EQ(r.status, 200u) << r.body;
    // Done:<id>:<token>:<code>
    std::vector<std::string> parts;
    std::stringstream in(r.body);
    for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
    EXPECT_EQ(parts.size(), 4u) << r.body;
    if (parts.size() != 4) return {};
    EXPECT_EQ(parts[0], "Done");
    EXPECT_EQ(parts[2].size(), 64u);
    // Kept so that the leak test can search for the token of each player it signed up.
    tokens.push_back(parts[2]);
    return {parts[1], parts[2], parts[3]};
  }
  // Takes the form by value, so the caller's own copy stays without a token.
  static Fields withToken(Fields f, const std::string& token) {
    f.emplace_back("token", token);
    return f;
  }
  // The raw reply line, or "null" for an id that has no score stored.
  std::string rank(const std::string& id) {
    return fx.call("GetMyRank.php", {{"table", "user"}, {"facebookID", id}}).body;
  }
  std::string levelTop(int level) {
    return fx.call("GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", std::to_string(level)}}).body;
  }
  nlohmann::json friendsOf(const std::string& token) {
    HttpReply r = fx.call("GetFriends.php", {{"token", token}});
    EXPECT_EQ(r.status, 200u) << r.body;
    // The last argument turns exceptions off: a reply that is not JSON gives a discarded value.
    return nlohmann::json::parse(r.body, nullptr, false);
  }

  ServerFixture fx;
  std::string avatarDir;
  std::vector<std::string> tokens;
};

TEST_P(AccountsTest, RegisterGivesAnIdATokenAndAFriendCodeOnlyItsOwnerReads) {
  start();
  Registered ann = signUp("Ännie 安");
  // A search backwards from position 0 can match only at the start, so a result of 0 means that
  // the id begins with "u-".
  EXPECT_EQ(ann.id.rfind("u-", 0), 0u);
  EXPECT_EQ(ann.code.size(), 9u);  // XXXX-XXXX

  // The same profile is read twice, first without a token and then with the owner's. Only the
  // second reply may show the friend code.
  nlohmann::json open = nlohmann::json::parse(fx.call("GetProfile.php", {{"id", ann.id}}).body);
  EXPECT_EQ(open["name"], "Ännie 安");
  EXPECT_EQ(open["avatar"], "avatars/0.png");
  EXPECT_FALSE(open.contains("friendCode"));
  nlohmann::json own = nlohmann::json::parse(fx.call("GetProfile.php", {{"id", ann.id}, {"token", ann.token}}).body);
  EXPECT_EQ(own["friendCode"], ann.code);
  EXPECT_EQ(fx.call("GetProfile.php", {{"id", "u-nobody"}}).body, "null");

  EXPECT_EQ(fx.call("Rename.php", {{"token", ann.token}, {"name", "Ann"}, {"avatar", "3"}}).body, "Done");
  open = nlohmann::json::parse(fx.call("GetProfile.php", {{"id", ann.id}}).body);
  EXPECT_EQ(open["name"], "Ann");
  EXPECT_EQ(open["avatar"], "avatars/3.png");

  // Refusals: bad names, an avatar out of range, renaming without a valid token.
  for (const Fields& f : std::vector<Fields>{{{"name", ""}, {"avatar", "0"}},
                                             {{"name", " Ann"}, {"avatar", "0"}},
                                             {{"name", "A;B"}, {"avatar", "0"}},
                                             {{"name", "Ann"}, {"avatar", "12"}},
                                             {{"name", std::string(21, 'x')}, {"avatar", "0"}}}) {
    EXPECT_EQ(fx.call("Register.php", f).status, 400u) << f[0].second;
  }
  // A token of the right length that belongs to no one is refused with 403, a missing one with
  // 401.
  EXPECT_EQ(fx.call("Rename.php", {{"token", std::string(64, 'a')}, {"name", "Eve"}}).status, 403u);
  EXPECT_EQ(fx.call("Rename.php", {{"name", "Eve"}}).status, 401u);
}

TEST_P(AccountsTest, FriendsAddedByCodeSeeEachOtherUntilRemoved) {
  start();
  Registered ann = signUp("Ann"), bob = signUp("Bob"), cid = signUp("Cid");
  std::string spoken = bob.code;  // read out loud and typed in lower case, without the dash
  // Position 4 is the dash of XXXX-XXXX. What is left is eight characters, which the server has to
  // bring back to the stored form.
  spoken.erase(4, 1);
  // The inner cast matters because std::tolower is undefined for negative values, which a plain
  // char can hold.
  for (char& c : spoken) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", ann.token}, {"code", spoken}}).body, "Done:" + bob.id + ":Bob");
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", ann.token}, {"code", bob.code}}).status, 200u);  // twice is harmless
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", cid.token}, {"code", ann.code}}).status, 200u);

  // Ann added Bob twice and never added Cid, yet she has exactly two friends: a repeat makes no
  // second entry, and Cid's request put him on her list too.
  nlohmann::json annFriends = friendsOf(ann.token)["friends"]["data"];
  ASSERT_EQ(annFriends.size(), 2u);
  EXPECT_EQ(annFriends[0]["id"], bob.id);
  EXPECT_EQ(annFriends[1]["id"], cid.id);
  nlohmann::json bobFriends = friendsOf(bob.token)["friends"]["data"];
  ASSERT_EQ(bobFriends.size(), 1u);
  EXPECT_EQ(bobFriends[0]["id"], ann.id);

  // Three different refusals: one's own code is 400, a well-formed code that matches no one is
  // 404, and a code with characters that no friend code uses is 400 before any match.
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", ann.token}, {"code", ann.code}}).status, 400u);
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", ann.token}, {"code", "2222-2222"}}).status, 404u);
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", ann.token}, {"code", "0000-0000"}}).status, 400u);

  // Bob removes the friendship although Ann made it, and it ends on both sides. Ann is left with
  // Cid alone.
  EXPECT_EQ(fx.call("RemoveFriend.php", {{"token", bob.token}, {"code", ann.code}}).body, "Done");
  EXPECT_EQ(friendsOf(ann.token)["friends"]["data"].size(), 1u);
  EXPECT_TRUE(friendsOf(bob.token)["friends"]["data"].empty());
}

TEST_P(AccountsTest, RequireTokenRefusesForeignWrongAndMissingTokensAndChangesNothing) {
  start(true);
  Registered ann = signUp("Ann"), eve = signUp("Eve");
  EXPECT_EQ(fx.call("PostData.php", withToken(totalForm(ann.id, "Ann", 900), ann.token)).body, "Done:900:1");
  EXPECT_EQ(fx.call("PostLevelScore.php", withToken(levelForm(ann.id, "Ann", 1, 500), ann.token)).body, "Done:1:500");
  // Taken before the refused posts and compared afterwards. The forged scores of 999999 are far
  // above the real ones, so one accepted post would change the text.
  std::string rankBefore = rank(ann.id), levelBefore = levelTop(1);

  struct Case {
    const char* what;
    std::string token;  // "" sends none
    unsigned status;
  };
  for (const Case& c :
       {Case{"another player's token", eve.token, 403u}, Case{"a wrong token", std::string(64, 'f'), 403u},
        Case{"no token", "", 401u}, Case{"a malformed token", "abc", 400u}}) {
    Fields total = totalForm(ann.id, "Hacked", 999999), level = levelForm(ann.id, "Hacked", 1, 999999);
    if (!c.token.empty()) total = withToken(total, c.token), level = withToken(level, c.token);
    EXPECT_EQ(fx.call("PostData.php", total).status, c.status) << c.what;
    EXPECT_EQ(fx.call("PostLevelScore.php", level).status, c.status) << c.what;
  }
  // A v1 client's post for an id that has no account is refused as well.
  EXPECT_EQ(fx.call("PostData.php", totalForm("11", "Old", 100)).status, 401u);
  EXPECT_EQ(rank(ann.id), rankBefore);
  EXPECT_EQ(levelTop(1), levelBefore);
  EXPECT_EQ(rank("11"), "null");
  // Eve's valid token was sent with Ann's id. The score must not end up under Eve's own id either.
  EXPECT_EQ(rank(eve.id), "null");

  std::string metrics = get(fx.server->port(), "/metrics").body;
  // Four cases with two posts each make 8, and the post for id 11 makes 9. The malformed and
  // missing tokens are counted under the same reason as the wrong ones.
  EXPECT_NE(metrics.find("tumblecrate_posts_refused_total{reason=\"bad_token\"} 9"), std::string::npos) << metrics;
}

TEST_P(AccountsTest, WithoutRequireTokenOldClientsPostButAccountsStayGuarded) {
  start(false);
  Registered ann = signUp("Ann");
  EXPECT_EQ(fx.call("PostData.php", totalForm("11", "Old", 100)).body, "Done:100:1");
  // The switch is off, but this id has an account, so a post without its token is still refused.
  EXPECT_EQ(fx.call("PostData.php", totalForm(ann.id, "Hacked", 5000)).status, 401u);
  // A token sent along has to fit the id even when that id has no account. Ann's token for id 11
  // is therefore 403, where the same kind of post without a token went through above.
  EXPECT_EQ(fx.call("PostData.php", withToken(totalForm("11", "Old", 200), ann.token)).status, 403u);
  EXPECT_EQ(fx.call("PostData.php", withToken(totalForm(ann.id, "Ann", 300), ann.token)).body, "Done:300:1");
}

TEST_P(AccountsTest, TheTokenIsInNoLogLineNoOtherReplyAndNotInTheStore) {
  start(true);
  Registered ann = signUp("Ann"), bob = signUp("Bob");
  std::vector<std::string> replies;
  replies.push_back(fx.call("PostData.php", withToken(totalForm(ann.id, "Ann", 900), ann.token)).body);
  replies.push_back(fx.call("AddFriend.php", {{"token", ann.token}, {"code", bob.code}}).body);
  replies.push_back(fx.call("GetFriends.php", {{"token", bob.token}}).body);
  replies.push_back(fx.call("GetProfile.php", {{"id", ann.id}, {"token", ann.token}}).body);
  replies.push_back(fx.call("GetLoadData.php", {{"table", "user"}, {"facebookID", ann.id}}).body);
  replies.push_back(fx.call("GetDataWorld.php", {{"table", "user"}, {"limit", "100"}}).body);
  // Ann's token does not fit Bob's id, so this adds the text of a refusal to the replies that are
  // searched.
  replies.push_back(fx.call("PostData.php", withToken(totalForm(bob.id, "Bob", 1), ann.token)).body);
  // Stopped before the search, so that nothing is logged or stored any more while the log and the
  // files are read.
  fx.server->stop();
  for (const std::string& token : tokens) {
    for (const std::string& line : fx.log()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    for (const std::string& reply : replies) EXPECT_EQ(reply.find(token), std::string::npos) << reply;
    if (GetParam() == "sqlite") {
      // Recent commits may still be in the write-ahead log and not in the main file, so both are
      // searched. If there is no such file, bytes stays empty and the check passes.
      for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(fx.db + suffix, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(token), std::string::npos) << "token in " << fx.db << suffix;
      }
    }
  }
  // Shows that requests really are logged with their id. Without this, the search above would also
  // pass on an empty log.
  bool namedAnn = false;
  for (const std::string& line : fx.log()) namedAnn |= line.find("id=" + ann.id) != std::string::npos;
  EXPECT_TRUE(namedAnn);
}

TEST_P(AccountsTest, RegisteringIsRateLimitedAndPicturesAreServed) {
  // One registration per minute with the burst of 2 from start(): two go through at once, and the
  // third comes long before the minute that would allow another.
  start(false, 1);
  signUp("One");
  signUp("Two");
  HttpReply third = fx.call("Register.php", {{"name", "Three"}, {"avatar", "0"}});
  EXPECT_EQ(third.status, 429u);

  HttpReply picture = get(fx.server->port(), "/avatars/0.png");
  EXPECT_EQ(picture.status, 200u);
  EXPECT_EQ(picture.contentType, "image/png");
  EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG");
  EXPECT_EQ(get(fx.server->port(), "/avatars/5.png").status, 404u);  // not in the folder
  // A path that climbs out of the folder is answered like a picture that does not exist.
  EXPECT_EQ(get(fx.server->port(), "/avatars/../0.png").status, 404u);
  EXPECT_EQ(post(fx.server->port(), "/avatars/0.png", "").status, 405u);
}

// Each limit refuses with 429 and is counted by reason: per client address, per account, and the
// tight one on friend codes that match no one (a valid code is refused too once it is reached).
TEST_P(AccountsTest, AccountRequestsAreLimitedPerAddressPerAccountAndFailedCodeGuessesTightly) {
  ServerConfig cfg = fx.config();
  cfg.accounts.registersPerMinute = 0;
  // Zero switches off the limit per address. All calls here come from one address, and it would
  // otherwise mix with the two limits under test.
  cfg.accounts.requestsPerMinute = 0;
  cfg.accounts.accountRequestsPerMinute = 1;
  // Six requests at once, then one per minute. Signing up does not use any of them, as Ann still
  // gets six answers afterwards.
  cfg.accounts.accountBurst = 6;
  cfg.accounts.codeGuessesPerHour = 3;
  cfg.accounts.codeGuessBurst = 3;
  fx.start(cfg);
  Registered ann = signUp("Ann"), bob = signUp("Bob"), cid = signUp("Cid");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fx.call("GetFriends.php", {{"token", ann.token}}).status, 200u) << i;
  EXPECT_EQ(fx.call("GetFriends.php", {{"token", ann.token}}).status, 429u);
  // Rename.php draws on the same allowance as GetFriends.php, so it is refused as well.
  EXPECT_EQ(fx.call("Rename.php", {{"token", ann.token}, {"name", "Annie"}}).status, 429u);
  EXPECT_EQ(fx.call("GetFriends.php", {{"token", bob.token}}).status, 200u) << "another account is not held back";

  // Bob guesses codes: three misses, then even Cid's real code is refused, for Bob and for
  // anyone else from his address.
  for (const char* guess : {"2222-2222", "3333-3333", "4444-4444"})
    EXPECT_EQ(fx.call("AddFriend.php", {{"token", bob.token}, {"code", guess}}).status, 404u) << guess;
  // This is Bob's fifth request with his token, after one GetFriends.php and three misses. That is
  // below the account burst of 6, so the refusal comes from the limit on guesses.
  HttpReply held = fx.call("AddFriend.php", {{"token", bob.token}, {"code", cid.code}});
  EXPECT_EQ(held.status, 429u) << held.body;
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", cid.token}, {"code", bob.code}}).status, 429u);
  // Neither refused request made a friendship, although both codes were real.
  EXPECT_EQ(fx.call("GetFriends.php", {{"token", cid.token}}).body, "{\"friends\":{\"data\":[]}}");

  std::string metrics = get(fx.server->port(), "/metrics").body;
  // The two are Ann's seventh GetFriends.php and her Rename.php.
  EXPECT_NE(metrics.find("tumblecrate_account_requests_refused_total{reason=\"account_limit\"} 2"), std::string::npos)
      << metrics;
  // One refusal for Bob and one for Cid, who never guessed wrong but shares his address. The three
  // misses were answered with 404 and do not count here.
  EXPECT_NE(metrics.find("tumblecrate_account_requests_refused_total{reason=\"code_guesses\"} 2"), std::string::npos)
      << metrics;
}

TEST_P(AccountsTest, AccountRequestsPerAddressAreLimited) {
  ServerConfig cfg = fx.config();
  // With the registration limit off, the 429 for Register.php below can come only from the limit
  // per address.
  cfg.accounts.registersPerMinute = 0;
  cfg.accounts.requestsPerMinute = 1;
  cfg.accounts.requestBurst = 3;
  fx.start(cfg);
  Registered ann = signUp("Ann");  // the first of three
  EXPECT_EQ(fx.call("GetProfile.php", {{"id", ann.id}}).status, 200u);
  EXPECT_EQ(fx.call("GetFriends.php", {{"token", ann.token}}).status, 200u);
  // Register, GetProfile and GetFriends have used the burst of 3, whether or not they carried a
  // token. This call and the next registration are the 2 refusals in the metrics.
  EXPECT_EQ(fx.call("GetProfile.php", {{"id", ann.id}}).status, 429u);
  EXPECT_EQ(fx.call("Register.php", {{"name", "Bob"}, {"avatar", "0"}}).status, 429u);
  // The leaderboard's reads are not account requests.
  EXPECT_EQ(fx.call("GetDataWorld.php", {{"table", "user"}, {"limit", "5"}}).status, 200u);
  std::string metrics = get(fx.server->port(), "/metrics").body;
  EXPECT_NE(metrics.find("tumblecrate_account_requests_refused_total{reason=\"address_limit\"} 2"), std::string::npos)
      << metrics;
}

// Each value goes to ServerFixture::open through GetParam() and also ends the test's name, so one
// storage can be picked with a filter on "sqlite" or "postgres".
INSTANTIATE_TEST_SUITE_P(Storage, AccountsTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// An account request that waits for the store (here for SQLite's write lock, which someone else
// holds) waits on a worker: the other requests of its event loop are answered meanwhile.
TEST(AccountsOffTheLoop, ARequestWaitingForTheStoreHoldsUpNoOther) {
  ServerFixture fx;
  std::string skip;
  ASSERT_TRUE(fx.open("sqlite", skip));
  ServerConfig cfg = fx.config();
  cfg.threads = 1;  // one event loop for every connection
  cfg.accounts.registersPerMinute = 0;
  fx.start(cfg);
  // Gives the reads below a row to return. It has to be stored before the lock is taken.
  ASSERT_EQ(fx.call("PostData.php", totalForm("11", "Ann", 900)).status, 200u);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(fx.db.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, without writing anything. Other connections can still
  // read, so GetMyRank.php is answered while Register.php has to wait.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::thread> registering;
  // Sized before the threads start, so each one writes to its own element and the vector never
  // moves. The values are read only after the joins.
  std::vector<unsigned> registered(2, 0);
  for (size_t i = 0; i < registered.size(); ++i)
    registering.emplace_back([&, i] {
      registered[i] = fx.call("Register.php", {{"name", "Waits" + std::to_string(i)}, {"avatar", "1"}}).status;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both are waiting for the lock
  // The lock is held through all five rounds. If a registration blocked the only event loop, these
  // reads would stall with it and miss the 500 ms.
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(fx.call("GetMyRank.php", {{"table", "user"}, {"facebookID", "11"}}).body,
              "1;Ann;https://pics.example/11.png;900");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500)) << "held up behind Register.php";
  }
  // Has to come before the joins: the threads wait for replies that need this lock released.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  for (auto& t : registering) t.join();
  // The wait delayed the registrations but did not make them fail.
  EXPECT_EQ(registered, (std::vector<unsigned>{200, 200}));
}

TEST(AccountOptions, RequireTokenIsASwitchOnTheCommandLineAndYesOrNoInTheFile) {
  struct Case {
    std::vector<std::string> args;
    bool required;
  };
  // The value is optional. In the second case the next word is another option, which must not be
  // taken as the value of --require-token; in the last case the switch is absent and stays off.
  for (const Case& c : std::vector<Case>{{{"--require-token"}, true},
                                         {{"--require-token", "--post-limit", "5"}, true},
                                         {{"--require-token", "yes"}, true},
                                         {{"--require-token", "no"}, false},
                                         {{}, false}}) {
    // The result holds either the configuration or, for a bad command line, a string.
    auto parsed = parseCommandLine(c.args);
    ASSERT_TRUE(std::holds_alternative<ServerConfig>(parsed));
    EXPECT_EQ(std::get<ServerConfig>(parsed).accounts.requireToken, c.required);
  }
  EXPECT_TRUE(std::holds_alternative<std::string>(parseCommandLine({"--require-token", "maybe"})));
  auto limits = parseCommandLine({"--register-limit", "0", "--avatars", "/srv/pics", "--account-limit", "600",
                                  "--account-limit-per-account", "30", "--code-guess-limit", "4"});
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(limits));
  const AccountOptions& a = std::get<ServerConfig>(limits).accounts;
  EXPECT_EQ(a.registersPerMinute, 0);
  EXPECT_EQ(a.avatarDir, "/srv/pics");
  EXPECT_EQ(a.requestsPerMinute, 600);
  // No option here names the burst; with 600 requests per minute it comes out as 150.
  EXPECT_EQ(a.requestBurst, 150);
  EXPECT_EQ(a.accountRequestsPerMinute, 30);
  EXPECT_EQ(a.codeGuessesPerHour, 4);
  // Zero is accepted as a limit, as --register-limit shows above, but a negative number is
  // refused.
  EXPECT_TRUE(std::holds_alternative<std::string>(parseCommandLine({"--code-guess-limit", "-1"})));
}

TEST(DisplayName, FollowsTheNameRule) {
  struct Case {
    std::string name;
    bool ok;
  };
  // Twenty characters are the most allowed. Spaces may stand inside a name but not at its ends.
  // The last cases are a tab, two invisible characters (a zero-width space and a right-to-left
  // override) and a UTF-8 lead byte with nothing after it.
  for (const Case& c : std::vector<Case>{{"Ann", true},
                                         {"Zoë", true},
                                         {"山田 花子", true},
                                         {"Ωmega_42", true},
                                         {std::string(20, 'x'), true},
                                         {std::string(21, 'x'), false},
                                         {"", false},
                                         {" Ann", false},
                                         {"Ann ", false},
                                         {"A;nn", false},
                                         {"A\tB", false},
                                         {"A\u200Bnn", false},
                                         {"A\u202Enn", false},
                                         {"\xC3", false}}) {
    EXPECT_EQ(Accounts::isDisplayName(c.name), c.ok) << c.name;
  }
  // A dash or a space is dropped and letters become upper case, which leaves eight characters.
  // Nine characters give no value, and neither does the letter O, which no code contains.
  EXPECT_EQ(Accounts::normaliseFriendCode("abcd-2345"), "ABCD2345");
  EXPECT_EQ(Accounts::normaliseFriendCode("ABCD 2345"), "ABCD2345");
  EXPECT_EQ(Accounts::normaliseFriendCode("ABCD-23456"), std::nullopt);
  EXPECT_EQ(Accounts::normaliseFriendCode("OBCD-2345"), std::nullopt);
}

}  // namespace
}  // namespace tc::server::test
