// GET /metrics after a scripted run: every endpoint counted by status, the
// latency histograms consistent, refused posts by reason, store failures, and
// the separate metrics listener.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "server_fixture.h"

namespace tc::server::test {
namespace {

// "name{labels} value" lines into a map; comments checked for HELP and TYPE.
std::map<std::string, double> parseMetrics(const std::string& text) {
  std::map<std::string, double> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      EXPECT_TRUE(line.rfind("# HELP tumblecrate_", 0) == 0 || line.rfind("# TYPE tumblecrate_", 0) == 0 ||
                  line.rfind("# HELP process_", 0) == 0 || line.rfind("# TYPE process_", 0) == 0)
          << line;
      continue;
    }
    // The split is at the last space, so a label value may hold spaces. The key keeps the labels
    // exactly as printed, and a lookup must spell them in the same order.
    size_t space = line.rfind(' ');
    EXPECT_NE(space, std::string::npos) << line;
    // A line without a space has already failed the check above. It is skipped so that the npos
    // position is not used to cut it, and the lines after it are still read.
    if (space == std::string::npos) continue;
    // Checked before the assignment, because operator[] would overwrite the first value and hide
    // the repeat.
    EXPECT_EQ(values.count(line.substr(0, space)), 0u) << "series twice: " << line;
    values[line.substr(0, space)] = std::stod(line.substr(space + 1));
  }
  return values;
}

double value(const std::map<std::string, double>& m, const std::string& series) {
  auto it = m.find(series);
  // An absent series gives -1, which sets it apart from a counter at 0. A check for ">= 0"
  // therefore also proves that the series was printed.
  return it == m.end() ? -1 : it->second;
}

std::string requests(const std::string& endpoint, const std::string& status) {
  return "tumblecrate_http_requests_total{endpoint=\"" + endpoint + "\",status=\"" + status + "\"}";
}

// Each test starts its own server on a fresh SQLite file.
class MetricsEndpoint : public ::testing::Test {
 protected:
  // The store is opened but the server is not started, so each test can change its config first. A
  // fatal failure here makes GoogleTest skip the test body.
  void SetUp() override {
    std::string skip;
    ASSERT_TRUE(fx.open("sqlite", skip));
  }
  ServerFixture fx;
};

