// What the rules report, played: pieces made, changed, moved and gone as pictures; explosions
// and glows from the effects pool; the hint's glow, the no-moves slide, the bonus stars; the
// level's counters, notices and end as the signals the screens hear; the player's data saved
// where a booster is spent or a level won.
#include <algorithm>
#include <cmath>

#include "booster_count.h"
#include "configuration.h"
#include "core_data.h"
#include "effect_flipbook.h"
#include "effect_pool.h"
#include "item_grid.h"
#include "level_result.h"
#include "piece_motion.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
// Seconds. The beam's flipbook and its timed destroy share this value, so the picture and its
// object end together.
constexpr float kStripeLife = 1.0f;
constexpr float kFrontDepth = -12.f;
// A waffle's or cage's marker is a little smaller than a piece's.
constexpr float kSmallMarkerScale = 0.75f;

// The pre-level boosters the player owns, one spent on this level.
void spendPreLevelBooster(BOOSTER_TYPE kind) {
  // Without player data there is nothing to spend from, and the call does nothing.
  CoreData* data = CoreData::instance.get();
  if (!data) return;
  // Counts never go below 0, whatever the flags say.
  auto spend = [](int owned) { return owned > 0 ? owned - 1 : 0; };
  // Each case reads the count, lowers it and saves it in one step: 3 becomes 2, and 0 stays 0.
  // Kinds that are not pre-level boosters fall through to default and change nothing.
  switch (kind) {
    case BOOSTER_TYPE::BEGIN_FIVE_MOVES:
      data->SaveBeginFiveMoves(spend(data->GetBeginFiveMoves()));
      break;
    case BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER:
      data->SaveBeginRainbow(spend(data->GetBeginRainbow()));
      break;
    case BOOSTER_TYPE::BEGIN_BOMB_BREAKER:
      data->SaveBeginBombBreaker(spend(data->GetBeginBombBreaker()));
      break;
    default:
      break;
  }
}
}  // namespace

