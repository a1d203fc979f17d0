// The build installed with DESTDIR into a staging folder, and the installed
// programs run from there in another working folder: the game finds its data
// beside itself (never in the build tree or the current folder) and wins
// level 1 with the bot; the server starts from its configuration file and
// answers /healthz and /metrics.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/server/child_process.h"
#include "tests/server/test_http.h"

namespace tc::server::test {
namespace {

namespace fs = std::filesystem;

// A file that can not be opened gives an empty string instead of an error, so a missing file shows
// up as a failed search or size check in the caller. Binary mode keeps the PNG and gzip bytes
// exactly as they are on disk.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs to the end; returns the exit status, output in *output.
int run(std::vector<std::string> argv, const std::string& cwd, std::string* output, std::vector<std::string> env = {}) {
  // Standard error is merged into the same text, so the checks on *output also see log lines and
  // error messages.
  ChildProcess child(std::move(argv), {.cwd = cwd, .env = std::move(env), .stderrTo = ChildOptions::Stderr::Merge});
  *output = child.readAll();
  // Waiting comes after reading to the end: a child that fills a pipe nobody reads would block and
  // never exit.
  return child.wait();
}

// Components installed into one staging folder of their own.
struct Staged {
  std::string root = makeTempDir();
  // The install commands run here as well, so this folder must exist before the constructor's body
  // starts.
  std::string work = makeTempDir();  // the working folder the programs run in
  std::string installLog;
  // Stays 0 when all components install; otherwise it holds the status of the last one that
  // failed.
  int installStatus = 0;

