/*
 * Simulates a player's whole progress through the levels, session by session, on a clock counted
 * in seconds. Economy::load fills in prices and prizes, a Profile gives the habits, and
 * playCampaign runs a Player through its sessions. A session moves the clock on, claims the daily
 * things and repeats attempts until time, lives or levels run out; an attempt plays one board game
 * and books its cost, time and outcome straight into the CampaignRun. playCampaigns spreads runs
 * over workers, which hand them back as JSON, so toJson and fromJson must stay in step.
 */
#include "campaign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "game_run.h"
#include "measure.h"
#include "tc/files.h"
#include "workers.h"

namespace balance {

// Fields are overwritten as they are read, so after a false return the object may be half loaded.
bool Economy::load(const std::filesystem::path& tunables, std::string* error) {
  auto text = tc::readFile(tunables);
  auto doc = nlohmann::json::parse(text.value_or(""), nullptr, false);
  if (!text || doc.is_discarded() || !doc.is_object()) {
    if (error) *error = tunables.string() + ": can not read the tunables";
    return false;
  }
  std::string missing;
  // A bad key yields 0 and is noted by name, so one failed load reports the whole list. contains()
  // is asked first because doc[key] on a non-const object would insert the key.
  auto get = [&](const char* key) {
    if (!doc.contains(key) || !doc[key].is_number()) {
      missing += std::string(missing.empty() ? "" : ", ") + key;
      return 0;
    }
    return doc[key].get<int>();
  };
  starCoins[0] = 0;
  starCoins[1] = get("bonus1Star");
  starCoins[2] = get("bonus2Star");
  starCoins[3] = get("bonus3Star");
  package1 = get("package1Amount");
  package2 = get("package2Amount");
  unlockLevel[kFiveMoves] = get("beginFiveMovesLevel");
  unlockLevel[kBeginRainbow] = get("beginRainbowLevel");
  unlockLevel[kBeginBomb] = get("beginBombBreakerLevel");
  price1[kHammer] = get("singleBreakerCost1");
  price1[kColumnBooster] = get("columnBreakerCost1");
  price1[kRowBooster] = get("rowBreakerCost1");
  price1[kRainbowBooster] = get("rainbowBreakerCost1");
  price1[kOven] = get("ovenBreakerCost1");
  price1[kFiveMoves] = get("beginFiveMovesCost1");
  price1[kBeginRainbow] = get("beginRainbowCost1");
  price1[kBeginBomb] = get("beginBombBreakerCost1");
  keepPlayingCost = get("keepPlayingCost");
  plusMoves = get("plusMoves");
  maxLife = get("maxLife");
  lifeSeconds = get("lifeRecoveryHour") * 3600 + get("lifeRecoveryMinute") * 60 + get("lifeRecoverySecond");
  refillPerLife = get("recoveryCostPerLife");
  if (!missing.empty()) {
    if (error) *error = tunables.string() + ": no " + missing;
    return false;
  }
  // The daily reward's five days (the fifth repeats) and the lucky spin's twelve sectors, as
  // the game lays them out.
  daily = {{20, -1, 0}, {40, -1, 0}, {60, -1, 0}, {0, kRainbowBooster, 2}, {150, -1, 0}};
  // An entry is coins, booster kind, count. The spin draws an index evenly, so the rows set the
  // odds: four of coins and eight of boosters make coins one spin in three.
  wheel = {
      {30, -1, 0}, {0, kHammer, 2}, {0, kRowBooster, 2}, {10, -1, 0}, {0, kColumnBooster, 2}, {0, kRainbowBooster, 2},
      {20, -1, 0}, {0, kOven, 2},   {0, kFiveMoves, 2},  {5, -1, 0},  {0, kBeginRainbow, 2},  {0, kBeginBomb, 2}};
  return true;
}

Profile casualPlayer() {
  Profile p;
  p.name = "casual";
  p.model = Model::Casual;
  p.sessionHours = {8, 13, 20.5};
  p.sessionMinutes = 15;
  p.secondsPerTap = 2;
  p.secondsPerAttempt = 25;
  p.offerWatchChance = 0.5;
  p.refillsLives = false;
  p.keepPlayingWhenLeft = 0.2;
  p.keepPlayingReserve = 0;
  return p;
}

Profile planningPlayer() {
  Profile p;
  p.name = "planning";
  p.model = Model::Planner;
  p.sessionHours = {12.5, 21};
  p.sessionMinutes = 40;
  p.secondsPerTap = 5;
  p.secondsPerAttempt = 25;
  p.offerWatchChance = 0.5;
  p.refillsLives = true;
  p.refillReserve = 200;
  p.saveBoostersFor = 1;
  p.keepPlayingWhenLeft = 0.3;
  p.keepPlayingReserve = 100;
  return p;
}

// Days, coins and counts are bare arrays where position alone tells the figures apart. fromJson
// reads them by the same indexes, so a new figure needs the same place in both.
nlohmann::json CampaignRun::toJson() const {
  nlohmann::json d = nlohmann::json::array();
  for (const Day& day : days)
    d.push_back({day.levelsWon, day.coins, std::vector<int>(day.boosters, day.boosters + kOwnedKinds), day.playHours});
  return {{"profile", profile},
          {"seed", seed},
          {"days", d},
          {"attempts", attempts},
          {"wins", wins},
          {"hoursToLast", hoursToLast},
          {"daysToLast", daysToLast},
          {"coins", {coinsFromWins, coinsFromDaily, coinsFromWheel, coinsSpent}},
          {"counts", {boostersBought, boostersUsed, movesBought, livesRefilled, offersWatched}},
          {"error", error}};
}

CampaignRun CampaignRun::fromJson(const nlohmann::json& j) {
  CampaignRun r;
  r.profile = j.at("profile");
  r.seed = j.at("seed");
  for (const auto& d : j.at("days")) {
    Day day;
    day.levelsWon = d[0];
    day.coins = d[1];
    for (int k = 0; k < kOwnedKinds; ++k) day.boosters[k] = d[2][static_cast<size_t>(k)];
    day.playHours = d[3];
    r.days.push_back(day);
  }
  r.attempts = j.at("attempts").get<std::vector<int>>();
  r.wins = j.at("wins").get<std::vector<int>>();
  r.hoursToLast = j.at("hoursToLast");
  r.daysToLast = j.at("daysToLast");
  const auto& c = j.at("coins");
  r.coinsFromWins = c[0], r.coinsFromDaily = c[1], r.coinsFromWheel = c[2], r.coinsSpent = c[3];
  const auto& n = j.at("counts");
  r.boostersBought = n[0], r.boostersUsed = n[1], r.movesBought = n[2], r.livesRefilled = n[3], r.offersWatched = n[4];
  r.error = j.at("error");
  return r;
}

namespace {

constexpr double kDay = 86400;
constexpr double kNever = std::numeric_limits<double>::infinity();

// One player's state as the game keeps it.
struct Player {
  const Profile& p;
  const Economy& e;
  CampaignRun& run;
  std::mt19937_64 rng;
  int level = 1;  // the newest level opened
  int coins = 0;
  int owned[kOwnedKinds] = {};
  int lives = 0;
  // kNever while lives are full; otherwise the clock time at which the next life arrives.
  double nextLife = kNever;
  double clock = 0;  // seconds since the first day began
  double played = 0;
  // Minus infinity makes the first claim and the first spin due at once.
  double lastClaim = -kNever, lastSpin = -kNever;
  int streakDay = 1;
  int lossesHere = 0;
  uint64_t games = 0;

