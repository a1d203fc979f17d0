// The tap on the board while an in-level booster is armed, the five booster effects and the
// pre-level boosters placed when the board has been made.
#include "booster_count.h"
#include "configuration.h"
#include "core_data.h"
#include "item_grid.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
// Seconds waited after each piece of a row or column sweep, the last one included: a line of nine
// pieces keeps its sweep running for about 0.9 s.
constexpr float kSweepStep = 0.1f;

StageLoader* level() { return StageLoader::instance.get(); }
float swapSeconds() {
  Configuration* c = Configuration::instance.get();
  return c ? c->swapTime : 0.2f;
}

// A booster that reaches a rainbow piece first clears a random level colour with it.
void boosterHit(Item* p) {
  // Null is let through quietly, so a sweep can pass on whatever its reference yields when that
  // piece's turn comes.
  if (!p) return;
  // With no stage loader there is no colour to draw; the rainbow piece is then still destroyed by
  // the line below, without the colour clear.
  if (p->type == ITEM_TYPE::ITEM_COLORCONE)
    if (StageLoader* sl = level()) p->DestroyItemsSameColor(sl->RandomColor());
  p->Destroy(false);
}
}  // namespace

// --- commands of the booster bar and the shops

bool itemGrid::PressBooster(BOOSTER_TYPE kind) {
  // Checks only that the button may be pressed now; `booster_` is not set here, since arming is
  // ArmBooster's part. Pressing the button of the kind already armed passes.
  if (!IsInLevelBooster(kind) || state != GAME_STATE::WAITING_USER_SWAP || lockSwap) return false;
  // The other buttons are not pressable while one booster is armed.
  if (booster != BOOSTER_TYPE::NONE && booster != kind) return false;
  dropTime_ = kind == BOOSTER_TYPE::OVEN_BREAKER ? 0 : 1;
  return true;
}

// Looser than PressBooster: it looks at neither the turn nor the swap lock, only at the kind and
// at whether the level has ended.
bool itemGrid::ArmBooster(BOOSTER_TYPE kind) {
  if (!IsInLevelBooster(kind) || ended_ != Ended::NO) return false;
  booster_ = kind;
  return true;
}

void itemGrid::DisarmBooster() {
  // A half-made oven swap goes with the oven, so a later one starts afresh.
  if (booster == BOOSTER_TYPE::OVEN_BREAKER)
    if (Item* first = ovenTouchItem.get()) {
      if (Node* n = first->node.get()) n->RemoveOvenBoosterActive();
      ovenTouchItem_.reset();
    }
  booster_ = BOOSTER_TYPE::NONE;
}

// Takes one booster out of the player's stock and disarms it. The kind is copied first because
// DisarmBooster resets `booster` to NONE. A count of 1 becomes 0, and a count of 0 is not written
// at all. Listeners of `boosterUsed` run last, so they already find the booster disarmed and the
// count lowered.
void itemGrid::spendBooster() {
  const BOOSTER_TYPE used = booster;
  DisarmBooster();
  if (const int n = BoosterCount(used); n >= 1) SetBoosterCount(used, n - 1);
  events.boosterUsed(used);
}

// True means the tap was handed on, not that something was cleared: DestroyBoosterItems may still
// decline the piece.
bool itemGrid::UseBoosterOn(Item* piece) {
  if (!piece || booster == BOOSTER_TYPE::NONE || !AcceptsTouches()) return false;
  DestroyBoosterItems(piece);
  return true;
}

