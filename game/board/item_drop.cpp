// A piece's fall to its cell, straight or along a slide path.
#include <algorithm>
#include <cmath>

#include "configuration.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "tc/engine.h"

namespace {
constexpr const char* kDropTween = "drop";

float secondsPerCell() {
  Configuration* c = Configuration::instance.get();
  return c ? c->dropTime : 0.08f;
}
}  // namespace

void Item::Drop() {
  itemGrid* g = board.get();
  Node* n = node.get();
  if (!g || !n) return;
  const tc::Vec3 target = g->NodeLocalPosition(n->i, n->j);
  auto near = [](tc::Vec3 a, tc::Vec3 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; };
  if (dropping) {
    // Already falling to this cell: let it land. Sent elsewhere by a later drop: fall there
    // instead, or it would land on the cell it left.
    if (near(dropEnd_, target)) return;
    engine().tweens().stopByName(kDropTween, gameObject());
    dropping = false;
    dropWork_.release();
    if (!dropPath.empty() && !near(dropPath.back(), target)) dropPath.clear();
  }
  dropping = true;
  const tc::Vec3 current = transform().localPosition();
  const float perCell = secondsPerCell();

  if (dropPath.size() < 2) {
    dropPath.clear();
    if (std::fabs(current.x - target.x) <= 0.1f && std::fabs(current.y - target.y) <= 0.1f) {
      dropping = false;
      return;
    }
    dropWork_ = g->dropping_.hold();
    dropEnd_ = target;
    const float seconds = std::max(0.f, (current.y - target.y) / itemGrid::NodeSize() * perCell);
    engine()
        .tweens()
        .moveTo(gameObject(), target)
        .local()
        .time(seconds)
        .ease(tc::Ease::Linear)
        .named(kDropTween)
        .onStart([this] { OnStartDrop(); })
        .onComplete([this] { OnCompleteDrop(); });
    return;
  }

  dropWork_ = g->dropping_.hold();
  while (current.y > dropPath.front().y + 0.1f)
    dropPath.insert(dropPath.begin(), dropPath.front() + tc::Vec3(0, itemGrid::NodeSize(), 0));
  dropEnd_ = dropPath.back();
  const float seconds = std::max(0.f, (current.y - dropPath.back().y) / itemGrid::NodeSize() * perCell);
  // The path starts where it starts, not where the piece happens to be.
  transform().setLocalPosition(dropPath.front());
  std::vector<tc::Vec3> rest(dropPath.begin() + 1, dropPath.end());
  engine()
      .tweens()
      .movePath(gameObject(), std::move(rest))
      .local()
      .curved(false)
      .time(seconds)
      .ease(tc::Ease::Linear)
      .named(kDropTween)
      .onStart([this] { OnStartDrop(); })
      .onComplete([this] { OnCompleteDrop(); });
}

void Item::OnCompleteDrop() {
  if (!dropping) return;
  playSound("DropAudio");
  dropPath.clear();
  dropWork_.release();
  dropping = false;
}
