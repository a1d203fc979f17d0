// Hints while the board waits for a tap, and what happens when no tap can clear anything:
// the no-moves popup, the board sliding out, the recolouring and the slide back.
#include <algorithm>
#include <cmath>
#include <random>

#include "configuration.h"
#include "item_grid.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
constexpr float kPoll = 0.1f;
constexpr const char* kHintAnimation = "HintAnimation";
constexpr float kSlideSeconds = 0.5f;
constexpr float kWiggleDegrees = 50;
constexpr float kWiggleSeconds = 1.0f;
constexpr float kUnwindSeconds = 0.2f;
// Random recolourings tried (one a frame) before the board is given a pair on purpose.
constexpr int kRandomRecolours = 30;

Configuration* config() { return Configuration::instance.get(); }
StageLoader* level() { return StageLoader::instance.get(); }

// A null piece is simply not hintable, so callers can pass on whatever pieceOf returns.
bool hintable(const Item* p, int color) { return p && p->color == color && p->Matchable(); }

Item* pieceOf(const Node* n) { return n ? n->item.get() : nullptr; }
bool movablePiece(const Node* n) {
  Item* p = pieceOf(n);
  return p && p->Movable();
}

void unwind(Item& p) {
  p.engine().tweens().stopByName(kHintAnimation, p.gameObject());
  p.engine().tweens().rotateTo(p.gameObject(), 0).time(kUnwindSeconds).ease(tc::Ease::Linear);
}
}  // namespace

// Starts the hint cycle: CheckHint picks a move, ShowHint wiggles it and then starts CheckHint
// again. The cycle goes on until a search ends without starting ShowHint, or ShowHint returns
// early.
void itemGrid::Hint() { startCoroutine(CheckHint()); }

tc::Task itemGrid::CheckHint() {
  ++hintSearches;
  checkHintCall_ += 1;
  // One search at a time: a call made while another is under way sees a count of 2, takes back its
  // own step and leaves.
  if (checkHintCall > 1) {
    checkHintCall_ -= 1;
    co_return;
  }
  Configuration* cfg = config();
  // Left raised on purpose: later searches stop at once until keep-playing resets the count.
  if (!cfg || !cfg->showHint || moveLeft < 1) co_return;
  HideHint();
  while (state != GAME_STATE::WAITING_USER_SWAP) co_await tc::wait::seconds(kPoll);
  while (lockSwap) co_await tc::wait::seconds(kPoll);

  // The first search that succeeds wins: a rainbow piece, then two breakers side by side, then two
  // pieces of one colour. It leaves its pieces in hintItems, where ShowHint reads them.
  if (GetHintByRainbowItem() || GetHintByBreaker() || GetHintByColor()) {
    startCoroutine(ShowHint());
    checkHintCall_ -= 1;
    co_return;
  }
  // A board without a single piece has nothing to recolour.
  const bool anyPiece = std::any_of(nodes.begin(), nodes.end(), [](const tc::Ref<Node>& n) { return n && n->item; });
  if (!anyPiece || noMatchesShowing_) {
    checkHintCall_ -= 1;
    co_return;
  }

  state_ = GAME_STATE::NO_MATCHES_REGENERATING;
  lockSwap_ = true;
  playSound("PopupNoMatchesAudio");
  noMatchesShowing_ = true;
  events.noticeShown(BoardNotice::NO_MATCHES);
  co_await tc::wait::seconds(1.0f);
  noMatchesShowing_ = false;
  events.noticeHidden(BoardNotice::NO_MATCHES);
  co_await tc::wait::seconds(0.5f);

  tc::Vec3 home = transform().position();
  float width = 0;
  // Full width of the view: an aspect of 0.5 and an orthographicSize of 5 give 5 units, so the
  // board slides to x = -5.
  if (tc::Camera* cam = engine().mainCamera()) width = cam->aspect() * cam->orthographicSize * 2;
  engine().tweens().moveTo(gameObject(), {-width, home.y, home.z}).time(kSlideSeconds).ease(tc::Ease::EaseOutBack);
  co_await tc::wait::seconds(kSlideSeconds);

  NoMoveRegenerate();
  bool found = false;
  // The recolouring above belongs to the first try, so when tries is 30 the board has been
  // recoloured 30 times: once before the loop and 29 times in it.
  for (int tries = 1;; ++tries) {
    hintItems.clear();
    if (GetHintByColor()) {
      found = true;
      break;
    }
    // Chance alone may never get there (few plain pieces among blockers): after a while make
    // one pair on purpose, and when even that is impossible, stop.
    if (tries >= kRandomRecolours) {
      // The new pair is searched for rather than taken for granted: found turns true only if both
      // pieces pass hintable.
      if (MakeColorPair()) {
        hintItems.clear();
        found = GetHintByColor();
      }
      break;
    }
    NoMoveRegenerate();
    co_await tc::wait::endOfFrame();
  }

  engine().tweens().moveTo(gameObject(), {0, home.y, home.z}).time(kSlideSeconds).ease(tc::Ease::EaseOutBack);
  co_await tc::wait::seconds(kSlideSeconds);
  if (found) {
    state_ = GAME_STATE::WAITING_USER_SWAP;
    DestroyMatches();
    checkHintCall_ -= 1;
    co_return;
  }
  // No recolouring can ever give this board a move: the level is lost as if the moves had run
  // out, and the lose popup offers its usual ways on.
  tc::logDebug("No move is possible on this board");
  hintItems.clear();
  checkHintCall_ -= 1;
  state_ = GAME_STATE::OPENING_POPUP;
  EndLost();
  playSound("PopupLoseAudio");
  lockSwap_ = false;
}

