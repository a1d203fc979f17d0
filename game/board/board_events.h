#pragma once
// What the board reports as it plays, and the work in flight it waits for. The board knows no
// screen: the level screens, the sound and the leaderboard subscribe to these events, which are
// raised at the moment the thing happens, in the frame the player sees it.
#include <memory>
#include <optional>
#include <string>

#include "board_types.h"
#include "tc/signal.h"
#include "tc/types.h"

// A piece (or the waffle or cage it broke) counted toward target slot `slot`, and how the
// marker that carries it to the target panel looks.
struct TargetCollected {
  int slot = 0;        // 1..4
  std::string name;    // "Flying Cookie" ...
  std::string sprite;  // picture resource of the marker
  tc::Vec3 from{};     // world point it leaves from
  float scale = 1;     // waffles, cages and collectibles fly a little smaller
};

// What a destroyed piece of this kind counts toward, and how its marker is named and drawn.
struct MarkerKind {
  TARGET_TYPE target = TARGET_TYPE::NONE;
  std::string name;    // "Flying Cookie" ...
  std::string sprite;  // picture resource of the marker
};
std::optional<MarkerKind> MarkerKindFor(ITEM_TYPE type);

struct BoardEvents {
  // A sound operation of the sound manager ("CookieCrushAudio").
  tc::Signal<const char*> sound;
  // A move was spent (by a tap or by the bonus phase); moves left after it.
  tc::Signal<int> moveSpent;
  // Extra moves were given after a lost level; moves left now.
  tc::Signal<int> movesGranted;
  // The score went up; the new score.
  tc::Signal<int> scoreChanged;
  // A destroyed piece earned points (raised just before scoreChanged); where it stood.
  tc::Signal<tc::Vec3, int> pieceScored;
  tc::Signal<const TargetCollected&> targetCollected;
  // A breaker or rainbow piece went off.
  tc::Signal<ITEM_TYPE> specialFired;
  // A pass has settled and play goes on; the breakers and rainbow pieces set off since the
  // player's tap.
  tc::Signal<int> passSettled;
  tc::Signal<BoardNotice> noticeShown;
  tc::Signal<BoardNotice> noticeHidden;
  // Play may go on and the tutorial is on: its next page instead of the hint search.
  tc::Signal<> tutorialTurn;
  // The armed booster did its work: disarmed, and one fewer owned.
  tc::Signal<BOOSTER_TYPE> boosterUsed;
  // An armed booster's effect starts on the piece it was aimed at.
  tc::Signal<BOOSTER_TYPE> boosterFired;
  // The result is saved (stars and all); the win popup's turn.
  tc::Signal<> levelWon;
  tc::Signal<> levelLost;
  // A won level's number and score, for the leaderboard.
  tc::Signal<int, int> levelResult;
};

// Work in flight that the board waits for (a piece being destroyed or falling, a marker flying
// to the target panel). Whoever does the work holds a token; the board counts the live ones.
// Dropping the token (or the object holding it) ends that piece of work.
class WorkToken {
 public:
  WorkToken() = default;
  WorkToken(WorkToken&& other) noexcept : count_(std::move(other.count_)) {}
  WorkToken& operator=(WorkToken&& other) noexcept {
    if (this != &other) {
      release();
      count_ = std::move(other.count_);
    }
    return *this;
  }
  WorkToken(const WorkToken&) = delete;
  WorkToken& operator=(const WorkToken&) = delete;
  ~WorkToken() { release(); }

  void release() {
    if (count_) --*count_;
    count_.reset();
  }
  bool held() const { return count_ != nullptr; }

 private:
  friend class WorkCount;
  explicit WorkToken(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
  std::shared_ptr<int> count_;
};

class WorkCount {
 public:
  [[nodiscard]] WorkToken hold() { return WorkToken(count_); }
  int count() const { return *count_; }

 private:
  // Shared with the tokens, so one that outlives the board stays harmless.
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
};