  Player(const Profile& profile, const Economy& economy, CampaignRun& r, uint64_t seed)
      : p(profile), e(economy), run(r), rng(seed * 0x2545F4914F6CDD1DULL + 17), lives(economy.maxLife) {}

  // Lives come back one at a time, also while the game is closed.
  void passTime(double until) {
    // The clock never runs backwards: a session due while the last one was still running starts
    // when that one ended.
    clock = std::max(clock, until);
    while (lives < e.maxLife && nextLife <= clock) {
      ++lives;
      // Counting on from nextLife, not from clock, keeps the waiting already done. With 1 of 5
      // lives, 1200 s a life, nextLife 1000 and clock 3500, lives arrive at 1000, 2200 and 3400,
      // leaving 4 lives and nextLife 4600.
      nextLife = lives < e.maxLife ? nextLife + e.lifeSeconds : kNever;
    }
  }
  void spendLife() {
    // The countdown starts when a full set is broken; one already running is left alone. The test
    // must come before the decrement, and session sees to it that a life is there.
    if (lives == e.maxLife) nextLife = clock + e.lifeSeconds;
    --lives;
  }
  void gainLife() {
    lives = std::min(e.maxLife, lives + 1);
    if (lives == e.maxLife) nextLife = kNever;
  }
  void take(const Prize& prize, int& fromSource) {
    coins += prize.coins;
    fromSource += prize.coins;
    if (prize.booster >= 0) owned[prize.booster] += prize.count;
  }

