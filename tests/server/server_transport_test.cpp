// The HTTP side of the server: routing under the base path, method and type
// checks, size limits, the connection limit, timeouts, the post limit and the
// request log.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "server_fixture.h"

namespace tc::server::test {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// GoogleTest builds a new fixture object for each test, so no test sees another's ServerFixture.
// SetUp stops short of starting the server: each test calls fx.start() itself, and may first take
// a copy of fx.config(), change limits in it and pass it in.
class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    // A fatal failure inside SetUp makes GoogleTest skip the test body, so no test goes on with a
    // fixture that did not open.
    ASSERT_TRUE(fx.open("sqlite", skip));
  }
  ServerFixture fx;
};

// Counts matches by moving on one character after each hit, so overlapping ones count too: "aa" is
// found twice in "aaa". An empty search text would match at every position and give the text's
// length plus one. The tests use it to tell how many answers came back on one connection.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST_F(Transport, RoutesUnderTheBasePathAndChecksMethodAndType) {
  auto cfg = fx.config();
  // The base ends in a slash and the endpoint name follows it directly, so "/lb/" and
  // "GetDataWorld.php" make the one path that answers.
  cfg.base = "/lb/";
  fx.start(cfg);
  uint16_t port = fx.server->port();
  const std::string list = "table=user&limit=10";

  EXPECT_EQ(post(port, "/lb/GetDataWorld.php", list).body, "null");
  // The query string takes no part in finding the endpoint, and below, parameters after the media
  // type do not spoil the type check.
  EXPECT_EQ(post(port, "/lb/GetDataWorld.php?ignored=1", list).status, 200u);
  EXPECT_EQ(post(port, "/lb/GetDataWorld.php", list, "application/x-www-form-urlencoded; charset=utf-8").status, 200u);
  EXPECT_EQ(post(port, "/GetDataWorld.php", list).status, 404u);
  EXPECT_EQ(post(port, "/lb/", list).status, 404u);
  EXPECT_EQ(post(port, "/lb/Other.php", list).status, 404u);
  // Dot segments are not resolved: this path would come out as a valid one if it were normalised,
  // and it still has to give 404.
  EXPECT_EQ(post(port, "/lb/../lb/GetDataWorld.php", list).status, 404u);
  EXPECT_EQ(get(port, "/lb/GetDataWorld.php").status, 405u);
  EXPECT_EQ(post(port, "/lb/GetDataWorld.php", list, "application/json").status, 415u);
  EXPECT_EQ(post(port, "/lb/GetDataWorld.php", list, "").status, 415u);

  // The health check stays at the root although a base is set. It takes GET, while the endpoints
  // under the base take POST, so the wrong method gives 405 on either side.
  auto health = get(port, "/healthz");
  EXPECT_EQ(health.status, 200u);
  EXPECT_EQ(health.body, "ok\n");
  EXPECT_EQ(post(port, "/healthz", "").status, 405u);
}