TEST_F(MetricsEndpoint, ScriptedRunCountsEveryEndpointAndEveryRefusedPost) {
  ServerConfig cfg = fx.config();
  // call() puts this base before the endpoint, while get() and post() take the whole path. That is
  // why the direct requests below spell out /lb/, and /healthz is asked for at the root.
  cfg.base = "/lb/";
  // Three posts pass from one address, the fourth is over the limit.
  cfg.leaderboard.postsPerMinute = 1;
  cfg.leaderboard.postBurst = 3;
  fx.start(cfg);
  const uint16_t port = fx.server->port();

  EXPECT_EQ(fx.call("PostData.php", totalForm("11", "Ann", 900)).status, 200u);
  EXPECT_EQ(fx.call("PostData.php", totalForm("22", "Bob", 800)).status, 200u);
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("11", "Ann", 1, 500)).status, 200u);
  EXPECT_EQ(fx.call("GetDataWorld.php", {{"table", "user"}, {"limit", "10"}}).status, 200u);
  EXPECT_EQ(fx.call("GetDataFriend.php", {{"table", "user"}, {"limit", "10"}, {"fb_list", "11,22"}}).status, 200u);
  EXPECT_EQ(fx.call("GetMyRank.php", {{"table", "user"}, {"facebookID", "11"}}).status, 200u);
  EXPECT_EQ(fx.call("GetLoadData.php", {{"table", "user"}, {"facebookID", "11"}}).status, 200u);
  EXPECT_EQ(fx.call("GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", "1"}}).status, 200u);
  EXPECT_EQ(get(port, "/healthz").status, 200u);
  EXPECT_EQ(get(port, "/lb/nothing-here.php").status, 404u);

  // Refused posts, one of each reason.
  Fields badScore = totalForm("33", "Cy", 700);
  // Only the value of k changes; the other fields stay as totalForm made them, so the mismatch is
  // the one thing wrong with this post.
  for (auto& [key, v] : badScore)
    if (key == "k") v = "12345";  // the token no longer matches k
  // The three good posts have used up the burst, yet this post and the next two are answered 400,
  // 400 and 415, not 429. A post is thus expected to fail on its content before the limit is
  // applied to it.
  EXPECT_EQ(fx.call("PostData.php", badScore).status, 400u);
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("33", "Cy", 0, 10)).status, 400u);  // level 0
  EXPECT_EQ(post(port, "/lb/PostData.php", formBody(totalForm("33", "Cy", 1)), "text/plain").status, 415u);
  // Nothing is wrong with this form, so the spent limit is the one reason left to refuse it.
  EXPECT_EQ(fx.call("PostData.php", totalForm("33", "Cy", 700)).status, 429u);

  auto reply = get(port, "/metrics");
  ASSERT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.contentType.rfind("text/plain; version=0.0.4", 0), 0u) << reply.contentType;
  auto m = parseMetrics(reply.body);

  EXPECT_EQ(value(m, requests("PostData.php", "200")), 2);
  EXPECT_EQ(value(m, requests("PostData.php", "400")), 1);
  EXPECT_EQ(value(m, requests("PostData.php", "415")), 1);
  EXPECT_EQ(value(m, requests("PostData.php", "429")), 1);
  EXPECT_EQ(value(m, requests("PostLevelScore.php", "200")), 1);
  EXPECT_EQ(value(m, requests("PostLevelScore.php", "400")), 1);
  for (const char* e :
       {"GetDataWorld.php", "GetDataFriend.php", "GetMyRank.php", "GetLoadData.php", "GetLevelTopScore.php", "healthz"})
    EXPECT_EQ(value(m, requests(e, "200")), 1) << e;
  // A path that is no endpoint is counted as "other", so its name does not become a label.
  EXPECT_EQ(value(m, requests("other", "404")), 1);

  // Each histogram: buckets never fall, +Inf and _count equal the requests seen.
  const std::map<std::string, double> perEndpoint = {
      {"PostData.php", 5},  {"PostLevelScore.php", 2}, {"GetDataWorld.php", 1},     {"GetDataFriend.php", 1},
      {"GetMyRank.php", 1}, {"GetLoadData.php", 1},    {"GetLevelTopScore.php", 1}, {"healthz", 1},
      {"other", 1}};
  // The counts take in refused requests too: PostData.php has 2 stored, plus one each of 400, 415
  // and 429, which makes 5; PostLevelScore.php has 1 + 1 = 2.
  for (const auto& [endpoint, count] : perEndpoint) {
    std::string label = "endpoint=\"" + endpoint + "\"";
    // Buckets are cumulative, so each must be at least the one before. Starting from 0 also
    // catches a missing first bucket, which value() gives as -1.
    double previous = 0;
    for (double le : Metrics::kBuckets) {
      char bound[32];
      // The bound is part of the series name and must match the server's text: %g writes 0.5, not
      // 0.500000.
      std::snprintf(bound, sizeof bound, "%g", le);
      double n = value(m, "tumblecrate_http_request_duration_seconds_bucket{" + label + ",le=\"" + bound + "\"}");
      EXPECT_GE(n, previous) << endpoint << " le=" << bound;
      previous = n;
    }
    EXPECT_EQ(value(m, "tumblecrate_http_request_duration_seconds_bucket{" + label + ",le=\"+Inf\"}"), count)
        << endpoint;
    EXPECT_EQ(value(m, "tumblecrate_http_request_duration_seconds_count{" + label + "}"), count) << endpoint;
    // The time spent cannot be foreseen, so it is enough that the sum exists and is not negative.
    EXPECT_GE(value(m, "tumblecrate_http_request_duration_seconds_sum{" + label + "}"), 0) << endpoint;
  }

  EXPECT_EQ(value(m, "tumblecrate_posts_refused_total{reason=\"bad_score\"}"), 1);
  EXPECT_EQ(value(m, "tumblecrate_posts_refused_total{reason=\"invalid_field\"}"), 1);
  EXPECT_EQ(value(m, "tumblecrate_posts_refused_total{reason=\"not_a_form\"}"), 1);
  EXPECT_EQ(value(m, "tumblecrate_posts_refused_total{reason=\"rate_limited\"}"), 1);
  // Refused posts are not store failures, and the counter is printed even while it is 0.
  EXPECT_EQ(value(m, "tumblecrate_store_errors_total"), 0);
  // Players 11 and 22. Every post of 33 was refused, so it adds none.
  EXPECT_EQ(value(m, "tumblecrate_players"), 2);
  // At least the connection that carries this scrape; earlier ones may not have been closed yet,
  // so the exact number is left open.
  EXPECT_GE(value(m, "tumblecrate_open_connections"), 1);

  // The metrics request itself shows up in the next scrape.
  auto again = parseMetrics(get(port, "/metrics").body);
  // Exactly 1: the first scrape was counted after its text was made, and this second one does not
  // yet count itself.
  EXPECT_EQ(value(again, requests("metrics", "200")), 1);
  EXPECT_EQ(post(port, "/metrics", "x=1").status, 405u);
}

