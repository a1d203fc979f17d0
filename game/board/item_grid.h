#pragma once
// The level's board controller: the nodes, the level state and counters, the board's geometry,
// board generation and the board-wide group list.
#include <vector>

#include "board_types.h"
#include "node.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

// Screens of the level, made by the level screens; the board only holds them.
class PopupOpener;
class R_UITop;
class R_UITarget;

class itemGrid : public tc::Component {
 public:
  std::vector<tc::Ref<Node>> nodes;
  GAME_STATE state = GAME_STATE::PREPARING_LEVEL;
  bool lockSwap = false;
  int moveLeft = 0;
  int dropTime = 0;
  int score = 0;
  int star = 0;
  int target1Left = 0, target2Left = 0, target3Left = 0, target4Left = 0;
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  std::vector<tc::Ref<Item>> boosterItems;
  tc::Ref<Item> ovenTouchItem;
  int destroyingItems = 0;
  int droppingItems = 0;
  int flyingItems = 0;
  int matching = 0;
  bool movingGingerbread = false;
  bool generatingGingerbread = false;
  bool skipGenerateGingerbread = false;
  bool showingInspiringPopup = false;
  int skipGingerbreadCount = 0;
  std::vector<tc::Ref<Item>> changingList;
  std::vector<tc::Ref<Item>> sameColorList;
  tc::Ref<Item> touchedItem;
  tc::Ref<Item> swappedItem;
  tc::Ref<tc::GameObject> target1, target2, target3, target4;
  tc::Ref<R_UITarget> UITarget;
  tc::Ref<R_UITop> UITop;
  tc::Ref<PopupOpener> targetPopup, completedPopup, winPopup, losePopup, noMatchesPopup, plus5MovesPopup,
      amazingPopup, excellentPopup, greatPopup;
  int checkHintCall = 0;
  int showHintCall = 0;
  std::vector<tc::Ref<Item>> hintItems;
  tc::Vec3 firstNodePosition{};

  void awake() override;
  void start() override;

  // --- geometry
  static constexpr float NodeSize() { return 0.96f; }
  int NodeOrder(int i, int j) const { return i * columns() + j; }
  Node* GetNode(int row, int column) const;
  tc::Vec3 NodeLocalPosition(int i, int j);
  void CalculateFirstNodePosition();
  // The board size being played (from the loaded level).
  int rows() const;
  int columns() const;

  // --- generation
  void GenerateBoard();
  void GenerateTileLayer();
  void GenerateTileBorder();
  void GeneratebreakableLayer();
  void GenerateItemLayer();
  void GenerateCageLayer();
  void GenerateCollectibleBoxByColumn();
  void GenerateCollectibleBoxByNode();
  // World position of the first piece in column j from row i down; zero when there is none.
  tc::Vec3 ColumnFirstItemPosition(int i, int j) const;

  // --- groups: one list per cell whose group has at least `matches` pieces, in row-major order.
  std::vector<std::vector<Item*>> GetMatches(FIND_DIRECTION direction, int matches) const;

  // The opening of a level: ends in WAITING_USER_SWAP.
  tc::Task StartTargetPopup();

 private:
  void createNodes();
  void placeCollectibleBox(Node* node);
  bool hasCollectibleTarget() const;
};