TEST_F(Transport, RefusesOversizedAndMalformedRequestsWithoutStoring) {
  auto cfg = fx.config();
  cfg.bodyLimit = 4096;
  fx.start(cfg);
  uint16_t port = fx.server->port();

  // A complete, valid post apart from its size: the 5000 bytes of padding alone pass the limit of
  // 4096. Had the server stored it anyway, the lookup of id 66 at the end of this test would find
  // it.
  Fields big = totalForm("66", "Eve", 5000);
  big.push_back({"padding", std::string(5000, 'x')});
  std::string body = formBody(big);
  std::string request =
      "POST /PostData.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_NE(rawExchange(port, request).find("HTTP/1.1 413"), std::string::npos);

  std::string hugeHeader = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(10000, 'a') + "\r\n\r\n";
  EXPECT_NE(rawExchange(port, hugeHeader).find("HTTP/1.1 431"), std::string::npos);
  // Many small lines add up the same way, whatever the method.
  std::string manyLines;
  // The lines run from 8 bytes ("X-0: a" with its line end) to 11 bytes ("X-9999: a"), 108890
  // bytes in total. No single line is long, so only a limit on their sum can refuse them.
  for (int i = 0; i < 10000; ++i) manyLines += "X-" + std::to_string(i) + ": a\r\n";
  const std::string form = "table=user&limit=10";
  // Content-Length 19 is the exact size of the form text, so the header size is the only thing
  // wrong with the POST. The GET gets the same bytes after its blank line, but the first answer
  // must already be the 431.
  for (std::string head : {"GET /healthz HTTP/1.1\r\nHost: x\r\n",
                           "POST /GetDataWorld.php HTTP/1.1\r\nHost: x\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 19\r\n"}) {
    SCOPED_TRACE(head.substr(0, 20));
    std::string reply = rawExchange(port, head + manyLines + "\r\n" + form);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test: the
    // 431 must be the first answer, not one somewhere later in the reply.
    EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 80);
  }
  // Trailer lines after a chunked body are header lines too.
  std::string trailers =
      "POST /GetDataWorld.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Transfer-Encoding: chunked\r\n\r\n13\r\n" +
      form + "\r\n0\r\n" + manyLines + "\r\n";
  std::string reply = rawExchange(port, trailers);
  EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 80);
  EXPECT_NE(rawExchange(port, "HELLO THERE\r\n\r\n").find("HTTP/1.1 400"), std::string::npos);
  // A chunked body is held to the same limit as a plain one.
  std::string chunked =
      "POST /PostData.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  // 3e8 is hexadecimal for 1000. Each chunk is well under the limit of 4096, but the fifth brings
  // the sum to 5000, so the server has to add the chunks up to refuse this body.
  for (int i = 0; i < 10; ++i) chunked += "3e8\r\n" + std::string(1000, 'a') + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_NE(rawExchange(port, chunked).find("HTTP/1.1 413"), std::string::npos);

  // "null" is the answer for an id with nothing stored, which shows that the oversized post left
  // no trace.
  EXPECT_EQ(post(port, "/GetLoadData.php", "table=user&facebookID=66").body, "null");
}

