// The server's pieces without the network: Base64, forms, score tokens, the
// rank index, the post limit and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "server/form.h"
#include "server/http_reply.h"
#include "server/player_directory.h"
#include "server/rank_index.h"
#include "server/rate_limiter.h"
#include "server/redis_connection.h"
#include "server/request_log.h"
#include "server/score_token.h"
#include "server/server_cli.h"
#include "tc/base64.h"

namespace tc::server {
namespace {

// Feeds the server's building blocks known input and compares what comes back. Parsers answer with
// an optional or a variant, so a test first asks which alternative is held and then reads the
// value or expects the error. The rank index and the player directory go through seeded random
// changes beside a plain container that acts as the model. The request log gets its sink from the
// test and the rate limiter its time, so queueing and refilling do not depend on real delays.
TEST(Base64, RoundTripsEveryLengthAndRefusesLooseText) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    auto encoded = base64Encode(bytes);
    ASSERT_EQ(base64Decode(encoded), bytes) << encoded;
    bytes += static_cast<char>(i * 37 + 200);
  }
  EXPECT_EQ(base64Encode("1234#;#5"), "MTIzNCM7IzU=");
  // In order: missing padding, a blank, data after padding, padding in the middle, a URL-alphabet
  // character, leftover bits that are not zero, padding first, and a lone character. The sixth
  // would decode to the same bytes as the right text: U is 010100, V is 010101, and the last two
  // bits lie beyond the final byte. Taking it would give one value two spellings.
  for (const char* bad :
       {"MTIzNCM7IzU", "MTIz NCM7", "MTIzNCM7IzU=A===", "MT=zNCM7", "MTIzNC-7", "MTIzNCM7IzV=", "=AAA", "A==="}) {
    EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
  }
}

TEST(Form, DecodesFieldsAndRefusesBrokenEncoding) {
  auto ok = Form::parse("a=1&b=x+y%3B%0A&empty=&flag");
  ASSERT_TRUE(std::holds_alternative<Form>(ok));
  const Form& f = std::get<Form>(ok);
  EXPECT_EQ(*f.find("a"), "1");
  EXPECT_EQ(*f.find("b"), "x y;\n");
  EXPECT_EQ(*f.find("empty"), "");
  // A name without an equals sign is present with an empty value, while find gives a null pointer
  // for a name that was not sent.
  EXPECT_EQ(*f.find("flag"), "");
  EXPECT_EQ(f.find("c"), nullptr);

  for (const char* bad : {"a=%4", "a=%zz", "a=1&a=2", "=1", "a=%"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(Form::parse(bad))) << bad;
  }
}

// The token is the Base64 of score#;#k, and k also comes beside it in the clear. The two copies
// must agree, and the score must be plain digits from 0 to 2147483647.
TEST(ScoreToken, AcceptsTheGameEncodingAndRefusesEverythingElse) {
  const std::string k = "638700000000000000";
  auto ok = decodeScoreToken(encodeScoreToken(1234, 638700000000000000), k);
  ASSERT_TRUE(std::holds_alternative<int64_t>(ok));
  EXPECT_EQ(std::get<int64_t>(ok), 1234);
  EXPECT_EQ(std::get<int64_t>(decodeScoreToken(base64Encode("2147483647#;#" + k), k)), 2147483647);
  EXPECT_EQ(std::get<int64_t>(decodeScoreToken(base64Encode("0#;#" + k), k)), 0);

  struct Case {
    std::string token, clearK, why;
  };
  // With "zero k" both copies agree, so equality alone is not enough. The long run of nines does
  // not fit in 64 bits, and a leading blank or plus sign is what a lenient parser such as strtoll
  // would accept.
  const std::vector<Case> bad = {
      {base64Encode("1234#;#" + k), "638700000000000001", "k differs"},
      {base64Encode("1234#;#" + k), "", "no k"},
      {base64Encode("1234#;#" + k), "-5", "negative k"},
      {base64Encode("1234#;#0"), "0", "zero k"},
      {base64Encode("-5#;#" + k), k, "negative score"},
      {base64Encode("2147483648#;#" + k), k, "too large"},
      {base64Encode("99999999999999999999#;#" + k), k, "overflows"},
      {base64Encode("12a#;#" + k), k, "not a number"},
      {base64Encode(" 12#;#" + k), k, "blank"},
      {base64Encode("+12#;#" + k), k, "plus sign"},
      {base64Encode("#;#" + k), k, "empty score"},
      {base64Encode("1234;" + k), k, "no separator"},
      {base64Encode("1234#;#" + k + " "), k, "trailing blank in k"},
      {"MTIzNCM7I", k, "bad Base64"},
      {"' OR 1=1 --", k, "SQL"},
      {std::string(200, 'A'), k, "too long"},
  };
  for (const auto& c : bad) {
    EXPECT_TRUE(std::holds_alternative<std::string>(decodeScoreToken(c.token, c.clearK))) << c.why;
  }
}

