// Values from outside the program, each of the wrong type: the account file, the server's
// profile, register, friend and record replies. Nothing aborts; a broken file is kept aside and
// the player signed out; a broken reply leaves things as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "account_kit.h"
#include "n_database.h"
#include "n_facebook.h"
#include "n_profile_manager.h"
#include "online_fixture.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/http.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/utf8.h"

namespace fs = std::filesystem;

namespace {

// Sixty-four lower-case hex digits, the shape a token must have: cases below with 63 digits, a g
// or capital A are refused.
const std::string kToken(64, 'a');

// Each argument is raw JSON, so a string carries its own quotes and a number goes bare:
// account("5") begins {"id":5,"name":"Ann". The defaults make a file that signs in, and a case
// restates the earlier fields to break a later one.
std::string account(const std::string& id = "\"u-0123456789abcdef\"", const std::string& name = "\"Ann\"",
                    const std::string& avatar = "3", const std::string& code = "\"K7QM-2XPD\"",
                    const std::string& token = "\"" + std::string(64, 'a') + "\"") {
  return "{\"id\":" + id + ",\"name\":" + name + ",\"avatar\":" + avatar + ",\"friendCode\":" + code +
         ",\"token\":" + token + "}";
}

// A folder for one case, deleted with all its contents at scope end. Declare it before the
// OnlineGame that uses it, so the engine is destroyed first.
struct Dir {
  fs::path path;
  Dir() {
    // The counter separates folders within one process, the process id those of test programs
    // running side by side.
    static int n = 0;
    path = fs::temp_directory_path() / ("tc-outside-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // A folder left by an earlier process with the same id would otherwise bring its old account
    // file into this case.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Dir() { fs::remove_all(path); }
};

// The program's online managers over a fake network, with the account kit on a data folder.
struct OnlineGame {
  // Points into the transport that the engine owns, so it is valid only as long as the engine.
  tc::FakeTransport* net = nullptr;
  std::unique_ptr<tc::Engine> engine;
  std::shared_ptr<AccountKit> kit;
  NDatabase* db = nullptr;
  // Write the account file before building this: tests read the sign-in state and look for the
  // first profile request right after.
  explicit OnlineGame(const fs::path& dir) {
    // The profile is static and outlives each game, so the previous case's player would otherwise
    // still be there.
    NProfileManager::resetProfile();
    auto transport = std::make_unique<tc::FakeTransport>();
    // Taken before the move below, which leaves the unique_ptr null.
    net = transport.get();
    engine = std::make_unique<tc::Engine>(tc::EngineConfig{.dataDir = dir, .transport = std::move(transport)});
    kit = std::make_shared<AccountKit>(engine->dataDir());
    tc::GameObject* go = engine->createObject("NDatabase");
    db = go->addComponent<NDatabase>();
    // The kit and the device id are set before NFacebook is added, because its requests start at
    // once.
    db->socialKit = kit;
    db->deviceIdSource = [] { return std::string("0123456789abcdef0123456789abcdef"); };
    go->addComponent<NProfileManager>();
    go->addComponent<NFacebook>();  // signed in: asks for the profile and the picture at once
  }
  ~OnlineGame() { NProfileManager::resetProfile(); }
  // The pending request to that endpoint, or null.
  std::shared_ptr<tc::HttpRequest> pending(const std::string& endpoint) {
    // The url need only end with the endpoint. The size is checked first, since the unsigned
    // subtraction would wrap on a shorter url. For GetProfile.php, 14 characters, a url of 40 is
    // compared from position 26. Finished requests are passed over, so an answered one is not
    // taken for a new one.
    for (auto& r : net->pending)
      if (!r->isDone() && r->url.size() >= endpoint.size() &&
          r->url.compare(r->url.size() - endpoint.size(), endpoint.size(), endpoint) == 0)
        return r;
    return nullptr;
  }
  // The transport answers by position, so the request is looked up first. If it is null or no
  // longer pending, nothing is answered and only the frames run.
  void answer(const std::shared_ptr<tc::HttpRequest>& r, long status, const std::string& body) {
    for (size_t i = 0; i < net->pending.size(); ++i)
      if (net->pending[i] == r) {
        net->respond(i, status, body);
        break;
      }
    // Two frames let the waiting code take in the reply, as tests check its effects straight after
    // this call.
    engine->frame(1.0f / 60);
    engine->frame(1.0f / 60);
  }
};

}  // namespace

TEST(OutsideValues, AnAccountFileOfWrongTypesIsKeptAsideAndThePlayerSignedOut) {
  // Cases go field by field, then whole documents: missing fields, a top level that is no object,
  // cut-off or empty text, and arrays nested 300 deep. Some have the right type but a bad value,
  // such as avatar 12 or -1 and an empty id.
  const std::string cases[] = {
      account("5"),
      account("\"\""),
      account("null"),
      account("\"u-0123456789abcdef\"", "5"),
      account("\"u-0123456789abcdef\"", "[\"Ann\"]"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "\"3\""),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "3.5"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "12"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "-1"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "3", "null"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "3", "5"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "3", "\"K7QM-2XPD\"", "5"),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "3", "\"K7QM-2XPD\"", "\"" + std::string(63, 'a') + "\""),
      account("\"u-0123456789abcdef\"", "\"Ann\"", "3", "\"K7QM-2XPD\"", "\"" + std::string(64, 'A') + "\""),
      R"({"id":"u-0123456789abcdef"})",
      "[]",
      "\"account\"",
      "{",
      "",
      std::string(300, '[') + std::string(300, ']'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(tc::textExcerpt(text));
    Dir d;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game reads it.
    std::ofstream(d.path / AccountKit::kFileName) << text;
    // Starts before the game is built, because the file is refused during construction.
    tc::LogCapture log;
    OnlineGame game(d.path);
    EXPECT_FALSE(game.kit->isLoggedIn());
    EXPECT_TRUE(log.contains("The account file"));
    // Each case has its own folder, so the first copy kept aside is number 1.
    EXPECT_EQ(tc::readFile(d.path / "account.json.broken-1"), text) << "kept aside as it was";
    EXPECT_FALSE(fs::exists(d.path / AccountKit::kFileName));
    EXPECT_TRUE(game.net->pending.empty()) << "nothing is asked for a broken account";
  }
  // The same steps with the defaults must sign in, which shows that the refusals above come from
  // the changed values.
  Dir d;
  std::ofstream(d.path / AccountKit::kFileName) << account();
  OnlineGame game(d.path);
  EXPECT_TRUE(game.kit->isLoggedIn()) << "the well-typed file signs in";
}

TEST(OutsideValues, WrongTypedProfileRepliesLeaveTheProfileAsItWas) {
  // An id of the wrong type, an array or an empty body proves nothing about the account, unlike
  // the null or different string id in the next test.
  const std::string replies[] = {
      R"({"id":"u-0123456789abcdef","name":5,"friendCode":"K7QM-2XPD"})",
      R"({"id":5,"name":"Eve","friendCode":"K7QM-2XPD"})",
      R"({"id":"u-0123456789abcdef","name":"Eve","email":7,"friendCode":"K7QM-2XPD"})",
      R"({"id":"u-0123456789abcdef","name":null,"friendCode":"K7QM-2XPD"})",
      "[1,2]",
      "not json",
      "",
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply);
    Dir d;
    std::ofstream(d.path / AccountKit::kFileName) << account();
    tc::LogCapture log;
    OnlineGame game(d.path);
    // Differs from the file's Ann and the replies' Eve, so a write from either would show. It is
    // set after construction, which resets the profile.
    NProfileManager::name = "Before";
    auto profile = game.pending("GetProfile.php");
    ASSERT_TRUE(profile);
    game.answer(profile, 200, reply);
    EXPECT_EQ(NProfileManager::name, "Before");
    EXPECT_TRUE(game.kit->isLoggedIn()) << "a reply that says nothing of the account signs nobody out";
  }
}