TEST_F(MetricsEndpoint, AccountEndpointsAndPicturesAreCountedByNameAndTheProcessIsDescribed) {
  ServerConfig cfg = fx.config();
  cfg.accounts.registersPerMinute = 0;
  cfg.accounts.avatarDir = fx.dir;
  // The temporary stream closes at the end of the statement, so the picture is complete before the
  // server starts. The hex escape ends at P, which is no hex digit.
  std::ofstream(fx.dir + "/0.png", std::ios::binary) << "\x89PNG";
  fx.start(cfg);
  const uint16_t port = fx.server->port();
  auto registered = fx.call("Register.php", {{"name", "Ann"}, {"avatar", "0"}});
  ASSERT_EQ(registered.status, 200u) << registered.body;
  // The reply is a five-character prefix, the id, a colon and a 64-character token. With a
  // two-character id the colon is at 7, so the id is substr(5, 2) and the token starts at 8.
  std::string token = registered.body.substr(registered.body.find(':', 5) + 1, 64);
  std::string id = registered.body.substr(5, registered.body.find(':', 5) - 5);
  EXPECT_EQ(fx.call("GetProfile.php", {{"id", id}}).status, 200u);
  EXPECT_EQ(fx.call("Rename.php", {{"token", token}, {"name", "Annie"}}).status, 200u);
  EXPECT_EQ(fx.call("AddFriend.php", {{"token", token}, {"code", "2222-2222"}}).status, 404u);
  // The code that AddFriend.php could not find is no error here: removing a friend who is not on
  // the list still answers 200.
  EXPECT_EQ(fx.call("RemoveFriend.php", {{"token", token}, {"code", "2222-2222"}}).status, 200u);
  EXPECT_EQ(fx.call("GetFriends.php", {{"token", token}}).status, 200u);
  EXPECT_EQ(get(port, "/avatars/0.png").status, 200u);
  EXPECT_EQ(get(port, "/avatars/7.png").status, 404u);

  auto before = std::chrono::system_clock::now();
  auto m = parseMetrics(get(port, "/metrics").body);
  for (const char* e : {"Register.php", "GetProfile.php", "Rename.php", "RemoveFriend.php", "GetFriends.php"})
    EXPECT_EQ(value(m, requests(e, "200")), 1) << e;
  EXPECT_EQ(value(m, requests("AddFriend.php", "404")), 1);
  EXPECT_EQ(value(m, requests("avatars", "200")), 1);
  EXPECT_EQ(value(m, requests("avatars", "404")), 1);
  // The 404 answers of AddFriend.php and the avatars keep their own labels, so no "other" series
  // may exist at all; -1 means absent.
  EXPECT_EQ(value(m, requests("other", "404")), -1) << "an endpoint counted as other";

  // The process as any scraper knows it.
  EXPECT_GT(value(m, "process_cpu_seconds_total"), 0);
  EXPECT_GT(value(m, "process_resident_memory_bytes"), 1e6);
  EXPECT_GT(value(m, "process_open_fds"), 3);
  EXPECT_GE(value(m, "process_max_fds"), value(m, "process_open_fds"));
  double started = value(m, "process_start_time_seconds");
  double now = std::chrono::duration<double>(before.time_since_epoch()).count();
  // One second of slack allows for rounding in the start time. The lower bound of a day catches a
  // value that is not in seconds since the Unix epoch.
  EXPECT_LE(started, now + 1);
  EXPECT_GT(started, now - 24 * 3600);
}