TEST(RankIndex, MatchesASortedListThroughRandomChanges) {
  // Tiny blocks split and empty all the time; the default size barely splits in this many steps.
  for (size_t blockSize : {2, 5, 1024}) {
    SCOPED_TRACE(blockSize);
    RankIndex index(blockSize);
    std::mt19937 rng(7);
    std::vector<ScoreKey> live;
    // Gives every key its own sequence number, so keys with equal scores still differ.
    int64_t seq = 0;
    for (int step = 0; step < 3000; ++step) {
      if (step == 1500) {
        // The start-up load in the middle: the same keys, given in any order.
        std::vector<ScoreKey> shuffled = live;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        // The index already holds these keys, and assign must leave each of them in it once. The
        // remaining steps then change the blocks that assign laid out.
        index.assign(shuffled);
      }
      // On average a third of the steps add a key, a third replace one and a third erase one, so
      // the index stays small and keeps growing and shrinking. The check for an empty list comes
      // first because the erase branch takes a remainder by its size.
      if (live.empty() || rng() % 3 != 0) {
        // Few distinct scores, so ties are common.
        ScoreKey key{static_cast<int64_t>(rng() % 50), ++seq};
        if (!live.empty() && rng() % 2 == 0) {
          size_t i = rng() % live.size();
          // The index needs the old key to find the entry to take out, so live[i] is overwritten
          // after this call, not before.
          index.replace(&live[i], key);
          live[i] = key;
        } else {
          index.replace(nullptr, key);
          live.push_back(key);
        }
      } else {
        size_t i = rng() % live.size();
        index.erase(live[i]);
        live.erase(live.begin() + static_cast<long>(i));
      }
    }
    index.insert(live.front());         // already there: still once
    // No key was given seq + 1, yet score 7 lies within the range 0 to 49 used above, so the
    // search ends among real keys.
    index.erase(ScoreKey{7, seq + 1});  // never there: no change
    std::sort(live.begin(), live.end(), ScoreKeyOrder{});
    ASSERT_EQ(index.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(index.rankOf(live[i]), static_cast<int64_t>(i) + 1);
    // A key that is not stored gets the rank it would take.
    EXPECT_EQ(index.rankOf(ScoreKey{1000, 0}), 1);
    EXPECT_EQ(index.rankOf(ScoreKey{-1, 0}), static_cast<int64_t>(live.size()) + 1);
    // Emptied whole, it starts again from nothing.
    for (const auto& key : live) index.erase(key);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.rankOf(ScoreKey{3, 1}), 1);
    index.insert(ScoreKey{3, 1});
    EXPECT_EQ(index.rankOf(ScoreKey{2, 9}), 2);
  }
}

TEST(RankIndex, TakesAboutSixteenBytesAKeyLoadedAndAfterManyPosts) {
  constexpr size_t kPlayers = 200000;
  std::vector<ScoreKey> keys;
  // The multiplication scatters the scores. As 100003 is prime, the first 100003 players get
  // different scores and the others repeat them, which makes many tied pairs.
  for (size_t i = 0; i < kPlayers; ++i) keys.push_back(ScoreKey{static_cast<int64_t>(i * 7919 % 100003), int64_t(i)});
  RankIndex index;
  index.assign(keys);
  // Blocks three quarters full at the start: 16 bytes a key, a third more for the room left.
  EXPECT_LE(index.memoryBytes(), kPlayers * sizeof(ScoreKey) * 3 / 2);
  // Posts raise random players; blocks that fill split in half, so at worst it doubles.
  std::mt19937 rng(5);
  int64_t seq = static_cast<int64_t>(kPlayers);
  for (int n = 0; n < 100000; ++n) {
    // A reference into the list: its address passes the old key to replace, and the assignment
    // afterwards keeps the list in step with the index.
    ScoreKey& key = keys[rng() % kPlayers];
    ScoreKey better{key.score + 1 + static_cast<int64_t>(rng() % 1000), ++seq};
    index.replace(&key, better);
    key = better;
  }
  EXPECT_EQ(index.size(), kPlayers);
  // This allows 40 bytes a key: half-full blocks take 32, and the rest is room for bookkeeping.
  EXPECT_LE(index.memoryBytes(), kPlayers * sizeof(ScoreKey) * 5 / 2);
}