TEST(OutsideValues, AServerThatDoesNotKnowTheAccountSignsThePlayerOutWithAMessage) {
  // Three replies count as not knowing the account: null, the right id without a friend code, and
  // another id.
  for (const std::string& reply : {std::string("null"), std::string(R"({"id":"u-0123456789abcdef","name":"Ann"})"),
                                   std::string(R"({"id":"u-other","name":"Ann","friendCode":"K7QM-2XPD"})")}) {
    SCOPED_TRACE(reply);
    Dir d;
    std::ofstream(d.path / AccountKit::kFileName) << account();
    OnlineGame game(d.path);
    tc::Settings& s = game.engine->settings();
    // Filled in beforehand, so that their absence later proves that signing out erased the old
    // player's id, total and level score.
    s.setString("facebooID", "u-0123456789abcdef");
    s.setInt("allScore", 900);
    s.setInt("NStage4", 900);
    std::string told;
    NProfileManager::onSignedOut = [&](const std::string& notice) { told = notice; };
    game.answer(game.pending("GetProfile.php"), 200, reply);
    EXPECT_FALSE(game.kit->isLoggedIn());
    // The same text goes to the listener and to a static field that can be read later.
    EXPECT_EQ(told, AccountKit::kUnknownAccountText);
    EXPECT_EQ(NProfileManager::signedOutNotice, AccountKit::kUnknownAccountText);
    EXPECT_TRUE(fs::exists(d.path / "account.json.broken-1")) << "its token may open it on the right server";
    EXPECT_FALSE(fs::exists(d.path / AccountKit::kFileName));
    EXPECT_FALSE(s.hasKey("facebooID"));
    EXPECT_FALSE(s.hasKey("allScore"));
    EXPECT_FALSE(s.hasKey("NStage4"));
  }
}

