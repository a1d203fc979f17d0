/*
 * Turns finished campaign runs into a Markdown section, two CSV files and three plots, and returns
 * the section with the few figures its checks need. For a profile, runsOf picks the runs without
 * an error, onDay takes one figure from each for a given day, and quantile reduces the figures to
 * a median or a band. The tables come first, then the pooled win rates by level, which the
 * hardest-level list, the casual check and the last plot share, then the files. The ok flag
 * collects write failures and stops nothing.
 */
#include "campaign_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "plot.h"
#include "tc/files.h"

namespace balance {

namespace {

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// The pointers refer into runs, which must outlive the result and not be resized meanwhile.
std::vector<const CampaignRun*> runsOf(const std::vector<CampaignRun>& runs, const std::string& profile) {
  std::vector<const CampaignRun*> out;
  for (const CampaignRun& r : runs)
    if (r.profile == profile && r.error.empty()) out.push_back(&r);
  return out;
}

// A figure of each run on day `day` (from 1), over the runs.
template <class F>
std::vector<double> onDay(const std::vector<const CampaignRun*>& runs, int day, F figure) {
  std::vector<double> v;
  // A run with fewer days than asked is left out, so the result may be shorter than runs, or empty
  // when the day lies past the simulation.
  for (const CampaignRun* r : runs)
    if (day >= 1 && day <= static_cast<int>(r->days.size())) v.push_back(figure(r->days[static_cast<size_t>(day - 1)]));
  return v;
}

// Together with preLevel this covers the eight kinds of Owned, none of them twice; a new kind must
// be added to one of the two.
int inLevel(const CampaignRun::Day& d) {
  return d.boosters[kHammer] + d.boosters[kColumnBooster] + d.boosters[kRowBooster] + d.boosters[kRainbowBooster] +
         d.boosters[kOven];
}
int preLevel(const CampaignRun::Day& d) {
  return d.boosters[kFiveMoves] + d.boosters[kBeginRainbow] + d.boosters[kBeginBomb];
}

std::string hours(double h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f h", h);
  return buf;
}

std::string sessionWords(const Profile& p) {
  std::string times;
  for (double h : p.sessionHours) {
    char buf[16];
    // 20.5 gives hour 20 and 0.5 * 60 + 0.5 = 30.5, cut to 30, so 20:30.
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(h),
                  static_cast<int>((h - static_cast<int>(h)) * 60 + 0.5));
    times += (times.empty() ? "" : ", ") + std::string(buf);
  }
  char buf[640];
  // The temporary string behind the refill words lives until the end of this whole call, so its
  // c_str() stays valid while snprintf reads it. Text past 639 characters would be cut off.
  std::snprintf(buf, sizeof buf,
                "plays the %s model; sessions at %s, each until %.0f minutes of play or no lives are left%s; %.0f s "
                "looking at the board before each tap and %.0f s a game for the map, the start and the end popups; "
                "watches the free booster offer's video (%.0f s) at %.0f %% of level starts; fires its in-level "
                "boosters %s; buys \"+5 moves\" on the lose popup when at most %.0f %% of the targets is left and %d "
                "coins would remain",
                modelName(p.model).c_str(), times.c_str(), p.sessionMinutes,
                p.refillsLives ? (", then refills its lives for coins while " + std::to_string(p.refillReserve) +
                                  " coins would remain")
                                     .c_str()
                               : "",
                p.secondsPerTap, p.secondsPerAttempt, p.videoSeconds, 100 * p.offerWatchChance,
                p.saveBoostersFor > 0 ? "only on a level it has lost before, saving them for the levels that resist"
                                      : "in every game",
                100 * p.keepPlayingWhenLeft, p.keepPlayingReserve);
  return buf;
}

}  // namespace

