// The tap (a piece handled as a swap with itself), the resolution pass that clears the tapped
// group and settles the board, the decision to go on, win or lose, and the level's opening.
#include <algorithm>

#include "board_model.h"

namespace rules {

namespace {
constexpr float kPoll = 0.1f;
constexpr float kSettle = 0.2f;

bool contains(Piece* const* list, size_t size, const Piece* p) {
  return p && std::find(list, list + size, p) != list + size;
}
}  // namespace

void Board::RunTap(PieceId id) {
  Piece* p = piece(id);
  if (!p) return;
  // Nothing sets a partner for a touch: the piece is its own.
  p->swapItem = id;
  touchedItem_ = id;
  swappedItem_ = id;
  OnStartSwap(p);
  ++tapping_;
  OnCompleteSwap(p);
  --tapping_;
  if (Piece* q = piece(id)) q->swapItem = 0;
}

void Board::OnStartSwap(Piece* /*p*/) {
  sound("SwapAudio");
  lockSwap_ = true;
  dropTime_ = 1;
  specialsFiredThisMove_ = 0;
}

void Board::OnCompleteSwap(Piece* p) {
  const int count = GroupSize(nodeOf(p));
  changed();
  if (IsSpecial(p->type)) {
    SpecialTap(p);
  } else {
    // The piece and its partner are one: no direction, so five give a column breaker.
    using namespace group_size;
    if (count == kColRowBreaker)
      p->next = GetColRowBreaker(p->type, 0, 0);
    else if (count >= kXBreaker)
      p->next = GetXBreaker(p->type);
    else if (count == kBombBreaker)
      p->next = GetBombBreaker(p->type);
    if (count < 2) {  // nothing to clear: the tap bounces and the piece shakes "no"
      sound("SwapBackAudio");
      raisePiece(EventKind::BOUNCED, p);
    }
    DestroyMatches();
  }
  p->swapItem = 0;
}

void Board::DestroyMatches() { startStep(DestroyMatchesPass()); }

Step Board::DestroyMatchesPass() {
  // Step 1: every group standing on the board; only the tapped one is cleared.
  matching_ += 1;
  passesRefilling_ += 1;
  // A pass that no tap started, on a board unchanged since the last search, would find and
  // mark nothing new: it goes straight to its waits.
  if (tapping_ > 0 || groupsSeenAt_ != boardVersion_) {
    // The lists of the last pass lend their room to this one.
    std::vector<Piece*> pieces;
    std::vector<std::pair<uint32_t, uint32_t>> groups;
    pieces.swap(passPieces_);
    groups.swap(passGroups_);
    pieces.clear();
    groups.clear();
    GroupsOnce(pieces, groups);
    bool movecheck = true;
    for (auto [first, size] : groups) {
      Piece* const* list = pieces.data() + first;
      if (size == group_size::kStandingColRowBreaker)
        SetColRowBreakerCombine(list, size);
      else if (size >= group_size::kStandingRainbow)
        SetRainbowCombine(list, size);
      for (uint32_t k = 0; k < size; ++k) {
        if (!contains(list, size, piece(list[k]->swapItem))) continue;
        if (movecheck) {
          moveLeft_ -= 1;
          raiseValue(EventKind::MOVE_SPENT, moveLeft_);
          movecheck = false;
        }
        for (uint32_t m = 0; m < size; ++m) Destroy(list[m], false);
      }
    }
    groupsSeenAt_ = boardVersion_;
    pieces.swap(passPieces_);
    groups.swap(passGroups_);
  }

  while (destroying_ > 0) co_await wait::seconds(kPoll);
  co_await wait::nextFrame();
  Drop();
  while (dropping_ > 0) co_await wait::seconds(kPoll);
  co_await wait::nextFrame();
  passesRefilling_ -= 1;
  CollectCollectible();
  dropTime_ += 1;
  while (flying_ > 0) co_await wait::seconds(kPoll);
  co_await wait::nextFrame();

  // Another pass is still between its first and last step: it takes the decision.
  if (matching_ > 1) {
    matching_ -= 1;
    co_return;
  }

  if (state_ == GAME_STATE::WAITING_USER_SWAP) {
    const bool targetsLeft = AnyTargetLeft();
    if (moveLeft_ > 0 && targetsLeft) {
      // A tap whose breakers set each other off earns praise once it has settled.
      raiseValue(EventKind::PASS_SETTLED, specialsFiredThisMove_);
      specialsFiredThisMove_ = 0;
      co_await wait::seconds(settings_.swapTime);
      co_await wait::seconds(kSettle);
      DestroyMatches();
      if (GenerateGingerbread()) {
        co_await wait::seconds(kSettle);
        DestroyMatches();
      }
      NextTurn();
    } else if (moveLeft_ > 0) {
      startStep(PreWinAutoPlay());
    } else if (moveLeft_ == 0 && !targetsLeft) {
      SaveLevelInfo();
      state_ = GAME_STATE::OPENING_POPUP;
      EndWon();
      raiseValue(EventKind::LEVEL_RESULT, score_);
      sound("PopupWinAudio");
    } else if (moveLeft_ == 0) {
      state_ = GAME_STATE::OPENING_POPUP;
      EndLost();
      sound("PopupLoseAudio");
    }
  }

  matching_ -= 1;
  co_await wait::seconds(kSettle);
  lockSwap_ = false;
}

void Board::NextTurn() {
  if (tutorial_)
    raise(ev(EventKind::TUTORIAL_TURN));
  else
    startHintSearch();
}

void Board::EndWon() {
  ended_ = LevelEnd::WON;
  raise(ev(EventKind::LEVEL_WON));
}

void Board::EndLost() {
  ended_ = LevelEnd::LOST;
  raise(ev(EventKind::LEVEL_LOST));
}

void Board::SaveLevelInfo() {
  star_ = StarsForScore(score_, level_.score_Star_1, level_.score_Star_2, level_.score_Star_3);
  raiseValue(EventKind::LEVEL_SAVED, star_);
}

// --- the opening

Step Board::StartTargetPopup() {
  state_ = GAME_STATE::OPENING_POPUP;
  co_await wait::seconds(0.5f);
  sound("PopupTargetAudio");
  raiseNotice(EventKind::NOTICE_SHOWN, BoardNotice::TARGETS);
  co_await wait::seconds(1.0f);
  raiseNotice(EventKind::NOTICE_HIDDEN, BoardNotice::TARGETS);
  co_await wait::seconds(0.5f);
  state_ = GAME_STATE::WAITING_USER_SWAP;
  NextTurn();
  if (fiveMovesNotice_) startStep(Plus5MovesPopup());
}

Step Board::Plus5MovesPopup() {
  fiveMovesNotice_ = false;
  raiseNotice(EventKind::NOTICE_SHOWN, BoardNotice::PLUS_5_MOVES);
  co_await wait::seconds(1.0f);
  raiseNotice(EventKind::NOTICE_HIDDEN, BoardNotice::PLUS_5_MOVES);
}

}  // namespace rules