TEST(OutsideValues, ARefusedPostMakesTheKitAskAboutTheAccount) {
  Dir d;
  std::ofstream(d.path / AccountKit::kFileName) << account();
  OnlineGame game(d.path);
  // Settles the request made at start, so a pending GetProfile.php found later must be a new
  // check. The one-letter friend code is accepted here.
  game.answer(game.pending("GetProfile.php"), 200, R"({"id":"u-0123456789abcdef","name":"Ann","friendCode":"K"})");
  ASSERT_EQ(NProfileManager::id, "u-0123456789abcdef");
  ASSERT_TRUE(game.kit->isLoggedIn());
  // A busy server (429, 503) or no answer says nothing about the account.
  for (long status : {429L, 503L, 0L}) {
    // The coroutine runs up to its first wait inside this call, so the post is pending without a
    // frame in between.
    game.db->startCoroutine(game.db->PostScore());
    auto post = game.pending("PostData.php");
    ASSERT_TRUE(post);
    // Status 0 stands for no answer at all: the request fails in the transport instead of getting
    // a reply.
    if (status == 0) {
      for (size_t i = 0; i < game.net->pending.size(); ++i)
        if (game.net->pending[i] == post) game.net->fail(i, "unreachable");
      game.engine->runFor(0.3f);
    } else {
      game.answer(post, status, "Error: busy");
      // Gives a follow-up check time to appear, so that finding none means something.
      game.engine->runFor(0.3f);
    }
    EXPECT_FALSE(game.pending("GetProfile.php")) << status;
  }
  // A refusal of the token does: the account is checked, and gone.
  game.db->startCoroutine(game.db->PostScore());
  game.answer(game.pending("PostData.php"), 403, "Error: the token belongs to no account");
  game.engine->runFor(0.3f);
  auto check = game.pending("GetProfile.php");
  ASSERT_TRUE(check);
  // The 403 led to this question, and null is the answer for an unknown account, so the player is
  // signed out and the id emptied.
  game.answer(check, 200, "null");
  EXPECT_FALSE(game.kit->isLoggedIn());
  EXPECT_EQ(NProfileManager::id, "");
}

