// The board's commands as the screens give them, checked by the screens' own gates and then by
// the rules, and the input step that makes a press on a piece into a tap.
#include "booster_count.h"
#include "configuration.h"
#include "item_grid.h"
#include "level_result.h"
#include "piece_kinds.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/log.h"

// Each condition can refuse alone. The two kinds of callback have opposite senses: the gate must
// answer true to let taps in, a hold must answer false. An unset gate counts as open.
bool itemGrid::AcceptsTouches() const {
  if (touchGate_ && !touchGate_()) return false;
  for (const auto& held : touchHolds_)
    if (held()) return false;
  if (state != GAME_STATE::WAITING_USER_SWAP || lockSwap || moveLeft < 1) return false;
  if (Configuration* cfg = Configuration::instance.get(); cfg && cfg->touchIsSwallowed) return false;
  return true;
}

// Never true together with AcceptsTouches: that one needs the waiting state unlocked, this one
// needs it locked or the board destroying pieces. A tap is therefore either played now or kept,
// not both.
bool itemGrid::QueuesTaps() const {
  if (!model_.started() || Won() || Lost() || moveLeft < 1) return false;
  if (touchGate_ && !touchGate_()) return false;
  for (const auto& held : touchHolds_)
    if (held()) return false;
  if (Configuration* cfg = Configuration::instance.get(); cfg && cfg->touchIsSwallowed) return false;
  // Only a move being played: an opening notice, a reshuffle or the win's autoplay is no turn
  // a player taps ahead of.
  return state == GAME_STATE::DESTROYING_ITEMS || (state == GAME_STATE::WAITING_USER_SWAP && lockSwap);
}

void itemGrid::dropTap(int i, int j, std::string why) {
  tc::logDebug("Tap on (" + std::to_string(i) + ", " + std::to_string(j) + ") dropped: " + why);
  // Only the latest few matter to anyone reading them.
  constexpr size_t kKeptDrops = 32;
  // The oldest entry makes room before the new one is added, so the list stays at 32 at most.
  if (droppedTaps_.size() >= kKeptDrops) droppedTaps_.erase(droppedTaps_.begin());
  droppedTaps_.push_back({i, j, std::move(why)});
}

// Keeps the piece's id as the tap's real aim; the cell is stored only to report where the tap was
// made if it is dropped. With eight taps waiting, the ninth is refused. Each refusal is recorded
// through dropTap.
bool itemGrid::QueueTap(int i, int j) {
  Node* n = GetNode(i, j);
  if (!n) {
    dropTap(i, j, "outside the board");
    return false;
  }
  Item* piece = n->item.get();
  if (!piece) {
    dropTap(i, j, "the cell is empty");
    return false;
  }
  if (waitingTaps_.size() >= kTapsAhead) {
    dropTap(i, j, "already " + std::to_string(kTapsAhead) + " taps waiting");
    return false;
  }
  waitingTaps_.push_back({i, j, piece->id});
  ++tapsQueued_;
  return true;
}

bool itemGrid::KeyTap(int i, int j) {
  // Played at once only when nothing waits, so a key tap cannot overtake earlier ones. If taps are
  // waiting, it joins the end of the queue even though the board would accept it now.
  if (AcceptsTouches() && waitingTaps_.empty()) return TapCell(i, j);
  return QueuesTaps() || AcceptsTouches() ? QueueTap(i, j) : false;
}

// Goes through the queue until one tap is taken, dropping those that no longer make sense, so
// several stale taps can go in one frame. A tap made at (2, 3) whose piece has since fallen to (4,
// 3) is played at (4, 3).
bool itemGrid::playWaitingTap() {
  while (!waitingTaps_.empty()) {
    const WaitingTap t = waitingTaps_.front();
    // Removed before it is judged, so each tap gets one chance and the loop ends even if every tap
    // is refused.
    waitingTaps_.erase(waitingTaps_.begin());
    const rules::Piece* p = model_.PieceById(t.piece);
    // The id may outlive the piece's place on the board, so the cell is checked against both ends
    // of `nodes` before it is used as an index.
    if (!p || p->destroying || p->cell < 0 || static_cast<size_t>(p->cell) >= nodes.size()) {
      dropTap(t.i, t.j, "the piece tapped is gone");
      continue;
    }
    Node* n = nodes[static_cast<size_t>(p->cell)].get();
    // Looked at only with no booster armed: a booster can be aimed at a piece that belongs to no
    // group.
    if (booster == BOOSTER_TYPE::NONE) {
      // A tap that would only bounce spends no move but would hold the board again: the group
      // it was aimed at has gone, so it goes too.
      const bool clears = model_.Movable(*p) && (rules::IsSpecial(p->type) || [&] {
                            auto group = model_.FindMatches(n->i, n->j, FIND_DIRECTION::NONE, 2);
                            return group && !group->empty();
                          }());
      if (!clears) {
        dropTap(t.i, t.j, "the piece tapped is in no group now");
        continue;
      }
    }
    if (TapCell(n->i, n->j)) return true;
    dropTap(t.i, t.j, "the board refused it");
  }
  return false;
}

