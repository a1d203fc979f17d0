/*
 * Turns the raw per-game results of the balance runs into a CSV, plots, a Markdown page and small
 * level pictures. The CSV, the plots and the page each build their own Table from the same
 * ReportInput: statsOf reduces each job to one ModelStats, and tableOf files it by level and model
 * and adds the moves read from the level file. The page links to its images by relative path, so
 * it expects the plots beside it and the previews and shots in folders next to it. The previews
 * are drawn from the level files alone and use no game results.
 */
#include "report.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "board_adapter.h"
#include "plot.h"
#include "tc/files.h"
#include "tune.h"

namespace balance {

namespace {

// One model's figures on one level. All zeros stands both for no games and for a model that was
// never run, because the map lookups below create such an entry when one is missing.
struct ModelStats {
  // movesLeft is a mean over wins; the other five are taken over all games, lost ones included.
  double winRate = 0, movesLeft = 0, stars = 0, threeStars = 0, recolourRate = 0, quickWins = 0;
  // p10, p50 and p90 are scores over all games, cascade is the longest seen in any game, and
  // movesToWinP50 covers wins only and is 0 when there are none.
  int p10 = 0, p50 = 0, p90 = 0, cascade = 0, movesToWinP50 = 0;
  int games = 0;
};

// Picks the value at the nearest rank without interpolating, so the result is always one that
// occurred. The list is taken by value because it gets sorted. With 10 values, p = 0.1 gives 0.9 +
// 0.5 = 1.4, hence index 1, the second smallest; p = 0.9 gives 8.6, hence index 8. An empty list
// gives 0.
int percentile(std::vector<int> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// A win in this many moves or fewer is no level at all.
constexpr int kQuickWinMoves = 3;

// The lists in a JobResult run in parallel, one entry a game, and the length of won sets how many
// are read, so the others must be at least as long. With 4 games of which 2 are won with 5 and 9
// moves left, winRate is 0.5 and movesLeft is 7.
ModelStats statsOf(const JobResult& r) {
  ModelStats s;
  s.games = static_cast<int>(r.won.size());
  if (!s.games) return s;
  int wins = 0, left = 0, stars = 0, three = 0, recolour = 0, quick = 0;
  std::vector<int> used;
  for (size_t k = 0; k < r.won.size(); ++k) {
    if (r.won[k]) {
      ++wins;
      left += r.movesLeft[k];
      used.push_back(r.movesUsed[k]);
      quick += r.movesUsed[k] <= kQuickWinMoves;
    }
    stars += r.stars[k];
    three += r.stars[k] == 3;
    // Counts games with at least one recolour, not the recolours themselves, so the rate stays
    // between 0 and 1.
    recolour += r.recolours[k] > 0;
    s.cascade = std::max(s.cascade, r.cascades[k]);
  }
  s.winRate = static_cast<double>(wins) / s.games;
  // A level with no wins would otherwise divide by zero.
  s.movesLeft = wins ? static_cast<double>(left) / wins : 0;
  s.stars = static_cast<double>(stars) / s.games;
  s.threeStars = static_cast<double>(three) / s.games;
  s.recolourRate = static_cast<double>(recolour) / s.games;
  s.quickWins = static_cast<double>(quick) / s.games;
  s.movesToWinP50 = percentile(used, 0.5);
  s.p10 = percentile(r.scores, 0.1);
  s.p50 = percentile(r.scores, 0.5);
  s.p90 = percentile(r.scores, 0.9);
  return s;
}

// levels holds each level once in ascending order and drives every loop over the table. moves has
// no entry for a level whose file could not be read, and looking it up with [] then yields 0.
struct Table {
  std::vector<int> levels;
  std::map<int, std::map<Model, ModelStats>> rows;
  std::map<int, int> moves;
};

Table tableOf(const ReportInput& in) {
  Table t;
  for (const JobResult& r : in.results) {
    // This test has to come before the next line, which creates the row; the other way round,
    // levels would stay empty. A second result for the same level and model replaces the first.
    if (!t.rows.count(r.job.level)) t.levels.push_back(r.job.level);
    t.rows[r.job.level][r.job.model] = statsOf(r);
  }
  std::sort(t.levels.begin(), t.levels.end());
  for (int level : t.levels) {
    LevelPicture p;
    if (readLevelPicture(levelFile(in.levelsDir, level), p, nullptr)) t.moves[level] = p.moves;
  }
  return t;
}

// One minus the mean win rate of the three players who mean to win.
double difficulty(const std::map<Model, ModelStats>& row) {
  // A model without results counts as winning nothing, which pushes the difficulty up. Win rates
  // of 0.9, 0.8 and 0.4 have a mean of 0.7 and give 0.3.
  auto get = [&](Model m) { return row.count(m) ? row.at(m).winRate : 0.0; };
  return 1.0 - (get(Model::Careful) + get(Model::Planner) + get(Model::Casual)) / 3;
}

std::string percent(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f %%", 100 * v);
  return buf;
}

}  // namespace

std::string balanceCsv(const ReportInput& in) {
  Table t = tableOf(in);
  std::ostringstream s;
  s << "level,moves,difficulty";
  // The header and the rows below both walk kModels and must list the same eleven figures in the
  // same order, or the columns shift. Rates are written as fractions, not percentages.
  for (Model m : kModels) {
    const std::string n = modelName(m);
    s << "," << n << "_win_rate," << n << "_moves_left," << n << "_stars," << n << "_three_star_rate," << n
      << "_score_p10," << n << "_score_p50," << n << "_score_p90," << n << "_recolour_rate," << n << "_longest_cascade,"
      << n << "_moves_to_win_p50," << n << "_quick_win_rate";
  }
  s << "\n";
  char buf[96];
  for (int level : t.levels) {
    auto& row = t.rows[level];
    std::snprintf(buf, sizeof buf, "%d,%d,%.3f", level, t.moves[level], difficulty(row));
    s << buf;
    for (Model m : kModels) {
      // A model with no results gets a row of zeros here, so every line keeps the same number of
      // columns.
      const ModelStats& st = row[m];
      std::snprintf(buf, sizeof buf, ",%.3f,%.2f,%.2f,%.3f", st.winRate, st.movesLeft, st.stars, st.threeStars);
      s << buf << "," << st.p10 << "," << st.p50 << "," << st.p90;
      std::snprintf(buf, sizeof buf, ",%.3f,%d,%d,%.3f", st.recolourRate, st.cascade, st.movesToWinP50, st.quickWins);
      s << buf;
    }
    s << "\n";
  }
  return s.str();
}

bool writeBalanceCsv(const std::filesystem::path& file, const ReportInput& in) {
  return tc::writeFileAtomic(file, balanceCsv(in));
}

bool writePlots(const std::filesystem::path& dir, const ReportInput& in) {
  Table t = tableOf(in);
  // front() and back() below need at least one level.
  if (t.levels.empty()) return false;
  bool ok = true;
  // One line per model of a figure per level.
  auto modelLines = [&](Plot& p, double (*figure)(const ModelStats&), double width) {
    // slot picks both the colour and the legend place. It counts along kModels, so the first four
    // rows of kSeriesColour have to stay in that order.
    int slot = 0;
    for (Model m : kModels) {
      std::vector<std::pair<int, double>> pts;
      for (int level : t.levels) pts.push_back({level, figure(t.rows[level][m])});
      const double* c = kSeriesColour[slot];
      // A width of 0 asks for the default, which draws the random player thinner than the rest;
      // any positive width applies to all four.
      p.line(pts, c[0], c[1], c[2], width > 0 ? width : m == Model::Random ? 1.5 : 2.2);
      p.legend(slot++, modelName(m), c[0], c[1], c[2]);
    }
  };
  {
    Plot p(t.levels.front(), t.levels.back());
    p.frame("Win rate per level", "win rate", 10, true);
    p.guide(0.3, "thinking floor 30 %");
    p.guide(0.7, "random ceiling 70 %");
    modelLines(
        p, [](const ModelStats& s) { return s.winRate; }, 0);
    // save stands before ok in the condition, so a failed plot does not keep the later ones from
    // being written, while the function still returns false.
    ok = p.save(dir / "win_rate.png") && ok;
  }
  {
    Plot p(t.levels.front(), t.levels.back());
    p.frame("Difficulty: 1 - mean win rate of the careful, planner and casual players", "", 10, true);
    // A bar fills 80 % of its level's slot: 8.8 px of 11 when the plot spans 100 levels. Levels
    // within the range but without results leave a gap.
    const double bw = (kW - kLeft - kRight) / static_cast<double>(p.last - p.first + 1) * 0.8;
    for (int level : t.levels) {
      const double d = difficulty(t.rows[level]);
      // The colour shifts with the value, from violet at 0 to red at 1.
      cairo_set_source_rgb(p.cr, 0.45 + 0.5 * d, 0.35, 0.75 - 0.5 * d);
      cairo_rectangle(p.cr, p.x(level) - bw / 2, p.y(d), bw, p.y(0) - p.y(d));
      cairo_fill(p.cr);
    }
    ok = p.save(dir / "difficulty.png") && ok;
  }
  {
    Plot p(t.levels.front(), t.levels.back());
    // Set before frame, which takes its tick values from it: six steps of half a star.
    p.yMax = 3;
    p.frame("Stars per game (losses count 0)", "", 6, false);
    modelLines(
        p, [](const ModelStats& s) { return s.stars; }, 2);
    ok = p.save(dir / "stars.png") && ok;
  }
  {
    Plot p(t.levels.front(), t.levels.back());
    p.yMax = 60;
    p.frame("Moves per level (bars) and moves left on the careful player's wins (line)", "", 6, false);
    const double bw = (kW - kLeft - kRight) / static_cast<double>(p.last - p.first + 1) * 0.8;
    cairo_set_source_rgb(p.cr, 0.75, 0.8, 0.9);
    for (int level : t.levels) {
      cairo_rectangle(p.cr, p.x(level) - bw / 2, p.y(t.moves[level]), bw, p.y(0) - p.y(t.moves[level]));
      cairo_fill(p.cr);
    }
    std::vector<std::pair<int, double>> pts;
    // movesLeft is 0 on a level the careful player never won, so there the line touches the base
    // just as it would if every win took the last move.
    for (int level : t.levels) pts.push_back({level, t.rows[level][Model::Careful].movesLeft});
    p.line(pts, kSeriesColour[0][0], kSeriesColour[0][1], kSeriesColour[0][2], 2);
    ok = p.save(dir / "moves.png") && ok;
  }
  return ok;
}

bool writeReportPage(const std::filesystem::path& file, const ReportInput& in) {
  Table t = tableOf(in);
  std::ostringstream s;
  char buf[768];
  s << "# Level balance report\n\n"
    << "Written by `make balance` (`tools/balance`): every level played by four player models, " << in.seeds
    << " seeds each (seeds 1 to " << in.seeds << "; the tuner plays seeds of its own from " << kTuneSeedBase
    << ", so these games check the tuning on games it never saw), "
       "on the headless engine with the game's own frames and animations, then the whole game played through "
       "over simulated days by two kinds of player (below).\n\n"
    << "- **careful**: weighs every tap a move ahead (targets met, blockers hit, breakers made and fired, "
       "collectibles brought down), fires special pieces, which cost no move.\n"
    << "- **planner**: plays the targets that lag furthest behind (each weighs more the less of it is done), "
       "values a breaker by what its blast would reach where it stands, and looks a move ahead on boards refilled "
       "as the game refills them (new pieces drawn in the level's colours). The tuner sets moves by the careful and "
       "the planner together; neither looks at the moves left, so a game with more moves plays the same until the "
       "fewer would have run out, and one run with room to spare answers every budget.\n"
    << "- **casual**: picks by chance, big groups and taps that help a target right now more often "
       "(no look further ahead).\n"
    << "- **random**: taps any group or special piece at random.\n\n";
  if (!in.variety.empty()) s << "Variety of the designed " << in.variety << ".\n\n";
  s << "![win rate](win_rate.png)\n\n![difficulty](difficulty.png)\n\n![stars](stars.png)\n\n![moves](moves.png)\n\n";
  // The rules the curve keeps, for both thinking players.
  auto list = [&](auto pick) {
    std::string names;
    int n = 0;
    for (int level : t.levels)
      if (pick(level, t.rows[level])) ++n, names += (names.empty() ? "" : " ") + std::to_string(level);
    return std::to_string(n) + (names.empty() ? "" : " (" + names + ")");
  };
  // Each check reads its model with [], so a model that was not run shows up as winning nothing
  // and is listed under the checks for low win rates.
  s << "Checks, levels above 10: the careful player wins under 30 %: "
    << list([](int l, auto& r) { return l > 10 && r[Model::Careful].winRate < 0.3; })
    << "; the planner wins under 30 %: "
    << list([](int l, auto& r) { return l > 10 && r[Model::Planner].winRate < 0.3; })
    << "; the random tapper wins over 70 %: "
    << list([](int l, auto& r) { return l > 10 && r[Model::Random].winRate > 0.7; }) << "; won in " << kQuickWinMoves
    << " moves or fewer in a tenth of the careful player's games: "
    << list([](int l, auto& r) { return l > 10 && r[Model::Careful].quickWins > 0.1; }) << ". Levels 1-10 the casual "
    << "player wins 80 % or more: " << list([](int l, auto& r) { return l <= 10 && r[Model::Casual].winRate >= 0.8; })
    << "; levels no thinking player ever won: "
    << list([](int, auto& r) { return r[Model::Careful].winRate <= 0 && r[Model::Planner].winRate <= 0; }) << ".\n\n";
  if (!in.campaign.empty()) s << in.campaign;
  // Tuning.
  if (auto log = tc::readFile(in.tuneLog)) {
    std::snprintf(buf, sizeof buf,
                  "the mean win rate of the careful player and the planner: %.0f %% at level 11, %.0f %% at 40, "
                  "%.0f %% at 60, %.0f %% at 90; %.0f points less on every fifth level and %.0f more on the one "
                  "after it",
                  100 * curveOf(11), 100 * curveOf(40), 100 * curveOf(60), 100 * curveOf(90),
                  100 * (curveOf(45) - goalOf(45)), 100 * (goalOf(41) - curveOf(41)));
    // buf still holds the curve text here and is reused for the table rows below, so this
    // statement has to finish first.
    s << "## Tuning\n\nThe last tuning (`tumblecrate-balance tune`) played every level with 75 moves of room (so one "
         "run answers every budget, on "
      << kTuneSeeds << " seeds from " << kTuneSeedBase << ") and set the fewest moves that meet the curve (" << buf
      << ") and every floor: each thinking player " << percent(kThinkingFloor)
      << " or more (30 % with room for the luck of a few hundred games), the casual player " << percent(kCasualFloor)
      << " or more with no booster and " << percent(kCasualBoostedFloor)
      << " with the five more moves it buys after two losses, the random tapper " << percent(kRandomCeiling)
      << " or less. Then the star scores from the games played with those moves: one star at the 8th percentile of "
         "the winning scores, three at the careful player's 60th. Levels 1 to 10 keep their own rule: the casual "
         "player wins 90 % of them, the careful 97 %.\n\n"
         "| level | moves | change | stars before | stars after | goal |\n|---|---|---|---|---|---|\n";
    std::istringstream lines(*log);
    std::string line;
    // Skips the column headings.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      int level, mb, ma, s1b, s2b, s3b, s1a, s2a, s3a;
      double goal;
      // The fields are the level, moves before and after, three star scores before, three after,
      // and the goal as a fraction. A line that does not yield all ten is left out of the table.
      if (std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%lf", &level, &mb, &ma, &s1b, &s2b, &s3b, &s1a, &s2a,
                      &s3a, &goal) != 10)
        continue;
      // The change column always carries a sign: 20 moves before and 23 after give +3, and an
      // unchanged level gives +0.
      std::snprintf(buf, sizeof buf, "| %d | %d → %d | %+d | %d / %d / %d | %d / %d / %d | %.0f %% |\n", level, mb, ma,
                    ma - mb, s1b, s2b, s3b, s1a, s2a, s3a, goal * 100);
      s << buf;
    }
    s << "\n";
  }
  // Pictures of levels in play, when tumblecrate-level-shots has taken them.
  const auto shots = file.parent_path() / "shots";
  if (std::filesystem::is_directory(shots)) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
      if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. Comparing numbers puts 10 after 9, where
    // comparing text would put it before; names with equal numbers fall back on text order so the
    // page comes out the same each time.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return std::atoi(a.c_str() + 6) != std::atoi(b.c_str() + 6) ? std::atoi(a.c_str() + 6) < std::atoi(b.c_str() + 6)
                                                                  : a < b;
    });
    s << "## In play\n\nTaken by `xvfb-run -a build/release/tools/balance/tumblecrate-level-shots docs/levels/shots` "
         "(a real window at each size, the careful player's first taps):\n\n";
    for (const std::string& n : names)
      if (n.find("450x800") != std::string::npos) s << "![" << n << "](shots/" << n << ") ";
    s << "\n\n";
  }
  s << "## Every level\n\nWin rates of the four players, then the careful player's figures, and what the level "
       "is meant to ask of the player (its design intent, from `tools/leveltool/designs.cpp`).\n\n"
       "| level | preview | moves | careful | planner | casual | random | moves to win (careful, median) | "
       "careful stars | score p10/p50/p90 (careful) | recoloured | longest cascade | design intent |\n"
       "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (int level : t.levels) {
    auto& row = t.rows[level];
    // This reference stays good although the lookups below may add other models to the row, since
    // inserting into a std::map does not move its entries.
    const ModelStats& c = row[Model::Careful];
    auto intent = in.intents.find(level);
    // The strings returned by percent live until the end of this call, long enough for their
    // c_str() pointers. The cascade column is the longest over all four players, unlike the score
    // and star columns, which are the careful player's.
    std::snprintf(
        buf, sizeof buf,
        "| %d | ![](previews/level_%d.png) | %d | %s | %s | %s | %s | %d | %.2f | %d / %d / %d | %s | %d | %s |\n",
        level, level, t.moves[level], percent(c.winRate).c_str(), percent(row[Model::Planner].winRate).c_str(),
        percent(row[Model::Casual].winRate).c_str(), percent(row[Model::Random].winRate).c_str(), c.movesToWinP50,
        c.stars, c.p10, c.p50, c.p90, percent(c.recolourRate).c_str(),
        std::max({c.cascade, row[Model::Planner].cascade, row[Model::Casual].cascade, row[Model::Random].cascade}),
        intent == in.intents.end() ? "drawn by hand" : intent->second.c_str());
    s << buf;
  }
  return tc::writeFileAtomic(file, s.str());
}