TEST(PlayerDirectory, MatchesAMapThroughGrowthRenamesAndCompaction) {
  PlayerDirectory directory;
  std::map<std::string, PlayerRow> model;
  std::mt19937 rng(11);
  int64_t seq = 0;
  // Few players posting often with new names: the replaced records outgrow the live ones many
  // times over, so the texts are compacted again and again. Avatars of more folders than it keeps.
  for (int step = 0; step < 300000; ++step) {
    // 300000 puts over 3000 ids make about 100 a player, and those after a player's first replace
    // an older record.
    std::string id = "p" + std::to_string(rng() % 3000);
    std::string name = "N" + std::to_string(rng() % 100000) + std::string(rng() % 15, 'x');
    std::string avatar = rng() % 3 == 0 ? "" : "https://pics.example/f" + std::to_string(rng() % 6000) + "/a.png";
    ScoreKey key{static_cast<int64_t>(rng() % 500), ++seq};
    directory.put(id, name, avatar, key);
    model[id] = PlayerRow{id, name, avatar, key};
  }
  ASSERT_EQ(directory.size(), model.size());
  for (const auto& [id, row] : model) {
    auto found = directory.find(id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(found->name, row.name);
    EXPECT_EQ(found->avatar, row.avatar);
    EXPECT_EQ(found->total, row.total);
  }
  EXPECT_FALSE(directory.find("nobody"));
  // A friends list: the known ones best first, cut to the limit.
  for (int list = 0; list < 50; ++list) {
    std::vector<std::string> ids;
    // Ids from p3000 to p3499 were not put, so about one in seven is unknown and must simply be
    // missing from the answer.
    for (int i = 0; i < 51; ++i) ids.push_back("p" + std::to_string(rng() % 3500));  // some unknown
    std::vector<PlayerRow> expected;
    std::set<std::string> seen;
    for (const auto& id : ids)
      if (model.count(id) && seen.insert(id).second) expected.push_back(model[id]);
    std::sort(expected.begin(), expected.end(),
              [](const PlayerRow& a, const PlayerRow& b) { return ScoreKeyOrder{}(a.total, b.total); });
    std::set<std::string> unique(ids.begin(), ids.end());
    // The directory gets each id once and in id order, so the best-first order of its rows has to
    // come from its own sorting.
    std::vector<std::string> distinct(unique.begin(), unique.end());
    int limit = list % 2 == 0 ? 50 : 7;
    if (expected.size() > static_cast<size_t>(limit)) expected.resize(static_cast<size_t>(limit));
    auto rows = directory.players(distinct, limit);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].id, expected[i].id);
      EXPECT_EQ(rows[i].name, expected[i].name);
    }
  }
}

TEST(PlayerDirectory, TakesFewBytesAPlayerBesideItsTexts) {
  PlayerDirectory directory;
  constexpr int kPlayers = 200000;
  for (int i = 0; i < kPlayers; ++i) {
    std::string id = "p" + std::to_string(i);
    // The folder is 29 characters long. Stored for each of the 200000 players it would take 5.8
    // million bytes, more than the 4 MiB allowed below for the last chunk.
    directory.put(id, "Player " + std::to_string(i), "https://pics.example/avatars/" + id + ".png",
                  ScoreKey{i % 1000, i});
  }
  // Per player: a record of its key, lengths and texts (id, name and the avatar's file name: its
  // folder is kept once), and at most four table places of 8 bytes; the last chunk part empty.
  size_t texts = 0;
  // The number occurs in all three texts. For i = 42 the sum is 3 * 2 + 1 + 7 + 5 = 19 bytes: p42,
  // Player 42 and p42.png.
  for (int i = 0; i < kPlayers; ++i) texts += 3 * std::to_string(i).size() + 1 + 7 + 5;
  EXPECT_LE(directory.memoryBytes(), texts + kPlayers * (22u + 32) + (4u << 20));
}