// Turns one event of the rules into its visible or audible result. Some kinds are only passed on
// as signals, others change pictures or saved data. The meaning of e.value depends on the kind: a
// count, a slot, a waffle layer or a yes/no flag. Picture cases look the piece up by id and skip
// it when no picture is found, so an event may arrive for a piece that was never drawn.
void itemGrid::play(const rules::Event& e) {
  using K = rules::EventKind;
  switch (e.kind) {
    case K::SOUND:
      events.sound(e.sound);
      break;
    case K::MOVE_SPENT:
      events.moveSpent(e.value);
      break;
    case K::MOVES_GRANTED:
      events.movesGranted(e.value);
      break;
    case K::PIECE_SCORED:
      events.pieceScored(toWorld(e.at), e.value);
      break;
    case K::SCORE_CHANGED:
      events.scoreChanged(e.value);
      break;
    // The target kind is tested before the piece type, because a waffle, cage or collectible has a
    // marker of its own whatever e.type says. Only then does MarkerKindFor choose by type. If that
    // finds nothing, name and sprite stay empty, but the signal is still raised with its slot and
    // flight, so a listener must cope with an empty sprite.
    case K::TARGET_COLLECTED: {
      TargetCollected t;
      t.slot = e.value;
      t.flight = e.flight;
      t.from = toWorld(e.at);
      if (e.target == TARGET_TYPE::WAFFLE) {
        t.name = "Flying Waffle";
        t.sprite = Configuration::Waffle1();
        t.scale = kSmallMarkerScale;
      } else if (e.target == TARGET_TYPE::LOCK) {
        t.name = "Flying Cage";
        t.sprite = Configuration::Lock1();
        t.scale = kSmallMarkerScale;
      } else if (e.target == TARGET_TYPE::COLLECTIBLE) {
        t.name = "Flying Collectible";
        t.sprite = Configuration::collectiblePath(e.color);
      } else if (std::optional<MarkerKind> kind = MarkerKindFor(e.type)) {
        t.name = kind->name;
        t.sprite = kind->sprite;
      }
      events.targetCollected(t);
      break;
    }
    case K::MARKER_LANDED:
      events.targetLanded(e.value, e.flight);
      break;
    case K::SPECIAL_FIRED:
      events.specialFired(e.type);
      break;
    case K::PASS_SETTLED:
      events.passSettled(e.value);
      break;
    case K::NOTICE_SHOWN:
      // The five more moves are shown once; the flag that chose them has done its work.
      if (e.notice == BoardNotice::PLUS_5_MOVES)
        if (Configuration* cfg = Configuration::instance.get()) cfg->beginFiveMoves = false;
      events.noticeShown(e.notice);
      break;
    case K::NOTICE_HIDDEN:
      events.noticeHidden(e.notice);
      break;
    case K::TUTORIAL_TURN:
      events.tutorialTurn();
      break;
    case K::BOOSTER_USED:
      // The lower count is stored before the signal goes out, so a listener that reads
      // BoosterCount sees the new number. With 3 owned, 2 is saved; with 0 nothing is written, but
      // the signal is still raised.
      if (const int n = BoosterCount(e.booster); n >= 1) SetBoosterCount(e.booster, n - 1);
      events.boosterUsed(e.booster);
      break;
    case K::BOOSTER_FIRED:
      events.boosterFired(e.booster);
      break;
    case K::PRE_LEVEL_BOOSTER:
      // A nonzero value means the booster was really used on this level, and only then is one
      // taken from the player's stock. Zero leaves the stock alone and just logs.
      if (e.value)
        spendPreLevelBooster(e.booster);
      else if (e.booster == BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER)
        tc::logDebug("No plain piece for the rainbow booster; it is kept");
      else
        tc::logDebug("No plain piece for the bomb breaker booster; it is kept");
      break;
    case K::LEVEL_SAVED:
      // The score saved is the board's own score, not a number from the event, so it must be final
      // when this event is played. Without a StageLoader the level is unknown and nothing is
      // saved.
      if (StageLoader* sl = StageLoader::instance.get()) SaveLevelResult(sl->Stage, score);
      break;
    case K::LEVEL_WON:
      events.levelWon();
      break;
    case K::LEVEL_LOST:
      events.levelLost();
      break;
    case K::LEVEL_RESULT: {
      StageLoader* sl = StageLoader::instance.get();
      // With no StageLoader the result still goes out, under level number 0.
      events.levelResult(sl ? sl->Stage : 0, e.value);
      break;
    }
    case K::PROBLEM:
      // The message travels in e.sound, the event's text field; a nonzero value makes it an error
      // rather than a debug line.
      if (e.value)
        tc::logError(e.sound);
      else
        tc::logDebug(e.sound);
      break;
    case K::PIECE_MADE:
      makePicture(e);
      break;
    case K::PIECE_CHANGED:
      // The piece keeps its id and object and only changes kind. Both fields are written before
      // ShowKind, so the picture is refreshed from the new pair.
      if (Item* it = pictureOf(e.piece)) {
        it->type = e.type;
        it->color = e.color;
        it->ShowKind();
      }
      break;
    case K::PIECE_MOVED:
      // A cell outside nodes, or one whose node is gone, leaves the picture under its present
      // parent. When the node exists, the transform's parent and it->node change together;
      // showHint relies on it->node to find the piece's group.
      if (Item* it = pictureOf(e.piece); it && e.cell >= 0 && static_cast<size_t>(e.cell) < nodes.size())
        if (Node* n = nodes[static_cast<size_t>(e.cell)].get()) {
          it->transform().setParent(n->gameObject(), true);
          it->node = n;
        }
      break;
    case K::DESTROY_STARTED:
      break;  // the picture shrinks with the rules' piece
    case K::PIECE_REMOVED:
      if (Item* it = pictureOf(e.piece)) engine().destroy(it->gameObject());
      break;
    case K::BOUNCED:
      if (Item* it = pictureOf(e.piece)) PieceShake::Start(*it);
      break;
    case K::EFFECT:
      spawnEffect(e);
      break;
    case K::WAFFLE_CHANGED:
      if (e.cell >= 0 && static_cast<size_t>(e.cell) < nodes.size())
        if (Node* n = nodes[static_cast<size_t>(e.cell)].get())
          if (Waffle* w = n->waffle.get()) {
            // The value is the layer that remains. At 2 the same object stays and takes the
            // picture of wafflePath(2); at 0 the object is destroyed and the node's reference is
            // dropped at once, so later events for this cell find no waffle.
            if (e.value == 0) {
              engine().destroy(w->gameObject());
              n->waffle.reset();
            } else {
              w->type = static_cast<WAFFLE_TYPE>(e.value);
              if (auto* sr = w->gameObject()->getComponent<tc::SpriteRenderer>())
                sr->sprite = engine().resources().sprite(Configuration::wafflePath(e.value));
            }
          }
      break;
    case K::CAGE_BROKEN:
      if (e.cell >= 0 && static_cast<size_t>(e.cell) < nodes.size())
        if (Node* n = nodes[static_cast<size_t>(e.cell)].get())
          if (Cage* c = n->cage.get()) {
            // The node's reference goes together with the object, so a second event for the same
            // cell does nothing.
            engine().destroy(c->gameObject());
            n->cage.reset();
          }
      break;
    case K::OVEN_MARKED:
      if (e.cell >= 0 && static_cast<size_t>(e.cell) < nodes.size())
        if (Node* n = nodes[static_cast<size_t>(e.cell)].get()) {
          if (e.value)
            n->AddOvenBoosterActive();
          else
            n->RemoveOvenBoosterActive();
        }
      break;
    case K::HINT_SHOWN:
      showHint(e);
      break;
    case K::HINT_HIDDEN:
      // The hidden pair's group was lit with it: every hint glow goes.
      for (const rules::Cell& c : model_.Cells())
        if (Item* it = pictureOf(c.item)) PieceHighlight::Stop(*it, PieceHighlight::Kind::HINT);
      break;
    case K::BOARD_SLIDE:
      slideBoard(e);
      break;
    case K::STAR_FLIGHT:
      startCoroutine(flyStar(toWorld(e.at)));
      break;
  }
}

