/*
 * Checks that a player's progress survives on disk: what a first start and each save write, and
 * what the next start makes of a whole, damaged, half-written or immovable file. Most tests put a
 * GameRun on a temporary folder, where CoreData loads items.dat as soon as it is added; a second
 * GameRun on the same folder plays the next start. Expected bytes come from helpers that build the
 * envelope and JSON by hand, so a mistake shared by the game's reader and writer can not hide.
 * CoreData::instance is shared by the whole process and must follow the engine that owns it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core_data.h"
#include "string_envelope.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/log.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Compared as text, so the key order and the absence of spaces count as much as the values.
const char* kNewPlayerJson =
    R"({"player_coin":0,"opened_level":1,"single_breaker":0,"row_breaker":0,"column_breaker":0,)"
    R"("rainbow_breaker":0,"oven_breaker":0,"begin_five_moves":0,"begin_rainbow":0,"begin_bomb_breaker":0,)"
    R"("level_statistics":[]})";

std::string fixture(const std::string& name) {
  // A missing fixture is recorded as a failure, but the test goes on with an empty string.
  auto bytes = tc::readFile(fs::path(TC_PLAYER_DATA_FIXTURES) / name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or("");
}

// The envelope laid out by hand for lengths below 16384, independent of the game's writer.
std::string envelope(const std::string& json) {
  // The length is given because the literal holds zero bytes; without it the string would end at
  // the first one and be empty.
  std::string out("\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00", 17);
  // With these five bytes the part before the length is always 22 bytes, which the damage cases
  // below rely on when they cut at 22.
  out += std::string("\x06\x01\x00\x00\x00", 5);
  size_t n = json.size();
  if (n < 128) {
    out += static_cast<char>(n);
  } else {
    // The length is written seven bits at a time, lowest first, and the high bit says that another
    // byte follows. For 300 that is 0xAC (44 with the high bit) and then 2; two bytes hold 14
    // bits, hence the limit of 16384.
    out += static_cast<char>((n & 0x7F) | 0x80);
    out += static_cast<char>(n >> 7);
  }
  return out + json + "\x0B";
}

// The coin value is raw JSON text, so a case can put anything there.
std::string json(const std::string& coin, int opened, const std::string& stats = "[]") {
  // The other counters get the distinct values 1 to 8, so two keys mixed up by the reader or
  // writer would show.
  return R"({"player_coin":)" + coin + R"(,"opened_level":)" + std::to_string(opened) +
         R"(,"single_breaker":1,"row_breaker":2,"column_breaker":3,"rainbow_breaker":4,"oven_breaker":5,)"
         R"("begin_five_moves":6,"begin_rainbow":7,"begin_bomb_breaker":8,"level_statistics":)" +
         stats + "}";
}
// Chosen for a plain integer coin; a quoted argument goes to the raw text form above.
std::string json(int coin, int opened, const std::string& stats = "[]") {
  return json(std::to_string(coin), opened, stats);
}

// A run of the game on one data directory: an engine and the CoreData object of its first scene.
struct GameRun {
  std::unique_ptr<tc::Engine> engine;
  // Owned by the engine, so it is valid only as long as the engine lives.
  CoreData* data = nullptr;
  // The file is read, or created, while the component is being added and before any frame runs. A
  // test that needs a certain items.dat must therefore write it first.
  explicit GameRun(const fs::path& dir) {
    tc::EngineConfig cfg;
    cfg.dataDir = dir;
    engine = std::make_unique<tc::Engine>(std::move(cfg));
    data = engine->createObject("CoreData")->addComponent<CoreData>();
  }
  fs::path file() const { return engine->dataDir() / "items.dat"; }
};

// Replaces any earlier content. The stream closes on return, so the bytes are on disk before a
// GameRun opens the file.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

}  // namespace

TEST(CoreData, FirstStartWritesTheNewPlayerFileByteForByte) {
  TempDir dir;
  GameRun run(dir.path);
  auto bytes = tc::readFile(run.file());
  ASSERT_TRUE(bytes);
  const std::string golden = fixture("new_player_items.dat");
  // The sum is 22 bytes before the length, 2 length bytes, 209 bytes of JSON and 1 end byte.
  ASSERT_EQ(golden.size(), 234u);
  EXPECT_EQ(*bytes, golden);
  EXPECT_EQ(progression::unwrapString(golden), kNewPlayerJson);
  EXPECT_EQ(run.data->GetPlayerCoin(), 0);
  EXPECT_EQ(run.data->GetOpendedLevel(), 1);
  EXPECT_EQ(CoreData::instance.get(), run.data);
}

TEST(CoreData, EverySaveWritesThroughAndReadsBackInTheNextRun) {
  TempDir dir;
  {
    GameRun run(dir.path);
    CoreData& d = *run.data;
    d.SavePlayerCoin(1250);
    d.SaveOpendedLevel(12);
    d.SaveSingleBreaker(1);
    d.SaveRowBreaker(2);
    d.SaveColumnBreaker(3);
    d.SaveRainbowBreaker(4);
    d.SaveOvenBreaker(5);
    d.SaveBeginFiveMoves(6);
    d.SaveBeginRainbow(7);
    d.SaveBeginBombBreaker(8);
    // Level 3 is saved before level 1 to show that the list keeps the order of saving and is not
    // sorted by number.
    d.SaveLevelStatistics(3, 4200, 2);
    d.SaveLevelStatistics(1, 900, 1);
    // Written through at once: the file already holds everything, in the file's key order.
    const std::string expected = json(1250, 12,
                                      R"([{"level_number":3,"level_score":4200,"level_star":2},)"
                                      R"({"level_number":1,"level_score":900,"level_star":1}])");
    // The first engine is still running here, so a write put off until shutdown would fail.
    EXPECT_EQ(tc::readFile(run.file()), envelope(expected));
  }
  GameRun next(dir.path);
  CoreData& d = *next.data;
  EXPECT_EQ(d.GetPlayerCoin(), 1250);
  EXPECT_EQ(d.GetOpendedLevel(), 12);
  EXPECT_EQ(d.GetSingleBreaker(), 1);
  EXPECT_EQ(d.GetRowBreaker(), 2);
  EXPECT_EQ(d.GetColumnBreaker(), 3);
  EXPECT_EQ(d.GetRainbowBreaker(), 4);
  EXPECT_EQ(d.GetOvenBreaker(), 5);
  EXPECT_EQ(d.GetBeginFiveMoves(), 6);
  EXPECT_EQ(d.GetBeginRainbow(), 7);
  EXPECT_EQ(d.GetBeginBombBreaker(), 8);
  EXPECT_EQ(d.levelStatistics, (std::vector<LevelStatistic>{{3, 4200, 2}, {1, 900, 1}}));
  // No file set aside means that the second start accepted the first one's file as whole.
  EXPECT_FALSE(fs::exists(dir.path / "items.dat.broken-1"));
}

TEST(CoreData, LevelResultsOnlyRiseAndNewLevelsAppendAtTheEnd) {
  TempDir dir;
  GameRun run(dir.path);
  CoreData& d = *run.data;
  d.SaveLevelStatistics(5, 100, 3);
  d.SaveLevelStatistics(2, 5000, 2);
  d.SaveLevelStatistics(2, 7000, 1);  // more points, fewer stars: each best is kept
  // Lower in both values, so nothing changes. Level 2 goes from 5000 points and 2 stars to 7000
  // and 2, and stays there.
  d.SaveLevelStatistics(2, 10, 0);
  d.SaveLevelStatistics(4, 300, 0);  // a win below the first star
  EXPECT_EQ(d.levelStatistics, (std::vector<LevelStatistic>{{5, 100, 3}, {2, 7000, 2}, {4, 300, 0}}));
  EXPECT_EQ(d.GetLevelScore(2), 7000);
  EXPECT_EQ(d.GetLevelStar(2), 2);
  // Level 4 has a record with no stars and level 9 has no record; both give 0, so this getter can
  // not tell them apart.
  EXPECT_EQ(d.GetLevelStar(4), 0);
  EXPECT_EQ(d.GetLevelStar(9), 0);
  EXPECT_EQ(d.GetLevelScore(9), 0);
  GameRun next(dir.path);  // the file holds the same list in the same order
  EXPECT_EQ(next.data->levelStatistics, d.levelStatistics);
}

TEST(CoreData, OpenedLevelZeroReadsAndSavesAsOne) {
  TempDir dir;
  writeBytes(dir.path / "items.dat", envelope(json(10, 0)));
  GameRun run(dir.path);
  EXPECT_EQ(run.data->GetOpendedLevel(), 1);
  EXPECT_FALSE(fs::exists(dir.path / "items.dat.broken-1")) << "a 0 is a readable value, not damage";
  run.data->SaveOpendedLevel(0);
  // Asking for 0 stores 1, and the other values come back unchanged.
  EXPECT_EQ(tc::readFile(run.file()), envelope(json(10, 1)));
}

TEST(CoreData, InterruptedSaveLeavesThePreviousFileWhole) {
  TempDir dir;
  GameRun run(dir.path);
  run.data->SavePlayerCoin(40);
  const auto before = tc::readFile(run.file());
  ASSERT_TRUE(before);
  // The cuts run from nothing written to the old file's full size. The old file has 235 bytes and
  // the new one at least 236, since 999 has one digit more than 40, so even the largest cut falls
  // short of a complete file.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{17}, size_t{100}, before->size() - 1, before->size()}) {
    tc::LogCapture log;
    tc::setAtomicWriteCrashAfter(cut);
    run.data->SavePlayerCoin(999);
    run.data->SaveLevelStatistics(1, 5, 1);
    // The setting is global and not tied to this engine, so it must be cleared or later saves
    // would be cut as well.
    tc::setAtomicWriteCrashAfter(std::nullopt);
    EXPECT_EQ(tc::readFile(run.file()), before) << "crash after " << cut << " bytes";
  }
  GameRun next(dir.path);
  // The first run holds 999 in memory by now, so 40 can only come from the file.
  EXPECT_EQ(next.data->GetPlayerCoin(), 40);
  EXPECT_TRUE(next.data->levelStatistics.empty());
  EXPECT_FALSE(fs::exists(dir.path / "items.dat.broken-1"));
}

namespace {
// A file's bytes and the values the game must go on with. rowBreaker tells the two kinds of damage
// apart: it is 0 when the whole file was given up, and 2, the value json() writes, when only some
// other entry was bad.
struct DamageCase {
  const char* name;
  std::string bytes;
  int coin, opened, rowBreaker;
  std::vector<LevelStatistic> stats;
};
}  // namespace

TEST(CoreData, DamagedFileIsKeptAsideAndTheGameGoesOnWithWhatCouldBeRead) {
  const std::string good = envelope(json(50, 7));
  std::string noEnd = good.substr(0, good.size() - 1);
  std::string wrongVersion = good;
  // Byte 9 is the 1 that follows the four 0xff bytes.
  wrongVersion[9] = 2;
  // The first 22 bytes are kept and the length is replaced: four groups of seven set bits and then
  // 0x0f make 4294967295, past the largest signed 32-bit value, 2147483647.
  std::string hugeLength = good.substr(0, 22) + std::string("\xff\xff\xff\xff\x0f", 5);
  // Leaves out row_breaker, among others, so that counter falls to 0 while the coins and the
  // opened level are kept.
  std::string json1 = R"({"player_coin":50,"opened_level":7,"column_breaker":3,"level_statistics":[]})";
  // A value that can not be read falls to 0 alone: 3000000000 is above 2147483647, and -2147483649
  // is one below the smallest 32-bit value. In the level list only the bad records go: level 2 has
  // a text score and level 3 has none, so levels 1 and 4 remain, in order.
  const std::vector<DamageCase> cases = {
      // The envelope is broken: nothing can be trusted, a new player's values.
      {"empty file", "", 0, 1, 0, {}},
      {"not an envelope", "player_coin=50", 0, 1, 0, {}},
      {"wrong format version", wrongVersion, 0, 1, 0, {}},
      {"cut in the string", good.substr(0, 60), 0, 1, 0, {}},
      {"no message end", noEnd, 0, 1, 0, {}},
      {"bytes after the end", good + "x", 0, 1, 0, {}},
      {"length beyond 31 bits", hugeLength, 0, 1, 0, {}},
      {"length of six bytes", good.substr(0, 22) + std::string(6, '\x80') + "\x01", 0, 1, 0, {}},
      {"bad JSON", envelope(R"({"player_coin":50,)"), 0, 1, 0, {}},
      {"JSON but not an object", envelope("[50,7]"), 0, 1, 0, {}},
      // The JSON reads: every value that is there and an integer is kept.
      {"missing keys", envelope(json1), 50, 7, 0, {}},
      {"text that is no number", envelope(json("\"a\"", 7)), 0, 7, 2, {}},
      {"a fraction", envelope(json("1.5", 7)), 0, 7, 2, {}},
      {"past 32 bits", envelope(json("3000000000", 7)), 0, 7, 2, {}},
      {"true is not 1", envelope(json("true", 7)), 0, 7, 2, {}},
      {"null", envelope(json("null", 7)), 0, 7, 2, {}},
      {"a list", envelope(json("[50]", 7)), 0, 7, 2, {}},
      {"an object", envelope(json(R"({"coins":50})", 7)), 0, 7, 2, {}},
      {"below 32 bits", envelope(json("-2147483649", 7)), 0, 7, 2, {}},
      {"level list not a list", envelope(json(50, 7, "{}")), 50, 7, 2, {}},
      {"one unreadable record",
       envelope(json(
           50, 7,
           R"([{"level_number":1,"level_score":10,"level_star":1},{"level_number":2,"level_score":"x","level_star":1},)"
           R"({"level_number":3,"level_star":2},{"level_number":4,"level_score":40,"level_star":3}])")),
       50,
       7,
       2,
       {{1, 10, 1}, {4, 40, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeBytes(dir.path / "items.dat", c.bytes);
    // Must stand before the GameRun, because the damage is found and logged while that is being
    // built.
    tc::LogCapture log;
    GameRun run(dir.path);
    EXPECT_EQ(run.data->GetPlayerCoin(), c.coin);
    EXPECT_EQ(run.data->GetOpendedLevel(), c.opened);
    EXPECT_EQ(run.data->GetRowBreaker(), c.rowBreaker);
    EXPECT_EQ(run.data->levelStatistics, c.stats);
    // The damaged bytes are kept under a new name, untouched, and the log says where.
    EXPECT_EQ(tc::readFile(dir.path / "items.dat.broken-1"), c.bytes);
    EXPECT_TRUE(log.contains("is damaged")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_TRUE(log.contains("items.dat.broken-1"));
    // The data file holds the values the game goes on with, so the next run reads them.
    EXPECT_EQ(tc::readFile(run.file()), progression::wrapString(run.data->DataText()));
    // Shows that the repaired file is a normal one again: a save goes through, the next start
    // reads it, and no second copy is set aside.
    run.data->SavePlayerCoin(c.coin + 5);
    GameRun next(dir.path);
    EXPECT_EQ(next.data->GetPlayerCoin(), c.coin + 5);
    EXPECT_FALSE(fs::exists(dir.path / "items.dat.broken-2"));
  }
}

TEST(CoreData, ADamagedFileThatCanNotBeMovedAsideIsNeverOverwritten) {
  TempDir dir;
  const std::string damaged = envelope(R"({"player_coin":9000,)");
  writeBytes(dir.path / "items.dat", damaged);
  // Takes the names from broken-1 to broken-999, so the game finds no free one. This relies on it
  // not trying numbers above 999.
  for (int n = 1; n < 1000; ++n) writeBytes(dir.path / ("items.dat.broken-" + std::to_string(n)), "");
  tc::LogCapture log;
  GameRun run(dir.path);
  EXPECT_TRUE(log.contains("can not be moved aside"));
  EXPECT_EQ(run.data->GetOpendedLevel(), 1);
  run.data->SavePlayerCoin(5);  // play goes on in memory
  EXPECT_EQ(run.data->GetPlayerCoin(), 5);
  // The damaged bytes are the only copy of that progress, so neither the start nor the save may
  // replace them.
  EXPECT_EQ(tc::readFile(run.file()), damaged);
}

TEST(CoreData, ValuesReadAsDecimalText) {
  // Each value is read as text, so a quoted number is as good as a number.
  TempDir dir;
  // The coin value is a JSON string with a leading space, and it still reads as 120. Text without
  // a number, such as "a" in the damage cases, counts as damage instead.
  writeBytes(dir.path / "items.dat", envelope(json(R"(" 120")", 3)));
  tc::LogCapture log;
  GameRun run(dir.path);
  EXPECT_EQ(run.data->GetPlayerCoin(), 120);
  EXPECT_EQ(run.data->GetOpendedLevel(), 3);
  EXPECT_FALSE(log.contains("is damaged"));
  EXPECT_FALSE(fs::exists(dir.path / "items.dat.broken-1"));
}

TEST(CoreData, ASecondCopyRemovesItselfAndTheFirstStaysTheInstance) {
  TempDir dir;
  GameRun run(dir.path);
  run.data->SavePlayerCoin(77);
  auto* second = run.engine->createObject("CoreData")->addComponent<CoreData>();
  EXPECT_TRUE(second->inert());
  EXPECT_EQ(CoreData::instance.get(), run.data);
  // The second copy is inert at once, but the check for a single remaining object is made only
  // after a frame has run.
  run.engine->frame(1.0f / 60);
  EXPECT_EQ(run.engine->findObjectsOfType<CoreData>().size(), 1u);
  EXPECT_EQ(CoreData::instance->GetPlayerCoin(), 77);
  // Destroys the engine with its objects, so run.data must not be used after this.
  run.engine.reset();
  EXPECT_FALSE(CoreData::instance) << "the instance must not outlive its engine";
}

TEST(CoreData, WithoutADataDirectoryNothingIsWritten) {
  tc::Engine engine;
  auto* d = engine.createObject("CoreData")->addComponent<CoreData>();
  d->SavePlayerCoin(5);
  EXPECT_EQ(d->GetPlayerCoin(), 5);
  EXPECT_TRUE(d->DataPath().empty());
}

// The game's last level bounds the opened level: a save past it comes back to it, a save that
// finished the old last level opens the first new one when more arrive, anything else stays.
TEST(CoreData, TheOpenedLevelNeverPassesTheGamesLastLevel) {
  struct Case {
    const char* name;
    int opened;
    std::vector<int> won;
    // 0 stands for a last level that is not known, and then nothing is bounded.
    int last;
    int expect;
  };
  const Case cases[] = {
      {"a level that does not exist, opened", 11, {1, 2, 10}, 10, 10},
      {"on the last level, won", 10, {9, 10}, 10, 10},
      {"the old last level won, ten more levels arrived", 10, {9, 10}, 20, 11},
      {"playing on, the current level not yet won", 7, {5, 6}, 20, 7},
      {"the last level not known", 11, {10}, 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      // This run makes the old save. It never sets a last level, so an opened level of 11 is
      // stored as given.
      GameRun run(dir.path);
      for (int level : c.won) run.data->SaveLevelStatistics(level, 100, 1);
      run.data->SaveOpendedLevel(c.opened);
    }
    GameRun run(dir.path);
    // With a last level of 10 an opened 11 comes back to 10. With 20, an opened 10 that was
    // already won moves on to 11, while an opened 7 without a result stays.
    run.data->SetLastLevel(c.last);
    EXPECT_EQ(run.data->GetOpendedLevel(), c.expect);
    // What is kept on disk agrees, and a later opening is bounded too.
    const auto text = progression::unwrapString(tc::readFile(run.file()).value_or(""));
    ASSERT_TRUE(text);
    // The comma ends the number; without it a search for 1 would also match 10 or 11.
    EXPECT_NE(text->find("\"opened_level\":" + std::to_string(c.expect) + ","), std::string::npos) << *text;
    run.data->SaveOpendedLevel(c.expect + 1);
    // With 10 as the last level, asking for 11 leaves 10; with 20, asking for 12 gives 12; with 0,
    // the request stands as it is.
    EXPECT_EQ(run.data->GetOpendedLevel(), c.last > 0 ? std::min(c.expect + 1, c.last) : c.expect + 1);
  }
}
