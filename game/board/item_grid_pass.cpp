// The input step and the resolution pass: a tap becomes a move, the board settles, and the
// level goes on, is won or is lost.
#include <algorithm>

#include "configuration.h"
#include "item_grid.h"
#include "level_result.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {
constexpr float kPoll = 0.1f;
constexpr float kSettle = 0.2f;

bool contains(const std::vector<Item*>& list, const Item* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}
}  // namespace

// Returns null both when no collider lies under the pointer and when the object hit carries no
// Item, so callers test a single value.
Item* itemGrid::ItemAtScreen(tc::Vec2 screen) const {
  tc::Vec3 world = engine().screenToWorld(screen);
  tc::Collider2D* hit = engine().overlapPoint(world.xy());
  return hit ? hit->gameObject()->getComponent<Item>() : nullptr;
}

// An unset touchGate_ lets touches through, while each hold in touchHolds_ can veto them. Besides
// the holds, the board must be waiting for a swap, unlocked and left with at least one move, so a
// tap during a bonus phase or an open popup is dropped here.
bool itemGrid::AcceptsTouches() const {
  if (touchGate_ && !touchGate_()) return false;
  for (const auto& held : touchHolds_)
    if (held()) return false;
  if (state != GAME_STATE::WAITING_USER_SWAP || lockSwap || moveLeft < 1) return false;
  if (Configuration* cfg = Configuration::instance.get(); cfg && cfg->touchIsSwallowed) return false;
  return true;
}

void itemGrid::update() {
  if (!AcceptsTouches()) return;
  const tc::Input& in = engine().input();
  // With a booster picked, a press goes to the booster alone. The early return keeps the same
  // press from also being handled as an ordinary tap below.
  if (booster != BOOSTER_TYPE::NONE) {
    if (in.pointerDown)
      if (Item* piece = ItemAtScreen(in.pointerPosition)) UseBoosterOn(piece);
    return;
  }
  if (in.pointerDown)
    if (Item* piece = ItemAtScreen(in.pointerPosition)) TapPiece(piece, engine().screenToWorld(in.pointerPosition));
  if (in.pointerUp)
    if (Item* piece = ItemAtScreen(in.pointerPosition)) piece->drag = false;
}

// Checks AcceptsTouches again because TapCell reaches this method without going through update. A
// refused tap returns false before anything on the piece or the board has changed.
bool itemGrid::TapPiece(Item* piece, tc::Vec3 worldPoint) {
  if (!piece || piece->board.get() != this || booster != BOOSTER_TYPE::NONE || !AcceptsTouches()) return false;
  // The piece runs the tap in its own step this frame.
  piece->drag = true;
  piece->setUpdating(true);
  piece->mousePostion = worldPoint;
  piece->deltaPosition = tc::Vec3::zero();
  // generatingGingerbread, once set by GenerateGingerbread, blocks further conversions. Clearing
  // it here gives each accepted tap a new chance.
  movingGingerbread = false;
  generatingGingerbread = false;
  skipGenerateGingerbread = false;
  return true;
}

// Taps by cell instead of by screen point, and takes the piece's own position as the touch point.
// An empty or absent cell gives false.
bool itemGrid::TapCell(int i, int j) {
  Node* n = GetNode(i, j);
  Item* piece = n ? n->item.get() : nullptr;
  if (!piece) return false;
  const tc::Vec3 at = piece->transform().position();
  return booster != BOOSTER_TYPE::NONE ? UseBoosterOn(piece) : TapPiece(piece, at);
}

// --- the ways on after a popup

bool itemGrid::PauseForPopup() {
  // Only a board waiting for a move can be paused. A board in the middle of a colour clear or the
  // bonus phase refuses, so its state is not overwritten.
  if (state != GAME_STATE::WAITING_USER_SWAP) return false;
  state_ = GAME_STATE::OPENING_POPUP;
  return true;
}

bool itemGrid::ResumeAfterPopup() {
  // A won or lost level, and the bonus phase, keep their own state.
  if (ended_ != Ended::NO || state == GAME_STATE::PRE_WIN_AUTO_PLAYING) return false;
  state_ = GAME_STATE::WAITING_USER_SWAP;
  return true;
}

