#include "auto_player.h"

#include "help_popup.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "tc/engine.h"

namespace tc {

namespace {
bool waitsForPlayer(const itemGrid& g) {
  return g.state == GAME_STATE::WAITING_USER_SWAP && !g.lockSwap && g.destroyingItems() == 0 &&
         g.droppingItems() == 0 && g.flyingItems() == 0 && !g.Settling();
}

// A group to clear, or a special piece to fire when no group stands.
Item* choose(const itemGrid& g, AutoPlayer::Style style) {
  Item* best = nullptr;
  size_t bestSize = 0;
  for (auto& group : g.GetMatches(FIND_DIRECTION::NONE, 2)) {
    if (group.empty()) continue;
    bool better = !best || (style == AutoPlayer::Style::Best ? group.size() > bestSize : group.size() < bestSize);
    if (better) {
      best = group.front();
      bestSize = group.size();
    }
  }
  if (best) return best;
  for (auto& n : g.nodes)
    if (Node* node = n.get())
      if (Item* it = node->item.get())
        if (Item::IsBreaker(it->type) || it->type == ITEM_TYPE::ITEM_COLORCONE) return it;
  return nullptr;
}
}  // namespace

void AutoPlayer::update() {
  Engine& e = engine();
  // Press in one frame, release in the next, as a finger would.
  if (releasePending_) {
    e.input().queueRelease(pressedAt_);
    releasePending_ = false;
    return;
  }
  if (handleAds()) return;
  // The board chains a refill pass every fraction of a second while it waits, so the pause
  // runs from the last tap rather than from the last busy frame.
  wait_ -= e.time().deltaTime;
  if (wait_ > 0) return;
  // A tutorial page is read, then put away with its own button.
  if (std::optional<Vec2> page = helpPageButtonOnScreen(e)) {
    pressedAt_ = *page;
    e.input().queuePress(pressedAt_);
    releasePending_ = true;
    wait_ = thinkSeconds;
    return;
  }
  GameObject* board = e.find("Board");
  itemGrid* g = board ? board->getComponent<itemGrid>() : nullptr;
  if (wait_ > 0 || !g || !waitsForPlayer(*g) || g->moveLeft <= 0) return;
  Item* pick = choose(*g, style);
  Node* node = pick ? pick->node.get() : nullptr;
  if (!node) return;
  pressedAt_ = e.worldToScreen(g->transform().transformPoint(g->NodeLocalPosition(node->i, node->j)));
  e.input().queuePress(pressedAt_);
  releasePending_ = true;
  wait_ = thinkSeconds;
}

void startAutoPlayer(Engine& engine, AutoPlayer::Style style, bool watchAds) {
  GameObject* holder = engine.createObject("Auto Player");
  engine.dontDestroyOnLoad(holder);
  auto* bot = holder->addComponent<AutoPlayer>();
  bot->style = style;
  bot->watchAds = watchAds;
}

}  // namespace tc