tc::Task itemGrid::ShowHint() {
  showHintCall_ += 1;
  if (showHintCall > 1) {
    showHintCall_ -= 1;
    co_return;
  }
  Configuration* cfg = config();
  if (!cfg || !cfg->showHint) co_return;
  // The delay comes first and the state is polled after it, so a tap played during the delay holds
  // the wiggle back until the board waits again.
  co_await tc::wait::seconds(cfg->hintDelay);
  while (state != GAME_STATE::WAITING_USER_SWAP) co_await tc::wait::seconds(kPoll);
  while (lockSwap) co_await tc::wait::seconds(kPoll);

  auto inHint = [this](const Item* p) {
    return std::any_of(hintItems.begin(), hintItems.end(), [p](const tc::Ref<Item>& h) { return h.get() == p; });
  };
  for (const auto& n : nodes)
    if (Item* p = pieceOf(n.get()); p && !inHint(p)) {
      engine().tweens().stopByName(kHintAnimation, p->gameObject());
      p->transform().setLocalEulerZ(0);
    }
  bool any = false;
  for (const auto& ref : hintItems) {
    Item* p = ref.get();
    if (!p) continue;
    any = true;
    // A rotation shake: a fading wobble about z, back to rest at the end.
    tc::Ref<Item> piece = p;
    // The tween is named so that unwind and the loop above can stop it. Its callbacks keep a Ref
    // and test it, since the piece may be gone before the wiggle ends.
    engine()
        .tweens()
        .value(p->gameObject(), 0, 1,
               [piece](float t) {
                 // Three full swings that shrink to nothing: at t = 1/12 the sine is 1 and the
                 // angle about 45.8 degrees, at t = 1 the angle is 0.
                 if (Item* q = piece.get())
                   q->transform().setLocalEulerZ(kWiggleDegrees * (1 - t) * std::sin(t * 6.2831853f * 3));
               })
        .time(kWiggleSeconds)
        .ease(tc::Ease::Linear)
        .named(kHintAnimation)
        .onComplete([this, piece] { OnCompleteShowHint(piece.get()); });
  }
  // Wiggle and unwind take 1.0 + 0.2 seconds, which leaves about 0.3 seconds of rest before the
  // next search. With no piece left there is nothing to wait for.
  if (any) co_await tc::wait::seconds(1.5f);
  // Lowered before CheckHint starts, since that search may start a new ShowHint, which would leave
  // at once if this one still counted.
  showHintCall_ -= 1;
  startCoroutine(CheckHint());
}

void itemGrid::OnCompleteShowHint(Item* item) {
  if (item) item->engine().tweens().rotateTo(item->gameObject(), 0).time(kUnwindSeconds).ease(tc::Ease::Linear);
}

void itemGrid::HideHint() {
  for (const auto& ref : hintItems)
    if (Item* p = ref.get()) unwind(*p);
  hintItems.clear();
}

void itemGrid::CheckHintNode(Node* node, int color, bool /*needMove*/) {
  if (Item* p = pieceOf(node); hintable(p, color)) hintItems.emplace_back(p);
}