// Revives a lost level only. The moves are assigned rather than added, and a count below 1 is
// refused because AcceptsTouches would still turn away the taps.
bool itemGrid::KeepPlaying(int moves) {
  if (ended_ != Ended::LOST || moves < 1) return false;
  ended_ = Ended::NO;
  moveLeft_ = moves;
  events.movesGranted(moveLeft);
  state_ = GAME_STATE::WAITING_USER_SWAP;
  checkHintCall_ = 0;
  Hint();
  return true;
}

// Stores the current score as the result of the given level. The board stays lost: neither ended_
// nor the state changes here.
bool itemGrid::SkipLevel(int level) {
  if (ended_ != Ended::LOST) return false;
  star_ = SaveLevelResult(level, score);
  return true;
}

void itemGrid::NextTurn() {
  if (tutorial_)
    events.tutorialTurn();
  else
    Hint();
}

void itemGrid::EndWon() {
  ended_ = Ended::WON;
  events.levelWon();
}

void itemGrid::EndLost() {
  ended_ = Ended::LOST;
  events.levelLost();
}

// Looks at whole passes and sweeps as well as single pieces, because a pass or a sweep has pauses
// in which no piece is being destroyed, dropped or flown.
bool itemGrid::Settling() const {
  return passesRefilling > 0 || runningSweeps > 0 || runningColorClears > 0 || destroyingItems() > 0 ||
         droppingItems() > 0 || flyingItems() > 0;
}

bool itemGrid::AnyTargetLeft() const {
  for (int left : targetLeft)
    if (left != 0) return true;
  return false;
}

// Starts a pass without waiting for it, so passes can overlap; matching counts the ones under way.
// Code that must wait for the end awaits DestroyMatchesPass directly, as PreWinAutoPlay does.
void itemGrid::DestroyMatches() { startCoroutine(DestroyMatchesPass()); }

tc::Task itemGrid::DestroyMatchesPass() {
  // Step 1: every group standing on the board; only the tapped one is cleared.
  matching += 1;
  passesRefilling += 1;
  const auto combines = GetMatches(FIND_DIRECTION::NONE, 2);
  // Lets one pass charge at most one move, even when several pieces of the tapped group have their
  // swapItem in the same list.
  bool movecheck = true;
  // Breaker and rainbow marks are set before the tapped group is looked for, so when its pieces
  // are destroyed their next type is already in place.
  for (const auto& list : combines) {
    if (list.size() == group_size::kStandingColRowBreaker)
      SetColRowBreakerCombine(list);
    else if (list.size() >= group_size::kStandingRainbow)
      SetRainbowCombine(list);
    for (Item* piece : list) {
      // The tapped group is recognised by a piece whose swapItem is in its own list. A null
      // swapItem matches nothing, so untouched groups are passed over and stay on the board.
      if (!contains(list, piece->swapItem.get())) continue;
      if (movecheck) {
        moveLeft_ -= 1;
        events.moveSpent(moveLeft);
        movecheck = false;
      }
      for (Item* member : list) member->Destroy(false);
    }
  }

  while (destroyingItems() > 0) co_await tc::wait::seconds(kPoll);
  co_await tc::wait::nextFrame();
  Drop();
  while (droppingItems() > 0) co_await tc::wait::seconds(kPoll);
  co_await tc::wait::nextFrame();
  // The refill counts as finished once the dropped pieces have landed. Collecting and flying come
  // after it and are covered by the other counters in Settling.
  passesRefilling -= 1;
  // Must follow the drop, because a collectible reaches its exit cell by falling.
  CollectCollectible();
  dropTime_ += 1;
  while (flyingItems() > 0) co_await tc::wait::seconds(kPoll);
  co_await tc::wait::nextFrame();

  // Another pass is still between its first and last step: it takes the decision.
  if (matching > 1) {
    // With two passes under way, the first to arrive sees 2, lowers the count to 1 and leaves. The
    // second sees 1 and decides. The early exit also skips the unlocking at the end, so input is
    // not freed while the other pass runs.
    matching -= 1;
    co_return;
  }

  // In any other state the pass only settles the board. This is what lets PreWinAutoPlay await a
  // pass in PRE_WIN_AUTO_PLAYING without the win being decided a second time.
  if (state == GAME_STATE::WAITING_USER_SWAP) {
    const bool targetsLeft = AnyTargetLeft();
    if (moveLeft > 0 && targetsLeft) {
      // A tap whose breakers set each other off earns praise once it has settled.
      events.passSettled(specialsFiredThisMove);
      // Reset after the event has read it, so the next tap counts its specials from zero.
      specialsFiredThisMove = 0;
      Configuration* cfg = Configuration::instance.get();
      co_await tc::wait::seconds(cfg ? cfg->swapTime : 0.2f);
      co_await tc::wait::seconds(kSettle);
      DestroyMatches();
      if (GenerateGingerbread()) {
        co_await tc::wait::seconds(kSettle);
        DestroyMatches();
      }
      NextTurn();
    } else if (moveLeft > 0) {
      // Targets met with moves to spare: the bonus phase takes over and later ends the level
      // itself.
      startCoroutine(PreWinAutoPlay());
    } else if (moveLeft == 0 && !targetsLeft) {
      // The result is stored first because it sets star_, which is then up to date when levelWon
      // goes out.
      SaveLevelInfo();
      state_ = GAME_STATE::OPENING_POPUP;
      EndWon();
      SetSaveAndDataBase();
      playSound("PopupWinAudio");
    } else if (moveLeft == 0) {
      // No moves and a target still open: the level is lost. Leaving WAITING_USER_SWAP also shuts
      // out touches until KeepPlaying brings the board back.
      state_ = GAME_STATE::OPENING_POPUP;
      EndLost();
      playSound("PopupLoseAudio");
    }
  }

  matching -= 1;
  co_await tc::wait::seconds(kSettle);
  // Released last, after a short pause, so a tap cannot start while this pass is still making its
  // decision.
  lockSwap_ = false;
}

