// Destroying one piece: its animation, what it sets off, its score and what takes its place;
// and the in-place kind changes.
#include "configuration.h"
#include "effect_pool.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "piece_motion.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {
float destroySeconds() {
  // Without a Configuration the animation still gets a usable length.
  Configuration* c = Configuration::instance.get();
  return c ? c->destroyTime : 0.25f;
}

void spawnAt(const std::string& path, const Item& piece) { EffectPool::Spawn(path, piece.transform().position()); }
}  // namespace

// Starts the shrink tween, whose callbacks do the rest: OnStartDestroy sets off the effects,
// OnCompleteDestroy scores and refills or empties the cell. An unforced call leaves a collectible
// untouched.
void Item::Destroy(bool forced) {
  if (IsCollectible() && !forced) return;
  if (destroying) return;
  // Set before anything is set off, so a blast that comes back to this piece returns at the check
  // above instead of destroying it twice.
  destroying = true;
  Node* n = node.get();
  if (n && n->cage) {
    n->CageExplode();  // the cage takes the hit; the piece stays
    return;
  }
  // The board's destroying_ hold is taken before the tween starts and given back in
  // OnCompleteDestroy, so it covers the whole animation.
  if (itemGrid* g = board.get()) destroyWork_ = g->destroying_.hold();
  engine()
      .tweens()
      .scaleTo(gameObject(), tc::Vec3::zero())
      .time(destroySeconds())
      .ease(tc::Ease::Linear)
      .onStart([this] { OnStartDestroy(); })
      .onComplete([this] { OnCompleteDestroy(); });
}

void Item::OnStartDestroy() {
  itemGrid* g = board.get();
  if (Node* n = node.get()) n->WaffleExplode();
  if (g) {
    g->CollectItem(this);
    g->DestroyNeighborItems(this);
    // A plain kind counts as a special too when it carries a breaker effect.
    if (effect != BREAKER_EFFECT::NORMAL || IsBreaker(type) || type == ITEM_TYPE::ITEM_COLORCONE) {
      ++g->specialsFiredThisMove;
      g->events.specialFired(type);
    }
  }
  // The effect outranks the kind: a cookie with COLUMN_EFFECT clears as a column breaker and never
  // reaches CookieExplosion.
  if (effect == BREAKER_EFFECT::COLUMN_EFFECT) return ColumnBreakerExplosion();
  if (effect == BREAKER_EFFECT::ROW_EFFECT) return RowBreakerExplosion();
  // Other effects were counted as a special above but start no explosion of their own here.
  if (effect != BREAKER_EFFECT::NORMAL) return;
  if (IsCookie())
    CookieExplosion();
  else if (IsGingerbread())
    GingerbreadExplosion();
  else if (IsChocolate())
    ChocolateExplosion();
  else if (IsMarshmallow())
    MarshmallowExplosion();
  else if (IsRockCandy())
    RockCandyExplosion();
  else if (IsCollectible())
    CollectibleExplosion();
  else if (IsBombBreaker(type))
    BombBreakerExplosion();
  else if (IsXBreaker(type))
    XBreakerExplosion();
  else if (IsColumnBreaker(type))
    ColumnBreakerExplosion();
  else if (IsRowBreaker(type))
    RowBreakerExplosion();
  else if (type == ITEM_TYPE::ITEM_COLORCONE)
    RainbowExplosion();
}

void Item::OnCompleteDestroy() {
  itemGrid* g = board.get();
  Configuration* cfg = Configuration::instance.get();
  if (g) {
    const bool finishing = g->state == GAME_STATE::PRE_WIN_AUTO_PLAYING;
    // The unit is multiplied by the board's dropTime: at dropTime 3 a unit of 20 scores 60. The
    // automatic play before a win has its own unit, and without a Configuration the piece scores
    // 0.
    const int unit = cfg ? (finishing ? cfg->finishedScoreItem : cfg->scoreItem) : 0;
    g->score_ += g->dropTime * unit;
    g->events.pieceScored(transform().position(), g->dropTime * unit);
    g->UpdateScoreTargets();
    g->events.scoreChanged(g->score);
  }

  Node* n = node.get();
  // What follows in the cell is decided in order: a set next kind wins, then a mine loses a layer
  // (three layers become ToyMineOf(2)), and otherwise, a one-layer mine included, the cell is
  // emptied.
  if (n && next != ITEM_TYPE::NONE) {
    if (nextSound) {
      if (IsBombBreaker(next) || IsXBreaker(next))
        playSound("BombBreakerAudio");
      else if (IsColumnBreaker(next) || IsRowBreaker(next))
        playSound("ColRowBreakerAudio");
      else if (next == ITEM_TYPE::ITEM_COLORCONE)
        playSound("RainbowAudio");
    }
    n->GenerateItem(next);
  } else if (n && IsChocolate() && type != ITEM_TYPE::MINE_1_LAYER) {
    // One layer less; the new mine sits exactly on the cell.
    n->GenerateItem(ToyMineOf(MineLayers(type) - 1));
  } else if (n && n->item == this) {
    // Reached only while the cell still points at this piece, so a different piece that has since
    // taken the cell is not dropped from it.
    n->item.reset();
  }

  if (!destroying) return;
  destroyWork_.release();
  // A piece destroyed in mid-fall gives back its fall hold here, as OnCompleteDrop would have done
  // on landing.
  if (dropping) dropWork_.release();
  engine().destroy(gameObject());
}