TEST(OutsideValues, RegisterAndFriendRepliesOfTheWrongShapeStoreNothing) {
  // The accepted form is Done:id:token:code. In turn: a token of 63 digits, an empty id, a token
  // of g's, no code, a refusal, and nothing.
  const std::string replies[] = {
      "Done:u-1:" + std::string(63, 'a') + ":K7QM-2XPD",
      "Done::" + kToken + ":K7QM-2XPD",
      "Done:u-1:" + std::string(64, 'g') + ":K7QM-2XPD",
      "Done:u-1:" + kToken,
      "Error: no",
      "",
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply);
    Dir d;
    // No account file is written first, so the kit starts signed out and a file found afterwards
    // could only come from the reply.
    OnlineGame game(d.path);
    // Starts non-empty, so the check below fails only if the kit reports an empty error.
    std::string error = "pending";
    game.kit->submitSignIn("Ann", 1, [&](const std::string& e) { error = e; });
    game.answer(game.pending("Register.php"), 200, reply);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(game.kit->isLoggedIn());
    EXPECT_FALSE(fs::exists(d.path / AccountKit::kFileName));
  }
  // A friend's name with a broken byte reaches the screen as valid UTF-8.
  Dir d;
  std::ofstream(d.path / AccountKit::kFileName) << account();
  OnlineGame game(d.path);
  std::string name;
  game.kit->addFriend("K7QM-2XPD", [&](const std::string&, const std::string& n) { name = n; });
  game.answer(game.pending("AddFriend.php"), 200, "Done:u-2:Bo\xff");
  // The byte FF never occurs in UTF-8. It becomes U+FFFD, the bytes EF BF BD, and the two good
  // letters stay.
  EXPECT_EQ(name, "Bo\xEF\xBF\xBD");
  EXPECT_TRUE(tc::isValidUtf8(name));
}

TEST_F(OnlineTest, ARecordReplyOfWrongTypesPostsWhatTheServerLacksAndNothingAborts) {
  NDatabase* db = makeClient();
  auto* profile = db->gameObject()->addComponent<NProfileManager>();
  // The player holds 300 on level 2 and 300 in total, the numbers that the malformed records below
  // seem to repeat.
  engine->settings().setInt("NStage2", 300);
  NProfileManager::score = 300;
  // Read loosely, "300" or 300.5 would pass for 300 and the server would look up to date. The
  // level 99999999999 does not fit a 32-bit int, and 5 is no level entry at all.
  const std::string records[] = {
      R"({"score":"300","levels":[{"level":"2","score":300}]})",
      R"({"score":300.5,"levels":{"level":2}})",
      R"({"score":null,"levels":[{"level":2,"score":"300"},{"level":99999999999,"score":1},5]})",
      R"([{"score":300}])",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    // The list of all requests grows across cases. If it holds 3 now, the record request is at
    // index 3 and the posts are sought from 4.
    const size_t before = net->all.size();
    profile->SyncRecord();
    ASSERT_EQ(net->all.size(), before + 1);
    // The newest pending request is the record's; posts from earlier cases are never answered and
    // may still wait ahead of it.
    net->respond(net->pending.size() - 1, 200, record);
    run(0.3f);
    // Nothing in the record reads as the player's: both the level and the total go up again.
    bool level = false, total = false;
    // The posts may come in either order, among other requests.
    for (size_t i = before + 1; i < net->all.size(); ++i) {
      level |= net->all[i]->url.find("PostLevelScore.php") != std::string::npos;
      total |= net->all[i]->url.find("PostData.php") != std::string::npos;
    }
    EXPECT_TRUE(level);
    EXPECT_TRUE(total);
  }
}