TEST_F(MetricsEndpoint, AStoreFailureIsCounted) {
  fx.start();
  ASSERT_EQ(fx.call("PostLevelScore.php", levelForm("11", "Ann", 1, 500)).status, 200u);

  // Pull a table away under the running server.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fx.db.c_str(), &db), SQLITE_OK);
  // The server has the same file open, so this connection waits up to 5 s for a lock instead of
  // failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);
  EXPECT_EQ(sqlite3_exec(db, "DROP TABLE level_scores", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  EXPECT_EQ(fx.call("GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", "1"}}).status, 503u);
  auto m = parseMetrics(get(fx.server->port(), "/metrics").body);
  EXPECT_EQ(value(m, "tumblecrate_store_errors_total"), 1);
  EXPECT_EQ(value(m, requests("GetLevelTopScore.php", "503")), 1);
  // The store's words are in the log, on one line, beside the request's own.
  size_t failures = 0;
  for (const std::string& line : fx.log()) {
    // Each captured line carries its closing newline, so a count of 1 means that there is none
    // inside the message.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    failures += line.find("storage failure: sqlite:") != std::string::npos;
  }
  EXPECT_EQ(failures, 1u);
}

// The friends list and ranks come from memory beside the rank index, with no store lookup: they
// still answer with the players' table pulled away, as the store's own reads cannot.
TEST_F(MetricsEndpoint, FriendsListsAndRanksNeedNoStoreLookup) {
  fx.start();
  ASSERT_EQ(fx.call("PostData.php", totalForm("11", "Ann", 900)).status, 200u);
  ASSERT_EQ(fx.call("PostData.php", totalForm("22", "Bob", 800)).status, 200u);
  ASSERT_EQ(fx.call("PostData.php", totalForm("22", "Bobby", 10)).status, 200u);  // a new name, the best kept
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fx.db.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE players RENAME TO players_away", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // Rows come by score, not in the order of the list. The repeated 22 gives one row, and the
  // unknown 33 and the empty entry give none.
  EXPECT_EQ(fx.call("GetDataFriend.php", {{"table", "user"}, {"limit", "10"}, {"fb_list", "22,11,33,,22"}}).body,
            "Ann;https://pics.example/11.png;900;11\nBobby;https://pics.example/22.png;800;22\n");
  // The limit cuts after sorting: 22 is first in the list, but the one row left is the higher
  // score, Ann's.
  EXPECT_EQ(fx.call("GetDataFriend.php", {{"table", "user"}, {"limit", "1"}, {"fb_list", "22,11"}}).body,
            "Ann;https://pics.example/11.png;900;11\n");
  // With no known player in the list the body is the word null, not an empty text.
  EXPECT_EQ(fx.call("GetDataFriend.php", {{"table", "user"}, {"limit", "10"}, {"fb_list", "33"}}).body, "null");
  EXPECT_EQ(fx.call("GetMyRank.php", {{"table", "user"}, {"facebookID", "22"}}).body,
            "2;Bobby;https://pics.example/22.png;800");
  // The store's own reads do fail: the test pulled the right table away.
  EXPECT_EQ(fx.call("GetLoadData.php", {{"table", "user"}, {"facebookID", "22"}}).status, 503u);
}