  // What the map offers once a session starts: the daily reward and the free spin.
  void claimDailyThings() {
    // A day here is 24 hours since the last claim, not a calendar date.
    if (clock - lastClaim >= kDay) {
      if (clock - lastClaim > 2 * kDay) streakDay = 1;  // the streak lapsed
      // streakDay counts from 1 and stops at the last entry, so from the fifth claim of a streak
      // on it pays index 4.
      take(e.daily[static_cast<size_t>(std::min(streakDay, static_cast<int>(e.daily.size())) - 1)], run.coinsFromDaily);
      streakDay = std::min(streakDay + 1, static_cast<int>(e.daily.size()));
      lastClaim = clock;
    }
    if (clock - lastSpin >= kDay) {
      take(e.wheel[std::uniform_int_distribution<size_t>(0, e.wheel.size() - 1)(rng)], run.coinsFromWheel);
      lastSpin = clock;
    }
  }

  bool buy(int kind) {
    const int price = e.price1[kind];
    if (owned[kind] > 0 || coins < price) return false;  // the shop offers a package only at none
    coins -= price;
    run.coinsSpent += price;
    owned[kind] = e.package1;
    run.boostersBought += e.package1;
    return true;
  }

  // One attempt at the newest level, as a real game.
  void attempt(const CampaignOptions& o) {
    spendLife();
    double seconds = p.secondsPerAttempt;
    // The free booster offer at the level's start: a random in-level booster for a video.
    if (std::uniform_real_distribution<double>(0, 1)(rng) < p.offerWatchChance) {
      // Relies on the five in-level kinds standing together in Owned, kHammer first and kOven
      // last.
      ++owned[std::uniform_int_distribution<int>(kHammer, kOven)(rng)];
      ++run.offersWatched;
      seconds += p.videoSeconds;
    }
    // Lost twice: the pre-level boosters come out, and five more moves are bought if none is left.
    Kit kit;
    const bool stuck = lossesHere >= 2;
    if (stuck && level >= e.unlockLevel[kFiveMoves]) buy(kFiveMoves);
    if (stuck && lossesHere >= 4) buy(kHammer);
    auto useBegin = [&](int kind, bool& flag) {
      if (stuck && owned[kind] > 0 && level >= e.unlockLevel[kind]) {
        flag = true;
        // Spent before the game starts, whatever its result; in-level boosters are deducted
        // afterwards by the number fired.
        --owned[kind];
        ++run.boostersUsed;
      }
    };
    useBegin(kFiveMoves, kit.begin.fiveMoves);
    useBegin(kBeginRainbow, kit.begin.rainbow);
    useBegin(kBeginBomb, kit.begin.bomb);
    if (lossesHere >= p.saveBoostersFor) {
      kit.held[static_cast<int>(BoosterKind::Hammer)] = owned[kHammer];
      kit.held[static_cast<int>(BoosterKind::Column)] = owned[kColumnBooster];
      kit.held[static_cast<int>(BoosterKind::Row)] = owned[kRowBooster];
      kit.held[static_cast<int>(BoosterKind::Rainbow)] = owned[kRainbowBooster];
    }
    kit.moreMoves = e.plusMoves;
    // Sums the non-score targets; an overfilled one counts as 0 left and can not hide another's
    // shortfall. With amounts 30 and 20, a limit of 0.2 allows 10 left. Coins go at once, so
    // another offer in the same game sees the smaller purse.
    kit.buyMoreMoves = [&](const BoardView& v) {
      int amount = 0, left = 0;
      for (const Target& t : v.targets)
        if (t.kind != 0 && t.kind != kScore) amount += t.amount, left += std::max(0, t.left);
      if (amount <= 0 || left > p.keepPlayingWhenLeft * amount) return false;
      if (coins < e.keepPlayingCost + p.keepPlayingReserve) return false;
      coins -= e.keepPlayingCost;
      run.coinsSpent += e.keepPlayingCost;
      ++run.movesBought;
      return true;
    };
    // The game number makes each attempt's seed differ, while the same campaign seed gives the
    // same sequence to either profile.
    const uint64_t gameSeed = run.seed * 1000003ULL + games++;
    GameResult g =
        playWithKit(processSession(o.resourceRoots), levelFile(o.levelsDir, level), level, p.model, gameSeed, kit);
    // A game that could not be played ends the campaign: session and playCampaign stop on a
    // non-empty error, and the attempt is not counted.
    if (!g.ok) {
      run.error = "level " + std::to_string(level) + ": " + g.error;
      return;
    }
    const int kinds[4] = {kHammer, kColumnBooster, kRowBooster, kRainbowBooster};
    for (int k = 0; k < 4; ++k) {
      owned[kinds[k]] -= g.boostersUsed[k];
      run.boostersUsed += g.boostersUsed[k];
    }
    // For the casual player, 30 taps and 40 s of game time take 25 + 40 + 60 = 125 s, or 155 s
    // with a video.
    seconds += g.end.gameSeconds + p.secondsPerTap * static_cast<double>(g.taps.size());
    played += seconds;
    passTime(clock + seconds);
    ++run.attempts[static_cast<size_t>(level - 1)];
    if (g.end.won) {
      ++run.wins[static_cast<size_t>(level - 1)];
      gainLife();
      coins += e.starCoins[std::clamp(g.stars, 0, 3)];
      run.coinsFromWins += e.starCoins[std::clamp(g.stars, 0, 3)];
      lossesHere = 0;
      // A clock of 190000 s is 2.2 days in, so the last level would fall on day 3.
      if (level == o.lastLevel) {
        run.hoursToLast = played / 3600;
        run.daysToLast = static_cast<int>(clock / kDay) + 1;
      }
      ++level;
    } else {
      ++lossesHere;
    }
  }

