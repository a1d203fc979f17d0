// A press reaches only what is on top: the second tap of a quick double tap on Buy lands while
// the shop shrinks away over the board, and must not reach the piece under the button.
#include <gtest/gtest.h>

#include <string>

#include "booster.h"
#include "core_data.h"
#include "game_session.h"
#include "item.h"
#include "item_grid.h"
#include "popup.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {

itemGrid* boardOf(tc::Engine& e) {
  tc::GameObject* go = e.find("Board");
  return go ? go->getComponent<itemGrid>() : nullptr;
}

}  // namespace

TEST(PopupTouches, ADoubleTapOnBuyBuysOnceAndTheSecondTapNeverReachesTheBoard) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1,"seed":5})");
  game.must(R"({"cmd":"settle"})");
  tc::Engine& e = game.engine();
  CoreData::instance->SavePlayerCoin(1000);
  // None owned: the bar's button opens the shop over the board.
  game.must(R"({"cmd":"booster","type":"SINGLE_BREAKER","count":0})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  Popup* shop = findOpenPopup(e, "SingleBoosterPopup(Clone)");
  ASSERT_TRUE(shop);
  tc::GameObject* buy = shop->gameObject()->transform().find("BuyButton1");
  ASSERT_TRUE(buy);
  const tc::Vec3 at = buy->transform().position();
  // The button lies over a piece of the board.
  tc::Collider2D* under = e.overlapPoint(at.xy());
  ASSERT_TRUE(under && under->gameObject()->getComponentInParent<Item>());
  const tc::Ref<tc::GameObject> piece(under->gameObject());

  game.must(R"({"cmd":"press","name":"BuyButton1"})");
  itemGrid* board = boardOf(e);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->booster, BOOSTER_TYPE::SINGLE_BREAKER) << "bought and armed";
  const int coinsAfterBuy = CoreData::instance->GetPlayerCoin();
  const int owned = Booster::Count(BOOSTER_TYPE::SINGLE_BREAKER);
  EXPECT_EQ(coinsAfterBuy, 1000 - 80);

  // 0.2 s later the second tap of the double tap, at the same place, while the shop shrinks.
  e.runFor(0.2f);
  const tc::Vec2 screen = e.worldToScreen(at);
  e.input().press(screen);
  e.frame(1.0f / 60);
  e.input().release(screen);
  e.frame(1.0f / 60);
  game.must(R"({"cmd":"run","seconds":1})");

  EXPECT_EQ(board->booster, BOOSTER_TYPE::SINGLE_BREAKER) << "the hammer is still armed, not spent";
  EXPECT_EQ(Booster::Count(BOOSTER_TYPE::SINGLE_BREAKER), owned);
  EXPECT_EQ(CoreData::instance->GetPlayerCoin(), coinsAfterBuy) << "bought once";
  EXPECT_TRUE(piece) << "the piece under the button is still there";

  // Once the shop is gone, a tap on the board is the player's again.
  EXPECT_EQ(findOpenPopup(e, "SingleBoosterPopup(Clone)"), nullptr);
  e.input().press(screen);
  e.frame(1.0f / 60);
  e.input().release(screen);
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(board->booster, BOOSTER_TYPE::NONE) << "the hammer fired on the tap after the shop";
}
