// The page's files as the server answers them: types, caching, compression, and nothing
// outside the folder.
#include "server/web_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace http = boost::beast::http;
using tc::server::WebFiles;

namespace {

// Each test gets its own small web folder on disk, built before it and deleted after it, and a
// test loads the folder itself so that it can change the files first. Requests are built in memory
// and handed straight to answer(), so no socket is involved. The file sizes matter: the long runs
// of one byte shrink well under gzip, while the three-byte font cannot.
class WebFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so different tests running at once in separate
    // processes do not share files.
    dir_ = std::filesystem::temp_directory_path() /
           ("tc_web_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left this folder behind; clearing it keeps stale
    // files out of the load.
    std::filesystem::remove_all(dir_);
    // The fonts folder has to exist before the write below, since ofstream creates no directories.
    std::filesystem::create_directories(dir_ / "fonts");
    write("index.html", "<!doctype html><title>t</title>" + std::string(4000, ' '));
    write("play.js", std::string(5000, 'a'));
    write("tumblecrate.0123456789ab.wasm", std::string(3000, '\0'));
    write("fonts/DejaVuSans.ttf", "\x01\x02\x03");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before load
  // reads them. Binary mode keeps them unchanged on every platform.
  void write(const std::string& name, const std::string& body) { std::ofstream(dir_ / name, std::ios::binary) << body; }
  static WebFiles::Request get(const std::string& target, http::verb verb = http::verb::get) {
    // 11 is how Beast writes HTTP/1.1.
    WebFiles::Request req{verb, target, 11};
    return req;
  }
  std::filesystem::path dir_;
};

std::string gunzip(const std::string& in) {
  z_stream z{};
  // 15 is the largest window and adding 16 makes zlib accept only a gzip wrapper, so a raw or
  // zlib-wrapped body fails here.
  inflateInit2(&z, 15 + 16);
  // Inflation is a single call into 65536 bytes. A larger body would not reach the stream's end
  // and would come back as "<broken>"; the 5000 bytes tested here fit.
  std::string out(1 << 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "<broken>";
}

TEST_F(WebFilesTest, AnswersEachFileWithItsTypeAndCaching) {
  auto files = WebFiles::load(dir_.string());
  ASSERT_TRUE(files);
  struct Case {
    const char* path;
    unsigned status;
    const char* type;
    const char* cache;
  } cases[] = {
      {"/play/", 200, "text/html; charset=utf-8", "no-cache"},
      {"/play/index.html", 200, "text/html; charset=utf-8", "no-cache"},
      {"/play/play.js", 200, "text/javascript; charset=utf-8", "no-cache"},
      {"/play/tumblecrate.0123456789ab.wasm", 200, "application/wasm", "public, max-age=31536000, immutable"},
      {"/play/fonts/DejaVuSans.ttf", 200, "font/ttf", "no-cache"},
      {"/play/missing.js", 404, "text/plain; charset=utf-8", "no-store"},
      {"/play/../web_files_test.cpp", 404, "text/plain; charset=utf-8", "no-store"},
      {"/play/fonts/../index.html", 404, "text/plain; charset=utf-8", "no-store"},
      {"/play/%2e%2e/index.html", 404, "text/plain; charset=utf-8", "no-store"},
  };
  // Paths with dot segments must give 404 even when they would resolve inside the folder, as
  // fonts/../index.html does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto req = get(c.path);
    auto res = files->answer(req, c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result_int(), c.status);
    EXPECT_EQ(std::string((*res)[http::field::content_type]), c.type);
    EXPECT_EQ(std::string((*res)[http::field::cache_control]), c.cache);
    if (c.status == 200) {
      EXPECT_EQ(std::string(res->at("Cross-Origin-Embedder-Policy")), "require-corp");
      EXPECT_EQ(std::string(res->at("Cross-Origin-Opener-Policy")), "same-origin");
    }
  }
  // A path outside /play gets an empty result rather than a 404.
  EXPECT_FALSE(files->answer(get("/GetScores"), "/GetScores"));
  // Without the trailing slash, a browser would resolve the page's relative links against the
  // root, hence the redirect.
  auto bare = files->answer(get("/play"), "/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->result_int(), 301u);
  EXPECT_EQ(std::string(bare->at(http::field::location)), "/play/");
}

TEST_F(WebFilesTest, CompressesWhatShrinksOnlyForClientsThatTakeGzip) {
  auto files = WebFiles::load(dir_.string());
  ASSERT_TRUE(files);
  for (const char* accept : {"gzip, deflate, br", "br;q=1.0, gzip;q=0.8", "identity", "gzip;q=0", ""}) {
    SCOPED_TRACE(accept);
    auto req = get("/play/play.js");
    // The empty entry stands for a client that sends no Accept-Encoding header at all.
    if (*accept) req.set(http::field::accept_encoding, accept);
    auto res = files->answer(req, "/play/play.js");
    ASSERT_TRUE(res);
    // "gzip;q=0" names gzip but refuses it. Only that exact spelling is excluded here, so a new
    // case such as "gzip;q=0.0" would need this line changed.
    const bool gzip = std::string(accept).find("gzip") != std::string::npos && std::string(accept) != "gzip;q=0";
    EXPECT_EQ(res->count(http::field::content_encoding) > 0, gzip);
    // Vary is expected on the plain answers too, so a shared cache does not hand one client's
    // encoding to another.
    EXPECT_EQ(std::string(res->at(http::field::vary)), "Accept-Encoding");
    EXPECT_EQ(gzip ? gunzip(res->body()) : res->body(), std::string(5000, 'a'));
  }
  // Three bytes of a font do not shrink: sent as they are, and no Vary.
  auto req = get("/play/fonts/DejaVuSans.ttf");
  req.set(http::field::accept_encoding, "gzip");
  auto res = files->answer(req, "/play/fonts/DejaVuSans.ttf");
  EXPECT_EQ(res->count(http::field::content_encoding), 0u);
  EXPECT_EQ(res->body(), "\x01\x02\x03");
}

TEST_F(WebFilesTest, RevalidatesByTagAndRefusesOtherMethods) {
  auto files = WebFiles::load(dir_.string());
  ASSERT_TRUE(files);
  auto first = files->answer(get("/play/"), "/play/");
  const std::string tag(first->at(http::field::etag));
  ASSERT_FALSE(tag.empty());
  auto again = get("/play/");
  again.set(http::field::if_none_match, tag);
  auto res = files->answer(again, "/play/");
  EXPECT_EQ(res->result_int(), 304u);
  EXPECT_TRUE(res->body().empty());

  auto head = files->answer(get("/play/", http::verb::head), "/play/");
  EXPECT_EQ(head->result_int(), 200u);
  EXPECT_TRUE(head->body().empty());
  // HEAD reports the length GET would send, 31 characters of markup plus 4000 spaces, or 4031.
  // Neither request offers gzip, so both describe the plain body.
  EXPECT_EQ(std::string(head->at(http::field::content_length)), std::to_string(first->body().size()));

  auto post = files->answer(get("/play/", http::verb::post), "/play/");
  EXPECT_EQ(post->result_int(), 405u);
}

TEST_F(WebFilesTest, AFolderWithoutAPageIsRefusedWithAReason) {
  // SetUp has already written the page, so it is removed before the load.
  std::filesystem::remove(dir_ / "index.html");
  std::string why;
  EXPECT_FALSE(WebFiles::load(dir_.string(), &why));
  EXPECT_NE(why.find("index.html"), std::string::npos);
  EXPECT_FALSE(WebFiles::load((dir_ / "nowhere").string(), &why));
}

}  // namespace
