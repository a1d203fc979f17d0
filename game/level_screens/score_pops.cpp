/*
 * Turns the board's scoring events into floating labels in two stages. The handler set up by
 * Listen only sums positions and points; lateUpdate then passes the sums to spawn once per frame
 * and moves, fades and removes the live labels.
 */
#include "score_pops.h"

#include <algorithm>
#include <string>

#include "item_grid.h"
#include "tc/engine.h"
#include "tc/translations.h"
#include "tc/ui.h"
#include "ui_build.h"

namespace {
constexpr float kFadeFrom = 0.45f;  // share of its life before it starts to fade
constexpr int kFontSize = 46;
}  // namespace

void ScorePops::Listen(itemGrid& grid) {
  scored_ = grid.events.pieceScored.subscribe([this](tc::Vec3 at, int points) {
    // A piece worth nothing must not pull the label's middle toward itself.
    if (points <= 0) return;
    pendingSum_ = pendingSum_ + at;
    ++pendingPieces_;
    pendingPoints_ += points;
  });
}

void ScorePops::spawn(tc::Vec3 at, int points) {
  // Merging leaves the age and place alone, so a label takes points only in its first 0.25
  // seconds.
  if (!pops_.empty() && pops_.back().age < kMergeSeconds && pops_.back().label) {
    Pop& young = pops_.back();
    young.points += points;
    if (auto* t = young.label->getComponent<tc::Text>()) t->text = "+" + tc::formatCount(young.points);
    return;
  }
  tc::Text* t = ui_build::label(*gameObject(), "ScorePop", "+" + std::to_string(points), {0, 0}, {240, 64}, kFontSize,
                                ui_build::kLight, true);
  t->outlineColor = ui_build::kOutline;
  t->raycastTarget = false;
  t->gameObject()->transform().setPosition({at.x, at.y, 0});
  pops_.push_back({t->gameObject(), t->gameObject()->transform().localPosition(), points, 0});
}

void ScorePops::lateUpdate() {
  if (pendingPieces_ > 0) {
    // Pieces at x = 1, 2 and 6 worth 10 each become one "+30" at x = 3.
    spawn(pendingSum_ * (1.0f / static_cast<float>(pendingPieces_)), pendingPoints_);
    pendingSum_ = {};
    pendingPieces_ = pendingPoints_ = 0;
  }
  const float dt = engine().time().deltaTime;
  for (Pop& p : pops_) {
    p.age += dt;
    tc::GameObject* go = p.label.get();
    if (!go) continue;
    // Halfway through its life k is 0.5, and the label has risen 80 * (1 - 0.25) = 60 units.
    const float k = std::min(p.age / kLifeSeconds, 1.0f);
    // Quick off the mark, slowing as it goes.
    const float rise = kRise * (1 - (1 - k) * (1 - k));
    go->transform().setLocalPosition({p.from.x, p.from.y + rise, p.from.z});
    if (auto* t = go->getComponent<tc::Text>()) {
      const float fade = k < kFadeFrom ? 1 : 1 - (k - kFadeFrom) / (1 - kFadeFrom);
      t->color.a = fade;
      t->outlineColor.a = fade;
    }
    if (p.age >= kLifeSeconds) engine().destroy(go);
  }
  std::erase_if(pops_, [](const Pop& p) { return p.age >= kLifeSeconds; });
}
