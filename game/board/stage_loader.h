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
#include "sha256.h"
#include "stage_level.h"
#include "tc/object.h"
#include "tc/random.h"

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
  // The SHA-256 of the level file loaded last: what a record of the game names it by.
  proof::Digest fileDigest{};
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

  bool inert() const { return inert_; }

 private:
  bool inert_ = false;
  std::string lastError_;
};
