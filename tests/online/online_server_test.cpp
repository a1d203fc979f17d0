// The game's client against the real leaderboard server, started in the test on a free port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "n_database.h"
#include "n_profile_manager.h"
#include "server/server.h"
#include "social_kit.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/scheduler.h"

namespace {

namespace fs = std::filesystem;

// Answers inside graphRequest itself, whatever the query, so the friends step never needs a frame.
// The JSON is read at each call, which lets a test change the friends between two reads.
class FriendsKit : public ISocialKit {
 public:
  std::string friendsJson = R"({"friends":{"data":[]}})";
  bool isLoggedIn() const override { return true; }
  void graphRequest(const std::string&, GraphMethod, std::function<void(const GraphResult&)> onResult) override {
    onResult(GraphResult{{}, friendsJson, nullptr});
  }
};

struct Player {
  const char* id;
  const char* name;
  const char* avatar;
  int total;
};

// The totals are deliberately out of posting order: Ann, Bob, Cy post 900, 800, 1000, so a correct
// list reads Cy, Ann, Bob. Cy's empty avatar checks that a blank field keeps its place between
// separators.
const Player kAnn{"p1", "Ann", "http://pics.test/p1.png", 900};
const Player kBob{"p2", "Bob", "http://pics.test/p2.png", 800};
const Player kCy{"p3", "Cy", "", 1000};

// Holds one server and one game client per test. A test calls startGame before become, because a
// new engine resets the profile that become fills in.
class ClientAndServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("tc-online-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The client goes first, then the server, then the directory with the server's database.
    // `server` is declared before the log members, so without this reset it would outlive the
    // mutex and vector its log sink writes to. The error_code overload keeps a failed removal from
    // throwing.
    engine.reset();
    server.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void startServer() {
    tc::server::ServerConfig cfg;
    // Port 0 lets the system pick a free port; the test reads the chosen one back through
    // server->port().
    cfg.port = 0;
    cfg.db = (dir / "board.db").string();
    cfg.threads = 2;
    cfg.leaderboard.postsPerMinute = 0;
    // The sink may be called from server threads, hence the lock, and it copies the line because a
    // string_view does not own its text.
    cfg.logSink = [this](std::string_view line) {
      std::lock_guard lock(serverLogMutex);
      serverLog.emplace_back(line);
    };
    server = std::make_unique<tc::server::Server>(cfg);
    server->start();
  }

  // The game side, pointed at `base` through the settings store as a player's build would be.
  void startGame(const std::string& base) {
    engine =
        std::make_unique<tc::Engine>(tc::EngineConfig{.dataDir = dir / "player", .transport = tc::makeCurlTransport()});
    engine->settings().setString(NDatabase::kServerUrlKey, base);
    db = engine->createObject("NDatabase")->addComponent<NDatabase>();
    kit = std::make_shared<FriendsKit>();
    db->socialKit = kit;
  }

  // Frames until `done` holds; false when it did not within the wall-clock limit.
  bool pump(const std::function<bool()>& done, double seconds = 10) {
    // The limit is wall-clock time because the sockets are real, while each frame advances the
    // game by 1/60 s. With at least 1 ms of sleep per frame, one real second can cover up to about
    // 16 game seconds, so game timers may run far ahead of the network.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool idle(double seconds = 10) {
    // An empty scheduler means no request is still running. This is true at once if nothing was
    // started.
    return pump([this] { return engine->scheduler().count() == 0; }, seconds);
  }

  void become(const Player& p) {
    NProfileManager::id = p.id;
    NProfileManager::name = p.name;
    NProfileManager::avatarUrl = p.avatar;
    NProfileManager::email = std::string(p.name) + "@example.org";
    NProfileManager::score = p.total;
  }
  void postTotal(const Player& p) {
    become(p);
    bool done = false;
    // This handler also runs when the server cannot be reached, so it shows completion, not
    // success; the test looks for "Done" in the log separately.
    db->PostData([&] { done = true; });
    ASSERT_TRUE(pump([&] { return done; })) << p.id;
  }
  // True when the server confirmed the post with "Done".
  bool postLevel(const Player& p, int level, int score) {
    become(p);
    bool confirmed = false;
    db->PostScoreLevel(level, score, [&] { confirmed = true; });
    // Waits for the request to end rather than for `confirmed`, since a refused post never calls
    // the handler and would otherwise use up the whole time limit.
    EXPECT_TRUE(idle());
    return confirmed;
  }
  // Runs one reading request and returns what its handler got (nullopt: no handler call).
  std::optional<std::string> read(const std::function<void(NDatabase::StringCallback)>& start) {
    // Stays nullopt unless the handler runs, which keeps "never called" apart from "called with
    // empty text".
    std::optional<std::string> got;
    start([&](const std::string& text) { got = text; });
    EXPECT_TRUE(idle());
    return got;
  }

  fs::path dir;
  std::unique_ptr<tc::server::Server> server;
  std::mutex serverLogMutex;
  std::vector<std::string> serverLog;
  std::unique_ptr<tc::Engine> engine;
  // Owned by the engine's object, so it dangles once `engine` is reset.
  NDatabase* db = nullptr;
  std::shared_ptr<FriendsKit> kit;
};

TEST_F(ClientAndServer, PlayersPostAndReadEveryListInTheGamesFormats) {
  startServer();
  startGame("http://127.0.0.1:" + std::to_string(server->port()));
  tc::LogCapture log;

  for (const Player& p : {kAnn, kBob, kCy}) postTotal(p);
  EXPECT_TRUE(log.contains("Done")) << "the total post was confirmed";

  EXPECT_TRUE(postLevel(kAnn, 3, 1500));
  EXPECT_TRUE(postLevel(kBob, 3, 700));
  EXPECT_TRUE(postLevel(kCy, 3, 2000));
  EXPECT_TRUE(postLevel(kAnn, 3, 1000)) << "a worse score is still accepted";
  // A score on another level: Bob's 50 here must not replace or join his 700 in the level 3 list
  // below.
  EXPECT_TRUE(postLevel(kBob, 4, 50));

  const std::string ann = "Ann;http://pics.test/p1.png;900;p1\n";
  const std::string bob = "Bob;http://pics.test/p2.png;800;p2\n";
  const std::string cy = "Cy;;1000;p3\n";
  EXPECT_EQ(read([&](auto cb) { db->GetData(cb, 100); }), cy + ann + bob);
  EXPECT_EQ(read([&](auto cb) { db->GetData(cb, 2); }), cy + ann) << "the limit is kept";

  // Posting left Bob as the current player; the friend list, rank and record below are all asked
  // for as Ann.
  become(kAnn);
  kit->friendsJson = R"({"friends":{"data":[{"id":"p2","name":"Bob"},{"id":"p404"}]}})";
  EXPECT_EQ(read([&](auto cb) { db->GetDataFriend(cb); }), ann + bob) << "the player and known friends only";
  // The player's own id comes first, then the friends as received. p404 stays in the list although
  // the server knows no such player and returns no row for it.
  EXPECT_EQ(db->listFB, (std::vector<std::string>{"p1", "p2", "p404"}));
  EXPECT_EQ(read([&](auto cb) { db->GetDataFriend(cb); }), ann + bob) << "repeated ids from a second view";

  // Ann's 900 is second to Cy's 1000. The rank line leads with the place, and has neither the id
  // nor the newline of a list row.
  EXPECT_EQ(read([&](auto cb) { db->GetDataMyRank(cb); }), "2;Ann;http://pics.test/p1.png;900");

  auto record = read([&](auto cb) { db->GetDataLoadData(cb); });
  ASSERT_TRUE(record);
  EXPECT_NE(*record, "null") << "a known player has a record";
  // With exceptions turned off, bad JSON gives a discarded value, so the next assertion fails and
  // prints the body instead of throwing.
  auto parsed = nlohmann::json::parse(*record, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << *record;
  EXPECT_EQ(parsed.value("facebookID", ""), "p1");

  auto top = read([&](auto cb) { db->GetLevelTopScore(3, cb); });
  ASSERT_TRUE(top);
  auto rows = nlohmann::json::parse(*top, nullptr, false);
  ASSERT_TRUE(rows.is_array()) << *top;
  ASSERT_EQ(rows.size(), 3u) << *top;
  const std::tuple<const char*, const char*, const char*, const char*> expected[] = {
      {"Cy", "2000", "", "p3"},
      {"Ann", "1500", "http://pics.test/p1.png", "p1"},
      {"Bob", "700", "http://pics.test/p2.png", "p2"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    auto [name, score, avatar, id] = expected[i];
    SCOPED_TRACE(i);
    ASSERT_TRUE(rows[i].is_object());
    EXPECT_EQ(rows[i].value("name", "?"), name);
    const auto& s = rows[i]["score"];
    // Accepts the score as a JSON string or number. dump() on a string would add quotes, so only
    // the number goes through it: 1500 becomes "1500".
    EXPECT_EQ(s.is_string() ? s.get<std::string>() : s.dump(), score) << "a best score is never lowered";
    EXPECT_EQ(rows[i].value("avatar", "?"), avatar);
    EXPECT_EQ(rows[i].value("facebookID", "?"), id);
  }

  // What nobody has yet: no handler for the lists and the rank, "null" for record and level top.
  become({"p9", "Dee", "", 5});
  kit->friendsJson = R"({"friends":{"data":[]}})";
  // The list still holds p1, p2 and p404 from Ann's view; known players left in it could bring
  // back rows where none are expected.
  db->listFB.clear();
  EXPECT_EQ(read([&](auto cb) { db->GetDataMyRank(cb); }), std::nullopt);
  EXPECT_EQ(read([&](auto cb) { db->GetDataFriend(cb); }), std::nullopt);
  EXPECT_EQ(read([&](auto cb) { db->GetDataLoadData(cb); }), "null");
  // Unlike the lists and the rank, a level without scores does call its handler, with an empty
  // JSON array.
  auto empty = read([&](auto cb) { db->GetLevelTopScore(77, cb); });
  ASSERT_TRUE(empty);
  auto none = nlohmann::json::parse(*empty, nullptr, false);
  EXPECT_TRUE(none.is_array() && none.empty()) << *empty;

  // A post the server refuses (a name that would split its list lines) is not confirmed.
  EXPECT_FALSE(postLevel({"p5", "Eve;Mallory", "", 10}, 3, 10));
  EXPECT_EQ(read([&](auto cb) { db->GetData(cb, 100); }), cy + ann + bob) << "and nothing was stored";
}

// A port with nothing behind it: connections are refused at once.
uint16_t closedPort() {
  // The zeroed address asks for port 0, so bind picks a free port, getsockname reveals it and
  // close leaves nobody listening there.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

TEST_F(ClientAndServer, AServerThatIsDownOrSilentLeavesTheScreenAsItWas) {
  // A listener that takes connections but never answers them.
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // accept is never called: the kernel completes connections into the backlog, so a client
  // connects, sends and then waits until its own timeout.
  ASSERT_EQ(::listen(silent, 16), 0);
  socklen_t len = sizeof a;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);

  const std::pair<const char*, uint16_t> servers[] = {{"down", closedPort()}, {"silent", ntohs(a.sin_port)}};
  for (auto [what, port] : servers) {
    SCOPED_TRACE(what);
    startGame("http://127.0.0.1:" + std::to_string(port) + "/");
    // Short enough for the silent round: even if the seven calls below each waited 1.5 s in turn,
    // that would be 10.5 s, inside the 20 s given to idle.
    db->requestTimeoutMs = 1500;
    become(kAnn);
    tc::LogCapture log;
    std::string screen = "as it was";
    auto show = [&](const std::string& text) { screen = text; };
    int posted = 0, levelPosted = 0;
    std::vector<std::string> blankAnswers;
    db->GetData(show, 100);
    db->GetDataMyRank(show);
    db->GetDataFriend(show);
    db->PostData([&] { ++posted; });
    db->PostScoreLevel(3, 1200, [&] { ++levelPosted; });
    // These two handlers are called on failure too, with empty text, so one blank is expected from
    // each, whereas `show` must never run.
    db->GetDataLoadData([&](const std::string& t) { blankAnswers.push_back(t); });
    db->GetLevelTopScore(3, [&](const std::string& t) { blankAnswers.push_back(t); });

    EXPECT_TRUE(idle(20)) << "every request loop ends";
    EXPECT_EQ(screen, "as it was");
    EXPECT_EQ(posted, 1) << "the total post still completes";
    EXPECT_EQ(levelPosted, 0);
    EXPECT_EQ(blankAnswers, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(log.contains("failed"));
    // Needed before the next round: startGame builds the new engine before its assignment drops
    // the old one, and engines must end in reverse order of creation.
    engine.reset();
  }
  ::close(silent);
}

}  // namespace
