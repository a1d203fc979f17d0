// The seven endpoints end to end over HTTP, on SQLite and on a real
// PostgreSQL: reply formats, the keep-the-best rules, ordering, ranks, and
// hostile requests that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "server_fixture.h"
#include "tc/base64.h"

namespace tc::server::test {
namespace {

// Runs each test once per storage name listed at the bottom, against a server that the fixture
// opens and starts before the test body. The tests write through the two post endpoints, then
// compare what the read endpoints return, so one assertion covers storing, ordering and formatting
// together. The small helpers return only the reply body; line and levelEntry build the rows
// expected for the players that totalForm and levelForm post. The order of posts matters within a
// test: equal scores are ranked by who reached them first, so swapping two posts can change the
// expected result.
class Protocol : public ::testing::TestWithParam<std::string> {
 protected:
  // GTEST_SKIP returns from here, so start is not reached when the storage cannot be opened, and
  // the test body does not run either. The reason comes back in skip.
  void SetUp() override {
    std::string skip;
    if (!fx.open(GetParam(), skip)) GTEST_SKIP() << skip;
    fx.start();
  }

  HttpReply call(const std::string& endpoint, const Fields& fields) { return fx.call(endpoint, fields); }
  // The default of 100 is also the largest limit the server accepts; 101 is among the refused
  // requests further down.
  std::string world(int limit = 100) {
    return call("GetDataWorld.php", {{"table", "user"}, {"limit", std::to_string(limit)}}).body;
  }
  std::string rank(const std::string& id) {
    return call("GetMyRank.php", {{"table", "user"}, {"facebookID", id}}).body;
  }
  std::string record(const std::string& id) {
    return call("GetLoadData.php", {{"table", "user"}, {"facebookID", id}}).body;
  }
  std::string levelTop(int level) {
    return call("GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", std::to_string(level)}}).body;
  }
  std::string friends(const std::string& list, int limit = 50) {
    return call("GetDataFriend.php", {{"table", "user"}, {"limit", std::to_string(limit)}, {"fb_list", list}}).body;
  }
  static std::string line(const std::string& name, const std::string& id, int64_t score) {
    return name + ";https://pics.example/" + id + ".png;" + std::to_string(score) + ";" + id + "\n";
  }
  // The score is a string here, while the record from GetLoadData.php holds it as a number. The
  // JSON comparison is strict about that: "700" and 700 are not equal.
  static nlohmann::json levelEntry(const std::string& name, const std::string& id, int64_t score) {
    return {{"name", name},
            {"score", std::to_string(score)},
            {"avatar", "https://pics.example/" + id + ".png"},
            {"facebookID", id}};
  }

  ServerFixture fx;
};

