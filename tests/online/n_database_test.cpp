/*
 * Checks the score client's requests, polling, callbacks and friends flow without a network. The
 * fixture's net records each request in all and keeps the unanswered ones in pending, where a test
 * answers or fails them by index; kit does the same for questions to the social network. A reply
 * reaches its handler only once frames have run, since a coroutine polls for it, so tests answer
 * first and then call run. Table tests call SetUp and TearDown around each row, so that no
 * handler, setting or profile value carries over to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

#include "online_codec.h"
#include "online_fixture.h"
#include "tc/base64.h"
#include "tc/log.h"
#include "tc/scheduler.h"

namespace {

constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";
// One player a line, with the fields split by semicolons and the player's id last.
constexpr const char* kTwoPlayers = "Ann;a1;900;11\nBob;b2;800;22\n";

TEST(OnlineCodec, Base64AndTicksMatchKnownValues) {
  // The last row goes in as a C string, which ends at the zero byte, so only two bytes are encoded
  // and padding appears. The check after the loop passes the length explicitly and gets all three
  // bytes, hence "//4A".
  const std::pair<const char*, const char*> rfc[] = {{"", ""},
                                                     {"f", "Zg=="},
                                                     {"fo", "Zm8="},
                                                     {"foo", "Zm9v"},
                                                     {"foob", "Zm9vYg=="},
                                                     {"fooba", "Zm9vYmE="},
                                                     {"foobar", "Zm9vYmFy"},
                                                     {"\xff\xfe\x00", "//4="}};
  for (auto [plain, encoded] : rfc) EXPECT_EQ(tc::base64Encode(plain), encoded) << plain;
  EXPECT_EQ(tc::base64Encode(std::string_view("\xff\xfe\x00", 3)), "//4A");

  // The encoded text is the score, the separator "#;#" and the ticks: here
  // "1234#;#638000000000000000".
  EXPECT_EQ(NDatabase::Base64Encode("1234", 638000000000000000LL), "MTIzNCM7IzYzODAwMDAwMDAwMDAwMDAwMA==");
  EXPECT_EQ(NDatabase::Base64Encode("Zo\xc3\xab", 1), "Wm/DqyM7IzE=") << "text goes out as its UTF-8 bytes";

  using namespace std::chrono;
  // Ticks count 100 ns steps from the start of year 1, so the Unix epoch is already a large
  // number. The next case adds 946,684,800 s * 10,000,000 = 9,466,848,000,000,000 to it.
  EXPECT_EQ(online::utcTicks(system_clock::time_point{}), 621355968000000000LL);
  EXPECT_EQ(online::utcTicks(system_clock::time_point{seconds(946684800)}), 630822816000000000LL)
      << "2000-01-01 00:00 UTC";
  // Minus 50 ns is half a tick. Rounding toward zero would give the epoch itself; rounding down
  // gives one tick less, which keeps the order of instants around the epoch.
  EXPECT_EQ(online::utcTicks(system_clock::time_point{duration_cast<system_clock::duration>(nanoseconds(-50))}),
            621355967999999999LL)
      << "an instant before the epoch rounds down";
}

// Every request kind: where it goes and the fields it carries, in order.
TEST_F(OnlineTest, EachRequestPostsItsFieldsInOrder) {
  NDatabase* db = makeClient();
  NProfileManager::score = 4321;
  auto noop = [](const std::string&) {};
  // One request kind: names lists all its fields in sending order, values only those with a fixed
  // expected content. The score and k fields depend on the clock, so they are named here and their
  // contents are checked in the next test.
  struct Case {
    const char* what;
    std::function<void()> start;
    const char* endpoint;
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
  };
  const std::vector<Case> cases = {
      {"total",
       [&] { db->PostData([] {}); },
       "PostData.php",
       {"table", "avatar", "facebookID", "score", "k", "name", "email", "idDevice"},
       {{"table", "user"},
        {"avatar", "http://pics.example.org/ann.png"},
        {"facebookID", "me"},
        {"name", "Ann"},
        {"email", "ann@example.org"},
        {"idDevice", kDevice}}},
      {"level",
       [&] { db->PostScoreLevel(7, 1200, [] {}); },
       "PostLevelScore.php",
       {"table", "facebookID", "avatar", "name", "score", "k", "level"},
       {{"table", "hightscorelevel"},
        {"facebookID", "me"},
        {"avatar", "http://pics.example.org/ann.png"},
        {"name", "Ann"},
        {"level", "7"}}},
      {"world",
       [&] { db->GetData(noop, 100); },
       "GetDataWorld.php",
       {"table", "limit"},
       {{"table", "user"}, {"limit", "100"}}},
      {"rank",
       [&] { db->GetDataMyRank(noop); },
       "GetMyRank.php",
       {"table", "facebookID"},
       {{"table", "user"}, {"facebookID", "me"}}},
      {"record",
       [&] { db->GetDataLoadData(noop); },
       "GetLoadData.php",
       {"table", "facebookID"},
       {{"table", "user"}, {"facebookID", "me"}}},
      {"level top",
       [&] { db->GetLevelTopScore(12, noop); },
       "GetLevelTopScore.php",
       {"table", "level"},
       {{"table", "hightscorelevel"}, {"level", "12"}}},
      {"friends",
       [&] {
         db->GetDataFriend(noop);
         // The friends request goes out only after the social network has answered, so the answer
         // is given inside start. That lets the loop expect exactly one new request for this kind
         // as for the others.
         kit->answer(kit->asked.size() - 1, R"({"friends":{"data":[{"id":"21"}]}})");
       },
       "GetDataFriend.php",
       {"table", "limit", "fb_list"},
       {{"table", "user"}, {"limit", "50"}, {"fb_list", "me,21"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = net->all.size();
    c.start();
    // Exactly one request a call, already sent before any frame has run.
    ASSERT_EQ(net->all.size(), before + 1);
    const tc::HttpRequest& r = *net->all.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, std::string("http://127.0.0.1:8080/") + c.endpoint);
    EXPECT_EQ(names(r), c.names);
    for (auto& [k, v] : c.values) EXPECT_EQ(field(r, k), v) << k;
    // The body must be the encoding of the same form, or the field checks above would say nothing
    // about what is sent.
    EXPECT_EQ(r.body, tc::encodeForm(r.form));
  }
}

TEST_F(OnlineTest, ScoresGoOutAsBase64OfScoreAndTheClearTicks) {
  NDatabase* db = makeClient();
  NProfileManager::score = 1234;
  using namespace std::chrono;
  auto ticksAt = [](system_clock::time_point t) {
    // Counts whole seconds, so the fraction is dropped. That is harmless for the lower bound, but
    // the upper bound needs one more second, 10,000,000 ticks, to cover a post made late within
    // the second.
    return 621355968000000000LL + duration_cast<seconds>(t.time_since_epoch()).count() * 10000000LL;
  };
  int64_t earliest = ticksAt(system_clock::now());
  // A null handler is allowed; the post goes out all the same.
  db->PostData(nullptr);
  db->PostScoreLevel(3, 1500, nullptr);
  int64_t latest = ticksAt(system_clock::now()) + 10000000LL;
  ASSERT_EQ(net->all.size(), 2u);

  const std::pair<const tc::HttpRequest*, const char*> posts[] = {{net->all[0].get(), "1234"},
                                                                  {net->all[1].get(), "1500"}};
  for (auto [r, score] : posts) {
    SCOPED_TRACE(r->url);
    std::string k = field(*r, "k");
    ASSERT_FALSE(k.empty());
    // Checked before the conversion, since std::stoll throws on text without digits and would stop
    // at a stray character after them.
    ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;
    int64_t ticks = std::stoll(k);
    EXPECT_GE(ticks, earliest) << "k is now, in 100 ns ticks since year 1";
    EXPECT_LE(ticks, latest);
    // The score carries the same ticks as the plain k field, so the two can be compared after
    // decoding.
    EXPECT_EQ(field(*r, "score"), tc::base64Encode(std::string(score) + "#;#" + k));
  }
}

// World list, rank and friends list: a handler only for real data, which it then consumes.
TEST_F(OnlineTest, ListAndRankRepliesReachTheHandlerOnlyWithData) {
  // How to drive one kind of request: start makes the call, slot gives the member that holds its
  // waiting handler, and again is the bare request coroutine, which leaves that handler alone.
  struct Kind {
    const char* what;
    std::function<void(NDatabase*, NDatabase::StringCallback)> start;
    std::function<NDatabase::StringCallback&(NDatabase*)> slot;
    std::function<tc::Task(NDatabase*)> again;
  };
  const Kind kinds[] = {
      {"world", [](NDatabase* db, auto cb) { db->GetData(cb, 100); },
       [](NDatabase* db) -> NDatabase::StringCallback& { return db->callbackGetData; },
       [](NDatabase* db) { return db->GetScore(100); }},
      {"rank", [](NDatabase* db, auto cb) { db->GetDataMyRank(cb); },
       [](NDatabase* db) -> NDatabase::StringCallback& { return db->callbackGetDataMyrank; },
       [](NDatabase* db) { return db->GetMyRank(); }},
      {"friends",
       [this](NDatabase* db, auto cb) {
         // Captures the fixture instead of the kit, so each row uses the kit current at that
         // moment.
         db->GetDataFriend(cb);
         kit->answer(kit->asked.size() - 1, R"({"friends":{"data":[]}})");
       },
       [](NDatabase* db) -> NDatabase::StringCallback& { return db->callbackGetDataFriend; },
       [](NDatabase* db) { return db->GetScoreFriend(50); }},
  };
  struct Reply {
    const char* what;
    bool fails;
    long status;
    const char* body;
    bool called;
  };
  // A reply counts as data only with a good status and a body that is neither empty nor the word
  // null. The server error row carries a valid list on purpose, to show that the status decides
  // before the text.
  const Reply replies[] = {
      {"two lines", false, 200, kTwoPlayers, true},
      {"rank line", false, 200, "2;Ann;a1;900", true},
      {"null", false, 200, "null", false},
      {"empty", false, 200, "", false},
      {"server error", false, 500, kTwoPlayers, false},
      {"no network", true, 0, "", false},
  };
  for (const auto& kind : kinds) {
    for (const auto& reply : replies) {
      SCOPED_TRACE(std::string(kind.what) + " / " + reply.what);
      SetUp();
      NDatabase* db = makeClient();
      std::vector<std::string> got;
      kind.start(db, [&](const std::string& text) { got.push_back(text); });
      ASSERT_EQ(net->pending.size(), 1u);
      if (reply.fails)
        net->fail(0, "connection refused");
      else
        net->respond(0, reply.status, reply.body);
      run(0.5f);
      EXPECT_EQ(engine->scheduler().count(), 0u) << "the request loop has ended";
      if (reply.called) {
        EXPECT_EQ(got, std::vector<std::string>{reply.body}) << "the whole text, unchanged";
        EXPECT_FALSE(kind.slot(db)) << "a reply consumes its handler";
      } else {
        EXPECT_TRUE(got.empty());
        ASSERT_TRUE(kind.slot(db)) << "no data leaves the handler waiting";
        // The caller may restart the sequence itself; the kept handler takes the next real reply.
        db->startCoroutine(kind.again(db));
        // The first request has been answered and has left the pending list, so index 0 is now the
        // restarted one.
        net->respond(0, 200, kTwoPlayers);
        run(0.5f);
        EXPECT_EQ(got, std::vector<std::string>{kTwoPlayers});
      }
      TearDown();
    }
  }
}

// The player's record and a level's top list always answer, with "" for a failure.
TEST_F(OnlineTest, RecordAndLevelTopAlwaysAnswer) {
  // Unlike the lists above, these two kinds consume their handler on every outcome, so there is no
  // restart to test.
  struct Kind {
    const char* what;
    std::function<void(NDatabase*, NDatabase::StringCallback)> start;
    std::function<NDatabase::StringCallback&(NDatabase*)> slot;
  };
  const Kind kinds[] = {
      {"record", [](NDatabase* db, auto cb) { db->GetDataLoadData(cb); },
       [](NDatabase* db) -> NDatabase::StringCallback& { return db->callbackGetLoadData; }},
      {"level top", [](NDatabase* db, auto cb) { db->GetLevelTopScore(4, cb); },
       [](NDatabase* db) -> NDatabase::StringCallback& { return db->callbackLevelTopScore; }},
  };
  const char* json = R"([{"name":"Ann","score":"900","avatar":"a1","facebookID":"me"}])";
  struct Reply {
    bool fails;
    long status;
    // The text sent by the server, then the text the handler must receive. They differ only for a
    // bad status: the 503 row sends "Error: x" and hands on an empty string. The word null is
    // passed on as it came, so the handler itself has to deal with it.
    std::string body, handed;
  };
  const Reply replies[] = {{false, 200, json, json},
                           {false, 200, "null", "null"},
                           {false, 200, "", ""},
                           {false, 503, "Error: x", ""},
                           {true, 0, "", ""}};
  for (const auto& kind : kinds) {
    for (const auto& reply : replies) {
      SCOPED_TRACE(std::string(kind.what) + " / " + reply.body + (reply.fails ? "(no network)" : ""));
      SetUp();
      NDatabase* db = makeClient();
      std::vector<std::string> got;
      kind.start(db, [&](const std::string& text) { got.push_back(text); });
      if (reply.fails)
        net->fail(0, "timeout");
      else
        net->respond(0, reply.status, reply.body);
      run(0.5f);
      EXPECT_EQ(got, std::vector<std::string>{reply.handed});
      EXPECT_FALSE(kind.slot(db));
      EXPECT_EQ(engine->scheduler().count(), 0u);
      TearDown();
    }
  }
}

TEST_F(OnlineTest, TotalPostCompletesWhateverTheReply) {
  // The handler must run once in each row; only the logging differs. A confirmed reply is split at
  // its colons, so "Done:900:2" logs Done and 900 as lines of their own.
  struct Reply {
    bool fails;
    long status;
    const char* body;
    bool partsLogged;
  };
  const Reply replies[] = {{false, 200, "Done:900:2", true},
                           {false, 200, "Error: field \"k\"", false},
                           {false, 500, "Done:1:1", false},
                           {true, 0, "", false}};
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.body);
    SetUp();
    tc::LogCapture log;
    NDatabase* db = makeClient();
    int calls = 0;
    db->PostData([&] { ++calls; });
    EXPECT_TRUE(log.contains("PostScore"));
    if (reply.fails)
      net->fail(0, "refused");
    else
      net->respond(0, reply.status, reply.body);
    run(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(db->callbackPostData);
    auto& lines = log.lines();
    // Compares whole lines, so a longer message that merely contains the number does not count.
    bool parts = std::find(lines.begin(), lines.end(), "900") != lines.end() &&
                 std::find(lines.begin(), lines.end(), "Done") != lines.end();
    EXPECT_EQ(parts, reply.partsLogged);
    TearDown();
  }

  // No identity or a blocked device: nothing goes out, and nothing is reported done.
  const std::pair<const char*, const char*> guards[] = {{"", kDevice}, {"me", "Null"}};
  for (auto [id, device] : guards) {
    SCOPED_TRACE(std::string(id) + "/" + device);
    SetUp();
    NDatabase* db = makeClient();
    NProfileManager::id = id;
    // The string is copied into the lambda, which the client keeps and may call later.
    db->deviceIdSource = [d = std::string(device)] { return d; };
    int calls = 0;
    db->PostData([&] { ++calls; });
    run(0.5f);
    EXPECT_TRUE(net->all.empty());
    EXPECT_EQ(calls, 0);
    TearDown();
  }
}

TEST_F(OnlineTest, LevelPostCallsBackOnlyWhenTheServerConfirms) {
  {
    tc::LogCapture log;
    NDatabase* db = makeClient();
    kit->loggedIn = false;
    int calls = 0;
    db->PostScoreLevel(3, 700, [&] { ++calls; });
    // Checked without running a frame: the callback comes from within the call itself, and no
    // request is made.
    EXPECT_EQ(calls, 1) << "a player without login goes straight on";
    EXPECT_FALSE(db->callbackPostLevelScore);
    EXPECT_TRUE(log.contains("FB.IsLoggedIn False"));
    EXPECT_TRUE(net->all.empty());
    db->socialKit = nullptr;
    db->PostScoreLevel(3, 700, [&] { ++calls; });
    EXPECT_EQ(calls, 2) << "no social network at all reads as not logged in";
  }
  TearDown();
  SetUp();
  {
    NDatabase* db = makeClient();
    db->deviceIdSource = [] { return std::string("Null"); };
    int calls = 0;
    db->PostScoreLevel(3, 700, [&] { ++calls; });
    run(0.5f);
    EXPECT_TRUE(net->all.empty());
    EXPECT_EQ(calls, 0);
    // The handler stays set although nothing was sent, which differs from the case without login,
    // where it is used up at once.
    EXPECT_TRUE(db->callbackPostLevelScore);
  }
  TearDown();

  // One reply to a level post. logoutFirst ends the login after the request has gone out, and
  // called says whether the handler may run.
  struct Reply {
    const char* what;
    bool fails;
    long status;
    const char* body;
    bool logoutFirst;
    bool called;
  };
  // Only a reply that begins with Done under a good status confirms the post; "Don" covers a text
  // shorter than the word looked for. The last row has a perfect reply, but the login is checked
  // again when it arrives, so it confirms nothing.
  const Reply replies[] = {
      {"done", false, 200, "Done:3:1200", false, true},
      {"bare done", false, 200, "Done", false, true},
      {"error", false, 200, "Error", false, false},
      {"short", false, 200, "Don", false, false},
      {"null", false, 200, "null", false, false},
      {"server error", false, 500, "Done:3:1", false, false},
      {"no network", true, 0, "", false, false},
      {"logged out meanwhile", false, 200, "Done:3:1200", true, false},
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.what);
    SetUp();
    tc::LogCapture log;
    NDatabase* db = makeClient();
    int calls = 0;
    db->PostScoreLevel(3, 1200, [&] { ++calls; });
    EXPECT_TRUE(log.contains("PostScoreLevel1200"));
    if (reply.logoutFirst) kit->loggedIn = false;
    if (reply.fails)
      net->fail(0, "refused");
    else
      net->respond(0, reply.status, reply.body);
    run(0.5f);
    EXPECT_EQ(calls, reply.called ? 1 : 0);
    EXPECT_EQ(static_cast<bool>(db->callbackPostLevelScore), !reply.called)
        << "an unconfirmed post keeps the handler for a later one";
    // A bare "Done" is four characters long and has no parts to log, so it is left out here.
    if (reply.called && std::string(reply.body).size() > 4) {
      EXPECT_TRUE(log.contains("1200"));
      auto& lines = log.lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "3"), lines.end()) << "the reply's parts are logged";
    }
    TearDown();
  }
}

// Short polling every requestTime for up to maxTime, then a check every frame until the end.
TEST_F(OnlineTest, PollingFollowsRequestTimeThenWaitsForTheEnd) {
  // Times in seconds, moments in frames of 1/60 s. The handler must be silent at quietUntilFrame
  // and must have run by calledByFrame.
  struct Case {
    float requestTime, maxTime;
    int respondAfterFrame;
    int quietUntilFrame;  // no handler yet at this frame (0: not checked)
    int calledByFrame;
  };
  // With 0.1 s a poll comes about every 6 frames, so a reply after frame 3 is seen by frame 8.
  // With 0.5 s it is about every 30 frames: a reply after frame 6 is still unseen at frame 24 and
  // seen by 33. The last two rows answer after 12 s and 2 s, beyond their limits of 10 s and 1 s,
  // where each frame checks.
  const Case cases[] = {
      {0.1f, 10, 3, 4, 8},      // answered between polls: seen at the next 0.1 s poll
      {0.5f, 10, 6, 24, 33},    // a slower poll sees it later
      {0.1f, 10, 720, 0, 721},  // 12 s: past the short polling, seen the very next frame
      {0.5f, 1, 120, 0, 121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requestTime << "/" << c.maxTime << "@" << c.respondAfterFrame);
    SetUp();
    NDatabase* db = makeClient();
    db->requestTime = c.requestTime;
    db->maxTime = c.maxTime;
    int calls = 0;
    db->GetData([&](const std::string&) { ++calls; }, 100);
    int frame = 0;
    // Takes an absolute frame number and runs only the frames still missing, so the steps below
    // can be read against the table.
    auto to = [&](int f) {
      for (; frame < f; ++frame) engine->frame(1.0f / 60);
    };
    to(c.respondAfterFrame);
    // The request's coroutine is still alive, even in the rows that have passed maxTime.
    EXPECT_EQ(engine->scheduler().count(), 1u) << "still waiting, never given up";
    net->respond(0, 200, kTwoPlayers);
    if (c.quietUntilFrame) {
      to(c.quietUntilFrame);
      EXPECT_EQ(calls, 0);
    }
    to(c.calledByFrame);
    EXPECT_EQ(calls, 1);
    TearDown();
  }

  // Polling runs on scaled time: while time stands still (a login covering the game) it waits.
  SetUp();
  NDatabase* db = makeClient();
  int calls = 0;
  db->GetData([&](const std::string&) { ++calls; }, 100);
  engine->time().timeScale = 0;
  net->respond(0, 200, kTwoPlayers);
  // The reply is already there, and frames do run, but no scaled time passes between polls.
  run(2);
  EXPECT_EQ(calls, 0);
  engine->time().timeScale = 1;
  run(0.2f);
  EXPECT_EQ(calls, 1);
}

TEST_F(OnlineTest, ASecondRequestOfAKindReplacesTheHandlerAndTheFirstReplyTakesIt) {
  NDatabase* db = makeClient();
  std::vector<std::string> first, second;
  db->GetData([&](const std::string& t) { first.push_back(t); }, 100);
  db->GetData([&](const std::string& t) { second.push_back("world:" + t); }, 10);
  db->GetDataMyRank([&](const std::string& t) { second.push_back("rank:" + t); });
  // Index 0 is the first world request, 1 the second and 2 the rank. They are answered from the
  // back, so the lower indexes stay valid.
  ASSERT_EQ(net->pending.size(), 3u);
  net->respond(2, 200, "1;Ann;a1;900");  // kinds do not share handlers
  run(0.3f);
  net->respond(1, 200, "B;b;2;22\n");  // the later world request answers first
  run(0.3f);
  // The one world handler was used up by the reply before, so this one finds none and is dropped:
  // second ends with two entries, not three.
  net->respond(0, 200, "A;a;1;11\n");
  run(0.3f);
  EXPECT_TRUE(first.empty()) << "the replaced handler is never called";
  EXPECT_EQ(second, (std::vector<std::string>{"rank:1;Ann;a1;900", "world:B;b;2;22\n"}));
  EXPECT_EQ(engine->scheduler().count(), 0u);
}

TEST_F(OnlineTest, LoginPostsTheTotalAndLoadsThePlayersRecord) {
  NDatabase* db = makeClient();
  std::vector<std::string> record;
  // Stands in for the profile, which loads its record through this hook.
  db->loadPlayerRecord = [&] { db->GetDataLoadData([&](const std::string& t) { record.push_back(t); }); };
  db->LoginFacebook();
  // Both requests leave together; the record does not wait for the post to be answered.
  ASSERT_EQ(net->all.size(), 2u);
  EXPECT_EQ(net->all[0]->url, "http://127.0.0.1:8080/PostData.php");
  EXPECT_EQ(net->all[1]->url, "http://127.0.0.1:8080/GetLoadData.php");
  // Answered in the opposite order, to show that neither depends on the other.
  net->respond(1, 200, "null");
  net->respond(0, 200, "Done:9999:1");
  run(0.3f);
  EXPECT_EQ(record, std::vector<std::string>{"null"});

  db->loadPlayerRecord = nullptr;
  db->LoginFacebook();  // without a record loader the total still goes out
  EXPECT_EQ(net->all.size(), 3u);
}

TEST_F(OnlineTest, FriendsFlowSendsThePlayerAndEachFriendOnceAView) {
  tc::LogCapture log;
  NDatabase* db = makeClient();
  std::vector<std::string> got;
  db->GetDataFriend([&](const std::string& text) { got.push_back(text); });
  ASSERT_EQ(kit->asked.size(), 1u);
  EXPECT_EQ(kit->asked[0].query, "/me?fields=friends.limit(500)");
  EXPECT_EQ(kit->asked[0].method, GraphMethod::Get);
  EXPECT_TRUE(net->all.empty()) << "the server is asked only once the friends are known";

  // Six entries that boil down to two friends. 21 is kept and its repeat dropped, 23 is kept, and
  // the entry without an id, the player's own id and the one with a comma are left out. The player
  // leads the list, which gives "me,21,23".
  kit->answer(0, R"({"friends":{"data":[{"id":"21","name":"Cy"},{"name":"No id"},{"id":"23"},{"id":"21"},)"
                 R"({"id":"me"},{"id":"a,b"}]},"id":"me"})");
  ASSERT_EQ(net->all.size(), 1u);
  EXPECT_EQ(field(*net->all[0], "fb_list"), "me,21,23")
      << "each id once; none for a friend without one, nor one that would split the list";
  // The logged count is that of the raw entries, before any are left out.
  EXPECT_TRUE(log.contains("Found friends on FB, _friendCount ... 6"));
  EXPECT_TRUE(log.contains("GetScoreFriend"));
  net->respond(0, 200, "Cy;c;1000;21\nAnn;a;900;me\n");
  run(0.3f);
  EXPECT_EQ(got, std::vector<std::string>{"Cy;c;1000;21\nAnn;a;900;me\n"});

  // Every later view asks for its own players only: the list never grows from view to view,
  // so the server never comes to refuse it.
  for (int view = 1; view <= 150; ++view) {
    db->GetScoreFBDB();
    kit->answer(kit->asked.size() - 1, R"({"friends":{"data":[{"id":"24"},{"id":"21"}]}})");
    // One request from the first view plus one for each turn of the loop.
    ASSERT_EQ(net->all.size(), static_cast<size_t>(view + 1));
    // Friends follow the order of the answer, and 23 from the first view is gone: the list is
    // built anew, not added to.
    ASSERT_EQ(field(*net->all.back(), "fb_list"), "me,24,21") << "view " << view;
  }
  EXPECT_EQ(db->listFB, (std::vector<std::string>{"me", "24", "21"}));

  // No friends at all: the player alone is asked for at once.
  db->GetScoreFBDB();
  kit->answer(kit->asked.size() - 1, R"({"friends":{"data":[]}})");
  EXPECT_EQ(field(*net->all.back(), "fb_list"), "me");
}

TEST_F(OnlineTest, FriendsFlowStopsOnResultsWithoutAFriendsList) {
  NDatabase* db = makeClient();
  // None of these holds an array at friends.data: some are no JSON object at all, others have the
  // wrong type or nothing at that place, and the last has its data one level too high. None may
  // throw or lead to a request, not even one for the player alone; that is kept for a friends list
  // that is present but empty.
  const char* results[] = {"",
                           "not json {",
                           "[]",
                           R"({"id":"me"})",
                           R"({"friends":[]})",
                           R"({"friends":{}})",
                           R"({"friends":{"data":{}}})",
                           R"({"data":[{"id":"21"}]})"};
  for (const char* raw : results) {
    SCOPED_TRACE(raw);
    db->GetScoreFBDB();
    kit->answer(kit->asked.size() - 1, raw);
  }
  db->GetScoreFBDB();
  kit->answerError(kit->asked.size() - 1, "the session has expired");
  run(0.3f);
  EXPECT_TRUE(net->all.empty());
  // Not even the player's own id is entered until a valid list has come.
  EXPECT_TRUE(db->listFB.empty());

  // A result that arrives after the client is gone changes nothing.
  db->GetScoreFBDB();
  engine->destroy(db->gameObject());
  // The frame lets the destruction take effect before the kit answers the question still open.
  engine->frame(1.0f / 60);
  kit->answer(kit->asked.size() - 1, R"({"friends":{"data":[{"id":"21"}]}})");
  EXPECT_TRUE(net->all.empty());

  // Without a social network there is nobody to ask.
  NDatabase* alone = makeClient("Other");
  alone->socialKit = nullptr;
  // Counted rather than expected to be zero, since the earlier cases have already asked the kit.
  size_t asked = kit->asked.size();
  alone->GetScoreFBDB();
  EXPECT_EQ(kit->asked.size(), asked);
  EXPECT_TRUE(net->all.empty());
}

TEST_F(OnlineTest, TheFirstClientLivesOnAcrossScenesAndLaterCopiesGo) {
  EXPECT_FALSE(NDatabase::Instance) << "a fresh engine starts without a client";
  // Both scenes bring a client of their own, so loading the second one creates a copy beside the
  // survivor.
  engine->registerScene("Map", [](tc::Engine& e) { e.createObject("NDatabase")->addComponent<NDatabase>(); });
  engine->registerScene("Play", [](tc::Engine& e) { e.createObject("NDatabase")->addComponent<NDatabase>(); });
  engine->loadSceneNow("Map");
  tc::Ref<NDatabase> first = NDatabase::Instance;
  ASSERT_TRUE(first);
  // Scenes create the client without the fixture's makeClient, so the kit is attached by hand.
  first->socialKit = kit;
  std::vector<std::string> got;
  first->GetData([&](const std::string& t) { got.push_back(t); }, 100);

  engine->loadSceneNow("Play");
  // Gives the surplus copy a frame to be gone before the clients are counted.
  engine->frame(1.0f / 60);
  EXPECT_TRUE(first);
  EXPECT_EQ(NDatabase::Instance.get(), first.get());
  EXPECT_EQ(engine->findObjectsOfType<NDatabase>().size(), 1u) << "the copy in the new scene destroyed itself";
  net->respond(0, 200, kTwoPlayers);
  run(0.3f);
  EXPECT_EQ(got.size(), 1u) << "a request started before the scene change still answers";

  engine->destroy(first->gameObject());
  engine->frame(1.0f / 60);
  EXPECT_FALSE(NDatabase::Instance);
  // With the first client destroyed the place is free, and the next one created takes it.
  NDatabase* next = makeClient("Next");
  EXPECT_EQ(NDatabase::Instance.get(), next);
}

TEST_F(OnlineTest, ServerAddressComesFromTheCallerTheSettingOrTheDefault) {
  struct Case {
    const char* stored;  // null: no setting
    const char* chosen;  // null: no caller choice
    const char* expectedBase;
    bool warns;
  };
  const Case cases[] = {
      {nullptr, nullptr, "http://127.0.0.1:8080/", false},
      {"http://scores.test:9000/board", nullptr, "http://scores.test:9000/board/", false},
      {"https://s.example.org/", nullptr, "https://s.example.org/", false},
      {"ftp://s.example.org/", nullptr, "http://127.0.0.1:8080/", true},
      {"http:///nohost", nullptr, "http://127.0.0.1:8080/", true},
      {"http://spaced host/", nullptr, "http://127.0.0.1:8080/", true},
      {"http://other.test/", "http://10.0.0.5:8787", "http://10.0.0.5:8787/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Torn down first, as the fixture has already set up once before the test body; each row's
    // state is left for the next turn to clear.
    TearDown();
    SetUp();
    tc::LogCapture log;
    // Must be stored before makeClient, because the client takes the setting when it is created.
    if (c.stored) engine->settings().setString(NDatabase::kServerUrlKey, c.stored);
    if (c.chosen) {
      EXPECT_TRUE(NDatabase::setServerUrl(c.chosen));
    }
    NDatabase* db = makeClient();
    EXPECT_EQ(NDatabase::serverUrl, c.expectedBase);
    const std::string base = c.expectedBase;
    EXPECT_EQ(db->linkPost, base + "PostData.php");
    EXPECT_EQ(db->linkGet, base + "GetDataWorld.php");
    EXPECT_EQ(db->linkGetFriend, base + "GetDataFriend.php");
    EXPECT_EQ(db->linkMyRank, base + "GetMyRank.php");
    EXPECT_EQ(db->linkLoadData, base + "GetLoadData.php");
    EXPECT_EQ(db->linkPostScoreLevel, base + "PostLevelScore.php");
    EXPECT_EQ(db->linkGetLevelTopScore, base + "GetLevelTopScore.php");
    EXPECT_EQ(log.contains("not an http(s) address"), c.warns);
  }

  // A choice made while the client runs applies to the next request; a bad one changes nothing.
  TearDown();
  SetUp();
  NDatabase* db = makeClient();
  // A refused address returns false and leaves the current one in force, without falling back to
  // anything else.
  EXPECT_FALSE(NDatabase::setServerUrl("scores.test"));
  EXPECT_FALSE(NDatabase::setServerUrl(""));
  EXPECT_EQ(NDatabase::serverUrl, "http://127.0.0.1:8080/");
  EXPECT_TRUE(NDatabase::setServerUrl("https://scores.test/tc/"));
  // The client is the one created before the change, so its request shows that the new address
  // reaches a running client.
  db->GetData(nullptr, 10);
  ASSERT_EQ(net->all.size(), 1u);
  EXPECT_EQ(net->all[0]->url, "https://scores.test/tc/GetDataWorld.php");
}

}  // namespace