// Request framing as RFC 9112 asks of a server: a body whose length cannot be told for sure is
// refused and the connection closed, so no byte of a body is ever read as a request of its own.
TEST_F(Transport, FramingThatCouldSmuggleARequestIsRefusedAndTheConnectionClosed) {
  fx.start();
  const uint16_t port = fx.server->port();
  // What a smuggler hides in the body: a post of its own.
  const std::string hiddenBody = formBody(totalForm("smuggled", "Hidden", 777));
  // The hidden request is complete and valid by itself, with a correct length. If the server ever
  // took these bytes for a new request, it would both answer a second time and store the id
  // "smuggled", and the test looks for each of these signs.
  const std::string hidden =
      "POST /PostData.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: " +
      std::to_string(hiddenBody.size()) + "\r\n\r\n" + hiddenBody;
  const std::string list = "table=user&limit=10";
  // The chunk size is hexadecimal: 13 is 19, the length of the list form. The zero chunk and the
  // blank line end the body, so whatever is appended after this text starts exactly where a next
  // request would.
  const std::string chunkedList = "13\r\n" + list + "\r\n0\r\n\r\n";
  struct Case {
    const char* what;
    std::string headers;  // after the request line, before the blank line
    std::string body;
    unsigned status;
  };
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  // The expected status follows the framing. With "gzip, chunked" the final coding is chunked, so
  // the end of the body is known and only the other coding is refused, with 501. Where chunked is
  // missing, not last, repeated or joined by a Content-Length, or where lengths differ, the end is
  // in doubt and the answer is 400. The bodies are laid out so that one reading of the headers
  // would end right before the hidden request.
  const std::vector<Case> cases = {
      {"identity", form + "Transfer-Encoding: identity\r\n", hidden, 400},
      {"gzip alone", form + "Transfer-Encoding: gzip\r\n", hidden, 400},
      {"chunked not last", form + "Transfer-Encoding: chunked, identity\r\n", hidden, 400},
      {"chunked in the middle", form + "Transfer-Encoding: foo, chunked, bar\r\n", hidden, 400},
      {"gzip then chunked", form + "Transfer-Encoding: gzip, chunked\r\n", chunkedList, 501},
      {"gzip then chunked on two lines", form + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
       chunkedList, 501},
      {"chunked twice", form + "Transfer-Encoding: chunked, chunked\r\n", chunkedList, 400},
      {"an empty coding", form + "Transfer-Encoding: \r\n", hidden, 400},
      {"identity with a length", form + "Transfer-Encoding: identity\r\nContent-Length: 0\r\n", hidden, 400},
      {"a length with gzip", form + "Content-Length: 0\r\nTransfer-Encoding: gzip\r\n", hidden, 400},
      {"chunked with a length", form + "Transfer-Encoding: chunked\r\nContent-Length: 0\r\n", chunkedList + hidden,
       400},
      {"two different lengths", form + "Content-Length: 0\r\nContent-Length: 19\r\n", list + hidden, 400},
      {"a list of different lengths", form + "Content-Length: 0, 19\r\n", list + hidden, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reply =
        rawExchange(port, "POST /GetDataWorld.php HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n" + c.body, 2000);
    EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << reply.substr(0, 120);
    // The Server header serves as the mark of one answer, whatever its status. Even an error reply
    // to leftover body bytes would raise the count to 2.
    EXPECT_EQ(count(reply, "Server: tumblecrate-server"), 1u)
        << "a second answer: part of the body was read as a request\n"
        << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply.substr(0, 200);
  }
  // An HTTP/1.0 request has no chunked coding: the framing is faulty.
  std::string old = rawExchange(port, "POST /GetDataWorld.php HTTP/1.0\r\nHost: x\r\n" + form +
                                          "Transfer-Encoding: chunked\r\n\r\n" + chunkedList + hidden);
  // The refusal is expected to carry the request's own version, HTTP/1.0, unlike the cases above.
  EXPECT_EQ(old.rfind("HTTP/1.0 400 ", 0), 0u) << old.substr(0, 120);
  EXPECT_EQ(count(old, "Server: tumblecrate-server"), 1u) << old;

  // What stays allowed: chunked in any case, with empty list elements around it, and a length
  // given twice alike.
  for (const std::string& headers : {form + "Transfer-Encoding: Chunked\r\n",
                                     form + "Transfer-Encoding: , chunked,\r\n", form + "Content-Length: 19, 19\r\n"}) {
    SCOPED_TRACE(headers);
    // "hunked" without its first letter matches both "Chunked" and "chunked", so both chunked
    // variants get the chunked body and the one with the doubled length gets the plain 19 bytes.
    std::string body = headers.find("hunked") != std::string::npos ? chunkedList : list;
    std::string reply = rawExchange(
        port, "POST /GetDataWorld.php HTTP/1.1\r\nHost: x\r\n" + headers + "Connection: close\r\n\r\n" + body);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply.substr(0, 120);
  }
  // A second proof that does not depend on counting answers: after all the cases on this server,
  // the hidden post's id must still be unknown.
  EXPECT_EQ(fx.call("GetLoadData.php", {{"table", "user"}, {"facebookID", "smuggled"}}).body, "null");
}

TEST_F(Transport, AnswersSeveralRequestsOnOneConnection) {
  fx.start();
  std::string one =
      "POST /GetDataWorld.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 19\r\n\r\ntable=user&limit=10";
  // All three requests are written in one go, so the server has to find each boundary by itself.
  // Only the last one asks for the connection to be closed, which ends the exchange after the
  // third answer.
  std::string last = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  std::string replies = rawExchange(fx.server->port(), one + one + last);
  EXPECT_EQ(count(replies, "HTTP/1.1 200"), 3u) << replies;
}

TEST_F(Transport, AListKeptReadyGoesOutAsAnyOtherReply) {
  fx.start();
  // One total score and one level score, so that both lists requested below have an entry. The
  // check for "Ann" at the end of the loop rules out three equal but empty answers.
  fx.call("PostData.php", totalForm("11", "Ann", 900));
  fx.call("PostLevelScore.php", levelForm("11", "Ann", 4, 70));
  // The connection argument is either empty or a whole header line with its line end, since it is
  // pasted straight between the other headers.
  auto request = [](const std::string& path, const std::string& body, const std::string& connection) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" + connection +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  for (auto [path, body] : {std::pair<std::string, std::string>{"/GetDataWorld.php", "table=user&limit=100"},
                            {"/GetLevelTopScore.php", "table=hightscorelevel&level=4"}}) {
    SCOPED_TRACE(path);
    // Kept ready, twice on a kept-alive connection; then built for a connection that closes.
    std::string replies = rawExchange(fx.server->port(), request(path, body, "") + request(path, body, "") +
                                                             request(path, body, "Connection: close\r\n"));
    std::vector<std::string> parts;
    // The three replies arrive back to back, so each is cut out by its own Content-Length: the
    // head up to the blank line, then that many bytes. The 16 skips "Content-Length: ", and stoul
    // stops at the line end after the digits. A wrong length would shift the next cut and fail one
    // of the assertions.
    for (size_t at = 0; at < replies.size();) {
      size_t headEnd = replies.find("\r\n\r\n", at);
      ASSERT_NE(headEnd, std::string::npos) << replies;
      std::string head = replies.substr(at, headEnd + 4 - at);
      size_t length = head.find("Content-Length: ");
      ASSERT_NE(length, std::string::npos) << head;
      size_t bodyBytes = std::stoul(head.substr(length + 16));
      parts.push_back(replies.substr(at, headEnd + 4 + bodyBytes - at));
      at = headEnd + 4 + bodyBytes;
    }
    ASSERT_EQ(parts.size(), 3u) << replies;
    EXPECT_EQ(parts[0], parts[1]);
    std::string closing = parts[2];
    size_t connection = closing.find("Connection: close\r\n");
    ASSERT_NE(connection, std::string::npos) << closing;
    // 19 is the length of "Connection: close" with its line end. Once that line is gone, the reply
    // must match the kept-alive one byte for byte, headers and their order included.
    EXPECT_EQ(closing.erase(connection, 19), parts[0]);
    EXPECT_EQ(parts[0].rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << parts[0];
    EXPECT_NE(parts[0].find("Ann"), std::string::npos) << parts[0];
  }
}

