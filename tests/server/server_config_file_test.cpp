// The configuration file: what it may hold, how a mistake is reported, and
// the command line overriding it.
#include <gtest/gtest.h>

#include <fstream>

#include "server/config_file.h"
#include "test_http.h"

namespace tc::server::test {
namespace {

// Writes small settings files into a temporary folder, passes their paths to loadServerOptions and
// checks which alternative of the returned variant comes back: a ServerConfig, an error string,
// help or version. The path reaches the loader either through --config or as the second argument,
// the default file. The folder is deleted with the TempFiles object, so that object has to outlive
// the loads that read from it.
struct TempFiles {
  std::string dir = makeTempDir();
  ~TempFiles() { removeTree(dir); }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out. Opening also truncates, so writing the same name again
    // replaces the earlier text.
    std::ofstream(path) << text;
    return path;
  }
};

TEST(ConfigFile, ReadsSettingsAndTheCommandLineWins) {
  TempFiles files;
  std::string path = files.write("server.conf",
                                 "# the leaderboard\n"
                                 "\n"
                                 "listen = 0.0.0.0:9000\r\n"
                                 "  db=/var/lib/tumblecrate/board.db  \n"
                                 "post-limit = 0\n"
                                 "metrics-listen = 127.0.0.1:9100\n"
                                 "level-top = 30\n");
  auto parsed = loadServerOptions({"--config", path, "--level-top", "5", "--base", "/lb/"}, "");
  // The message is evaluated only when the check fails, so std::get does not throw on a good
  // parse.
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(parsed)) << std::get<std::string>(parsed);
  const auto& cfg = std::get<ServerConfig>(parsed);
  EXPECT_EQ(cfg.host, "0.0.0.0");
  EXPECT_EQ(cfg.port, 9000);
  EXPECT_EQ(cfg.db, "/var/lib/tumblecrate/board.db");
  EXPECT_EQ(cfg.leaderboard.postsPerMinute, 0);
  EXPECT_EQ(cfg.metricsHost, "127.0.0.1");
  EXPECT_EQ(cfg.metricsPort, 9100);
  EXPECT_EQ(cfg.leaderboard.levelTopSize, 5);  // the command line
  EXPECT_EQ(cfg.base, "/lb/");
}

TEST(ConfigFile, TheDefaultFileIsReadOnlyWhenItExistsAndNoOtherIsNamed) {
  TempFiles files;
  std::string standard = files.write("default.conf", "threads = 3\n");
  std::string other = files.write("other.conf", "threads = 5\n");
  // -1 stands for anything but a parsed configuration, so an error cannot pass for the 0 that an
  // unset thread count gives.
  auto threads = [](const std::variant<ServerConfig, CliHelp, CliVersion, std::string>& v) {
    return std::holds_alternative<ServerConfig>(v) ? std::get<ServerConfig>(v).threads : -1;
  };
  EXPECT_EQ(threads(loadServerOptions({}, standard)), 3);
  // A default file that does not exist is no error, unlike a missing file named with --config.
  EXPECT_EQ(threads(loadServerOptions({}, files.dir + "/missing.conf")), 0);
  EXPECT_EQ(threads(loadServerOptions({"--config", other}, standard)), 5);
  EXPECT_EQ(threads(loadServerOptions({"--threads", "7"}, standard)), 7);
}

TEST(ConfigFile, MistakesNameTheFileAndLine) {
  struct Case {
    std::string text;
    std::string errorHas;
  };
  const std::vector<Case> cases = {
      {"listen 127.0.0.1:80\n", ":1: expected \"name = value\""},
      {"# fine\nfrobnicate = 1\n", ":2: unknown setting \"frobnicate\""},
      {"threads = 2\nthreads = 3\n", ":2: \"threads\" is set twice"},
      {"threads = many\n", ":1: --threads needs a number"},
      {"listen = nowhere\n", ":1: --listen needs HOST:PORT"},
      {"db =\n", ":1: --db needs a file"},
      {"config = other.conf\n", ":1: \"config\" is not a setting"},
      {"--db = x\n", ":1: \"--db\" is not a setting"},
  };
  TempFiles files;
  for (const auto& c : cases) {
    std::string path = files.write("bad.conf", c.text);
    auto parsed = loadServerOptions({"--config", path}, "");
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
    const auto& error = std::get<std::string>(parsed);
    // rfind from position 0 matches only a prefix: the error has to begin with the file's path.
    EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
  }
  auto missing = loadServerOptions({"--config", files.dir + "/nope.conf"}, "");
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_NE(std::get<std::string>(missing).find("cannot read"), std::string::npos);
  EXPECT_TRUE(std::holds_alternative<std::string>(loadServerOptions({"--config"}, "")));
}

TEST(ConfigFile, HelpAndVersionNeedNoFile) {
  EXPECT_EQ(defaultConfigFile(), "") << "a program in the build tree reads no settings file unless told";
  EXPECT_TRUE(std::holds_alternative<CliVersion>(loadServerOptions({"--version"}, "/nonexistent/x.conf")));
  // Help wins even though an unreadable --config comes before it.
  EXPECT_TRUE(std::holds_alternative<CliHelp>(loadServerOptions({"--config", "/nonexistent", "--help"}, "")));
}

}  // namespace
}  // namespace tc::server::test