CampaignSummary writeCampaignReport(const std::filesystem::path& dir, const std::vector<CampaignRun>& runs,
                                    const std::vector<Profile>& profiles, const CampaignOptions& o, bool& ok) {
  CampaignSummary sum;
  const Economy& e = o.economy;
  std::ostringstream s, csv, levels;
  char buf[512];
  int seeds = 0;
  for (const Profile& p : profiles) seeds = std::max(seeds, static_cast<int>(runsOf(runs, p.name).size()));

  // Several numbers in this text are typed in, not read from Economy: the five lives, the daily
  // rewards, the wheel's prizes and the loss counts that bring out boosters. They have to be
  // changed by hand along with Economy::load and Player::attempt.
  s << "## The campaign: the whole game over simulated days\n\n"
    << "Written by the same `make balance`: each kind of player below plays the game from level 1 with no coins "
       "and no boosters, "
    << seeds << " seeds each, " << o.days
    << " days, every attempt a real game on the headless board. What the game gives and takes is the game's: "
       "from `resources/Levels/tunables.json` five lives, one back every "
    << e.lifeSeconds / 60 << " minutes (also while the game is closed), a life back for a win, " << e.starCoins[1]
    << " / " << e.starCoins[2] << " / " << e.starCoins[3]
    << " coins for a win with 1 / 2 / 3 stars, boosters in packages of " << e.package1 << " (five more moves "
    << e.price1[kFiveMoves] << " coins, the hammer " << e.price1[kHammer] << "), \"+5 moves\" after a loss for "
    << e.keepPlayingCost << ", a refill of lives at " << e.refillPerLife
    << " a life; and as the game's screens have them: the daily reward (20, 40, 60 coins, 2 rainbow boosters, then "
       "150 coins every day; the streak starts again after two days without a claim), a free spin of the wheel a "
       "day (twelve prizes alike: 5 to 30 coins or two of a booster), and at every level start the free booster "
       "offer (one in-level booster, drawn from the five, for a video).\n\n"
    << "Both kinds of player claim the daily reward and the free spin when a session starts, fire the in-level "
       "boosters they hold in a game's last three moves where they help the targets most (the hammer, the column, "
       "row and rainbow breakers; the oven they leave alone), and after losing a level twice bring out the "
       "pre-level boosters they own, buying a package of five more moves when none is left (from level "
    << e.unlockLevel[kFiveMoves] << ", where the game offers it), and after four losses a package of hammers.\n\n";
  for (const Profile& p : profiles) s << "- **" << p.name << "** " << sessionWords(p) << ".\n";
  s << "\n";

  // Levels reached, and the time to the last.
  s << "| player | levels won after 1 day | 3 days | 7 days | 30 days | play hours to level " << o.lastLevel
    << " (median, fewest-most) | days to level " << o.lastLevel << " | attempts to level " << o.lastLevel << " |\n"
    << "|---|---|---|---|---|---|---|---|\n";
  for (const Profile& p : profiles) {
    const auto rs = runsOf(runs, p.name);
    s << "| " << p.name;
    // A cell is the median with the 10th to 90th percentile in brackets; a day beyond the
    // simulated ones prints zeros.
    for (int day : {1, 3, 7, 30}) {
      const auto v = onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(d.levelsWon); });
      std::snprintf(buf, sizeof buf, " | %.0f (%.0f-%.0f)", quantile(v, 0.5), quantile(v, 0.1), quantile(v, 0.9));
      s << buf;
    }
    std::vector<double> h, d, a;
    int unfinished = 0;
    // Runs that did not win the last level stay out of the medians, which describe finishers
    // alone, and are counted beside them. Attempts stop once the last level is won, so their sum
    // is what it took to get there.
    for (const CampaignRun* r : rs) {
      if (r->hoursToLast < 0) {
        ++unfinished;
        continue;
      }
      h.push_back(r->hoursToLast);
      d.push_back(r->daysToLast);
      double attempts = 0;
      for (int x : r->attempts) attempts += x;
      a.push_back(attempts);
    }
    if (h.empty()) {
      s << " | not within " << o.days << " days | | |\n";
    } else {
      std::snprintf(buf, sizeof buf, " | %s (%s-%s)%s | %.0f | %.0f |\n", hours(quantile(h, 0.5)).c_str(),
                    hours(quantile(h, 0)).c_str(), hours(quantile(h, 1)).c_str(),
                    unfinished ? (", " + std::to_string(unfinished) + " runs not within the days").c_str() : "",
                    quantile(d, 0.5), quantile(a, 0.5));
      s << buf;
    }
    // One unfinished run is enough for -1, since a median of the finishers alone would look too
    // short; the check further down prints this as not reached.
    if (p.model == Model::Planner) sum.planningHours = unfinished || h.empty() ? -1 : quantile(h, 0.5);
  }
  s << "\n![levels won day by day](campaign_progress.png)\n\n";

  // Coins and boosters over time.
  s << "Coins and boosters held at the end of a day (medians over the seeds), and where the coins came from and "
       "went over the whole run:\n\n"
    << "| player | day 1 | day 3 | day 7 | day 14 | day 30 | coins won / daily / wheel / spent (median run) | "
       "boosters bought / used, \"+5 moves\" bought, videos watched (median run) |\n"
    << "|---|---|---|---|---|---|---|---|\n";
  for (const Profile& p : profiles) {
    const auto rs = runsOf(runs, p.name);
    s << "| " << p.name;
    for (int day : {1, 3, 7, 14, 30}) {
      const double coins =
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(d.coins); }), 0.5);
      const double in =
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(inLevel(d)); }), 0.5);
      const double pre =
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(preLevel(d)); }), 0.5);
      std::snprintf(buf, sizeof buf, " | %.0f coins, %.0f + %.0f boosters", coins, in, pre);
      s << buf;
    }
    // Each median is taken by itself, so figures in one row may come from different runs and need
    // not add up: coins won, daily and wheel less spent can differ from the coins held.
    auto med = [&](auto f) {
      std::vector<double> v;
      for (const CampaignRun* r : rs) v.push_back(f(*r));
      return quantile(v, 0.5);
    };
    std::snprintf(buf, sizeof buf, " | %.0f / %.0f / %.0f / %.0f | %.0f / %.0f, %.0f, %.0f |\n",
                  med([](const CampaignRun& r) { return r.coinsFromWins; }),
                  med([](const CampaignRun& r) { return r.coinsFromDaily; }),
                  med([](const CampaignRun& r) { return r.coinsFromWheel; }),
                  med([](const CampaignRun& r) { return r.coinsSpent; }),
                  med([](const CampaignRun& r) { return r.boostersBought; }),
                  med([](const CampaignRun& r) { return r.boostersUsed; }),
                  med([](const CampaignRun& r) { return r.movesBought; }),
                  med([](const CampaignRun& r) { return r.offersWatched; }));
    s << buf;
  }
  s << "\n(boosters: in-level + pre-level)\n\n![coins and boosters held](campaign_economy.png)\n\n";

  // Where the players stall: wins per attempt, pooled over the seeds, level by level.
  levels << "level";
  for (const Profile& p : profiles) levels << "," << p.name << "_attempts," << p.name << "_wins";
  levels << "\n";
  // rate[k][level - 1] is profile k's share of attempts won at a level, filled below and then read
  // by the ranking, the check and the level plot.
  std::vector<std::vector<double>> rate(profiles.size());
  for (int level = 1; level <= o.lastLevel; ++level) {
    levels << level;
    for (size_t k = 0; k < profiles.size(); ++k) {
      // Wins and attempts are summed before dividing, so a run with many tries weighs more: 3 of 4
      // and 1 of 16 make 4 of 20, or 20 %, where the mean of the two rates would be about 41 %. No
      // attempts at all give a rate of 0, which avoids a division by zero.
      int a = 0, w = 0;
      for (const CampaignRun* r : runsOf(runs, profiles[k].name))
        a += r->attempts[static_cast<size_t>(level - 1)], w += r->wins[static_cast<size_t>(level - 1)];
      levels << "," << a << "," << w;
      rate[k].push_back(a ? static_cast<double>(w) / a : 0);
    }
    levels << "\n";
  }
  s << "Where they stall: the levels each player wins least often per attempt in the campaign (with the boosters "
       "it had, pooled over the seeds; `campaign_levels.csv` has every level):\n\n"
    << "| player | the ten hardest levels (wins per attempt) |\n|---|---|\n";
  for (size_t k = 0; k < profiles.size(); ++k) {
    std::vector<int> order;
    // Levels 1 to 10 stay out of the ranking. With ten levels or fewer the list is empty and the
    // row ends without a level.
    for (int level = 11; level <= o.lastLevel; ++level) order.push_back(level);
    // The sort is stable, so equal rates keep the lower level first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return rate[k][static_cast<size_t>(a - 1)] < rate[k][static_cast<size_t>(b - 1)];
    });
    s << "| " << profiles[k].name << " |";
    for (size_t n = 0; n < order.size() && n < 10; ++n) {
      std::snprintf(buf, sizeof buf, " %d (%.0f %%)", order[n], 100 * rate[k][static_cast<size_t>(order[n] - 1)]);
      s << buf;
    }
    s << " |\n";
    if (profiles[k].model == Model::Casual && !order.empty()) {
      sum.casualWorstLevel = order.front();
      sum.casualWorstRate = rate[k][static_cast<size_t>(order.front() - 1)];
    }
  }
  s << "\n![wins per attempt in the campaign](campaign_levels.png)\n\n";
  // The rate is a share and is multiplied by 100 for print; a negative planningHours is the mark
  // for an unfinished run, not a time.
  std::snprintf(
      buf, sizeof buf,
      "Checks: the casual player's lowest wins per attempt on any level is %.0f %% (level %d; the goal is 5 %% "
      "or more); the planning player's median play time to level %d is %s (the goal is 8 to 12 hours).\n\n",
      100 * sum.casualWorstRate, sum.casualWorstLevel, o.lastLevel,
      sum.planningHours < 0 ? "not reached in every run" : hours(sum.planningHours).c_str());
  s << buf;
  // The section already links the three pictures by name, so the file names saved below must match
  // those links.
  sum.section = s.str();

  // Day by day, for the CSV and the plots.
  csv << "profile,day,levels_p10,levels_p50,levels_p90,coins_p50,in_level_boosters_p50,pre_level_boosters_p50,"
         "play_hours_p50\n";
  for (const Profile& p : profiles) {
    const auto rs = runsOf(runs, p.name);
    // The arguments must keep the order of the CSV heading above. Unlike the tables, this covers
    // each simulated day.
    for (int day = 1; day <= o.days; ++day) {
      const auto lv = onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(d.levelsWon); });
      std::snprintf(
          buf, sizeof buf, "%s,%d,%.0f,%.0f,%.0f,%.0f,%.0f,%.0f,%.2f\n", p.name.c_str(), day, quantile(lv, 0.1),
          quantile(lv, 0.5), quantile(lv, 0.9),
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(d.coins); }), 0.5),
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(inLevel(d)); }), 0.5),
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(preLevel(d)); }), 0.5),
          quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return d.playHours; }), 0.5));
      csv << buf;
    }
  }
  // The write stands left of && so that it runs even after an earlier failure; ok can go from true
  // to false here, not back.
  ok = tc::writeFileAtomic(dir / "campaign.csv", csv.str()) && ok;
  ok = tc::writeFileAtomic(dir / "campaign_levels.csv", levels.str()) && ok;

  // Indexes into kSeriesColour, one for each drawn profile. The plots stop at two profiles because
  // there are two entries.
  const int series[2] = {4, 5};
  // The day plots run until every player is through, and a few days more.
  int lastDay = 7;
  // With finishers on days 12 and 19 of 60 the plots end at day 21. A single run that did not
  // finish, one with an error included, stretches them to o.days. The cap after the loop keeps a
  // simulation shorter than seven days within its own length.
  for (const CampaignRun& r : runs) lastDay = std::max(lastDay, r.daysToLast < 0 ? o.days : r.daysToLast + 2);
  lastDay = std::min(lastDay, o.days);
  {
    Plot plot(1, lastDay);
    plot.xLabel = "day";
    plot.tickEvery = 5;
    // Levels won can not pass lastLevel, because sessions stop playing there.
    plot.yMax = o.lastLevel;
    plot.frame("Levels won by the end of each day: median, and the 10th to 90th percentile", "", 10, false);
    for (size_t k = 0; k < profiles.size() && k < 2; ++k) {
      const auto rs = runsOf(runs, profiles[k].name);
      // The three lists get a point for each day, so low and high match day for day as the edges
      // of the band.
      std::vector<std::pair<int, double>> mid, low, high;
      for (int day = 1; day <= lastDay; ++day) {
        const auto lv = onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(d.levelsWon); });
        mid.push_back({day, quantile(lv, 0.5)});
        low.push_back({day, quantile(lv, 0.1)});
        high.push_back({day, quantile(lv, 0.9)});
      }
      const double* c = kSeriesColour[series[k]];
      plot.band(low, high, c[0], c[1], c[2]);
      plot.line(mid, c[0], c[1], c[2], 2.2);
      plot.legend(static_cast<int>(k), profiles[k].name, c[0], c[1], c[2]);
    }
    ok = plot.save(dir / "campaign_progress.png") && ok;
  }
  {
    Plot plot(1, lastDay);
    plot.xLabel = "day";
    plot.tickEvery = 5;
    // Both figures on one scale: boosters counted ten to a coin's place on the axis.
    constexpr double kBoosterScale = 10;
    // The lines of both profiles are gathered before drawing, because the shared scale needs the
    // highest value among them.
    std::vector<std::vector<std::pair<int, double>>> coinLines, boosterLines;
    double top = 1;
    for (size_t k = 0; k < profiles.size() && k < 2; ++k) {
      const auto rs = runsOf(runs, profiles[k].name);
      std::vector<std::pair<int, double>> coins, boosters;
      for (int day = 1; day <= lastDay; ++day) {
        coins.push_back(
            {day,
             quantile(onDay(rs, day, [](const CampaignRun::Day& d) { return static_cast<double>(d.coins); }), 0.5)});
        // In-level and pre-level boosters are added within each run before the median, so this can
        // differ from the sum of the two medians in the table. A median of 42 is drawn at 420.
        boosters.push_back({day, kBoosterScale * quantile(onDay(rs, day,
                                                                [](const CampaignRun::Day& d) {
                                                                  return static_cast<double>(inLevel(d) + preLevel(d));
                                                                }),
                                                          0.5)});
        top = std::max({top, coins.back().second, boosters.back().second});
      }
      coinLines.push_back(coins);
      boosterLines.push_back(boosters);
    }
    // Rounded up to a multiple of 250: a top of 610 gives 750. As top starts at 1, the axis
    // reaches 250 even when nothing is held.
    plot.yMax = std::ceil(top / 250) * 250;
    plot.frame("Coins held (thick) and boosters held x 10 (thin), medians at the end of each day", "", 5, false);
    for (size_t k = 0; k < coinLines.size(); ++k) {
      const auto& coins = coinLines[k];
      const auto& boosters = boosterLines[k];
      const double* c = kSeriesColour[series[k]];
      plot.line(coins, c[0], c[1], c[2], 2.2);
      plot.line(boosters, c[0] * 0.7, c[1] * 0.7, c[2] * 0.7, 0.8);
      plot.legend(static_cast<int>(k), profiles[k].name, c[0], c[1], c[2]);
    }
    ok = plot.save(dir / "campaign_economy.png") && ok;
  }
  {
    Plot plot(1, o.lastLevel);
    plot.frame("Wins per attempt in the campaign, pooled over the seeds", "", 10, true);
    // Rates are shares from 0 to 1 here, so 0.05 is the same 5 % goal as in the section's check.
    plot.guide(0.05, "casual floor 5 %");
    for (size_t k = 0; k < profiles.size() && k < 2; ++k) {
      std::vector<std::pair<int, double>> pts;
      for (int level = 1; level <= o.lastLevel; ++level)
        pts.push_back({level, rate[k][static_cast<size_t>(level - 1)]});
      const double* c = kSeriesColour[series[k]];
      plot.line(pts, c[0], c[1], c[2], 2);
      plot.legend(static_cast<int>(k), profiles[k].name, c[0], c[1], c[2]);
    }
    ok = plot.save(dir / "campaign_levels.png") && ok;
  }
  return sum;
}

}  // namespace balance