TEST_F(Transport, AnswersExpectContinueBeforeTheBodyIsSent) {
  fx.start();
  net::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), fx.server->port()));
  std::string body = "table=user&limit=10";
  std::string head =
      "POST /GetDataWorld.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Expect: 100-continue\r\nConnection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  // Only the head is sent here. A server that waited for the body before answering would never
  // send the interim reply, and both sides would wait on each other.
  net::write(socket, net::buffer(head));
  std::string got;
  char buf[512];
  while (got.find("\r\n\r\n") == std::string::npos) got.append(buf, socket.read_some(net::buffer(buf)));
  EXPECT_EQ(got.rfind("HTTP/1.1 100 Continue", 0), 0u) << got;
  net::write(socket, net::buffer(body));
  // The interim reply is dropped, so the checks below can be met only by what arrives after the
  // body was sent.
  got.clear();
  boost::system::error_code ec;
  // The request asked for the connection to be closed, so the end of the reply shows as a read
  // error, normally end of file. That is the way out of the loop and not a failure.
  for (;;) {
    size_t n = socket.read_some(net::buffer(buf), ec);
    if (ec) break;
    got.append(buf, n);
  }
  EXPECT_NE(got.find("HTTP/1.1 200 OK"), std::string::npos) << got;
  EXPECT_NE(got.find("\r\n\r\nnull"), std::string::npos) << got;
}