// Handles one frame's pointer in order of precedence: a board that takes no taps now, then a tap
// made ahead, then an armed booster, and last a plain tap on a piece.
void itemGrid::inputStep() {
  const tc::Input& in = engine().input();
  if (!AcceptsTouches()) {
    if (QueuesTaps()) {
      if (in.pointerDown)
        if (Item* piece = ItemAtScreen(in.pointerPosition); piece && piece->node)
          QueueTap(piece->node->i, piece->node->j);
    } else if (!waitingTaps_.empty() &&
               (Won() || Lost() || moveLeft < 1 || state == GAME_STATE::PRE_WIN_AUTO_PLAYING)) {
      // Waiting taps are thrown away only when no turn can come for them. If a popup or a closed
      // gate is what refuses touches, they stay in the queue and are tried once it lets go.
      for (const WaitingTap& t : waitingTaps_) dropTap(t.i, t.j, "the level has ended");
      waitingTaps_.clear();
    }
    return;
  }
  // A tap made ahead takes this turn; one made in the same frame waits behind it.
  if (playWaitingTap()) {
    // The turn has just been used, so this frame's press is queued directly, without asking
    // QueuesTaps.
    if (in.pointerDown)
      if (Item* piece = ItemAtScreen(in.pointerPosition); piece && piece->node)
        QueueTap(piece->node->i, piece->node->j);
    return;
  }
  if (booster != BOOSTER_TYPE::NONE) {
    if (in.pointerDown)
      if (Item* piece = ItemAtScreen(in.pointerPosition)) UseBoosterOn(piece);
    return;
  }
  // Local to this step, so the release below cancels a tap only when press and release arrive in
  // the same frame over the same piece.
  Item* tapped = nullptr;
  if (in.pointerDown)
    if (Item* piece = ItemAtScreen(in.pointerPosition); piece && TapPiece(piece, {})) tapped = piece;
  // Let go over the piece before its tap's turn: the tap does not happen.
  if (in.pointerUp)
    if (Item* piece = ItemAtScreen(in.pointerPosition); piece && piece == tapped) model_.CancelTap(piece->id);
}

// Refuses pieces of another board, and refuses while a booster is armed, because the rules'
// TapPiece also serves boosters and UseBoosterOn is the way in for those.
bool itemGrid::TapPiece(Item* piece, tc::Vec3 /*worldPoint*/) {
  if (!piece || piece->board.get() != this || booster != BOOSTER_TYPE::NONE || !AcceptsTouches()) return false;
  RulesCall call(*this);
  return model_.TapPiece(piece->id) == rules::Refusal::NONE;
}

// Picks the path by whether a booster is armed. Both paths check AcceptsTouches themselves, so
// callers need not.
bool itemGrid::TapCell(int i, int j) {
  Node* n = GetNode(i, j);
  Item* piece = n ? n->item.get() : nullptr;
  if (!piece) return false;
  return booster != BOOSTER_TYPE::NONE ? UseBoosterOn(piece) : TapPiece(piece, piece->transform().position());
}

bool itemGrid::UseBoosterOn(Item* piece) {
  if (!piece || booster == BOOSTER_TYPE::NONE || !AcceptsTouches()) return false;
  RulesCall call(*this);
  // The rules' answer is not passed on: true says that the tap reached them, not that the booster
  // took effect.
  model_.TapPiece(piece->id);
  return true;
}

bool itemGrid::PressBooster(BOOSTER_TYPE kind) {
  // A named local, so it lives until the return value has been worked out; an unnamed temporary
  // would end before the rules are called.
  RulesCall call(*this);
  return model_.PressBooster(kind) == rules::Refusal::NONE;
}

bool itemGrid::ArmBooster(BOOSTER_TYPE kind) {
  RulesCall call(*this);
  return model_.ArmBooster(kind) == rules::Refusal::NONE;
}

void itemGrid::DisarmBooster() {
  RulesCall call(*this);
  model_.DisarmBooster();
}

bool itemGrid::PauseForPopup() {
  RulesCall call(*this);
  return model_.PauseForPopup() == rules::Refusal::NONE;
}

bool itemGrid::ResumeAfterPopup() {
  RulesCall call(*this);
  return model_.ResumeAfterPopup() == rules::Refusal::NONE;
}

bool itemGrid::KeepPlaying(int moves) {
  RulesCall call(*this);
  return model_.KeepPlaying(moves) == rules::Refusal::NONE;
}

bool itemGrid::SkipLevel(int level) {
  RulesCall call(*this);
  // The rules decide first, so a refused skip saves no result.
  if (model_.SkipLevel() != rules::Refusal::NONE) return false;
  SaveLevelResult(level, score);
  return true;
}

void itemGrid::Hint() {
  RulesCall call(*this);
  model_.Hint();
}

bool itemGrid::DressPiece(int i, int j, ITEM_TYPE type) {
  RulesCall call(*this);
  return model_.Dress(i, j, type);
}

void itemGrid::CollectItem(Item* item) {
  if (!item) return;
  RulesCall call(*this);
  // The rules work in the board's own space, so the picture's world position is converted before
  // it is handed over.
  const tc::Vec3 at = transform().inverseTransformPoint(item->transform().position());
  model_.CollectKind(item->type, item->color, {at.x, at.y, at.z});
}

std::vector<std::vector<Item*>> itemGrid::GetMatches(FIND_DIRECTION direction, int matches) const {
  std::vector<std::vector<Item*>> out;
  for (const auto& group : model_.GetMatches(direction, matches)) {
    // The list is added before its pictures are looked up, so the result has one entry per group
    // of the rules, in the same order, even if a piece has no picture.
    std::vector<Item*>& pictures = out.emplace_back();
    for (const rules::Piece* p : group)
      if (Item* it = pictureOf(p->id)) pictures.push_back(it);
  }
  return out;
}

std::optional<std::vector<Item*>> itemGrid::FindMatchesAt(int i, int j, FIND_DIRECTION direction, int matches) const {
  auto group = model_.FindMatches(i, j, direction, matches);
  // No answer from the rules stays distinct from an empty group: the first gives nullopt, the
  // second an empty list.
  if (!group) return std::nullopt;
  std::vector<Item*> out;
  for (const rules::Piece* p : *group)
    if (Item* it = pictureOf(p->id)) out.push_back(it);
  return out;
}