TEST_P(Protocol, EveryEndpointAnswersInTheGameFormats) {
  // With nothing stored, the text endpoints and the record answer the word null, but the level
  // list answers an empty JSON array.
  EXPECT_EQ(world(), "null");
  EXPECT_EQ(rank("11"), "null");
  EXPECT_EQ(record("11"), "null");
  EXPECT_EQ(levelTop(1), "[]");

  // The reply carries the best total and then the rank. Bob and Cid both have 800 and get ranks 2
  // and 3, so a rank is not shared between equals.
  EXPECT_EQ(call("PostData.php", totalForm("11", "Ann", 900)).body, "Done:900:1");
  EXPECT_EQ(call("PostData.php", totalForm("22", "Bob", 800)).body, "Done:800:2");
  EXPECT_EQ(call("PostData.php", totalForm("33", "Cid", 800)).body, "Done:800:3");
  // A level reply has the level first and then the best score on it, with no rank. These posts
  // leave totals alone: Ann still has 900 in the world list below.
  EXPECT_EQ(call("PostLevelScore.php", levelForm("11", "Ann", 1, 500)).body, "Done:1:500");
  EXPECT_EQ(call("PostLevelScore.php", levelForm("22", "Bob", 1, 700)).body, "Done:1:700");
  EXPECT_EQ(call("PostLevelScore.php", levelForm("33", "Cid", 1, 700)).body, "Done:1:700");
  EXPECT_EQ(call("PostLevelScore.php", levelForm("11", "Ann", 2, 100)).body, "Done:2:100");
  // A level post from an unknown player makes them known with a total of 0.
  EXPECT_EQ(call("PostLevelScore.php", levelForm("44", "Dee", 2, 300)).body, "Done:2:300");

  // Equal totals: whoever reached the score first stands higher.
  EXPECT_EQ(world(), line("Ann", "11", 900) + line("Bob", "22", 800) + line("Cid", "33", 800) + line("Dee", "44", 0));
  EXPECT_EQ(world(2), line("Ann", "11", 900) + line("Bob", "22", 800));
  EXPECT_EQ(rank("33"), "3;Cid;https://pics.example/33.png;800");
  EXPECT_EQ(rank("44"), "4;Dee;https://pics.example/44.png;0");

  // The game sends its own id, then its friends, with "" for a friend without an id.
  EXPECT_EQ(friends("33,,11,99,33"), line("Ann", "11", 900) + line("Cid", "33", 800));
  // The limit applies after sorting by score, not to the order of the ids sent: 33 comes first in
  // the request, yet Cid is the one cut off.
  EXPECT_EQ(friends("33,11,22", 2), line("Ann", "11", 900) + line("Bob", "22", 800));
  EXPECT_EQ(friends("98,99"), "null");
  EXPECT_EQ(friends(""), "null");

  // Called directly because levelTop would drop the status and the content type.
  auto top = call("GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", "1"}});
  EXPECT_EQ(top.status, 200u);
  EXPECT_EQ(top.contentType, "application/json");
  // Comparing parsed JSON makes key order and spacing irrelevant, while the order of the array
  // entries still counts.
  EXPECT_EQ(nlohmann::json::parse(top.body),
            nlohmann::json::array(
                {levelEntry("Bob", "22", 700), levelEntry("Cid", "33", 700), levelEntry("Ann", "11", 500)}));
  EXPECT_EQ(nlohmann::json::parse(levelTop(2)),
            nlohmann::json::array({levelEntry("Dee", "44", 300), levelEntry("Ann", "11", 100)}));
  EXPECT_EQ(levelTop(3), "[]");

  auto rec = nlohmann::json::parse(record("11"));
  EXPECT_EQ(rec["facebookID"], "11");
  EXPECT_EQ(rec["name"], "Ann");
  EXPECT_EQ(rec["score"], 900);
  EXPECT_EQ(rec["rank"], 1);
  EXPECT_EQ(rec["levels"], nlohmann::json::parse(R"([{"level":1,"score":500},{"level":2,"score":100}])"));
}

TEST_P(Protocol, ABestScoreIsNeverLoweredAndTiesKeepTheirOrder) {
  call("PostData.php", totalForm("22", "Bob", 800));
  call("PostData.php", totalForm("33", "Cid", 800));
  call("PostLevelScore.php", levelForm("22", "Bob", 5, 400));

  // A worse post keeps the best but takes the new name.
  EXPECT_EQ(call("PostData.php", totalForm("22", "Bobby", 100)).body, "Done:800:1");
  // The reply tells the best that was kept, 400, and not the 50 just sent.
  EXPECT_EQ(call("PostLevelScore.php", levelForm("22", "Bobby", 5, 50)).body, "Done:5:400");
  // Posting an equal score again does not move anyone.
  EXPECT_EQ(call("PostData.php", totalForm("33", "Cid", 800)).body, "Done:800:2");
  EXPECT_EQ(world(), line("Bobby", "22", 800) + line("Cid", "33", 800));
  EXPECT_EQ(nlohmann::json::parse(levelTop(5)), nlohmann::json::array({levelEntry("Bobby", "22", 400)}));

  // A better one moves the player up at once.
  EXPECT_EQ(call("PostData.php", totalForm("33", "Cid", 801)).body, "Done:801:1");
  EXPECT_EQ(rank("22"), "2;Bobby;https://pics.example/22.png;800");
  // Totals and levels keep separate orders. Cid leads the totals with 801, but reaches 400 on this
  // level after Bobby and so stands second there.
  EXPECT_EQ(call("PostLevelScore.php", levelForm("33", "Cid", 5, 400)).body, "Done:5:400");
  EXPECT_EQ(nlohmann::json::parse(levelTop(5)),
            nlohmann::json::array({levelEntry("Bobby", "22", 400), levelEntry("Cid", "33", 400)}));
}

