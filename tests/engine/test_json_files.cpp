// Bounded reading of outside input: JSON nesting, and files named from outside.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/settings.h"

namespace fs = std::filesystem;

namespace {
// Puts the inner text inside balanced brackets: nest(2, "1") gives [[1]].
std::string nest(int depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Only builds the path and creates nothing. The process id keeps test runs that share the temp
// directory apart.
fs::path tempFile(const std::string& name) {
  return fs::temp_directory_path() / ("tc-json-" + std::to_string(::getpid()) + "-" + name);
}
}  // namespace

TEST(Json, NestingIsMeasuredOutsideStringsOnly) {
  struct Case {
    std::string text;
    int maxDepth;
    bool within;
  };
  // The literals are escaped twice, for C++ and for JSON. The escaped backslash case reads
  // ["\\",[[1]]] as JSON: the string closes after the pair, so the brackets behind it count and
  // reach depth 3, over the limit of 2.
  const Case cases[] = {
      {"{}", 1, true},
      {"[{}]", 1, false},
      {"[{\"a\":[1]}]", 3, true},
      {"[{\"a\":[1]}]", 2, false},
      {"[\"[[[[[[\"]", 1, true},       // brackets in a string
      {"[\"\\\"[[[[\"]", 1, true},     // an escaped quote does not end the string
      {"[\"\\\\\",[[1]]]", 2, false},  // an escaped backslash does
      {"]]]]][", 1, true},             // unbalanced text is the parser's to refuse
      {nest(256), 256, true},
      {nest(257), 256, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(tc::textExcerpt(c.text));
    EXPECT_EQ(tc::jsonDepthWithin(c.text, c.maxDepth), c.within);
  }
}

TEST(Json, ParseRefusesDeepNestingAndSaysWhy) {
  std::string why;
  // The text is well formed, so depth is the only ground for refusing it.
  EXPECT_TRUE(tc::parseJson(nest(200000), &why).is_discarded());
  EXPECT_EQ(why, "nested deeper than 256 levels");
  EXPECT_TRUE(tc::parseJson<nlohmann::ordered_json>("{\"a\":", &why).is_discarded());
  EXPECT_EQ(why, "not valid JSON");
  auto ok = tc::parseJson<nlohmann::ordered_json>("{\"b\":1,\"a\":[2]}");
  ASSERT_FALSE(ok.is_discarded());
  // The ordered type keeps "b" before "a" as written; plain nlohmann::json would sort the keys.
  EXPECT_EQ(ok.dump(), "{\"b\":1,\"a\":[2]}");
  // The limit counts the opening quote too: one quote and nine x make ten characters, then the
  // dots.
  EXPECT_EQ(tc::jsonExcerpt(nlohmann::json(std::string(500, 'x')), 10), "\"xxxxxxxxx...");
}

TEST(Settings, DeeplyNestedFileIsKeptAsideAndDefaultsUsed) {
  fs::path f = tempFile("settings.json");
  // The stream is a temporary, so the file is flushed and closed before Settings opens it.
  std::ofstream(f) << "{\"ints\":{\"Coins\":" << nest(100000, "1") << "}}";
  tc::LogCapture cap;
  {
    tc::Settings s(f);
    // The file does hold a value under Coins, so getting the fallback 5 shows that none of it was
    // taken.
    EXPECT_EQ(s.getInt("Coins", 5), 5);
  }
  EXPECT_TRUE(cap.contains("nested deeper than 256 levels"));
  fs::path aside = f;
  // Appends to the whole name, giving "settings.json.broken-1" at the end, where replace_extension
  // would drop ".json".
  aside += ".broken-1";
  EXPECT_TRUE(fs::exists(aside));
  fs::remove(aside);
  fs::remove(f);
}

TEST(Files, ReadRegularFileRefusesDevicesDirectoriesAndLargeFiles) {
  fs::path f = tempFile("small.txt");
  std::ofstream(f) << "hello";
  std::string why;
  // "hello" is exactly 5 bytes, so the limit is inclusive; the cases below allow 4.
  EXPECT_EQ(tc::readRegularFile(f, 5, &why), std::string("hello"));
  // /dev/zero never reaches an end, so it has to be refused by its kind and not by reading until
  // the limit.
  const std::pair<fs::path, const char*> cases[] = {
      {f, "larger than 4 bytes"},
      {"/dev/zero", "not a regular file"},
      {"/dev/urandom", "not a regular file"},
      {fs::temp_directory_path(), "not a regular file"},
      {tempFile("missing"), "can not read the file"},
  };
  for (auto& [path, problem] : cases) {
    SCOPED_TRACE(path.string());
    // Clears the last reason, so a call that sets none can not pass on an old one.
    why.clear();
    EXPECT_FALSE(tc::readRegularFile(path, 4, &why));
    EXPECT_EQ(why, problem);
  }
  fs::remove(f);
}

TEST(Files, AnAtomicWriteRemovesTheTemporariesOfCrashedSavesOnly) {
  fs::path dir = tempFile("saves");
  fs::create_directories(dir);
  // Gets the id of a process that has ended. The child leaves through _exit, which skips the exit
  // handlers and stream buffers copied from the test, and waitpid then reaps it, since a zombie
  // still counts as an existing process.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  // The parent process serves as a writer that is alive but is not this one.
  const std::string deadPid = std::to_string(dead), live = std::to_string(::getppid()),
                    ours = std::to_string(::getpid());
  // Each name is paired with whether it must survive the write.
  const std::pair<std::string, bool> files[] = {
      {"items.dat.tmp" + deadPid + "-3", false},  // a crashed save of this file
      {"items.dat.tmp" + deadPid + "-12", false},
      {"items.dat.tmp" + live + "-1", true},         // its writer still runs
      {"items.dat.tmp" + ours + "-99", true},        // ours, perhaps another thread's
      {"items.dat.tmp" + deadPid + "-1.bak", true},  // not our pattern
      {"items.dat.tmpx-1", true},
      {"items.dat.broken-1", true},
      {"other.dat.tmp" + deadPid + "-1", true},  // another file's
  };
  for (auto& [name, kept] : files) std::ofstream(dir / name) << "partial";
  ASSERT_TRUE(tc::writeFileAtomic(dir / "items.dat", "whole"));
  EXPECT_EQ(tc::readFile(dir / "items.dat"), std::string("whole"));
  for (auto& [name, kept] : files) EXPECT_EQ(fs::exists(dir / name), kept) << name;
  fs::remove_all(dir);
}