TEST_F(MetricsEndpoint, ASeparateListenerServesThemAndNothingElse) {
  ServerConfig cfg = fx.config();
  cfg.metricsHost = "127.0.0.1";
  // Port 0 lets the system choose a free port, so the real one must be read from the server after
  // the start.
  cfg.metricsPort = 0;
  fx.start(cfg);
  const uint16_t publicPort = fx.server->port();
  const uint16_t metricsPort = fx.server->metricsPort();
  ASSERT_NE(metricsPort, 0);
  ASSERT_NE(metricsPort, publicPort);

  EXPECT_EQ(get(publicPort, "/metrics").status, 404u);
  EXPECT_EQ(fx.call("PostData.php", totalForm("11", "Ann", 900)).status, 200u);
  // The form is valid, so the 404 comes from the listener. The counts below, one stored post and
  // one player, show that it had no effect.
  EXPECT_EQ(post(metricsPort, "/PostData.php", formBody(totalForm("22", "Bob", 800))).status, 404u);
  EXPECT_EQ(get(metricsPort, "/healthz").status, 200u);
  auto reply = get(metricsPort, "/metrics");
  ASSERT_EQ(reply.status, 200u);
  auto m = parseMetrics(reply.body);
  EXPECT_EQ(value(m, requests("PostData.php", "200")), 1);
  EXPECT_EQ(value(m, "tumblecrate_players"), 1);
}

// The metrics listener keeps connections of its own: a public port held full does not blind the
// health checks and the scraper, and idle scrapers cannot take the public port's places.
TEST_F(MetricsEndpoint, TheMetricsListenerKeepsConnectionsOfItsOwn) {
  ServerConfig cfg = fx.config();
  cfg.metricsHost = "127.0.0.1";
  cfg.maxConnections = 8;
  // All connections of this test come from one address, so this limit is raised to the full 8 as
  // well; a lower one would be reached first.
  cfg.maxConnectionsPerAddress = 8;
  fx.start(cfg);
  boost::asio::io_context ioc;
  using tcp = boost::asio::ip::tcp;
  // The connections stay open as long as the returned vector lives, and clearing it closes them.
  // They send nothing. The connects are blocking, so ioc is not run.
  auto hold = [&](uint16_t port, size_t n) {
    std::vector<std::unique_ptr<tcp::socket>> held;
    for (size_t i = 0; i < n; ++i) {
      held.push_back(std::make_unique<tcp::socket>(ioc));
      held.back()->connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    }
    return held;
  };
  auto publicHeld = hold(fx.server->port(), 8);
  // A connect can return before the server has accepted it, so the test waits up to 2 s (200 times
  // 10 ms) for all 8 to be counted.
  for (int i = 0; i < 200 && fx.server->openConnections() < 8; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(fx.server->openConnections(), 8u);
  // The ninth connection is answered with 503 instead of being served.
  EXPECT_EQ(rawExchange(fx.server->port(), "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n").rfind("HTTP/1.1 503", 0), 0u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(get(fx.server->metricsPort(), "/healthz").status, 200u);
    EXPECT_EQ(get(fx.server->metricsPort(), "/metrics").status, 200u);
  }
  publicHeld.clear();
  // The server notices the closed sockets a little later. The count must be back at 0 before the
  // second half, which expects it to stay there.
  for (int i = 0; i < 200 && fx.server->openConnections() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Twelve is more than the public limit of 8, so the public port would be full if both listeners
  // shared one count.
  auto metricsHeld = hold(fx.server->metricsPort(), 12);
  // A fixed wait, because the expected count of 0 already holds before the server has accepted
  // anything, and polling for it would end at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fx.server->openConnections(), 0u) << "scrapers' connections counted against the public port";
  EXPECT_EQ(get(fx.server->port(), "/healthz").status, 200u);
}

}  // namespace
}  // namespace tc::server::test