namespace {
// The piece of the group in the cell with the smallest board order.
Item* topLeft(const std::vector<Item*>& combine) {
  // Pieces that no longer sit in a cell are skipped, so the result can be null for a group that is
  // not empty. A piece that is returned has a node, which markSide relies on.
  Item* best = nullptr;
  for (Item* p : combine)
    if (p->node && (!best || p->node->OrderOnBoard() < best->node->OrderOnBoard())) best = p;
  return best;
}

// A group that already holds a marked piece is left alone by both Set methods, so standing through
// several passes does not earn it a second special.
bool anyMarked(const std::vector<Item*>& combine) {
  return std::any_of(combine.begin(), combine.end(), [](Item* p) { return p->next != ITEM_TYPE::NONE; });
}

// 1: the first visited piece is R's right neighbour, 2: its bottom neighbour, 0: neither.
int markSide(const std::vector<Item*>& combine, Item* r) {
  Node* right = r->node->RightNeighbor();
  Node* bottom = r->node->BottomNeighbor();
  // List order decides when both neighbours belong to the group: for r, bottom, right the answer
  // is 2, because the bottom neighbour is met first.
  for (Item* p : combine) {
    if (right && p->node == right) return 1;
    if (bottom && p->node == bottom) return 2;
  }
  return 0;
}
}  // namespace

// A group first visited to the right of its top-left piece yields a column breaker, one first
// visited downwards a row breaker. The mark goes on the top-left piece in both cases.
void itemGrid::SetColRowBreakerCombine(const std::vector<Item*>& combine) {
  if (combine.empty() || anyMarked(combine)) return;
  Item* r = topLeft(combine);
  if (!r) return;
  switch (markSide(combine, r)) {
    case 1:
      r->next = Item::GetColumnBreaker(r->type);
      break;
    case 2:
      r->next = Item::GetRowBreaker(r->type);
      break;
    default:
      break;
  }
}

void itemGrid::SetRainbowCombine(const std::vector<Item*>& combine) {
  // The size check also protects the access to combine[2] below.
  if (combine.size() < 3 || anyMarked(combine)) return;
  Item* r = topLeft(combine);
  if (!r) return;
  switch (markSide(combine, r)) {
    case 1:
      combine[2]->next = ITEM_TYPE::ITEM_COLORCONE;
      break;
    case 2:
      r->next = ITEM_TYPE::ITEM_COLORCONE;
      break;
    default:
      break;
  }
}