bool writePreviews(const std::filesystem::path& dir, const std::filesystem::path& levelsDir, int first, int last,
                   const std::vector<std::filesystem::path>& artRoots) {
  // Art is shared between levels, so each picture is loaded once and kept until the end. The cache
  // owns the surfaces, and the pointers art returns are only borrowed.
  std::map<std::string, cairo_surface_t*> cache;
  auto art = [&](const std::string& path) -> cairo_surface_t* {
    if (path.empty()) return nullptr;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    cairo_surface_t* s = nullptr;
    // Roots are tried in order and the first picture that loads wins, so an earlier root overrides
    // a later one.
    for (const auto& root : artRoots) {
      auto file = root / (path + ".png");
      if (!std::filesystem::exists(file)) continue;
      s = cairo_image_surface_create_from_png(file.c_str());
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) break;
      // cairo returns a surface object even when loading fails, and that has to be released before
      // the next root is tried.
      cairo_surface_destroy(s);
      s = nullptr;
    }
    // A picture found nowhere is stored as null, so the roots are not searched again for it in
    // every cell.
    cache[path] = s;
    return s;
  };
  constexpr double kCell = 26;
  bool ok = true;
  for (int level = first; level <= last; ++level) {
    LevelPicture p;
    // A level that cannot be read gets no preview and does not change the return value.
    if (!readLevelPicture(levelFile(levelsDir, level), p, nullptr)) continue;
    // The 12 px leave a margin of 6 on each side: a board 9 columns wide makes an image of 246 px.
    const int w = static_cast<int>(p.columns * kCell + 12), h = static_cast<int>(p.rows * kCell + 12);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    auto draw = [&](const std::string& path, double cx, double cy, double size) {
      cairo_surface_t* s = art(path);
      if (!s) return;
      const double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
      // Saving and restoring keeps the shift and scale of one picture from adding to those of the
      // next.
      cairo_save(cr);
      cairo_translate(cr, cx - size / 2, cy - size / 2);
      // The scale works in the picture's own pixels, so art of any resolution ends up size px wide
      // and high, centred on cx, cy.
      cairo_scale(cr, size / sw, size / sh);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    };
    for (int i = 0; i < p.rows; ++i)
      for (int j = 0; j < p.columns; ++j) {
        const size_t k = static_cast<size_t>(i * p.columns + j);
        const double cx = 6 + (j + 0.5) * kCell, cy = 6 + (i + 0.5) * kCell;
        // A cell without a tile is not part of the board and stays transparent, whatever else is
        // listed for it.
        if (p.tile[k].empty()) continue;
        // Later layers cover earlier ones: tile, waffle, piece, then cage. Pieces and cages come
        // out at 31.2 px on a 26 px cell, so they stick out 2.6 px on each side, which the margin
        // absorbs at the edge of the board.
        draw(p.tile[k], cx, cy, kCell);
        draw(p.waffle[k], cx, cy, kCell);
        // Pieces are drawn at 128 px for a 96 px cell.
        draw(p.item[k], cx, cy, kCell * 4 / 3 * 0.9);
        draw(p.cage[k], cx, cy, kCell * 4 / 3 * 0.9);
      }
    ok = cairo_surface_write_to_png(surface, (dir / ("level_" + std::to_string(level) + ".png")).c_str()) ==
             CAIRO_STATUS_SUCCESS &&
         ok;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Released only after the last level, since any of them may draw from the cache; the null
  // entries for missing art are passed over.
  for (auto& [path, s] : cache)
    if (s) cairo_surface_destroy(s);
  return ok;
}

}  // namespace balance