TEST_F(Transport, RefusesConnectionsBeyondTheLimit) {
  auto cfg = fx.config();
  // Both limits are 2 because every connection here comes from one address: with a smaller share
  // per address, the test could not fill the whole cap.
  cfg.maxConnections = 2;
  cfg.maxConnectionsPerAddress = 2;
  fx.start(cfg);
  uint16_t port = fx.server->port();
  net::io_context ioc;
  std::vector<std::unique_ptr<tcp::socket>> idle;
  for (int i = 0; i < 2; ++i) {
    idle.push_back(std::make_unique<tcp::socket>(ioc));
    idle.back()->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  }
  // connect() returns once the kernel has finished the handshake, which may be before the server
  // has accepted the connection. The test therefore polls for up to about two seconds before it
  // counts on the cap being full.
  for (int i = 0; i < 200 && fx.server->openConnections() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(fx.server->openConnections(), 2u);

  std::string refused = rawExchange(port, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(refused.find("HTTP/1.1 503"), std::string::npos) << refused;

  // Destroying the sockets closes them, but the server notices only later. Without the wait, the
  // health check could still be turned away with 503.
  idle.clear();
  for (int i = 0; i < 200 && fx.server->openConnections() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(get(port, "/healthz").status, 200u);
}

// Slow clients from one address hold at most their share of the cap; another address keeps
// getting answers meanwhile.
TEST_F(Transport, SlowClientsFromOneAddressLeaveTheRestOfTheCapToOthers) {
  auto cfg = fx.config();
  cfg.maxConnections = 40;  // a quarter, 10, for each address
  fx.start(cfg);
  uint16_t port = fx.server->port();
  net::io_context ioc;
  const auto server = tcp::endpoint(net::ip::make_address("127.0.0.1"), port);
  std::vector<std::unique_ptr<tcp::socket>> slow;
  for (int i = 0; i < 40; ++i) {
    auto socket = std::make_unique<tcp::socket>(ioc);
    socket->open(tcp::v4());
    socket->bind(tcp::endpoint(net::ip::make_address("127.0.0.2"), 0));
    socket->connect(server);
    // Of the 40 connections only 10 are kept, so writes to the others may fail. The error is taken
    // here so that it does not throw, and is then ignored.
    boost::system::error_code ec;
    net::write(*socket, net::buffer("P", 1), ec);  // the start of a request that never ends
    slow.push_back(std::move(socket));
  }
  for (int i = 0; i < 200 && fx.server->openConnections() < 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(fx.server->openConnections(), 10u);

  // If the slow address could take more than its share, its 40 connections would fill the cap of
  // 40 and these checks would be refused. Failures are counted and tested once after all 30
  // rounds.
  int failures = 0;
  for (int round = 0; round < 30; ++round) {
    for (auto& socket : slow) {  // a byte a round on every connection still open
      boost::system::error_code ec;
      net::write(*socket, net::buffer("O", 1), ec);
    }
    if (get(port, "/healthz").status != 200) ++failures;
  }
  EXPECT_EQ(failures, 0);
  // Once the health checks' connections are gone, the slow address still holds only its share.
  for (int i = 0; i < 200 && fx.server->openConnections() > 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Exactly 10 is expected, not just at most 10: the slow connections that were let in are still
  // open after all the rounds.
  EXPECT_EQ(fx.server->openConnections(), 10u);
}

TEST_F(Transport, ClosesSlowAndIdleConnections) {
  auto cfg = fx.config();
  // The short timeout keeps the test quick. The bounds below are far looser, so a busy machine
  // does not fail it, yet tight enough to show that the server ended the exchange.
  cfg.requestTimeout = std::chrono::milliseconds(300);
  fx.start(cfg);
  auto start = std::chrono::steady_clock::now();
  // Half a request, then silence: the server must hang up by itself.
  std::string reply = rawExchange(fx.server->port(), "POST /PostData.php HTTP/1.1\r\nHost: x\r\n", 5000);
  auto took = std::chrono::steady_clock::now() - start;
  // The connection is closed without any answer, not even an error status, both for half a request
  // and for a connection that never sent a byte.
  EXPECT_EQ(reply, "");
  EXPECT_LT(took, std::chrono::seconds(3));
  std::string idle = rawExchange(fx.server->port(), "", 5000);
  // The clock is not restarted for the second exchange, so the six seconds cover both of them.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_EQ(idle, "");
  for (int i = 0; i < 100 && fx.server->openConnections() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(fx.server->openConnections(), 0u);
}

TEST_F(Transport, LimitsPostsPerAddressAndStoresNothingPastIt) {
  auto cfg = fx.config();
  // With a burst of 2, the first two posts use up the allowance, and one post a minute refills it
  // too slowly for the third. The first two go to different endpoints, which shows that they draw
  // on the same allowance.
  cfg.leaderboard.postsPerMinute = 1;
  cfg.leaderboard.postBurst = 2;
  fx.start(cfg);
  EXPECT_EQ(fx.call("PostData.php", totalForm("22", "Bob", 100)).status, 200u);
  EXPECT_EQ(fx.call("PostLevelScore.php", levelForm("22", "Bob", 1, 100)).status, 200u);
  // The refused post carries 900 instead of 100. If it were stored despite the 429, the rank read
  // below would show 900.
  auto third = fx.call("PostData.php", totalForm("22", "Bob", 900));
  EXPECT_EQ(third.status, 429u);
  EXPECT_EQ(third.body.rfind("Error: ", 0), 0u);
  // Reading is not limited.
  EXPECT_EQ(fx.call("GetMyRank.php", {{"table", "user"}, {"facebookID", "22"}}).body,
            "1;Bob;https://pics.example/22.png;100");
}

TEST_F(Transport, LogsOneLinePerRequestWithTheIdAndNoOtherPersonalData) {
  fx.start();
  // The log may already hold lines from before the first request, so the lines are counted and
  // indexed from this point.
  size_t before = fx.log().size();
  Fields badScore = totalForm("77", "Zed Secretname", 10);
  // Index 3 has to be the score field, as the refusal expected below names "score". A change in
  // the order of totalForm's fields would break this.
  badScore[3].second = "not-base64";
  fx.call("PostData.php", totalForm("77", "Zed Secretname", 10));
  fx.call("GetMyRank.php", {{"table", "user"}, {"facebookID", "77"}});
  fx.call("GetDataWorld.php", {{"table", "user"}, {"limit", "5"}});
  fx.call("PostData.php", badScore);
  get(fx.server->port(), "/nowhere");
  auto lines = fx.log();
  // Fatal on purpose: the checks below index up to before + 4, in the order of the five calls
  // above.
  ASSERT_EQ(lines.size() - before, 5u);
  EXPECT_NE(lines[before].find("POST /PostData.php 200"), std::string::npos) << lines[before];
  EXPECT_NE(lines[before].find("id=77"), std::string::npos);
  // A refused request's line says why, as its reply did.
  EXPECT_NE(lines[before + 3].find("POST /PostData.php 400"), std::string::npos) << lines[before + 3];
  // Quotes inside the message are written with a backslash in the log, so the quoted value stays
  // in one piece. The line end in the expected text also fixes the error as the last item on the
  // line.
  EXPECT_NE(lines[before + 3].find(" error=\"field \\\"score\\\" is not valid Base64\"\n"), std::string::npos)
      << lines[before + 3];
  EXPECT_NE(lines[before + 4].find("GET /nowhere 404"), std::string::npos) << lines[before + 4];
  EXPECT_NE(lines[before + 4].find(" error=\"no such endpoint\""), std::string::npos) << lines[before + 4];
  EXPECT_EQ(lines[before].find("error="), std::string::npos) << lines[before];
  // The refused requests are searched as well, since an error text could also repeat what the
  // client sent. Exactly one newline per entry means that nothing in a request splits its line in
  // two.
  for (size_t i = before; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_EQ(l.find("Secretname"), std::string::npos) << l;
    EXPECT_EQ(l.find("mail.example"), std::string::npos) << l;
    EXPECT_EQ(l.find("pics.example"), std::string::npos) << l;
    EXPECT_EQ(l.find("device-"), std::string::npos) << l;
    EXPECT_EQ(l.find("127.0.0.1"), std::string::npos) << l;
    EXPECT_EQ(std::count(l.begin(), l.end(), '\n'), 1) << l;
  }
}

}  // namespace
}  // namespace tc::server::test
