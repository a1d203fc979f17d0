/*
 * Lets arrow keys or a pad play the board without a pointer. start registers two callbacks with
 * the engine's focus, one telling whether the board claims the keys and one handling a key. A key
 * moves i and j or taps that cell, and update reads the same pair to place the focus ring.
 */
#include "board_cursor.h"

#include <algorithm>

#include "item_grid.h"
#include "tc/engine.h"

void BoardCursor::start() {
  itemGrid* g = board.get();
  if (!g) return;
  // The middle of the board, where a player's eye starts.
  i = g->rows() / 2;
  j = g->columns() / 2;
  // Both callbacks hold a Ref and test it, so a key arriving after the cursor is gone does
  // nothing.
  tc::Ref<BoardCursor> self = this;
  engine().focus().setScreenKeys([self] { return self && self->ClaimsKeys(); },
                                 [self](tc::NavKey k) {
                                   if (BoardCursor* c = self.get()) c->Key(k);
                                 });
}

void BoardCursor::onDestroy() { engine().focus().clearScreenKeys(); }

bool BoardCursor::ClaimsKeys() const {
  const itemGrid* g = board.get();
  return g && isActiveAndEnabled() && (g->AcceptsTouches() || g->QueuesTaps());
}

void BoardCursor::Key(tc::NavKey key) {
  itemGrid* g = board.get();
  if (!g) return;
  switch (key) {
    case tc::NavKey::Up:
      i = std::max(0, i - 1);
      break;
    case tc::NavKey::Down:
      i = std::min(g->rows() - 1, i + 1);
      break;
    case tc::NavKey::Left:
      j = std::max(0, j - 1);
      break;
    case tc::NavKey::Right:
      j = std::min(g->columns() - 1, j + 1);
      break;
    case tc::NavKey::Press:
      g->KeyTap(i, j);
      break;
    default:
      break;
  }
}

void BoardCursor::update() {
  itemGrid* g = board.get();
  tc::KeyFocus& focus = engine().focus();
  if (!g || !ClaimsKeys() || !g->GetNode(i, j)) {
    focus.setScreenRing(std::nullopt);
    return;
  }
  const float half = itemGrid::NodeSize() * 0.5f;
  const tc::Vec3 c = g->NodeLocalPosition(i, j);
  const tc::Vec2 a = engine().worldToScreen(g->transform().transformPoint(c + tc::Vec3(-half, half, 0)));
  const tc::Vec2 b = engine().worldToScreen(g->transform().transformPoint(c + tc::Vec3(half, -half, 0)));
  // Taking min and abs gives a proper rectangle whichever way the screen's y axis runs.
  focus.setScreenRing(tc::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
}
