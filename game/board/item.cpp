/*
 * Tells whether a piece can move, and changes its kind through the board or, failing that, on the
 * piece itself.
 */
#include "item.h"

#include "configuration.h"
#include "item_grid.h"
#include "node.h"
#include "piece_motion.h"
#include "tc/components.h"
#include "tc/engine.h"

bool Item::Movable() const {
  if (!Movable(type)) return false;
  Node* n = node.get();
  // Without a cell or a cage, the kind alone decides.
  return !(n && n->cage && n->cage->type == LOCK_TYPE::LOCK_1);
}

void Item::ShowKind() {
  if (auto* sr = gameObject()->getComponent<tc::SpriteRenderer>())
    sr->sprite = engine().resources().sprite(Configuration::PathForItem(type));
  SpecialPulse::Refresh(*this);
}

void Item::ChangeType(ITEM_TYPE to) {
  Node* n = node.get();
  itemGrid* g = board.get();
  // Once the board accepts the change, nothing below runs.
  if (g && n && g->DressPiece(n->i, n->j, to)) return;
  type = to;
  color = ColorOf(to);
  ShowKind();
}

void Item::ChangeToRainbow() { ChangeType(ITEM_TYPE::ITEM_COLORCONE); }
