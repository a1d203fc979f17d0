// The house ads promote only what the player can open now, and a card's button takes the player
// there: the wheel with its free spin, the daily gift, the furthest level the player has opened
// (never a locked one), from the map and from a level's end.
#include <gtest/gtest.h>

#include <string>

#include "game_session.h"
#include "house_ad_network.h"
#include "house_ad_view.h"
#include "n_mobile_ads.h"
#include "tc/engine.h"

namespace {

ads::HouseAdNetwork* houseNetwork() {
  NMobileAds* m = NMobileAds::instance.get();
  return m ? dynamic_cast<ads::HouseAdNetwork*>(m->network.get()) : nullptr;
}

// An interstitial card of `card` put on screen as the network shows one.
void showCard(GameSession& g, int card) {
  ads::HouseAdView::open(g.engine(), ads::AdFormat::Interstitial, card, {}, nullptr);
  g.must(R"({"cmd":"run","seconds":0.1})");
}

void closeDaily(GameSession& g) {
  g.must(R"({"cmd":"settle"})");
  if (buttonOf(g.must(R"({"cmd":"ui"})"), "Close") != nullptr) g.must(R"({"cmd":"press","name":"Close"})");
  g.must(R"({"cmd":"settle"})");
}

}  // namespace

TEST(HouseAds, CardsPromoteOnlyWhatThePlayerCanOpenNow) {
  TempDataDir dir;
  GameSession g(dir.path);
  ads::HouseAdNetwork* net = houseNetwork();
  ASSERT_NE(net, nullptr);
  // A new player: the free spin and the first gift are due.
  EXPECT_EQ(net->openableCard(0), 0);
  EXPECT_EQ(net->openableCard(1), 1);
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"press","name":"Claim"})");
  closeDaily(g);
  g.must(R"({"cmd":"press","name":"WheelButton"})");
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"press","name":"Spin"})");
  g.must(R"({"cmd":"run","seconds":5})");
  // Both taken today: only the level is left to promote, and it is the level the player can play.
  EXPECT_EQ(net->openableCard(0), 2);
  EXPECT_EQ(net->openableCard(1), 2);
  showCard(g, 2);
  const auto ui = g.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "HouseAd/Headline"), "Level 1 awaits!");
  EXPECT_EQ(textOf(ui, "AdCardButton/Text"), "Play");
}

TEST(HouseAds, ACardsButtonOpensWhatItPromotes) {
  struct Case {
    int card;
    const char* opens;  // a button that shows once it is open
  };
  for (const Case& c : {Case{0, "Spin"}, Case{1, "Claim"}, Case{2, "PlayButton"}}) {
    SCOPED_TRACE(c.opens);
    TempDataDir dir;
    GameSession g(dir.path);
    closeDaily(g);
    showCard(g, c.card);
    g.must(R"({"cmd":"press","name":"AdCardButton"})");
    g.must(R"({"cmd":"settle"})");
    const auto ui = g.must(R"({"cmd":"ui"})");
    EXPECT_EQ(g.engine().find(ads::HouseAdView::kObjectName), nullptr);
    const auto open = buttonOf(ui, c.opens);
    ASSERT_NE(open, nullptr) << ui.dump().substr(0, 800);
    EXPECT_EQ(open["interactable"], true);
  }
}

// At a level's end the card's button goes to the map, where what it promotes opens.
TEST(HouseAds, ACardAtALevelsEndGoesToTheMapAndOpensTheLevel) {
  TempDataDir dir;
  GameSession g(dir.path);
  g.must(R"({"cmd":"load","level":1,"seed":2})");
  g.must(R"({"cmd":"settle"})");
  showCard(g, 2);
  g.must(R"({"cmd":"press","name":"AdCardButton"})");
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"run","seconds":1.5})");
  const auto ui = g.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Map");
  EXPECT_TRUE(hasPopup(ui, "LevelPopup(Clone)")) << ui["popups"].dump();
}
