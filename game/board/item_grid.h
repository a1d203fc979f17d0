#pragma once
// The level's board controller: the nodes, the level state and counters, the board's geometry,
// board generation and the board-wide group list.
//
// The board knows no screen. Screens and services change it only through its commands (the
// tap, a booster, the ways on after a popup) and hear from it through `events`; the level
// state is theirs to read (`state`, `moveLeft`, `score` ... are read-only views).
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "board_events.h"
#include "board_types.h"
#include "node.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class itemGrid : public tc::Component {
  // The board's own pieces and cells share its bookkeeping.
  friend class Item;
  friend class Node;
  // Tests set up a board's state directly.
  friend struct BoardTestAccess;

  GAME_STATE state_ = GAME_STATE::PREPARING_LEVEL;
  bool lockSwap_ = false;
  int moveLeft_ = 0;
  int dropTime_ = 0;
  int score_ = 0;
  int star_ = 0;
  std::array<int, 4> targetLeft_{};
  BOOSTER_TYPE booster_ = BOOSTER_TYPE::NONE;
  int checkHintCall_ = 0;
  int showHintCall_ = 0;
  tc::Ref<Item> ovenTouchItem_;

 public:
  BoardEvents events;

  std::vector<tc::Ref<Node>> nodes;
  const GAME_STATE& state = state_;
  const bool& lockSwap = lockSwap_;
  const int& moveLeft = moveLeft_;
  const int& dropTime = dropTime_;
  const int& score = score_;
  const int& star = star_;
  // Amount left of each target slot, slot 1 first.
  const std::array<int, 4>& targetLeft = targetLeft_;
  const BOOSTER_TYPE& booster = booster_;
  const int& checkHintCall = checkHintCall_;
  const int& showHintCall = showHintCall_;
  const tc::Ref<Item>& ovenTouchItem = ovenTouchItem_;
  std::vector<tc::Ref<Item>> boosterItems;
  int matching = 0;
  bool movingGingerbread = false;
  bool generatingGingerbread = false;
  bool skipGenerateGingerbread = false;
  // Breakers and rainbow pieces set off since the player's last tap: the cascade that earns an
  // encouraging popup once the tap has settled.
  int specialsFiredThisMove = 0;
  int skipGingerbreadCount = 0;
  std::vector<tc::Ref<Item>> changingList;
  std::vector<tc::Ref<Item>> sameColorList;
  tc::Ref<Item> touchedItem;
  tc::Ref<Item> swappedItem;
  std::vector<tc::Ref<Item>> hintItems;
  tc::Vec3 firstNodePosition{};

  // --- commands: each checks that it may act now, and does nothing (false) when not
  // A tap on the piece in cell (i, j), as the input step makes it from a press.
  bool TapCell(int i, int j);
  bool TapPiece(Item* piece, tc::Vec3 worldPoint);
  // The armed booster on a piece (the oven takes two, one after the other).
  bool UseBoosterOn(Item* piece);
  // A press on a booster bar button (an in-level booster; the tap it aims starts a new move).
  bool PressBooster(BOOSTER_TYPE kind);
  // The next tap goes to this in-level booster, or to none.
  bool ArmBooster(BOOSTER_TYPE kind);
  void DisarmBooster();
  // A popup over the level (a booster's shop) holds the board while it is open; resuming lets
  // taps in again unless the level has ended or is ending.
  bool PauseForPopup();
  bool ResumeAfterPopup();
  // After a lost level: go on with `moves` more moves, or have the level counted as won with
  // the score reached (the coins are the popup's business).
  bool KeepPlaying(int moves);
  bool SkipLevel(int level);
  // Where the bonus phase's stars start from (the moves counter on screen).
  void SetMovesCounter(tc::GameObject* counter) { movesCounter_ = counter; }
  // The level's tutorial is on: at each turn it shows its next page instead of the hint.
  void SetTutorial(bool on) { tutorial_ = on; }
  // Taps are taken only while this says yes (a screen's popup may hold them).
  void SetTouchGate(std::function<bool()> open) { touchGate_ = std::move(open); }
  // Something over the board (the free booster offer) holds its touches while this says so;
  // every hold must let go before a tap is taken.
  void HoldTouchesWhile(std::function<bool()> held) { touchHolds_.push_back(std::move(held)); }
  // The level ended: won (the result is saved) or lost (the lose popup's ways are open).
  bool Won() const { return ended_ == Ended::WON; }
  bool Lost() const { return ended_ == Ended::LOST; }

  // Taps are taken now: the guard of the input step.
  bool AcceptsTouches() const;

  // --- work in flight a pass waits for
  [[nodiscard]] WorkToken HoldFlying() { return flying_.hold(); }
  int destroyingItems() const { return destroying_.count(); }
  int droppingItems() const { return dropping_.count(); }
  int flyingItems() const { return flying_.count(); }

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

  // The opening of a level: the target notice for a second, then WAITING_USER_SWAP, the hint
  // search (or the tutorial's turn) and, with that booster, the plus-five-moves notice.
  tc::Task StartTargetPopup();
  tc::Task Plus5MovesPopup();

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

  // --- targets: a counted piece lowers its slot at once and is reported with its marker
  void CollectItem(Item* item);
  void CollectWaffle(Waffle* waffle);
  void CollectCage(Cage* cage);
  // Slot 1..4; 0 outside.
  int TargetLeft(int slot) const { return slot >= 1 && slot <= 4 ? targetLeft_[static_cast<size_t>(slot - 1)] : 0; }
  // The first slot (1..4) that takes this kind (and colour, for ITEM) with some amount left,
  // lowered by one at once; 0 when none takes it.
  int ChooseTargetSlot(TARGET_TYPE type, int color);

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
  // "CheckHint" starts the hint search.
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

  int hintSearches = 0;
  int preWinAutoPlays = 0;

 private:
  enum class Ended { NO, WON, LOST };
  void playSound(const char* operation) { events.sound(operation); }
  // The way on when play may go on: the tutorial's page or the hint search.
  void NextTurn();
  void spendBooster();
  void EndWon();
  void EndLost();
  int& targetSlot(int slot) { return targetLeft_[static_cast<size_t>(slot - 1)]; }
  tc::Task sweepBooster(std::vector<Item*> line);
  tc::Task settleCounter(const WorkCount* counter);
  WorkCount destroying_, dropping_, flying_;
  Ended ended_ = Ended::NO;
  bool tutorial_ = false;
  bool noMatchesShowing_ = false;
  tc::Ref<tc::GameObject> movesCounter_;
  std::function<bool()> touchGate_;
  std::vector<std::function<bool()>> touchHolds_;
  tc::Task flyStar(tc::Vec3 to);
  int levelRows() const;
  int levelColumns() const;
  bool sized_ = false;
  int rows_ = 0, columns_ = 0;
  void createNodes();
  void placeCollectibleBox(Node* node);
  bool hasCollectibleTarget() const;
};