bool itemGrid::GetHintByRainbowItem() {
  for (int i = 0; i < rows(); ++i)
    for (int j = 0; j < columns(); ++j) {
      Node* n = GetNode(i, j);
      Item* p = pieceOf(n);
      if (!p || p->type != ITEM_TYPE::ITEM_COLORCONE || !p->Movable()) continue;
      if (movablePiece(n->LeftNeighbor()) || movablePiece(n->RightNeighbor()) || movablePiece(n->TopNeighbor()) ||
          movablePiece(n->BottomNeighbor())) {
        hintItems = {p};
        return true;
      }
    }
  return false;
}

bool itemGrid::GetHintByBreaker() {
  for (int i = 0; i < rows(); ++i)
    for (int j = 0; j < columns(); ++j) {
      Node* n = GetNode(i, j);
      Item* p = pieceOf(n);
      if (!p || !Item::IsBreaker(p->type) || !p->Movable()) continue;
      for (Node* side : {n->LeftNeighbor(), n->RightNeighbor(), n->TopNeighbor(), n->BottomNeighbor()}) {
        Item* q = pieceOf(side);
        if (q && Item::IsBreaker(q->type) && q->Movable()) {
          hintItems = {q, p};
          return true;
        }
      }
    }
  return false;
}

std::vector<int>& itemGrid::Shuffle(std::vector<int>& list) {
  // Its own generator, seeded from the game's, so a replay still shuffles the same way.
  std::mt19937 rng(engine().random().nextU32());
  // Works from the back, swapping the last open place with a random one up to and including
  // itself: three colours pick from 0 to 2, then from 0 to 1. The caller's list itself is
  // reordered.
  for (size_t n = list.size(); n >= 2; --n) {
    std::uniform_int_distribution<size_t> pick(0, n - 1);
    std::swap(list[n - 1], list[pick(rng)]);
  }
  return list;
}

bool itemGrid::GetHintByColor() {
  StageLoader* sl = level();
  if (!sl) return false;
  // Random colour order keeps the hint from favouring one colour. For each colour the board is
  // scanned down its columns, starting at the left.
  for (int color : Shuffle(sl->usingColors))
    for (int j = 0; j < columns(); ++j)
      for (int i = 0; i < rows(); ++i) {
        Node* n = GetNode(i, j);
        if (!movablePiece(n)) continue;
        const std::pair<Node*, Node*> pairs[] = {
            {n, n->BottomNeighbor()}, {n->TopNeighbor(), n}, {n, n->RightNeighbor()}, {n, n->LeftNeighbor()}};
        for (auto [a, b] : pairs) {
          hintItems.clear();
          CheckHintNode(a, color, true);
          CheckHintNode(b, color, false);
          // Two entries mean both cells hold this colour. With a 3 beside a 5, the search for 3
          // collects one entry, which is cleared before the next pair.
          if (hintItems.size() == 2) return true;
        }
        hintItems.clear();
      }
  return false;
}

// Recolours movable cookies and leaves other pieces as they are. It does not check for a move:
// CheckHint searches after each pass.
void itemGrid::NoMoveRegenerate() {
  StageLoader* sl = level();
  if (!sl) return;
  for (const auto& n : nodes) {
    Item* p = pieceOf(n.get());
    if (!p || !p->Movable() || !p->IsCookie()) continue;
    const int color = sl->RandomColor();
    if (color < 1) return;  // the level enables no colour
    p->color = color;
    p->ChangeSpriteAndType(color);
  }
}

bool itemGrid::MakeColorPair() {
  StageLoader* sl = level();
  if (!sl) return false;
  const auto& colors = sl->usingColors;
  for (const auto& ref : nodes) {
    Node* n = ref.get();
    Item* p = pieceOf(n);
    if (!p || !p->Movable() || !p->IsCookie()) continue;
    for (Node* side : {n->BottomNeighbor(), n->TopNeighbor(), n->RightNeighbor(), n->LeftNeighbor()}) {
      Item* q = pieceOf(side);
      // A colour outside usingColors is passed over because GetHintByColor searches only those, so
      // such a pair would go unseen. The neighbour keeps its colour and need not be movable.
      if (!q || std::find(colors.begin(), colors.end(), q->color) == colors.end() || !hintable(q, q->color)) continue;
      p->color = q->color;
      p->ChangeSpriteAndType(q->color);
      return true;
    }
  }
  return false;
}