TEST_P(Protocol, RanksFollowTheStoreThroughManyPosts) {
  // A model of the rules: best score per player, ties by who reached it first.
  struct Best {
    int64_t score;
    int order;
  };
  std::map<std::string, Best> model;
  // The fixed seed gives the same posts on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  int order = 0;
  for (int i = 0; i < 400; ++i) {
    // 400 draws from 130 ids should reach about 124 different players. That is more than the 100
    // rows of the world list, so the rank loop at the end also checks players the list cuts off.
    std::string id = std::to_string(1000 + rng() % 130);
    int64_t score = rng() % 40;  // narrow, so ties are common
    call("PostData.php", totalForm(id, "P" + id, score));
    auto it = model.find(id);
    // The strict comparison keeps the old order number on an equal score. A player who improves to
    // 21 gets a new number and so stands behind those who already had 21. A first post counts even
    // with score 0.
    if (it == model.end() || score > it->second.score) model[id] = Best{score, ++order};
  }
  std::vector<std::pair<std::string, Best>> expected(model.begin(), model.end());
  // Order numbers are unique, so no two entries compare equal and the unstable std::sort still
  // gives one definite result.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return a.second.score != b.second.score ? a.second.score > b.second.score : a.second.order < b.second.order;
  });

  std::string expectedTop;
  for (size_t i = 0; i < 100 && i < expected.size(); ++i)
    expectedTop += line("P" + expected[i].first, expected[i].first, expected[i].second.score);
  EXPECT_EQ(world(100), expectedTop);
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& [id, best] = expected[i];
    // Stops at the first wrong rank, since one misplaced player would shift others and repeat the
    // failure.
    ASSERT_EQ(rank(id),
              std::to_string(i + 1) + ";P" + id + ";https://pics.example/" + id + ".png;" + std::to_string(best.score));
  }
}