// Sends the tap to the effect of the armed kind. The four breakers ignore collectible pieces,
// while the oven asks only that the piece is movable. A declined tap returns before the lock and
// before spending, so the booster stays armed for another try.
void itemGrid::DestroyBoosterItems(Item* boosterItem) {
  if (!boosterItem) return;
  if (!boosterItem->IsCollectible() && booster != BOOSTER_TYPE::OVEN_BREAKER) {
    if (booster == BOOSTER_TYPE::RAINBOW_BREAKER && !boosterItem->IsCookie()) return;
    switch (booster) {
      case BOOSTER_TYPE::SINGLE_BREAKER:
        // The lock goes on before the effect starts, here and in the cases below, so
        // AcceptsTouches refuses further taps while the effect plays.
        lockSwap_ = true;
        DestroySingleBooster(boosterItem);
        break;
      case BOOSTER_TYPE::COLUMN_BREAKER:
        lockSwap_ = true;
        startCoroutine(DestroyColumnBooster(boosterItem));
        break;
      case BOOSTER_TYPE::ROW_BREAKER:
        lockSwap_ = true;
        startCoroutine(DestroyRowBooster(boosterItem));
        break;
      case BOOSTER_TYPE::RAINBOW_BREAKER:
        lockSwap_ = true;
        startCoroutine(DestroyRainbowBooster(boosterItem));
        break;
      default:
        return;  // not an in-level booster
    }
    // Copied because spendBooster leaves `booster` at NONE, and the event must still name the kind
    // that fired.
    const BOOSTER_TYPE used = booster;
    spendBooster();
    events.boosterFired(used);
    return;
  }
  // Nothing is spent or locked here: the first oven tap only marks a piece, so DestroyOvenBooster
  // does both itself once a second piece is chosen.
  if (booster == BOOSTER_TYPE::OVEN_BREAKER && boosterItem->Movable()) startCoroutine(DestroyOvenBooster(boosterItem));
}

void itemGrid::DestroySingleBooster(Item* item) {
  HideHint();
  playSound("SingleBoosterAudio");
  boosterHit(item);
  DestroyMatches();
}

tc::Task itemGrid::sweepBooster(std::vector<Item*> line) {
  // References are taken before the first wait, because pieces may be destroyed between two hits
  // and a raw pointer kept across the waits could dangle.
  std::vector<tc::Ref<Item>> pieces(line.begin(), line.end());
  runningSweeps += 1;
  for (auto& ref : pieces) {
    boosterHit(ref.get());
    co_await tc::wait::seconds(kSweepStep);
  }
  // Lowered before DestroyMatches, so that call no longer finds this sweep counted as running.
  runningSweeps -= 1;
  DestroyMatches();
}

tc::Task itemGrid::DestroyColumnBooster(Item* item) {
  HideHint();
  playSound("ColumnBoosterAudio");
  Node* n = item ? item->node.get() : nullptr;
  // The line is collected once, before the first hit. A piece without a node gives an empty line:
  // nothing is hit, but the sweep still ends in DestroyMatches.
  tc::Task sweep = sweepBooster(n ? ColumnItems(n->j) : std::vector<Item*>{});
  co_await sweep;
}

tc::Task itemGrid::DestroyRowBooster(Item* item) {
  HideHint();
  playSound("RowBoosterAudio");
  Node* n = item ? item->node.get() : nullptr;
  tc::Task sweep = sweepBooster(n ? RowItems(n->i) : std::vector<Item*>{});
  co_await sweep;
}

tc::Task itemGrid::DestroyRainbowBooster(Item* item) {
  HideHint();
  playSound("RainbowBoosterAudio");
  // Clears the tapped piece's own colour, unlike boosterHit, which draws a random level colour for
  // a rainbow piece.
  if (item) item->DestroyItemsSameColor(item->color);
  co_return;
}

