#pragma once
// The player's coins, opened level, booster counts and best results per level, kept in the
// data file "items.dat" in the player's data directory. Every change is written through at
// once; a save replaces the file atomically, and a file that cannot be read whole is kept
// aside (never overwritten) while the game goes on with what could be read.
#include <filesystem>
#include <string>
#include <vector>

#include "tc/change.h"
#include "tc/object.h"

struct LevelStatistic {
  int level_number = 0;
  int level_score = 0;
  int level_star = 0;
  bool operator==(const LevelStatistic&) const = default;
};

class CoreData : public tc::Component, public tc::SavedStore {
 public:
  static tc::Ref<CoreData> instance;
  ~CoreData() override;

  int playerCoin = 0;
  int openedLevel = 1;
  int singleBreaker = 0;
  int rowBreaker = 0;
  int columnBreaker = 0;
  int rainbowBreaker = 0;
  int ovenBreaker = 0;
  int beginFiveMoves = 0;
  int beginRainbow = 0;
  int beginBombBreaker = 0;
  std::vector<LevelStatistic> levelStatistics;  // in the order of first win

  void awake() override;
  void onDestroy() override;
  // A save that failed (a full disk) is tried again when the game is put away or closed, and
  // by every later save, which writes the whole file.
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

  int GetPlayerCoin() const { return playerCoin; }
  void SavePlayerCoin(int coin);
  int GetOpendedLevel() const { return openedLevel; }
  void SaveOpendedLevel(int level);
  int GetSingleBreaker() const { return singleBreaker; }
  void SaveSingleBreaker(int number);
  int GetRowBreaker() const { return rowBreaker; }
  void SaveRowBreaker(int number);
  int GetColumnBreaker() const { return columnBreaker; }
  void SaveColumnBreaker(int number);
  int GetRainbowBreaker() const { return rainbowBreaker; }
  void SaveRainbowBreaker(int number);
  int GetOvenBreaker() const { return ovenBreaker; }
  void SaveOvenBreaker(int number);
  int GetBeginFiveMoves() const { return beginFiveMoves; }
  void SaveBeginFiveMoves(int number);
  int GetBeginRainbow() const { return beginRainbow; }
  void SaveBeginRainbow(int number);
  int GetBeginBombBreaker() const { return beginBombBreaker; }
  void SaveBeginBombBreaker(int number);

  // 0 when the level has no record.
  int GetLevelScore(int level) const;
  int GetLevelStar(int level) const;
  // Records a win: raises the level's best score and stars, or appends its first record.
  void SaveLevelStatistics(int level, int score, int star);

  // The last level the game has (0: not known). Opening a level never goes past it; a save that
  // already opened a missing level is brought back to the last one, and one whose last level was
  // won when more levels arrive opens the first new one. Saves when that changed the value.
  void SetLastLevel(int level);
  int LastLevel() const { return lastLevel_; }

  // The data file's JSON text for the current values (compact, keys in file order).
  std::string DataText() const;
  // Empty when the engine has no data directory (nothing is kept on disk then).
  std::filesystem::path DataPath() const;
  // True for a later copy, which removes itself and never touches the file.
  bool inert() const { return inert_; }

  // Reads the file again (start-up does this once).
  void Load();
  // Writes the whole file; false when the write failed (the previous file is left whole, the
  // values stay in memory and go with the next save). Inside an open tc::Change the write waits
  // for the change's end, with the other stores it changes.
  bool Save();
  tc::FileContent currentContent() const override;
  void contentWritten(bool ok) override { unsaved_ = !ok; }
  // The latest save failed and no save since has succeeded.
  bool unsaved() const { return unsaved_; }

 private:
  void resetToDefaults();
  LevelStatistic* findRecord(int level);
  const LevelStatistic* findRecord(int level) const;
  bool inert_ = false;
  int lastLevel_ = 0;
  // Set when a damaged file could not be moved aside: it is then never overwritten.
  bool saveBlocked_ = false;
  bool unsaved_ = false;
};