tc::Task Item::ResetDestroying() {
  // Waits as long as the shrink animation lasts; until the flag is cleared, Destroy ignores
  // further hits on this piece.
  co_await tc::wait::seconds(destroySeconds());
  destroying = false;
}

void Item::CookieExplosion() {
  playSound("CookieCrushAudio");
  spawnAt(Configuration::pieceExplosionPath(color), *this);
}

void Item::GingerbreadExplosion() {
  playSound("GingerbreadExplodeAudio");
  spawnAt(Configuration::pieceExplosionPath(color), *this);
}

void Item::ChocolateExplosion() {
  playSound("ChocolateExplodeAudio");
  spawnAt(Configuration::MineExplosion(), *this);
}

void Item::MarshmallowExplosion() {
  playSound("MarshmallowExplodeAudio");
  spawnAt(Configuration::BreakableExplosion(), *this);
}

void Item::RockCandyExplosion() {
  playSound("RockCandyExplodeAudio");
  spawnAt(Configuration::pieceExplosionPath(color), *this);
}

void Item::CollectibleExplosion() { playSound("CollectibleExplodeAudio"); }

// --- in-place kind changes

void Item::ChangeType(ITEM_TYPE to) {
  // Only the kind and the picture change here; color, next and effect keep their values, so a
  // caller that needs them different sets them itself, as ChangeToRainbow does with color.
  type = to;
  if (auto* sr = gameObject()->getComponent<tc::SpriteRenderer>())
    sr->sprite = engine().resources().sprite(Configuration::PathForItem(to));
  SpecialPulse::Refresh(*this);
}

void Item::ChangeToGingerbread(ITEM_TYPE check) {
  // A piece that is already a rocket toy keeps its colour, whatever kind is asked for.
  if (IsGingerbread()) return;
  itemGrid* g = board.get();
  Node* n = node.get();
  if (g && n) {
    // The nearest playable cell above; a rocket toy there that can still fall keeps its place.
    for (int r = n->i - 1; r >= 0; --r) {
      Node* above = g->GetNode(r, n->j);
      // Holes in the board are passed over, so the first playable cell above decides alone, even
      // when it is empty.
      if (!above || !above->tile || above->tile->NoTile()) continue;
      if (Item* p = above->item.get(); p && p->IsGingerbread() && p->Movable()) return;
      break;
    }
  }
  playSound("GingerbreadAudio");
  // Has to come before the change, since both the cookie test and the burst's colour read the old
  // piece.
  if (IsCookie()) spawnAt(Configuration::pieceExplosionPath(color), *this);
  if (!IsGingerbread(check)) return;
  color = ColorOf(check);
  // A leftover column or row effect would otherwise outrank the new kind in OnStartDestroy.
  effect = BREAKER_EFFECT::NORMAL;
  ChangeType(check);
}

void Item::ChangeSpriteAndType(int itemColor) {
  if (itemColor < 1 || itemColor > Configuration::maxItems) return;
  ChangeType(CookieOf(itemColor));
}

void Item::ChangeToRainbow() {
  color = 0;
  ChangeType(ITEM_TYPE::ITEM_COLORCONE);
}

void Item::ChangeToBombBreaker() {
  // Keeps the colour, as GetBombBreaker stays within the cookie's family; other kinds are left
  // alone.
  if (IsCookie()) ChangeType(GetBombBreaker(type));
}

void Item::SetRandomNextType() {
  // Only cookies get a next kind; it appears in the cell when OnCompleteDestroy runs.
  if (!IsCookie()) return;
  switch (engine().random().range(0, 3)) {
    case 0:
      next = GetColumnBreaker(type);
      break;
    case 1:
      next = GetRowBreaker(type);
      break;
    default:
      next = GetBombBreaker(type);
      break;
  }
}