// Runs once per tap and keeps the first choice in `ovenTouchItem_` between runs. Tapping A marks
// it; tapping A again unmarks it and leaves the oven armed; tapping B instead swaps A with B and
// spends the booster.
tc::Task itemGrid::DestroyOvenBooster(Item* item) {
  tc::Ref<Item> second = item;
  HideHint();
  Item* first = ovenTouchItem.get();
  if (!first) {
    ovenTouchItem_ = item;
    if (Node* n = item->node.get()) n->AddOvenBoosterActive();
    playSound("ButtonClickAudio");
    co_return;
  }
  if (first == item) {
    if (Node* n = item->node.get()) n->RemoveOvenBoosterActive();
    ovenTouchItem_.reset();
    playSound("ButtonClickAudio");
    co_return;
  }
  tc::Ref<Item> firstRef = first;
  // Locked only now that both pieces are known: a lock after the first tap would keep the second
  // from being accepted.
  lockSwap_ = true;
  events.boosterFired(BOOSTER_TYPE::OVEN_BREAKER);
  if (Node* n = item->node.get()) n->AddOvenBoosterActive();
  playSound("OvenBoosterAudio");
  playSound("ButtonClickAudio");
  const float t = swapSeconds();
  // Both positions are read before either tween starts, so each piece heads for the place the
  // other one held.
  const tc::Vec3 a = first->transform().position(), b = item->transform().position();
  engine().tweens().moveTo(first->gameObject(), b).time(t).ease(tc::Ease::Linear);
  engine().tweens().moveTo(item->gameObject(), a).time(t).ease(tc::Ease::Linear);
  co_await tc::wait::seconds(t);

  // Pieces and nodes are looked up again after the wait, since either may have gone meanwhile; the
  // links are exchanged only if all four are still there.
  Item* p = firstRef.get();
  Item* q = second.get();
  Node* np = p ? p->node.get() : nullptr;
  Node* nq = q ? q->node.get() : nullptr;
  if (np) np->RemoveOvenBoosterActive();
  if (nq) nq->RemoveOvenBoosterActive();
  if (p && q && np && nq) {
    // Cell and piece point at each other, so all four links must change together. A half-done
    // exchange would leave two cells claiming one piece, or a piece naming the wrong cell.
    np->item = q;
    nq->item = p;
    p->node = nq;
    q->node = np;
    p->transform().setParent(nq->gameObject(), true);
    q->transform().setParent(np->gameObject(), true);
    // Places each piece by its new cell's coordinates, so the result does not depend on where the
    // tween stopped.
    p->transform().setLocalPosition(NodeLocalPosition(nq->i, nq->j));
    q->transform().setLocalPosition(NodeLocalPosition(np->i, np->j));
  }
  co_await tc::wait::endOfFrame();
  // Must come before spendBooster, whose DisarmBooster would otherwise take the finished swap for
  // a half-made one.
  ovenTouchItem_.reset();
  spendBooster();
  co_await tc::wait::seconds(0.1f);
  DestroyMatches();
}

namespace {
// A movable plain piece drawn uniformly in board order; null when the board has none.
Item* randomMovableCookie(itemGrid& g) {
  std::vector<Item*> pool;
  for (const auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && p->IsCookie() && p->Movable()) pool.push_back(p);
  // Returns before the draw, so an empty pool uses up no random number.
  if (pool.empty()) return nullptr;
  return pool[static_cast<size_t>(g.engine().random().range(0, static_cast<int>(pool.size())))];
}
}  // namespace

// Applies the boosters chosen before the level, each under its own flag: extra moves first, then
// the rainbow piece, then the bomb breaker. Without a Configuration nothing happens; without
// CoreData the effects still apply and only the stock goes unsaved.
void itemGrid::BeginBooster() {
  Configuration* cfg = Configuration::instance.get();
  if (!cfg) return;
  CoreData* data = CoreData::instance.get();
  // Counts never go below 0, whatever the flags say.
  auto spend = [](int owned) { return owned > 0 ? owned - 1 : 0; };
  if (cfg->beginFiveMoves) {
    if (data) data->SaveBeginFiveMoves(spend(data->GetBeginFiveMoves()));
    moveLeft_ += cfg->plusMoves;
  }
  if (cfg->beginRainbow) {
    // The flag is cleared whether or not a piece is found, so a kept booster is not tried again by
    // a later call unless the flag is set anew.
    cfg->beginRainbow = false;
    // Nothing to turn into the rainbow piece: the booster is kept for another level.
    if (Item* p = randomMovableCookie(*this)) {
      if (data) data->SaveBeginRainbow(spend(data->GetBeginRainbow()));
      p->ChangeToRainbow();
    } else {
      tc::logDebug("No plain piece for the rainbow booster; it is kept");
    }
  }
  if (cfg->beginBombBreaker) {
    cfg->beginBombBreaker = false;
    // The pool is built afresh here, so this draw sees the board as the rainbow change left it.
    if (Item* p = randomMovableCookie(*this)) {
      if (data) data->SaveBeginBombBreaker(spend(data->GetBeginBombBreaker()));
      p->ChangeToBombBreaker();
    } else {
      tc::logDebug("No plain piece for the bomb breaker booster; it is kept");
    }
  }
}