  // Runs one "cmake --install" per component. DESTDIR is put in front of the absolute install
  // paths, so the files land under root and not in their real places. A failure does not stop the
  // loop, and installLog gathers the output of each run for the failure message.
  explicit Staged(std::initializer_list<std::string> components) {
    for (const std::string& component : components) {
      std::string log;
      const int status =
          run({TC_CMAKE, "--install", TC_BUILD_DIR, "--component", component}, work, &log, {"DESTDIR=" + root});
      installLog += log;
      // Only failures are stored, so a later component that installs well can not hide an earlier
      // failure.
      if (status != 0) installStatus = status;
    }
  }
  ~Staged() {
    removeTree(root);
    removeTree(work);
  }
  // Joins as text on purpose: with fs::path's "/" an absolute right side replaces the left, and
  // the result would point at the real system. For root "/tmp/x" and "/usr/share" this gives
  // "/tmp/x/usr/share".
  fs::path at(const std::string& installedPath) const { return fs::path(root + installedPath); }
};

// Width and height from a PNG's header, or {0, 0}.
std::pair<int, int> pngSize(const fs::path& file) {
  std::string bytes = readFile(file);
  // Width and height are the two four-byte numbers at offsets 16 and 20, so 24 bytes are the least
  // that can hold them. The comparison starts at byte 1 because the first signature byte is not
  // text.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](size_t at) {
    int v = 0;
    // The numbers are stored with the highest byte first: 00 00 01 00 gives 256. Without the cast
    // a byte of 0x80 or more could be sign-extended and spoil the higher bits.
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  return {word(16), word(20)};
}

// Looks only at the two leading gzip marker bytes and unpacks nothing; a missing file reads as
// empty and gives false. The casts matter where char is signed, since 0x8b would otherwise compare
// as a negative number.
bool isGzip(const fs::path& file) {
  std::string bytes = readFile(file);
  return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Checks the installed files first, then runs the game on them. The order counts: the last step
// deletes level 1 from the staged data, so whatever needs that level has to come before it.
TEST(Install, TheGameWithItsDataDesktopEntryIconsAndManualPage) {
  // The game's own files without its data: the two come in separate packages.
  {
    Staged bare({"game"});
    ASSERT_EQ(bare.installStatus, 0) << bare.installLog;
    EXPECT_TRUE(fs::exists(bare.at(TC_GAME_BINDIR "/tumblecrate")));
    EXPECT_FALSE(fs::exists(bare.at(TC_DATA_DIR))) << "the data belongs to the data component";
  }
  Staged stage({"game", "data"});
  ASSERT_EQ(stage.installStatus, 0) << stage.installLog;

  const fs::path game = stage.at(TC_GAME_BINDIR "/tumblecrate");
  const fs::path data = stage.at(TC_DATA_DIR);
  const fs::path share = stage.at(TC_SHARE_DIR);
  ASSERT_TRUE(fs::exists(game)) << stage.installLog;
  // The program must be runnable by users other than the one who installed it.
  EXPECT_NE(fs::status(game).permissions() & fs::perms::others_exec, fs::perms::none);
  for (const char* file : {"Levels/1.json", "Levels/10.json", "Levels/tileset.json", "Levels/tunables.json",
                           "Prefabs/items/bluebox.png", "UI/panel.png"})
    EXPECT_TRUE(fs::exists(data / file)) << file;
  EXPECT_FALSE(fs::exists(data / "Levels/999.json")) << "the test level is not shipped";
  EXPECT_FALSE(fs::exists(data / "art-manifest.txt"));

  std::string desktop = readFile(share / "applications/tumblecrate.desktop");
  // The line breaks on both sides make this match a whole line, so an extra category or a longer
  // value fails too.
  EXPECT_NE(desktop.find("\nCategories=Game;LogicGame;\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nExec=" TC_GAME_BINDIR "/tumblecrate\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=tumblecrate\n"), std::string::npos) << desktop;
  // The picture's real size is compared with the folder it lies in: 48 must be a 48 by 48 image
  // under "48x48". A missing icon reads as {0, 0} and fails here.
  for (int size : {48, 64, 128, 256, 512}) {
    std::string folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(pngSize(share / "icons/hicolor" / folder / "apps/tumblecrate.png"), std::make_pair(size, size)) << folder;
  }
  EXPECT_NE(readFile(share / "icons/hicolor/scalable/apps/tumblecrate.svg").find("<svg"), std::string::npos);
  std::string metainfo = readFile(share / "metainfo/org.tumblecrate.tumblecrate.metainfo.xml");
  EXPECT_NE(metainfo.find("<id>org.tumblecrate.tumblecrate</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">tumblecrate.desktop</launchable>"), std::string::npos);
  // The text stops after the version's closing quote, so further attributes may follow in the same
  // tag.
  EXPECT_NE(metainfo.find("<release version=\"" TC_VERSION "\""), std::string::npos);
  EXPECT_TRUE(isGzip(stage.at(TC_MANDIR "/man6/tumblecrate.6.gz")));
  EXPECT_TRUE(fs::exists(share / "doc/tumblecrate/copyright"));

  // The desktop's own checkers (installed by scripts/install-deps.sh).
  std::string out;
  EXPECT_EQ(
      run({"/usr/bin/desktop-file-validate", (share / "applications/tumblecrate.desktop").string()}, stage.work, &out),
      0)
      << out;
  // The exit status alone is not enough, since the checker may print remarks and still return 0.
  EXPECT_EQ(out, "");
  EXPECT_EQ(run({"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic",
                 (share / "metainfo/org.tumblecrate.tumblecrate.metainfo.xml").string()},
                stage.work, &out),
            0)
      << out;
  EXPECT_NE(out.find("Validation was successful"), std::string::npos) << "appstreamcli did not run: " << out;
  // Not an error, nor a warning, nor a pedantic remark.
  for (const char* tag : {"E: ", "W: ", "I: ", "P: "})
    EXPECT_TRUE(out.rfind(tag, 0) != 0 && out.find(std::string("\n") + tag) == std::string::npos) << out;
  EXPECT_TRUE(fs::exists(data / "Icon/tumblecrate.png")) << "the window's icon";

  EXPECT_EQ(run({game.string(), "--version"}, stage.work, &out), 0);
  // The whole output is compared, with standard error in it, so a stray log line would fail this
  // as well.
  EXPECT_EQ(out, "tumblecrate " TC_VERSION "\n");

  // A broken level in the working folder must not be read.
  fs::create_directories(fs::path(stage.work) / "Levels");
  // The temporary stream is destroyed at the end of this statement, which writes and closes the
  // file before the game starts.
  std::ofstream(fs::path(stage.work) / "Levels/1.json") << "{ not a level";
  const std::string saves = stage.work + "/saves";
  // The fixed seed keeps the bot's game repeatable, and the frame count bounds how long it can
  // run. The saves go below the working folder, so they vanish with it.
  ASSERT_EQ(run({game.string(), "-v", "--headless", "--level", "1", "--bot", "best", "--frames", "6000", "--seed", "3",
                 "--data-dir", saves},
                stage.work, &out),
            0)
      << out;
  // The path is compared as text, so it is first brought to its normal form.
  EXPECT_NE(out.find("Data: " + data.lexically_normal().string()), std::string::npos) << out;
  EXPECT_EQ(out.find(TC_SOURCE_DIR), std::string::npos) << "read the source tree:\n" << out;
  EXPECT_EQ(out.find(TC_BUILD_DIR), std::string::npos) << "read the build tree:\n" << out;
  std::string saved = readFile(fs::path(saves) / "items.dat");
  // A win leaves a record for level 1 and opens level 2. The JSON lies inside a binary envelope,
  // so the text is searched and not parsed.
  EXPECT_NE(saved.find("\"level_number\":1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"opened_level\":2"), std::string::npos) << saved;

  // Without its installed level the game says so rather than finding one elsewhere.
  fs::remove(data / "Levels/1.json");
  EXPECT_EQ(run({game.string(), "--headless", "--level", "1", "--frames", "5", "--data-dir", saves}, stage.work, &out),
            1)
      << out;
  EXPECT_NE(out.find("level 1 can not be played"), std::string::npos) << out;
}

// "name = value" lines of the installed file, with some values replaced.
std::string withSettings(const std::string& conf, const std::vector<std::pair<std::string, std::string>>& settings) {
  // Copies the file line by line and replaces a setting whether it is active or commented out:
  // with {"post-limit", "0"}, a line starting "#post-limit =" becomes "post-limit = 0".
  std::istringstream in(conf);
  std::string line;
  std::string out;
  std::vector<bool> used(settings.size(), false);
  while (std::getline(in, line)) {
    for (size_t k = 0; k < settings.size(); ++k) {
      // Only the start of the line counts, and the " =" after the name keeps "db" from matching a
      // longer name that begins with it.
      if (line.rfind(settings[k].first + " =", 0) == 0 || line.rfind("#" + settings[k].first + " =", 0) == 0) {
        line = settings[k].first + " = " + settings[k].second;
        used[k] = true;
      }
    }
    out += line + "\n";
  }
  // A setting that matched no line would silently keep its installed value, so it fails the test.
  for (size_t k = 0; k < settings.size(); ++k) EXPECT_TRUE(used[k]) << settings[k].first << " is not in the file";
  return out;
}

TEST(Install, TheServerStartsFromItsConfigurationFileAndShowsMetrics) {
  Staged stage({"server"});
  ASSERT_EQ(stage.installStatus, 0) << stage.installLog;

  const fs::path server = stage.at(TC_SERVER_BINDIR "/tumblecrate-server");
  ASSERT_TRUE(fs::exists(server)) << stage.installLog;
  EXPECT_TRUE(isGzip(stage.at(TC_MANDIR "/man8/tumblecrate-server.8.gz")));
  std::string unit = readFile(stage.at(TC_SYSTEMD_UNIT_DIR "/tumblecrate-server.service"));
  const bool user = std::string(TC_INSTALL_AS) == "user";
  // A system install runs it as a system service; a user install as the user's own.
  const std::string exec =
      user ? "\nExecStart=\"" TC_SERVER_BINDIR "/tumblecrate-server\" --config \"" TC_SERVER_CONFIG_FILE "\"\n"
           : "\nExecStart=" TC_SERVER_BINDIR "/tumblecrate-server --config " TC_SERVER_CONFIG_FILE "\n";
  EXPECT_NE(unit.find(exec), std::string::npos) << unit;
  const std::vector<std::string> lines =
      user ? std::vector<std::string>{"WorkingDirectory=" TC_SERVER_STATE_DIR, "NoNewPrivileges=yes",
                                      "WantedBy=default.target"}
           : std::vector<std::string>{"DynamicUser=yes",
                                      "StateDirectory=tumblecrate",
                                      "ProtectSystem=strict",
                                      "NoNewPrivileges=yes",
                                      "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX",
                                      "WantedBy=multi-user.target"};
  for (const std::string& line : lines) EXPECT_NE(unit.find("\n" + line + "\n"), std::string::npos) << line;
  if (user) {
    // systemd creates a StateDirectory itself, but a WorkingDirectory has to exist before the
    // service starts, so a user install must bring the folder along.
    EXPECT_TRUE(fs::is_directory(stage.at(TC_SERVER_STATE_DIR))) << "the store's folder";
  }

  // The installed settings, pointed at a folder of the test's and a free port.
  const std::string installedConf = readFile(stage.at(TC_SERVER_CONFIG_FILE));
  EXPECT_NE(installedConf.find("\ndb = " TC_SERVER_STATE_DIR "/tumblecrate.db\n"), std::string::npos) << installedConf;
  const std::string db = stage.work + "/board.db";
  const std::string conf = stage.work + "/server.conf";
  // Port 0 lets the system choose a free port. The base moves the game's endpoints below /lb/,
  // while /healthz and /metrics are still asked for at the root.
  std::ofstream(conf) << withSettings(installedConf,
                                      {{"listen", "127.0.0.1:0"}, {"db", db}, {"post-limit", "0"}, {"base", "/lb/"}});

  ChildProcess child({server.string(), "--config", conf}, {.cwd = stage.work});
  // Blocks until the server reports its address, so the requests below need no delay or retry.
  std::string first = child.readLine();
  ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
  const auto port = static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
  EXPECT_TRUE(fs::exists(db)) << "the store named in the file";

  auto health = get(port, "/healthz");
  EXPECT_EQ(health.status, 200u);
  EXPECT_EQ(health.body, "ok\n");
  EXPECT_EQ(post(port, "/lb/PostData.php", formBody(totalForm("11", "Ann", 900))).body, "Done:900:1");
  Fields forged = totalForm("11", "Ann", 5000);
  for (auto& [key, v] : forged)
    if (key == "k") v = "1";
  EXPECT_EQ(post(port, "/lb/PostData.php", formBody(forged)).status, 400u);

  auto metrics = get(port, "/metrics");
  ASSERT_EQ(metrics.status, 200u);
  const std::string buildInfo = std::string("tumblecrate_build_info{version=\"") + TC_VERSION + "\"} 1\n";
  // The counts are exact and depend on the requests above: one accepted post, one refused post and
  // one health check. Another request added before this point may change them. The closing line
  // break keeps a value of 1 from matching 10.
  for (const std::string& series : std::vector<std::string>{
           "tumblecrate_http_requests_total{endpoint=\"PostData.php\",status=\"200\"} 1\n",
           "tumblecrate_http_requests_total{endpoint=\"PostData.php\",status=\"400\"} 1\n",
           "tumblecrate_http_requests_total{endpoint=\"healthz\",status=\"200\"} 1\n",
           "tumblecrate_posts_refused_total{reason=\"bad_score\"} 1\n", "tumblecrate_players 1\n", buildInfo})
    EXPECT_NE(metrics.body.find(series), std::string::npos) << series << metrics.body;

  // systemd stops a service with this signal by default, so the server has to end on it with
  // status 0.
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace tc::server::test