TEST_P(Protocol, ListsShowEveryConfirmedPostAtOnce) {
  // A full level list (20 players, 100..2000), read once so it is the one kept ready.
  for (int i = 1; i <= 20; ++i) call("PostLevelScore.php", levelForm("L" + std::to_string(i), "Lee", 2, i * 100));
  // The twenty-first player on this level: 50 is below the 100 of L1, so "out" is stored but stays
  // off the list of 20.
  call("PostLevelScore.php", levelForm("out", "Out", 2, 50));
  auto top2 = [&] { return nlohmann::json::parse(levelTop(2)); };
  // Must hold before back() is used, which is undefined on an empty array.
  ASSERT_EQ(top2().size(), 20u);
  EXPECT_EQ(top2().back(), levelEntry("Lee", "L1", 100));
  // A new name shows in every list that shows the player, whichever post brings it.
  call("PostData.php", totalForm("L1", "Lou", 5));
  // Only the name travels from the total post to the level list; the total of 5 does not touch the
  // level score of 100.
  EXPECT_EQ(top2().back(), levelEntry("Lou", "L1", 100));
  // Equal to the last is not enough to enter a full list (the earlier stays); better is.
  call("PostLevelScore.php", levelForm("out", "Out", 2, 100));
  EXPECT_EQ(top2().back(), levelEntry("Lou", "L1", 100));
  // One point above the last entry is enough: "out" takes the twentieth place and L1 drops off.
  call("PostLevelScore.php", levelForm("out", "Out", 2, 101));
  EXPECT_EQ(top2().back(), levelEntry("Out", "out", 101));
  // A name that changes outside the list leaves the list as it was.
  call("PostData.php", totalForm("L1", "Lulu", 5));
  EXPECT_EQ(top2().back(), levelEntry("Out", "out", 101));

  // Several players post at once; after each "Done" the next read shows that post.
  constexpr int kPlayers = 4;
  std::vector<std::thread> players;
  // Each thread writes only its own slot and the vector never grows, so no lock is needed. The
  // main thread reads the slots after the joins.
  std::vector<std::string> problems(kPlayers);
  for (int p = 0; p < kPlayers; ++p) {
    // p is copied because the loop changes it; the captured references stay valid since the
    // threads are joined before the test ends.
    players.emplace_back([&, p] {
      std::string id = "w" + std::to_string(p);
      for (int n = 1; n <= 15 && problems[p].empty(); ++n) {
        // Scores never collide and rise by 10 per round for each player: player 3 has 10013 in
        // round 1, player 0 has 10020 in round 2. Every post is thus a new best, and with so few
        // players no limit can hide a row.
        int64_t score = 10000 + n * 10 + p;
        std::string name = "W" + std::to_string(p) + "n" + std::to_string(n);
        if (call("PostData.php", totalForm(id, name, score)).body.rfind("Done:", 0) != 0) problems[p] = "post failed";
        // Name and score both change each round, so a row left from the previous round cannot
        // match.
        if (world().find(line(name, id, score)) == std::string::npos) problems[p] = "world list misses " + name;
        if (call("PostLevelScore.php", levelForm(id, name, 3, score)).body.rfind("Done:", 0) != 0)
          problems[p] = "level post failed";
        auto level3 = nlohmann::json::parse(levelTop(3));
        if (std::find(level3.begin(), level3.end(), levelEntry(name, id, score)) == level3.end())
          problems[p] = "level list misses " + name;
      }
    });
  }
  for (auto& t : players) t.join();
  for (const auto& problem : problems) EXPECT_EQ(problem, "");
}

TEST_P(Protocol, KeepsEverythingAcrossARestart) {
  call("PostData.php", totalForm("22", "Bob", 800));
  call("PostLevelScore.php", levelForm("22", "Bob", 3, 70));
  fx.restart();
  EXPECT_EQ(rank("22"), "1;Bob;https://pics.example/22.png;800");
  EXPECT_EQ(nlohmann::json::parse(levelTop(3)), nlohmann::json::array({levelEntry("Bob", "22", 70)}));
  // The tie order goes on from where it was: a later equal score stands lower.
  call("PostData.php", totalForm("33", "Cid", 800));
  call("PostLevelScore.php", levelForm("33", "Cid", 3, 70));
  EXPECT_EQ(world(), line("Bob", "22", 800) + line("Cid", "33", 800));
  EXPECT_EQ(nlohmann::json::parse(levelTop(3)),
            nlohmann::json::array({levelEntry("Bob", "22", 70), levelEntry("Cid", "33", 70)}));
}

TEST_P(Protocol, AFriendsListAsLongAsAllowedAnswersAndOneMoreIsRefused) {
  call("PostData.php", totalForm("22", "Bob", 800));
  call("PostData.php", totalForm("4999", "Ann", 900));
  std::string list;
  // Makes 5000 ids, 0 to 4999, each followed by a comma; the empty entry after the last comma is
  // tolerated. Ann has the very last id, so a list cut short would miss her.
  for (int i = 0; i < 5000; ++i) list += std::to_string(i) + ",";
  EXPECT_EQ(friends(list), line("Ann", "4999", 900) + line("Bob", "22", 800));
  // The added id fills that empty last entry and makes 5001.
  auto reply = call("GetDataFriend.php", {{"table", "user"}, {"limit", "50"}, {"fb_list", list + "5000"}});
  EXPECT_EQ(reply.status, 400u) << reply.body;
}