// Compares the complete wire text, so a header that differs in name, order or spelling shows up.
// Body sizes 0, 4 and 5000 vary the number of digits in the length.
TEST(HttpReply, AnOkReplyPutTogetherByHandIsTheOneBeastWrites) {
  for (const char* type : {"text/plain; charset=utf-8", "application/json", "image/png"})
    for (const std::string& body : {std::string(), std::string("null"), std::string(5000, 'x')})
      EXPECT_EQ(makeOkReply(type, body).wire, makeSharedReply(200, type, body).wire) << type << " " << body.size();
  SharedReply r = makeOkReply("text/plain", "Done");
  EXPECT_EQ(r.body(), "Done");
}

TEST(RequestLog, AFullQueueDropsAndCountsWhileTheSinkIsStuck) {
  std::mutex m;
  std::condition_variable cv;
  bool inSink = false;
  bool release = false;
  std::vector<std::string> written;
  RequestLog log(
      [&](std::string_view lines) {
        std::unique_lock lock(m);
        written.emplace_back(lines);
        inSink = true;
        cv.notify_all();
        // Waiting gives up the mutex, so the test can see inSink and set release meanwhile. On the
        // second call release is already true and the sink returns at once.
        cv.wait(lock, [&] { return release; });
      },
      4);
  log.note("first");
  {
    std::unique_lock lock(m);
    // The first line must have left the queue before the loop below, or it would take one of the
    // four places and change the count.
    cv.wait(lock, [&] { return inSink; });
  }
  // The writer is stuck in the sink: requests still log at once, four wait, the rest are dropped.
  for (int i = 0; i < 10; ++i) log.request("POST", "/PostData.php", 200, 11, std::chrono::microseconds(5), "p1");
  // Ten requests less four places leaves six. EXPECT carries on after a failure, whereas an early
  // return would skip the release and leave the sink waiting.
  EXPECT_EQ(log.dropped(), 6u);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // The mutex is free during the flush because the sink must lock it to take the remaining lines.
  log.flush();
  std::lock_guard lock(m);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[0].find(" first\n"), std::string::npos);
  // One write for the four that waited, and a line that says how many were lost.
  EXPECT_EQ(std::count(written[1].begin(), written[1].end(), '\n'), 5);
  EXPECT_NE(written[1].find("POST /PostData.php 200 11B 5us id=p1\n"), std::string::npos);
  EXPECT_NE(written[1].find("log: 6 lines dropped"), std::string::npos);
}

TEST(RequestLog, EveryLineStaysOneLineWhateverItCarries) {
  std::vector<std::string> written;
  RequestLog log([&](std::string_view lines) { written.emplace_back(lines); });
  // Carries what could break a line or close the quoted field early: line breaks, quotes, a
  // backslash, a control byte, and C2 85, the UTF-8 form of the next-line character. The path's
  // line break becomes a question mark, while the error text is escaped and loses its leading
  // "Error: ".
  log.request("POST", "/Post\nData.php", 400, 40, std::chrono::microseconds(7), "p1",
              "Error: field \"a\\b\" broke\r\nHTTP/1.1 200 OK\x01\xC2\x85" + std::string(300, 'x'));
  log.note("storage failure: postgresql: ERROR:  relation \"players\" does not exist\nLINE 1: SELECT\n");
  // Reading the vector with neither a lock nor a flush relies on a log given no queue length
  // calling its sink before request and note return.
  ASSERT_EQ(written.size(), 2u);
  for (const auto& line : written) EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_NE(
      written[0].find(" POST /Post?Data.php 400 40B 7us id=p1 error=\"field \\\"a\\\\b\\\" broke\\r\\nHTTP/1.1 200 "
                      "OK\\x01\\xc2\\x85xxx"),
      std::string::npos)
      << written[0];
  EXPECT_NE(written[0].find("xxx...\"\n"), std::string::npos) << written[0];  // cut, and closed
  EXPECT_LT(written[0].size(), 400u);
  // The line break inside the note is escaped, but the one at its end is dropped, or an escaped
  // break would stand before the real line end.
  EXPECT_NE(written[1].find("does not exist\\nLINE 1: SELECT\n"), std::string::npos) << written[1];
}

