// The end of a won level: the bonus phase that turns the moves left into breakers and fires
// every special piece, then the win.
#include "board_model.h"

namespace rules {

namespace {
constexpr float kPoll = 0.1f;
constexpr float kStarFlight = 0.2f;
// Far more rounds than any board needs; a piece that never goes away must not hold the win.
constexpr int kMaxFiringRounds = 2000;
}  // namespace

// Draws without replacement: a chosen piece leaves the candidates, so none comes twice, and with
// fewer than `number` plain pieces the list is just shorter.
std::vector<Piece*> Board::GetRandomItems(int number) {
  std::vector<Piece*> candidates, out;
  for (Cell& c : cells_)
    if (Piece* p = itemOf(&c); p && IsCookie(p->type) && p->cell >= 0) candidates.push_back(p);
  while (static_cast<int>(out.size()) < number && !candidates.empty()) {
    const auto k = static_cast<size_t>(rng_.range(0, static_cast<int>(candidates.size())));
    out.push_back(candidates[k]);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return out;
}

std::vector<Piece*> Board::GetAllSpecialItems() {
  std::vector<Piece*> out;
  for (Cell& c : cells_)
    if (Piece* p = itemOf(&c); p && IsSpecial(p->type)) out.push_back(p);
  return out;
}

Step Board::settleDestroying() {
  while (destroying_ > 0) co_await wait::seconds(kPoll);
  co_await wait::endOfFrame();
}

Step Board::settleDropping() {
  while (dropping_ > 0) co_await wait::seconds(kPoll);
  co_await wait::endOfFrame();
}

Step Board::flyStar(Vec3 to) {
  {
    Event e = ev(EventKind::STAR_FLIGHT);
    e.at = to;
    e.seconds = kStarFlight;
    raise(e);
  }
  float elapsed = 0;
  // Sums frame times, so the flight ends on the first frame at or past kStarFlight.
  while (elapsed < kStarFlight) {
    co_await wait::nextFrame();
    elapsed += frameSeconds_;
  }
}

Step Board::PreWinAutoPlay() {
  ++preWinAutoPlays_;
  HideHint();
  dropTime_ = 1;
  // Outside WAITING_USER_SWAP a settling pass skips its win-or-lose branch, so it cannot start
  // this bonus a second time.
  state_ = GAME_STATE::OPENING_POPUP;
  co_await wait::seconds(0.5f);
  raiseNotice(EventKind::NOTICE_SHOWN, BoardNotice::COMPLETED);
  sound("PopupCompletedAudio");
  co_await wait::seconds(1.0f);
  raiseNotice(EventKind::NOTICE_HIDDEN, BoardNotice::COMPLETED);
  co_await wait::seconds(0.5f);

  state_ = GAME_STATE::PRE_WIN_AUTO_PLAYING;
  // Ids, not pointers: the loop waits between pieces, and one drawn earlier may be gone by its
  // turn, which the null check catches.
  std::vector<PieceId> drawn;
  // The count is read once, before the loop lowers it: with 7 moves and 4 plain pieces, 4 are
  // spent and 3 stay.
  for (Piece* p : GetRandomItems(moveLeft_)) drawn.push_back(p->id);
  for (PieceId id : drawn) {
    Piece* p = piece(id);
    if (!p) continue;
    SetRandomNextType(p);
    p->nextSound = false;
    moveLeft_ -= 1;
    raiseValue(EventKind::MOVE_SPENT, moveLeft_);
    Step star = flyStar(p->position);
    co_await star;
    if (Piece* q = piece(id)) Destroy(q, false);
    co_await wait::seconds(0.1f);
  }
  co_await wait::seconds(0.5f);

  // One random special goes off per round, and the board settles before the list is taken again,
  // since blasts and drops can change it. With none left a full pass runs, and the rounds go on if
  // specials stand on the board after it.
  for (int round = 0; round < kMaxFiringRounds; ++round) {
    std::vector<Piece*> specials = GetAllSpecialItems();
    if (!specials.empty()) {
      Piece* p = specials[static_cast<size_t>(rng_.range(0, static_cast<int>(specials.size())))];
      if (p->type == ITEM_TYPE::ITEM_COLORCONE) DestroyItemsSameColor(randomColor());
      Destroy(p, false);
      Step a = settleDestroying();
      co_await a;
      Drop();
      Step b = settleDropping();
      co_await b;
      continue;
    }
    Step pass = DestroyMatchesPass();
    co_await pass;
    if (!GetAllSpecialItems().empty()) continue;
    Step a = settleDestroying();
    co_await a;
    Step b = settleDropping();
    co_await b;
    co_await wait::seconds(0.5f);
    break;
  }

  state_ = GAME_STATE::OPENING_POPUP;
  // Comes after the bonus, so the stars are worked out from the score it leaves.
  SaveLevelInfo();
  sound("PopupWinAudio");
  EndWon();
  raiseValue(EventKind::LEVEL_RESULT, score_);
}

}  // namespace rules
