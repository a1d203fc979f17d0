// Hints while the board waits for a tap, and what happens when no tap can clear anything: the
// no-moves notice, the board sliding out, the recolouring and the slide back.
#include <algorithm>
#include <random>

#include "board_model.h"
#include "first_twister.h"

namespace rules {

namespace {
constexpr float kPoll = 0.1f;
constexpr float kSlideSeconds = 0.5f;
// Random recolourings tried (one a frame) before the board is given a pair on purpose.
constexpr int kRandomRecolours = 30;

bool hintable(const Piece* p, int color) { return p && p->color == color && Matchable(p->type); }
}  // namespace

Step Board::CheckHint() {
  ++hintSearches_;
  checkHintCall_ += 1;
  if (checkHintCall_ > 1) {
    checkHintCall_ -= 1;
    co_return;
  }
  // Left raised on purpose: later searches stop at once until keep-playing resets the count.
  if (!settings_.showHint || moveLeft_ < 1) co_return;
  HideHint();
  while (state_ != GAME_STATE::WAITING_USER_SWAP) co_await wait::seconds(kPoll);
  while (lockSwap_) co_await wait::seconds(kPoll);

  if (GetHintByRainbowItem() || GetHintByBreaker() || GetHintByColor()) {
    startStep(ShowHint());
    checkHintCall_ -= 1;
    co_return;
  }
  // A board without a single piece has nothing to recolour.
  const bool anyPiece = std::any_of(cells_.begin(), cells_.end(), [this](const Cell& c) { return itemOf(&c); });
  if (!anyPiece || noMatchesShowing_) {
    checkHintCall_ -= 1;
    co_return;
  }

  state_ = GAME_STATE::NO_MATCHES_REGENERATING;
  lockSwap_ = true;
  sound("PopupNoMatchesAudio");
  noMatchesShowing_ = true;
  raiseNotice(EventKind::NOTICE_SHOWN, BoardNotice::NO_MATCHES);
  co_await wait::seconds(1.0f);
  noMatchesShowing_ = false;
  raiseNotice(EventKind::NOTICE_HIDDEN, BoardNotice::NO_MATCHES);
  co_await wait::seconds(0.5f);

  {
    Event e = ev(EventKind::BOARD_SLIDE);
    e.value = 1;
    e.seconds = kSlideSeconds;
    raise(e);
  }
  co_await wait::seconds(kSlideSeconds);

  NoMoveRegenerate();
  bool found = false;
  for (int tries = 1;; ++tries) {
    hintItems_.clear();
    if (GetHintByColor()) {
      found = true;
      break;
    }
    // Chance alone may never get there (few plain pieces among blockers): after a while make
    // one pair on purpose, and when even that is impossible, stop.
    if (tries >= kRandomRecolours) {
      if (MakeColorPair()) {
        hintItems_.clear();
        found = GetHintByColor();
      }
      break;
    }
    NoMoveRegenerate();
    co_await wait::endOfFrame();
  }

  {
    Event e = ev(EventKind::BOARD_SLIDE);
    e.value = 0;
    e.seconds = kSlideSeconds;
    raise(e);
  }
  co_await wait::seconds(kSlideSeconds);
  if (found) {
    state_ = GAME_STATE::WAITING_USER_SWAP;
    DestroyMatches();
    checkHintCall_ -= 1;
    co_return;
  }
  // No recolouring can ever give this board a move: the level is lost as if the moves had run
  // out, and the lose popup offers its usual ways on.
  problem("No move is possible on this board", false);
  hintItems_.clear();
  checkHintCall_ -= 1;
  state_ = GAME_STATE::OPENING_POPUP;
  EndLost();
  sound("PopupLoseAudio");
  lockSwap_ = false;
}

Step Board::ShowHint() {
  showHintCall_ += 1;
  if (showHintCall_ > 1) {
    showHintCall_ -= 1;
    co_return;
  }
  if (!settings_.showHint) co_return;
  co_await wait::seconds(settings_.hintDelay);
  while (state_ != GAME_STATE::WAITING_USER_SWAP) co_await wait::seconds(kPoll);
  while (lockSwap_) co_await wait::seconds(kPoll);

  Event shown = ev(EventKind::HINT_SHOWN);
  for (PieceId id : hintItems_) {
    if (!piece(id)) continue;
    if (!shown.piece)
      shown.piece = id;
    else
      shown.other = id;
  }
  raise(shown);
  if (shown.piece) co_await wait::seconds(1.5f);
  showHintCall_ -= 1;
  startStep(CheckHint());
}

void Board::HideHint() {
  for (PieceId id : hintItems_)
    if (const Piece* p = piece(id)) raisePiece(EventKind::HINT_HIDDEN, p);
  hintItems_.clear();
}

void Board::CheckHintNode(Cell* c, int color) {
  if (Piece* p = itemOf(c); hintable(p, color)) hintItems_.push_back(p->id);
}

bool Board::GetHintByRainbowItem() {
  auto movablePiece = [this](const Cell* n) {
    const Piece* p = itemOf(n);
    return p && Movable(*p);
  };
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < columns_; ++j) {
      Cell* n = node(i, j);
      Piece* p = itemOf(n);
      if (!p || p->type != ITEM_TYPE::ITEM_COLORCONE || !Movable(*p)) continue;
      if (movablePiece(around(n, 0, -1)) || movablePiece(around(n, 0, 1)) || movablePiece(around(n, -1, 0)) ||
          movablePiece(around(n, 1, 0))) {
        hintItems_ = {p->id};
        return true;
      }
    }
  return false;
}

