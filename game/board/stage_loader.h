#pragma once
// The level being played, read from its level file, and the weighted colour draws of the level.
// One instance lives for the whole run; a copy placed in a later scene removes itself.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board_types.h"
#include "tc/object.h"
#include "tc/random.h"

// Everything a level file fills in; kept apart so a load can be built whole before it replaces
// the loaded level.
struct StageLevel {
  int Stage = 0;
  int column = 0;
  int row = 0;
  int moves = 0;
  std::vector<TILE_TYPE> tileLayerData;
  std::vector<WAFFLE_TYPE> breakableLayerData;
  std::vector<ITEM_TYPE> itemLayerData;
  std::vector<LOCK_TYPE> lockLayerData;
  std::map<std::string, std::string> names;  // tile id text -> tile name, shared by every level
  std::vector<ITEM_TYPE> usingItems;
  std::vector<int> usingColors;
  std::vector<int> itemWeight;
  std::vector<ITEM_TYPE> rocketToys;
  std::vector<int> rockettoysWeight;
  std::vector<int> rocketToysMarkers;
  int maxRockettoys = 0;
  TARGET_TYPE target1Type = TARGET_TYPE::NONE, target2Type = TARGET_TYPE::NONE, target3Type = TARGET_TYPE::NONE,
              target4Type = TARGET_TYPE::NONE;
  int target1Amount = 0, target2Amount = 0, target3Amount = 0, target4Amount = 0;
  int target1Color = 0, target2Color = 0, target3Color = 0, target4Color = 0;
  int score_Star_1 = 0, score_Star_2 = 0, score_Star_3 = 0;
  std::string targetlbl;
  std::vector<int> collectibleCollectColumnMarkers;
  std::vector<int> collectibleCollectNodeMarkers;
  std::vector<int> collectibleGenerateMarkers;
  int collectibleMaxOnBoard = 0;
  int marshmallowMoreThanTarget = 0;
  int doll = 0;
};

class StageLoader : public tc::Component, public StageLevel {
 public:
  static tc::Ref<StageLoader> instance;

  static constexpr int kTestLevel = 999;
  // Limits on what a level file may ask for; the shipped levels stay far below them.
  static constexpr int kMaxBoardSide = 64;  // rows and columns each
  static constexpr int kMaxBoardCells = kMaxBoardSide * kMaxBoardSide;
  static constexpr int kMaxColourWeight = 1'000'000;      // one colour's weight, and a target's amount
  static constexpr size_t kMaxLevelFileBytes = 4u << 20;  // a level file, and its tileset

  void awake() override;
  void onDestroy() override;

  // Loads level `Stage` (999 in test mode, which also sets Stage). A missing level prints
  // "Can not load level data"; a malformed one is refused with a line naming the file and the
  // problem. Either way the loaded level stays as it was and false is returned.
  bool LoadLevel(bool debug);
  // Loads a level file from disk (tools, the driver), played as level `stage`.
  bool LoadLevelFile(const std::filesystem::path& file, int stage);
  // Loads level text; `source` names it in messages, `readTileset` fetches an external tileset
  // that the first tileset refers to by "source".
  using TilesetReader = std::function<std::optional<std::string>(const std::string& source)>;
  bool LoadLevelText(const std::string& text, const std::string& source, const TilesetReader& readTileset);
  // Why the last load failed; empty after a successful one.
  const std::string& lastError() const { return lastError_; }

  void Clear();

  TILE_TYPE DataToTileType(int key) const;
  WAFFLE_TYPE DataToWaffleType(int key) const;
  ITEM_TYPE DataToItemType(int key) const;
  LOCK_TYPE DataToLockType(int key) const;
  static TARGET_TYPE DataToTargetType(int data);

  // Tile-name tables of the four layers; any other name reads as NONE.
  static TILE_TYPE TileTypeOfName(const std::string& name);
  static WAFFLE_TYPE WaffleTypeOfName(const std::string& name);
  static ITEM_TYPE ItemTypeOfName(const std::string& name);
  static LOCK_TYPE LockTypeOfName(const std::string& name);
  // "Prefabs/x/blue_bomb.png" -> "blue_bomb".
  static std::string TileNameOfImage(const std::string& image);

  // Weighted random plain piece of the level's colours (NONE, with an error line, when the level
  // enables none); its colour number; a weighted random rocket toy.
  ITEM_TYPE RandomItems();
  int RandomColor();
  ITEM_TYPE RandomRockets();

  TARGET_TYPE targetType(int slot) const;
  int targetAmount(int slot) const;
  int targetColor(int slot) const;

  bool inert() const { return inert_; }

 private:
  tc::Random& random();  // the engine's one generator
  bool inert_ = false;
  std::string lastError_;
};