TEST(RateLimiter, AllowsABurstThenRefillsPerAddress) {
  RateLimiter limiter(60, 3);  // one per second
  auto t0 = RateLimiter::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a", t0));
  EXPECT_FALSE(limiter.allow("a", t0));
  EXPECT_TRUE(limiter.allow("b", t0));
  // At one post per second, half a second earns half a post, which is not enough. By 1600 ms more
  // than one has built up.
  EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(500)));
  EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::milliseconds(1600)));

  // A rate of 0 turns the limit off: a hundred posts at the same instant pass although the burst
  // is 1.
  RateLimiter off(0, 1);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.allow("a", t0));
}

TEST(CommandLine, ReadsOptionsAndRefusesBadValues) {
  auto def = parseCommandLine({});
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(def));
  EXPECT_EQ(std::get<ServerConfig>(def).host, "127.0.0.1");
  EXPECT_EQ(std::get<ServerConfig>(def).base, "/");

  auto cfg = parseCommandLine({"--listen", "[::1]:9000", "--db", "postgresql://u@h/db", "--base", "/lb/",
                               "--post-limit", "0", "--level-top", "50"});
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(cfg));
  const auto& c = std::get<ServerConfig>(cfg);
  EXPECT_EQ(c.host, "::1");
  EXPECT_EQ(c.port, 9000);
  EXPECT_EQ(c.db, "postgresql://u@h/db");
  EXPECT_EQ(c.base, "/lb/");
  EXPECT_EQ(c.leaderboard.postsPerMinute, 0);
  EXPECT_EQ(c.leaderboard.levelTopSize, 50);

  EXPECT_TRUE(std::holds_alternative<CliHelp>(parseCommandLine({"--help"})));
  // In order: no port, a port above 65535, an option without its value, an empty store, zero
  // threads, a Redis address without a port, an unknown scheme and an unknown option.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--listen", "127.0.0.1"},
                                                                            {"--listen", "127.0.0.1:70000"},
                                                                            {"--listen"},
                                                                            {"--db", ""},
                                                                            {"--threads", "0"},
                                                                            {"--rank", "redis://h"},
                                                                            {"--rank", "memcached://h:1"},
                                                                            {"--bogus", "1"}}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parseCommandLine(bad))) << bad[0];
  }
  auto ranked = parseCommandLine({"--rank", "redis://10.0.0.5:6380/2"});
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(ranked));
  EXPECT_EQ(std::get<ServerConfig>(ranked).leaderboard.ranks.target, "redis://10.0.0.5:6380/2");
}

TEST(RedisAddress, ReadsHostPortAndDatabaseAndRefusesTheRest) {
  struct Case {
    std::string url, host;
    int port, db;
  };
  for (const Case& c : std::vector<Case>{{"redis://127.0.0.1:6379", "127.0.0.1", 6379, 0},
                                         {"redis://ranks.internal:7000/3", "ranks.internal", 7000, 3},
                                         {"redis://[::1]:6379/0", "::1", 6379, 0}}) {
    auto a = parseRedisAddress(c.url);
    ASSERT_TRUE(std::holds_alternative<RedisAddress>(a)) << c.url;
    EXPECT_EQ(std::get<RedisAddress>(a).host, c.host) << c.url;
    EXPECT_EQ(std::get<RedisAddress>(a).port, c.port) << c.url;
    EXPECT_EQ(std::get<RedisAddress>(a).db, c.db) << c.url;
  }
  // A password in the address would sit in the process list: it is refused, not read.
  for (const char* bad : {"redis://:secret@host:6379", "redis://host", "redis://host:0", "redis://host:6379/x",
                          "redis://:6379", "rediss://host:6379", "redis://host:6379/1/2", "host:6379"}) {
    // After the password come a missing port, port 0, a database that is not a number, a missing
    // host, the TLS scheme, a second path part and a missing scheme.
    EXPECT_TRUE(std::holds_alternative<std::string>(parseRedisAddress(bad))) << bad;
  }
}

}  // namespace
}  // namespace tc::server
