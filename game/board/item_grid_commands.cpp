// The board's commands as the screens give them, checked by the screens' own gates and then by
// the rules, and the input step that makes a press on a piece into a tap.
#include "booster_count.h"
#include "configuration.h"
#include "item_grid.h"
#include "level_result.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"

bool itemGrid::AcceptsTouches() const {
  if (touchGate_ && !touchGate_()) return false;
  for (const auto& held : touchHolds_)
    if (held()) return false;
  if (state != GAME_STATE::WAITING_USER_SWAP || lockSwap || moveLeft < 1) return false;
  if (Configuration* cfg = Configuration::instance.get(); cfg && cfg->touchIsSwallowed) return false;
  return true;
}

void itemGrid::inputStep() {
  if (!AcceptsTouches()) return;
  const tc::Input& in = engine().input();
  if (booster != BOOSTER_TYPE::NONE) {
    if (in.pointerDown)
      if (Item* piece = ItemAtScreen(in.pointerPosition)) UseBoosterOn(piece);
    return;
  }
  Item* tapped = nullptr;
  if (in.pointerDown)
    if (Item* piece = ItemAtScreen(in.pointerPosition); piece && TapPiece(piece, {})) tapped = piece;
  // Let go over the piece before its tap's turn: the tap does not happen.
  if (in.pointerUp)
    if (Item* piece = ItemAtScreen(in.pointerPosition); piece && piece == tapped) model_.CancelTap(piece->id);
}

bool itemGrid::TapPiece(Item* piece, tc::Vec3 /*worldPoint*/) {
  if (!piece || piece->board.get() != this || booster != BOOSTER_TYPE::NONE || !AcceptsTouches()) return false;
  RulesCall call(*this);
  return model_.TapPiece(piece->id) == rules::Refusal::NONE;
}

bool itemGrid::TapCell(int i, int j) {
  Node* n = GetNode(i, j);
  Item* piece = n ? n->item.get() : nullptr;
  if (!piece) return false;
  return booster != BOOSTER_TYPE::NONE ? UseBoosterOn(piece) : TapPiece(piece, piece->transform().position());
}

bool itemGrid::UseBoosterOn(Item* piece) {
  if (!piece || booster == BOOSTER_TYPE::NONE || !AcceptsTouches()) return false;
  RulesCall call(*this);
  model_.TapPiece(piece->id);
  return true;
}

bool itemGrid::PressBooster(BOOSTER_TYPE kind) {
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
  const tc::Vec3 at = transform().inverseTransformPoint(item->transform().position());
  model_.CollectKind(item->type, item->color, {at.x, at.y, at.z});
}

std::vector<std::vector<Item*>> itemGrid::GetMatches(FIND_DIRECTION direction, int matches) const {
  std::vector<std::vector<Item*>> out;
  for (const auto& group : model_.GetMatches(direction, matches)) {
    std::vector<Item*>& pictures = out.emplace_back();
    for (const rules::Piece* p : group)
      if (Item* it = pictureOf(p->id)) pictures.push_back(it);
  }
  return out;
}

std::optional<std::vector<Item*>> itemGrid::FindMatchesAt(int i, int j, FIND_DIRECTION direction, int matches) const {
  auto group = model_.FindMatches(i, j, direction, matches);
  if (!group) return std::nullopt;
  std::vector<Item*> out;
  for (const rules::Piece* p : *group)
    if (Item* it = pictureOf(p->id)) out.push_back(it);
  return out;
}