// Creates the object that shows a new piece and enters it in the lookups by id and by node. It
// returns null, with nothing registered, when the cell is out of range, its node is gone, the type
// has no picture path or the prefab cannot be made.
Item* itemGrid::makePicture(const rules::Event& e) {
  if (e.cell < 0 || static_cast<size_t>(e.cell) >= nodes.size()) return nullptr;
  Node* n = nodes[static_cast<size_t>(e.cell)].get();
  const std::string path = Configuration::PathForItem(e.type);
  if (!n || path.empty()) return nullptr;
  tc::GameObject* go = engine().instantiate(path, n->gameObject());
  if (!go) return nullptr;
  go->name = "Item";
  go->transform().setLocalPosition({e.at.x, e.at.y, e.at.z});
  Item* piece = go->getComponent<Item>();
  // The piece prefabs already carry an Item; this covers a prefab that has none, since the code
  // below needs one.
  if (!piece) piece = go->addComponent<Item>();
  if (auto* sr = go->getComponent<tc::SpriteRenderer>()) sr->clipWorld = BoardWorldRect();
  piece->node = n;
  piece->board = this;
  piece->id = e.piece;
  piece->type = e.type;
  piece->color = e.color;
  SpecialPulse::Refresh(*piece);
  // Piece ids index this vector directly, so it grows to fit: id 7 with five entries resizes it to
  // eight. The new slots in between stay empty until their own pieces are made.
  if (pictures_.size() <= e.piece) pictures_.resize(e.piece + 1);
  pictures_[e.piece] = piece;
  n->item = piece;
  if (shown_.size() <= e.piece) shown_.resize(e.piece + 1);
  // What was remembered as shown for this id is marked invalid, and the cell's entry is reset
  // below, so state left from an earlier picture is not taken for this one.
  shown_[e.piece].valid = false;
  if (static_cast<size_t>(e.cell) < shownInCell_.size()) shownInCell_[static_cast<size_t>(e.cell)] = kNoneShown;
  return piece;
}

void itemGrid::spawnEffect(const rules::Event& e) {
  const tc::Vec3 at = toWorld(e.at);
  // Spawns a pooled effect and then changes only its depth, keeping x and y where the pool put it.
  // A null from the pool is skipped.
  auto inFront = [&](const std::string& path) {
    if (tc::GameObject* go = EffectPool::Spawn(path, at)) {
      tc::Vec3 p = go->transform().position();
      go->transform().setPosition({p.x, p.y, kFrontDepth});
    }
  };
  switch (e.effect) {
    case rules::Effect::PIECE_BURST:
      EffectPool::Spawn(Configuration::pieceExplosionPath(e.color), at);
      break;
    case rules::Effect::MINE_BURST:
      EffectPool::Spawn(Configuration::MineExplosion(), at);
      break;
    case rules::Effect::CRATE_BURST:
      EffectPool::Spawn(Configuration::BreakableExplosion(), at);
      break;
    case rules::Effect::STRIPED:
      inFront(Configuration::stripedPath(e.color));
      break;
    case rules::Effect::BOMB_BURST:
      inFront(Configuration::bombExplosionPath(e.color));
      break;
    case rules::Effect::RAINBOW_BURST:
      inFront(Configuration::RainbowExplosion());
      break;
    case rules::Effect::GLOW:
      EffectPool::Spawn(Configuration::RainbowExplosion(), at);
      break;
    case rules::Effect::STRIPE_BEAM: {
      // A beam through the piece, turned by `degrees` (0 runs along the column), long enough to
      // cross the whole board and cut off at its edges; removed after its second.
      const std::string path = Configuration::stripeAnimationPath(e.color);
      // The beam is made directly under the board object rather than taken from the pool, which is
      // why this case also has to arrange its removal.
      tc::GameObject* go = engine().instantiate(path, gameObject());
      if (!go) break;
      go->transform().setPosition({at.x, at.y, kFrontDepth});
      go->transform().setLocalEulerZ(e.degrees);
      if (auto* sr = go->getComponent<tc::SpriteRenderer>()) {
        // The longer side, doubled, because the beam is centred on the piece. On a board of 9 by 7
        // it is 18 cells long, 9 to each side, enough to reach the far edge from a piece on the
        // border; the clip rectangle cuts off the rest.
        const float reach = static_cast<float>(std::max(rows(), columns())) * NodeSize() * 2.f;
        sr->size = tc::Vec2{NodeSize(), reach};
        sr->clipWorld = BoardWorldRect();
      }
      auto* fb = go->addComponent<EffectFlipbook>();
      fb->life = kStripeLife;
      fb->hideWhenDone = false;
      fb->setEffect(path);
      engine().destroy(go, kStripeLife);
      break;
    }
  }
}

