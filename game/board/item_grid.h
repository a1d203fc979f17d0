#pragma once
// The level's board controller: the nodes, the level state and counters, the board's geometry,
// board generation and the board-wide group list.
#include <functional>
#include <optional>
#include <string_view>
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
  // Breakers and rainbow pieces set off since the player's last tap: the cascade that earns an
  // encouraging popup once the tap has settled.
  int specialsFiredThisMove = 0;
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
  // The input step: a press on a piece starts its tap (or arms the booster's target).
  void update() override;
  // The piece under a screen position, or null.
  Item* ItemAtScreen(tc::Vec2 screen) const;

  // --- geometry
  static constexpr float NodeSize() { return 0.96f; }
  int NodeOrder(int i, int j) const { return i * columns() + j; }
  Node* GetNode(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(columns()) + static_cast<size_t>(column);
    return index < nodes.size() ? nodes[index].get() : nullptr;
  }
  tc::Vec3 NodeLocalPosition(int i, int j);
  void CalculateFirstNodePosition();
  // The board's cells in world units: pieces are drawn clipped to it, so new ones slide in
  // from behind the top edge.
  tc::Rect BoardWorldRect();
  // The board size being played (from the loaded level; fixed once the nodes are made).
  int rows() const { return sized_ ? rows_ : levelRows(); }
  int columns() const { return sized_ ? columns_ : levelColumns(); }

  // --- generation
  void GenerateBoard();
  // Loads every picture the board may show (pieces it has not made yet, effects and their
  // flipbooks) while the level opens, so no frame of play waits for a file.
  void PreloadArt();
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
  // Set by the play scene, which gives the board its screens: the opening then shows the
  // target popup and the five-moves notice and starts the hint search.
  bool openingPopups = false;
  tc::Task StartTargetPopup();

  // --- the resolution pass
  // Starts one pass; its first step runs before this returns.
  void DestroyMatches();
  tc::Task DestroyMatchesPass();
  void SetColRowBreakerCombine(const std::vector<Item*>& combine);
  void SetRainbowCombine(const std::vector<Item*>& combine);
  bool AnyTargetLeft() const;
  // A pass, sweep or colour clear is still changing the board: passes that have not finished
  // their refill, running sweeps, running colour clears, pieces in flight.
  bool Settling() const;
  int passesRefilling = 0;
  int runningSweeps = 0;

  // --- drop and refill
  void Drop();
  void SetDropTargets();
  void GenerateNewItems(bool IsDrop, tc::Vec3 pos);
  void Move();
  void DropItems();
  Item* GetUpperItem(Node* node) const;

  // --- what explosions reach
  std::vector<Item*> ColumnItems(int column) const;
  std::vector<Item*> RowItems(int row) const;
  std::vector<Item*> ItemAround(const Node* node) const;
  std::vector<Item*> XCrossItems(const Node* node) const;
  std::vector<Item*> GetListItems() const;
  tc::Task StartDestroySameColorList();
  tc::Task DestroyWholeBoard();
  // Colour clears running now; the first one's saved state comes back when the last one ends.
  int runningColorClears = 0;
  GAME_STATE stateBeforeColorClears = GAME_STATE::WAITING_USER_SWAP;

  // --- targets: a counted piece lowers its slot at once and flies a marker to the target panel
  void CollectItem(Item* item);
  void CollectWaffle(Waffle* waffle);
  void CollectCage(Cage* cage);
  int& TargetLeft(int slot);
  int TargetLeft(int slot) const { return const_cast<itemGrid*>(this)->TargetLeft(slot); }

  // --- blockers and collectibles
  void DestroyNeighborItems(Item* item);
  void DestroyMarshmallow(Item* item);
  void DestroyChocolate(Item* item);
  void DestroyRockCandy(Item* item);
  bool CheckGenerateMarshmallow() const;
  int MarshmallowOnBoard() const;
  std::optional<std::vector<ITEM_TYPE>> CheckGenerateCollectible() const;
  bool CollectCollectible();
  bool GenerateGingerbread();
  bool IsGingerbreadTarget() const;
  std::vector<Item*> GingerbreadOnBoard() const;

  // --- hints, and a board without a move
  void Hint();
  tc::Task CheckHint();
  tc::Task ShowHint();
  void OnCompleteShowHint(Item* item);
  void HideHint();
  bool GetHintByRainbowItem();
  bool GetHintByBreaker();
  bool GetHintByColor();
  void CheckHintNode(Node* node, int color, bool needMove);
  std::vector<int>& Shuffle(std::vector<int>& list);
  void NoMoveRegenerate();
  // Recolours one movable plain piece like a neighbour a tap could pair it with; false when no
  // piece has such a neighbour (no colouring can make a move then).
  bool MakeColorPair();
  // "CheckHint" (sent by the lose popup when play goes on) starts the hint search.
  void onMessage(std::string_view message) override;

  // --- boosters
  void DestroyBoosterItems(Item* boosterItem);
  void DestroySingleBooster(Item* item);
  tc::Task DestroyColumnBooster(Item* item);
  tc::Task DestroyRowBooster(Item* item);
  tc::Task DestroyRainbowBooster(Item* item);
  tc::Task DestroyOvenBooster(Item* item);
  void BeginBooster();

  // --- the end of a won level
  tc::Task PreWinAutoPlay();
  std::vector<Item*> GetRandomItems(int number);
  std::vector<Item*> GetAllSpecialItems() const;
  void SaveLevelInfo();
  void SetSaveAndDataBase();
  // A score slot's amount left follows the score down to 0.
  void UpdateScoreTargets();

  // --- collectibles
  static ITEM_TYPE ColorToCollectible(int color);
  int CollectibleOnBoard(int color) const;

  void ShowPopupAds() {}
  // Something over the board (the free booster offer) holds its touches while this says so.
  std::function<bool()> touchesHeld;
  int hintSearches = 0;
  int preWinAutoPlays = 0;

 private:
  tc::Task sweepBooster(std::vector<Item*> line);
  tc::Task settleCounter(const int* counter);
  tc::Task flyStar(tc::Vec3 to);
  int levelRows() const;
  int levelColumns() const;
  bool sized_ = false;
  int rows_ = 0, columns_ = 0;
  void createNodes();
  void placeCollectibleBox(Node* node);
  bool hasCollectibleTarget() const;
};