// Works on its own copy, so the base form can be reused. A name that is not in the form changes
// nothing, and the request would go out valid.
Fields with(Fields fields, const std::string& name, const std::string& value) {
  for (auto& [k, v] : fields)
    if (k == name) v = value;
  return fields;
}

Fields without(Fields fields, const std::string& name) {
  fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }),
               fields.end());
  return fields;
}

TEST_P(Protocol, HostileRequestsGetAClearErrorAndChangeNothing) {
  call("PostData.php", totalForm("22", "Bob", 800));
  call("PostLevelScore.php", levelForm("22", "Bob", 1, 300));
  // Asks for friend 66 as well, so Eve would show up here if any post of hers were accepted.
  auto snapshot = [&] {
    return world() + "|" + rank("22") + "|" + record("22") + "|" + levelTop(1) + "|" + friends("22,66");
  };
  const std::string before = snapshot();

  const int64_t k = 638700000000000000;
  // Valid apart from what a case alters, so a refusal points to that one field. With 5000 Eve
  // would stand above Bob in both lists, which makes an accepted post visible.
  const Fields total = totalForm("66", "Eve", 5000);
  const Fields level = levelForm("66", "Eve", 1, 5000);
  struct Case {
    std::string endpoint;
    Fields fields;
    std::string why;
  };
  // Some cases sit just past a limit, such as 21 characters or limit 101. In the broken UTF-8, C3
  // opens a two-byte sequence but 28 cannot continue it. The overflowing level has 20 digits and
  // exceeds even an unsigned 64-bit number, whereas the huge score fits in 64 bits and must still
  // be refused.
  const std::vector<Case> cases = {
      {"PostData.php", with(total, "facebookID", "1' OR '1'='1"), "SQL in the id"},
      {"PostData.php", with(total, "facebookID", "22; DROP TABLE players"), "SQL in the id"},
      {"PostData.php", with(total, "name", "Eve'); DROP TABLE players;--"), "';' in the name"},
      {"PostData.php", with(total, "name", "Eve\nMallory;x;9999999;1"), "line feed in the name"},
      {"PostData.php", with(total, "name", "Eve\x01"), "control character"},
      {"PostData.php", with(total, "name", "\xC3\x28"), "broken UTF-8"},
      {"PostData.php", with(total, "name", std::string(129, 'x')), "name too long"},
      // One name rule for every endpoint: what renaming refuses, a post refuses too.
      {"PostData.php", with(total, "name", std::string(21, 'x')), "name over 20 characters"},
      {"PostData.php", with(total, "name", "Eve\u0085"), "a C1 control character"},
      {"PostData.php", with(total, "name", "\u202EEve"), "a direction override"},
      {"PostData.php", with(total, "name", "E\u200Bve"), "a zero-width space"},
      {"PostData.php", with(total, "name", "\uFEFFEve"), "a byte order mark"},
      {"PostData.php", with(total, "name", " Eve"), "a blank in front"},
      {"PostData.php", with(total, "name", ""), "an empty name"},
      {"PostLevelScore.php", with(level, "name", "Eve\u0085"), "a C1 control character"},
      {"PostLevelScore.php", with(level, "name", "Ev\u2028e"), "a line separator"},
      {"PostLevelScore.php", with(level, "name", "Eve\u00A0"), "a no-break space at the end"},
      {"PostData.php", with(total, "avatar", "javascript:alert(1)"), "avatar not http"},
      {"PostData.php", with(total, "avatar", "https://x/a;b"), "';' in the avatar"},
      {"PostData.php", with(total, "avatar", "https://x/" + std::string(1100, 'a')), "avatar too long"},
      {"PostData.php", with(total, "facebookID", std::string(65, '1')), "id too long"},
      {"PostData.php", with(total, "facebookID", ""), "empty id"},
      {"PostData.php", with(total, "score", "bm90IGJhc2U2NA"), "bad Base64"},
      {"PostData.php", with(total, "score", "%%%"), "not Base64 at all"},
      {"PostData.php", with(total, "score", encodeScoreToken(-5, k)), "negative score"},
      {"PostData.php", with(total, "score", base64Encode("99999999999#;#" + std::to_string(k))), "huge score"},
      {"PostData.php", with(total, "k", std::to_string(k + 1)), "k does not match"},
      {"PostData.php", with(total, "k", "abc"), "k not a number"},
      {"PostData.php", with(total, "table", "hightscorelevel"), "wrong table"},
      {"PostData.php", without(total, "score"), "missing score"},
      {"PostData.php", without(total, "k"), "missing k"},
      {"PostData.php", without(total, "facebookID"), "missing id"},
      {"PostData.php", without(total, "idDevice"), "missing device"},
      {"PostData.php", without(total, "email"), "missing e-mail"},
      {"PostData.php", {}, "empty form"},
      {"PostLevelScore.php", with(level, "level", "0"), "level 0"},
      {"PostLevelScore.php", with(level, "level", "-1"), "negative level"},
      {"PostLevelScore.php", with(level, "level", "1 OR 1=1"), "SQL in the level"},
      {"PostLevelScore.php", with(level, "level", "99999999999999999999"), "level overflows"},
      {"PostLevelScore.php", with(level, "score", encodeScoreToken(-1, k)), "negative level score"},
      {"PostLevelScore.php", with(level, "table", "user"), "wrong table"},
      {"PostLevelScore.php", without(level, "level"), "missing level"},
      {"GetDataWorld.php", {{"table", "user"}, {"limit", "0"}}, "limit 0"},
      {"GetDataWorld.php", {{"table", "user"}, {"limit", "101"}}, "limit too large"},
      {"GetDataWorld.php", {{"table", "user"}, {"limit", "10; DELETE FROM players"}}, "SQL in the limit"},
      {"GetDataWorld.php", {{"table", "user"}}, "missing limit"},
      {"GetDataFriend.php", {{"table", "user"}, {"limit", "50"}, {"fb_list", "22,') OR 1=1 --"}}, "SQL in the list"},
      {"GetDataFriend.php", {{"table", "user"}, {"limit", "50"}}, "missing list"},
      {"GetMyRank.php", {{"table", "user"}, {"facebookID", "22' --"}}, "SQL in the id"},
      {"GetLoadData.php", {{"table", "user"}}, "missing id"},
      {"GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", "abc"}}, "level not a number"},
  };
  // All cases run against the same server and the data is compared once afterwards; why tells
  // which case failed.
  for (const auto& c : cases) {
    auto reply = call(c.endpoint, c.fields);
    EXPECT_EQ(reply.status, 400u) << c.why;
    EXPECT_EQ(reply.body.rfind("Error: ", 0), 0u) << c.why << ": " << reply.body;
  }
  // Broken at the form level rather than in a field.
  for (const std::string body : {"table=user&limit=1&limit=2", "table=user&facebookID=%2", "=x"}) {
    // Sent as raw bodies: a repeated name, a percent escape with one digit, and a pair with an
    // empty name.
    auto reply = post(fx.server->port(), "/GetMyRank.php", body);
    EXPECT_EQ(reply.status, 400u) << body;
    EXPECT_EQ(reply.body.rfind("Error: ", 0), 0u) << body;
  }
  EXPECT_EQ(snapshot(), before);
  // A level post alone would have made Eve known with a total of 0, so this covers both kinds of
  // post.
  EXPECT_EQ(record("66"), "null");
}

// The value selects the storage in SetUp and also becomes the end of the test name. GoogleTest
// allows only letters, digits and underscores there, so a new value must keep to them.
INSTANTIATE_TEST_SUITE_P(Storage, Protocol, ::testing::Values("sqlite", "postgres", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tc::server::test
