// The daily reward and the lucky spin through the driver, with its wall clock: the offers, the
// claims and spins by presses, the countdowns as the screen shows them, and restarts.
#include <gtest/gtest.h>

#include <string>

#include "game_session.h"
#include "tc/random.h"

using json = nlohmann::ordered_json;

namespace {

constexpr int64_t kHour = 3600;

int coins(GameSession& game) { return game.must(R"({"cmd":"player"})")["player"]["player_coin"]; }
std::string advance(int64_t seconds) { return R"({"cmd":"clock","advance":)" + std::to_string(seconds) + "}"; }
std::string text(GameSession& game, const std::string& suffix) { return textOf(game.must(R"({"cmd":"ui"})"), suffix); }

// The spin after the next press draws this sector index (0..11).
void nextSpinDraws(GameSession& game, int index) {
  for (uint64_t seed = 1;; ++seed)
    if (tc::Random(seed).range(0, 12) == index) {
      game.engine().random().setSeed(seed);
      return;
    }
}

TEST(DriverDailyRewards, TheStreakByTheClockDayOneFirstThenTheNextDayBackToOneAfterAMissedDay) {
  TempDataDir data;
  GameSession game(data.path);
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(text(game, "DailyLogin/Panel/Day1/DayText"), "Today") << "a new player is offered day 1";
  EXPECT_EQ(text(game, "DailyLogin/Panel/Day5/DayText"), "Day 5+");
  game.must(R"({"cmd":"press","name":"Claim"})");
  EXPECT_EQ(coins(game), 20);
  game.must(R"({"cmd":"run","seconds":0.1})");
  EXPECT_EQ(text(game, "DailyLogin/Panel/Notice"), "Return in 23:59:59 to claim your reward");
  const json claim = buttonOf(game.must(R"({"cmd":"ui"})"), "Claim");
  EXPECT_EQ(claim["text"], "Claimed");
  EXPECT_EQ(claim["interactable"], false);

  // Thirty hours on, with the game still running: the offer for day 2 comes up where it stands.
  game.must(advance(30 * kHour));
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(text(game, "DailyLogin/Panel/Day2/DayText"), "Today");
  game.must(R"({"cmd":"press","name":"Claim"})");
  EXPECT_EQ(coins(game), 60);

  // Fifty hours after that claim the streak starts again.
  game.must(advance(50 * kHour));
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(text(game, "DailyLogin/Panel/Day1/DayText"), "Today");
  EXPECT_EQ(game.must(R"({"cmd":"settings"})")["settings"]["dayLogin"], 1);

  // Claims on days 1 to 7 of a new streak: from day 5 on it stays on day 5.
  const int dayBoxAfter[] = {2, 3, 4, 5, 5, 5, 5};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE("claim " + std::to_string(k + 1));
    const int today = k < 5 ? k + 1 : 5;
    EXPECT_EQ(text(game, "DailyLogin/Panel/Day" + std::to_string(today) + "/DayText"), "Today");
    game.must(R"({"cmd":"press","name":"Claim"})");
    EXPECT_EQ(game.must(R"({"cmd":"settings"})")["settings"]["dayLogin"], dayBoxAfter[k]);
    game.must(advance(25 * kHour));
    game.must(R"({"cmd":"settle"})");
  }
}

TEST(DriverLuckySpin, FreeSpinReadyThenADayAwayAlsoAfterARestartAndEveryPrizeIsThePlayers) {
  TempDataDir data;
  {
    GameSession game(data.path);
    game.must(R"({"cmd":"settle"})");
    game.must(R"({"cmd":"press","path":"Canvas/DailyLogin/Panel/Close"})");
    game.must(R"({"cmd":"settle"})");
    game.must(R"({"cmd":"press","name":"WheelButton"})");
    game.must(R"({"cmd":"settle"})");
    EXPECT_EQ(text(game, "NextTurnTimer/Time"), "  Ready!") << "the first opening";

    nextSpinDraws(game, 11);
    game.must(R"({"cmd":"press","name":"Spin"})");
    // A second press while it turns finds no spin button to press.
    EXPECT_EQ(game.ask(R"({"cmd":"press","name":"Spin"})")["ok"], false);
    EXPECT_EQ(game.ask(R"({"cmd":"press","name":"PaidSpin"})")["ok"], false);
    // Four seconds of turning, then the prize's reveal and its flight to the counter.
    game.must(R"({"cmd":"run","seconds":7.5})");
    EXPECT_EQ(coins(game), 30) << "index 11 stops on thirty coins";
    EXPECT_EQ(text(game, "LuckySpin(Clone)/CurrentCoins"), "30");
    EXPECT_EQ(text(game, "TopBar/Coins/CoinText"), "30") << "the map's coin label follows";
    EXPECT_EQ(text(game, "NextTurnTimer/Time"), "  23:59:59");

    game.must(advance(24 * kHour));
    EXPECT_EQ(text(game, "NextTurnTimer/Time"), "  Ready!");
    nextSpinDraws(game, 10);
    game.must(R"({"cmd":"press","name":"Spin"})");
    game.must(R"({"cmd":"run","seconds":4.5})");
    EXPECT_EQ(text(game, "LuckySpin(Clone)/Reveal/PrizeText"), "+2 Hammers");
    EXPECT_EQ(game.must(R"({"cmd":"player"})")["player"]["single_breaker"], 2) << "a booster prize adds two";
    EXPECT_EQ(text(game, "LuckySpin(Clone)/DeltaCoins"), "+2");
  }
  // Closed and started again a day later: the free spin is ready again.
  GameSession later(data.path, kEvening + 48 * kHour * 1000 + 60'000);
  later.must(R"({"cmd":"settle"})");
  later.must(R"({"cmd":"press","path":"Canvas/DailyLogin/Panel/Close"})");
  later.must(R"({"cmd":"settle"})");
  later.must(R"({"cmd":"press","name":"WheelButton"})");
  later.must(R"({"cmd":"settle"})");
  EXPECT_EQ(text(later, "NextTurnTimer/Time"), "  Ready!");
  EXPECT_EQ(coins(later), 30);
}

}  // namespace