void itemGrid::showHint(const rules::Event& e) {
  // The whole group the hint suggests lights up, not only the pair the search found: a player
  // sees at once what one tap would clear.
  std::vector<Item*> lit;
  for (rules::PieceId id : {e.piece, e.other}) {
    Item* p = pictureOf(id);
    if (!p) continue;
    lit.push_back(p);
    if (Node* n = p->node.get())
      if (auto group = FindMatchesAt(n->i, n->j, FIND_DIRECTION::NONE, 2))
        for (Item* q : *group)
          if (std::find(lit.begin(), lit.end(), q) == lit.end()) lit.push_back(q);
  }
  // Glows left from an earlier hint are stopped first, but pieces that are in the new group are
  // passed over, so a glow that should go on is not interrupted.
  for (const rules::Cell& c : model_.Cells())
    if (Item* it = pictureOf(c.item); it && std::find(lit.begin(), lit.end(), it) == lit.end())
      PieceHighlight::Stop(*it, PieceHighlight::Kind::HINT);
  for (Item* p : lit) PieceHighlight::Start(*p, PieceHighlight::Kind::HINT);
}

void itemGrid::slideBoard(const rules::Event& e) {
  constexpr float kSlideSeconds = 0.5f;
  // Nonzero slides the board out to the left, zero brings it back. The way back uses the y and z
  // stored on the way out, so the slide out has to come first.
  if (e.value) {
    slideHome_ = transform().position();
    float width = 0;
    // The full visible width in world units: with aspect 0.5625 and size 9.6 it is 10.8, so the
    // board heads for x = -10.8. Without a main camera the width stays 0.
    if (tc::Camera* cam = engine().mainCamera()) width = cam->aspect() * cam->orthographicSize * 2;
    engine()
        .tweens()
        .moveTo(gameObject(), {-width, slideHome_.y, slideHome_.z})
        .time(kSlideSeconds)
        .ease(tc::Ease::EaseOutBack);
  } else {
    engine()
        .tweens()
        .moveTo(gameObject(), {0, slideHome_.y, slideHome_.z})
        .time(kSlideSeconds)
        .ease(tc::Ease::EaseOutBack);
  }
}

// The coroutine outlives the call that starts it, so the target is taken by value; a reference to
// the caller's temporary would dangle after the first wait. The star starts at the moves counter
// if there is one, otherwise at the board's own position.
tc::Task itemGrid::flyStar(tc::Vec3 to) {
  constexpr float kStarFlight = 0.2f;
  tc::Vec3 from = transform().position();
  if (tc::GameObject* counter = movesCounter_.get()) from = counter->transform().position();
  tc::GameObject* star = engine().createObject("StarGold");
  auto* sr = star->addComponent<tc::SpriteRenderer>();
  sr->sprite = engine().resources().sprite(Configuration::StarGold());
  sr->size = tc::Vec2{0.8f, 0.8f};
  sr->sortingOrder = 20;
  star->transform().setPosition(from);
  // The star may be destroyed while the coroutine waits, so after each wait it is reached through
  // this Ref and tested. The raw pointers above are used only before the first wait.
  tc::Ref<tc::GameObject> ref = star;
  float elapsed = 0;
  while (elapsed < kStarFlight) {
    co_await tc::wait::nextFrame();
    elapsed += engine().time().deltaTime;
    // A slow frame can overshoot the end: 0.25 s of a 0.2 s flight gives 1.25, which is cut to 1
    // so that the last step lands on the target.
    const float t = tc::clamp01(elapsed / kStarFlight);
    // An arc that bulges up and to the right on its way to the piece.
    const float bulge = std::sin(3.14159265f * t);
    // Halfway, at t = 0.5, the sine is 1 and the star is one unit right of and above the straight
    // line's midpoint. At both ends the sine is practically 0, so the arc meets the start and the
    // target.
    if (tc::GameObject* s = ref.get()) s->transform().setPosition(from + (to - from) * t + tc::Vec3{1, 1, 0} * bulge);
  }
  if (tc::GameObject* s = ref.get()) engine().destroy(s);
}