bool Board::GetHintByBreaker() {
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < columns_; ++j) {
      Cell* n = node(i, j);
      Piece* p = itemOf(n);
      if (!p || !IsBreaker(p->type) || !Movable(*p)) continue;
      for (Cell* side : {around(n, 0, -1), around(n, 0, 1), around(n, -1, 0), around(n, 1, 0)}) {
        Piece* q = itemOf(side);
        if (q && IsBreaker(q->type) && Movable(*q)) {
          hintItems_ = {q->id, p->id};
          return true;
        }
      }
    }
  return false;
}

std::vector<int>& Board::Shuffle(std::vector<int>& list) {
  // Its own generator, seeded from the board's, so a replay still shuffles the same way.
  FirstTwister rng(rng_.nextU32());
  for (size_t n = list.size(); n >= 2; --n) {
    std::uniform_int_distribution<size_t> pick(0, n - 1);
    std::swap(list[n - 1], list[pick(rng)]);
  }
  return list;
}

bool Board::GetHintByColor() {
  for (int color : Shuffle(level_.usingColors))
    for (int j = 0; j < columns_; ++j)
      for (int i = 0; i < rows_; ++i) {
        Cell* n = node(i, j);
        const Piece* here = itemOf(n);
        if (!here || !Movable(*here)) continue;
        const std::pair<Cell*, Cell*> pairs[] = {
            {n, around(n, 1, 0)}, {around(n, -1, 0), n}, {n, around(n, 0, 1)}, {n, around(n, 0, -1)}};
        for (auto [a, b] : pairs) {
          hintItems_.clear();
          CheckHintNode(a, color);
          CheckHintNode(b, color);
          if (hintItems_.size() == 2) return true;
        }
        hintItems_.clear();
      }
  return false;
}

void Board::NoMoveRegenerate() {
  for (Cell& c : cells_) {
    Piece* p = itemOf(&c);
    if (!p || !Movable(*p) || !IsCookie(p->type)) continue;
    const int color = randomColor();
    if (color < 1) return;  // the level enables no colour
    p->color = color;
    ChangeSpriteAndType(p, color);
  }
}

bool Board::MakeColorPair() {
  const auto& colors = level_.usingColors;
  for (Cell& c : cells_) {
    Piece* p = itemOf(&c);
    if (!p || !Movable(*p) || !IsCookie(p->type)) continue;
    for (Cell* side : {around(&c, 1, 0), around(&c, -1, 0), around(&c, 0, 1), around(&c, 0, -1)}) {
      Piece* q = itemOf(side);
      if (!q || std::find(colors.begin(), colors.end(), q->color) == colors.end() || !hintable(q, q->color)) continue;
      p->color = q->color;
      ChangeSpriteAndType(p, q->color);
      return true;
    }
  }
  return false;
}

}  // namespace rules
