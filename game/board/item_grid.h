#pragma once
// The level's board on screen: it runs the board's rules (game/rules) one frame per engine
// frame, turns taps on pieces into the rules' commands, and plays what the rules report as the
// board's pictures, effects and sounds, and as the signals the screens listen to (`events`).
//
// The board knows no screen. Screens and services change it only through its commands (the
// tap, a booster, the ways on after a popup), which the rules check before they act, and hear
// from it through `events`; the level's state is theirs to read (`state`, `moveLeft`, `score`
// ... are read-only views of the rules' own).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_events.h"
#include "board_model.h"
#include "board_types.h"
#include "game_record.h"
#include "node.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class itemGrid : public tc::Component {
  // Tests set up a board's state directly.
  friend struct BoardTestAccess;
  rules::Board model_;
  // What a record of this game needs: the commands the rules took, and how they started.
  rules::CommandLog commandLog_;
  proof::GameRecord recordStart_;

 public:
  BoardEvents events;

  std::vector<tc::Ref<Node>> nodes;
  const GAME_STATE& state = model_.state;
  const bool& lockSwap = model_.lockSwap;
  const int& moveLeft = model_.moveLeft;
  const int& dropTime = model_.dropTime;
  const int& score = model_.score;
  const int& star = model_.star;
  // Amount left of each target slot, slot 1 first.
  const std::array<int, 4>& targetLeft = model_.targetLeft;
  const BOOSTER_TYPE& booster = model_.booster;
  const int& checkHintCall = model_.checkHintCall;
  const int& showHintCall = model_.showHintCall;
  const int& matching = model_.matching;
  // Breakers and rainbow pieces set off since the player's last tap: the cascade that earns an
  // encouraging popup once the tap has settled.
  const int& specialsFiredThisMove = model_.specialsFiredThisMove;
  const int& passesRefilling = model_.passesRefilling;
  const int& runningSweeps = model_.runningSweeps;
  const int& runningColorClears = model_.runningColorClears;
  const int& hintSearches = model_.hintSearches;
  const int& preWinAutoPlays = model_.preWinAutoPlays;
  // The pieces of the hint shown last (pictures of the rules' own list).
  std::vector<tc::Ref<Item>> hintItems;

  // The rules being played, to read (a bot's view of the board, the driver's state).
  const rules::Board& rules() const { return model_; }
  // The record of the game so far (level file, seed, boosters, commands, frame steps): what a
  // score post carries for the server to play the game again.
  proof::GameRecord Record() const;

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
  // Starts the hint search (the tutorial hands the turn back this way).
  void Hint();
  // Where the bonus phase's stars start from (the moves counter on screen).
  void SetMovesCounter(tc::GameObject* counter) { movesCounter_ = counter; }
  // The level's tutorial is on: at each turn it shows its next page instead of the hint.
  void SetTutorial(bool on) { model_.SetTutorial(on); }
  // Taps are taken only while this says yes (a screen's popup may hold them).
  void SetTouchGate(std::function<bool()> open) { touchGate_ = std::move(open); }
  // Something over the board (the free booster offer) holds its touches while this says so;
  // every hold must let go before a tap is taken.
  void HoldTouchesWhile(std::function<bool()> held) { touchHolds_.push_back(std::move(held)); }
  // The level ended: won (the result is saved) or lost (the lose popup's ways are open).
  bool Won() const { return model_.Won(); }
  bool Lost() const { return model_.Lost(); }

  // Taps are taken now: the guard of the input step.
  bool AcceptsTouches() const;

  // --- taps made ahead: a tap while the board still plays the last move waits for its turn
  // instead of vanishing, and is looked at again when that turn comes (the cascade may have
  // moved the group away). A tap follows the piece it was made on, so a group that fell a row
  // is still the one cleared. Room for about the taps a quick player makes while a long cascade
  // plays (three or four a second); more than that is a finger drumming, and is refused.
  static constexpr size_t kTapsAhead = 8;
  struct DroppedTap {
    int i = 0, j = 0;
    std::string why;
  };
  // A tap now would wait for its turn (the board resolves a move; nothing over it holds taps).
  bool QueuesTaps() const;
  // Keeps a tap on the piece in cell (i, j) for the board's next turn; false with the reason
  // in DroppedTaps() when it cannot wait.
  bool QueueTap(int i, int j);
  size_t TapsWaiting() const { return waitingTaps_.size(); }
  // A tap from the keys on cell (i, j): taken now, kept for the next turn, or refused (false).
  bool KeyTap(int i, int j);
  // Every tap ever kept to wait, played since or not (a caller sees whether its own was).
  uint64_t TapsQueued() const { return tapsQueued_; }
  // Taps made ahead that were never played, and why, oldest first (the driver reports them).
  const std::vector<DroppedTap>& DroppedTaps() const { return droppedTaps_; }

  // --- work in flight a pass waits for
  int destroyingItems() const { return model_.destroyingItems(); }
  int droppingItems() const { return model_.droppingItems(); }
  int flyingItems() const { return model_.flyingItems(); }
  // Where the marker of a counted piece is along its flight (rules::Board::FlightProgress).
  float FlightProgress(int flight) const { return model_.FlightProgress(flight); }
  bool Settling() const { return model_.Settling(); }
  bool AnyTargetLeft() const { return model_.AnyTargetLeft(); }
  // Slot 1..4; 0 outside.
  int TargetLeft(int slot) const { return model_.TargetLeft(slot); }

  void awake() override;
  void start() override;
  // The input step and the rules' play phase (their step sequences take their turns among the
  // scene's; their animations come after every sequence of the frame, in lateUpdate).
  void update() override;
  void lateUpdate() override;
  // The frame's taps, at the place in the frame where the pieces' own steps ran.
  void RunTaps();
  // The piece under a screen position, or null.
  Item* ItemAtScreen(tc::Vec2 screen) const;
  // The picture of a rules' piece, or null.
  Item* pictureOf(rules::PieceId id) const;

  // --- geometry
  static constexpr float NodeSize() { return rules::Board::kNodeSize; }
  int NodeOrder(int i, int j) const { return i * columns() + j; }
  Node* GetNode(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(columns()) + static_cast<size_t>(column);
    return index < nodes.size() ? nodes[index].get() : nullptr;
  }
  tc::Vec3 NodeLocalPosition(int i, int j) const;
  // The board's cells in world units: pieces are drawn clipped to it, so new ones slide in
  // from behind the top edge.
  tc::Rect BoardWorldRect();
  // The board size being played (from the loaded level until the rules lay it out).
  int rows() const;
  int columns() const;
  // World position of the first piece in column j from row i down; zero when there is none.
  tc::Vec3 ColumnFirstItemPosition(int i, int j) const;

  // --- groups, as pictures: one list per cell whose group has at least `matches` pieces, in
  // row-major order; the group of one cell.
  std::vector<std::vector<Item*>> GetMatches(FIND_DIRECTION direction, int matches) const;
  std::optional<std::vector<Item*>> FindMatchesAt(int i, int j, FIND_DIRECTION direction, int matches) const;

  // --- for tests and showcases: the piece of a cell dressed as another kind; a piece counted
  // toward the targets as if destroyed where it stands.
  bool DressPiece(int i, int j, ITEM_TYPE type);
  void CollectItem(Item* item);

  // "CheckHint" starts the hint search.
  void onMessage(std::string_view message) override;

 private:
  // Runs a call into the rules inside the engine's frame: begins the rules' frame when the
  // engine has moved on, and lends the game's one generator to the rules meanwhile.
  class RulesCall {
   public:
    // `catchUp`: the pictures follow the rules when the call ends (a frame's own phases leave
    // that to the frame's end).
    explicit RulesCall(itemGrid& g, bool catchUp = true);
    ~RulesCall();
    RulesCall(const RulesCall&) = delete;
    RulesCall& operator=(const RulesCall&) = delete;

   private:
    itemGrid& g_;
    bool outer_;
    bool catchUp_;
  };
  friend class RulesCall;
  static void onRulesEvent(void* self, const rules::Event& e);
  static void onRulesStep(void* self, rules::StepId id);
  // One of the rules' step sequences, run in its own turn among the scene's.
  tc::Task stepTurns(rules::StepId id);
  void play(const rules::Event& e);
  void inputStep();
  // The oldest tap made ahead, played if its cell still holds something a tap clears; true
  // when one was taken.
  bool playWaitingTap();
  void dropTap(int i, int j, std::string why);
  void syncPictures();
  void makeScene();
  Item* makePicture(const rules::Event& e);
  void spawnEffect(const rules::Event& e);
  void showHint(const rules::Event& e);
  void slideBoard(const rules::Event& e);
  tc::Task flyStar(tc::Vec3 to);
  tc::Vec3 toWorld(rules::Vec3 at) const;
  int levelRows() const;
  int levelColumns() const;

  int64_t rulesFrame_ = -1;  // the engine frame the rules' current frame belongs to
  bool inRulesCall_ = false;
  std::vector<tc::Ref<Item>> pictures_;  // by the rules' piece id
  // What each picture was last given, so that a frame touches only the pictures whose piece
  // changed: by piece id, and each cell's piece id (kNoneShown: to be looked at again).
  struct Shown {
    bool valid = false;
    ITEM_TYPE type = ITEM_TYPE::NONE, next = ITEM_TYPE::NONE;
    int color = 0;
    BREAKER_EFFECT effect = BREAKER_EFFECT::NORMAL;
    bool destroying = false, dropping = false;
    rules::Vec3 position{};
    float scale = 1;
  };
  static constexpr rules::PieceId kNoneShown = ~rules::PieceId{0};
  std::vector<Shown> shown_;
  std::vector<rules::PieceId> shownInCell_;
  tc::Ref<tc::GameObject> movesCounter_;
  std::function<bool()> touchGate_;
  std::vector<std::function<bool()>> touchHolds_;
  tc::Vec3 slideHome_{};
  struct WaitingTap {
    int i = 0, j = 0;  // where it was made
    rules::PieceId piece = 0;
  };
  std::vector<WaitingTap> waitingTaps_;
  std::vector<DroppedTap> droppedTaps_;
  uint64_t tapsQueued_ = 0;
};