  void session(double start, const CampaignOptions& o) {
    passTime(start);
    if (level > o.lastLevel) return;  // the game is through: nothing more is counted
    claimDailyThings();
    // Measured from clock, so a session that began late keeps its full length. The limit is
    // checked between attempts, and the last game may run past it.
    const double end = clock + p.sessionMinutes * 60;
    while (clock < end && level <= o.lastLevel && run.error.empty()) {
      // Without a refill the session ends here. At 20 coins a life a refill of five costs 100,
      // which the planning player pays only when it holds 300, keeping its reserve of 200.
      if (lives == 0) {
        const int cost = (e.maxLife - lives) * e.refillPerLife;
        if (!p.refillsLives || coins < cost + p.refillReserve) return;
        coins -= cost;
        run.coinsSpent += cost;
        ++run.livesRefilled;
        lives = e.maxLife;
        nextLife = kNever;
      }
      attempt(o);
    }
  }
};

}  // namespace

CampaignRun playCampaign(const Profile& profile, uint64_t seed, const CampaignOptions& o) {
  CampaignRun run;
  run.profile = profile.name;
  run.seed = seed;
  run.attempts.assign(static_cast<size_t>(o.lastLevel), 0);
  run.wins.assign(static_cast<size_t>(o.lastLevel), 0);
  Player player(profile, o.economy, run, seed);
  // A day is recorded also after the last level is won, so days holds o.days entries unless an
  // error stops the run.
  for (int day = 0; day < o.days && run.error.empty(); ++day) {
    for (double hour : profile.sessionHours) player.session(day * kDay + hour * 3600, o);
    CampaignRun::Day d;
    d.levelsWon = player.level - 1;
    d.coins = player.coins;
    std::copy(std::begin(player.owned), std::end(player.owned), d.boosters);
    d.playHours = player.played / 3600;
    run.days.push_back(d);
  }
  return run;
}

std::vector<CampaignRun> playCampaigns(const std::vector<Profile>& profiles, int seeds, uint64_t seedBase,
                                       const CampaignOptions& options, int workers) {
  const size_t count = profiles.size() * static_cast<size_t>(seeds);
  auto lines = inWorkers(count, workers, [&](size_t k) {
    // With 3 seeds, job 4 is profile 1 with seed seedBase + 1.
    const Profile& p = profiles[k / static_cast<size_t>(seeds)];
    return playCampaign(p, seedBase + k % static_cast<size_t>(seeds), options).toJson();
  });
  std::vector<CampaignRun> runs;
  for (const auto& line : lines)
    if (!line.is_null()) runs.push_back(CampaignRun::fromJson(line));
  return runs;
}

}  // namespace balance
