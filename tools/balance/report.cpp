/*
 * Turns the results of measured games into a CSV table, PNG charts, a Markdown page and small
 * pictures of the level boards. The three report writers each rebuild the same per-level table
 * from their input: the games of one job are reduced to averages and percentiles, then filed by
 * level and model, next to the move budget read from the level file. Charts share one drawing
 * canvas, which has to be framed before anything else is drawn on it. The page only links to the
 * charts and previews by relative path, so those must be written beside it by the other functions.
 * Previews use no game results, just the level files and the art.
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
#include "tc/files.h"

namespace balance {

namespace {

// Rates are fractions from 0 to 1, turned into percentages only when printed. movesLeft averages
// over wins, stars over all games, and cascade is a maximum rather than a mean. The zero defaults
// also stand in for a model that has no result for a level.
struct ModelStats {
  double winRate = 0, movesLeft = 0, stars = 0, threeStars = 0, recolourRate = 0;
  int p10 = 0, p50 = 0, p90 = 0, cascade = 0;
  int games = 0;
};

// Nearest rank on a sorted copy (v is taken by value, so the caller's seed order survives). With
// 200 scores and p = 0.1 the index is 0.1 * 199 + 0.5 = 20.4, cut to 20. p must lie in 0..1 to
// stay inside the vector; an empty one gives 0.
int percentile(std::vector<int> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// The vectors are read in parallel by game index, so stars, recolours and cascades need an entry
// for each entry of won. movesLeft is also indexed by game, not by win, so lost games must hold a
// slot in it too.
ModelStats statsOf(const JobResult& r) {
  ModelStats s;
  s.games = static_cast<int>(r.won.size());
  // Without games the zeros stand; going on would divide by zero below.
  if (!s.games) return s;
  int wins = 0, left = 0, stars = 0, three = 0, recolour = 0;
  for (size_t k = 0; k < r.won.size(); ++k) {
    if (r.won[k]) {
      ++wins;
      left += r.movesLeft[k];
    }
    stars += r.stars[k];
    three += r.stars[k] == 3;
    // Counts games with at least one recolouring, not the number of recolourings.
    recolour += r.recolours[k] > 0;
    s.cascade = std::max(s.cascade, r.cascades[k]);
  }
  s.winRate = static_cast<double>(wins) / s.games;
  // A model that never won gets 0 here instead of a division by zero, so 0 can mean either no wins
  // or no moves to spare.
  s.movesLeft = wins ? static_cast<double>(left) / wins : 0;
  s.stars = static_cast<double>(stars) / s.games;
  s.threeStars = static_cast<double>(three) / s.games;
  s.recolourRate = static_cast<double>(recolour) / s.games;
  s.p10 = percentile(r.scores, 0.1);
  s.p50 = percentile(r.scores, 0.5);
  s.p90 = percentile(r.scores, 0.9);
  return s;
}

// levels holds each level once, ascending. moves has an entry only where the level file could be
// read; the writers look it up with [], which yields 0 for the rest.
struct Table {
  std::vector<int> levels;
  std::map<int, std::map<Model, ModelStats>> rows;
  std::map<int, int> moves;
};

Table tableOf(const ReportInput& in) {
  Table t;
  for (const JobResult& r : in.results) {
    // This test must come before the next line, which creates the row: the other way round no
    // level would ever be listed. A second result for the same level and model replaces the first.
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

// Win rates of 0.8 and 0.5 give 1 - 1.3 / 2 = 0.35. The random player has no say, and a model
// without a result counts as never winning, which pushes the figure up.
double difficulty(const std::map<Model, ModelStats>& row) {
  auto get = [&](Model m) { return row.count(m) ? row.at(m).winRate : 0.0; };
  return 1.0 - (get(Model::Careful) + get(Model::Casual)) / 2;
}

// --- plots

constexpr int kW = 1200, kH = 520, kLeft = 70, kRight = 30, kTop = 50, kBottom = 60;

// Owns its surface and context, hence no copying: two copies would destroy the same pair twice.
// surface is declared before cr because the context is created from it. Set yMax first, then call
// frame, then draw the data, then save.
struct Plot {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  int first = 1, last = 100;
  double yMax = 1;
  Plot(int firstLevel, int lastLevel) : first(firstLevel), last(lastLevel) {}
  Plot(const Plot&) = delete;
  Plot& operator=(const Plot&) = delete;
  ~Plot() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Centre of the level's slot. For levels 1 to 100 the 1100 px between the margins make slots of
  // 11 px, so level 1 sits at 70 + 5.5 = 75.5. The half slot leaves room for bars at both ends.
  double x(double level) const { return kLeft + (level - first + 0.5) / (last - first + 1) * (kW - kLeft - kRight); }
  // Cairo's y grows downwards, so 0 maps to 460, the bottom of the plot area, and yMax to 50, its
  // top.
  double y(double v) const { return kH - kBottom - v / yMax * (kH - kTop - kBottom); }
  // py is the baseline, not the top of the letters. Centring uses the measured ink, and x_bearing
  // removes the gap between the origin and the first ink.
  void text(double px, double py, const std::string& s, double size, bool centred = false, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, centred ? px - e.width / 2 - e.x_bearing : px, py);
    cairo_show_text(cr, s.c_str());
  }
  // Paints the whole surface first, so anything drawn earlier is lost. The tick labels depend on
  // yMax, which must already have its final value.
  void frame(const std::string& title, const std::string& yLabel, int yTicks, bool percent) {
    cairo_set_source_rgb(cr, 1, 0.99, 0.96);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.2, 0.15, 0.3);
    text(kLeft, 32, title, 20, false, true);
    cairo_set_line_width(cr, 1);
    // Draws yTicks + 1 lines, the zero line darker as the axis. With yMax 3 and 6 ticks they are
    // 0.5 apart.
    for (int k = 0; k <= yTicks; ++k) {
      const double v = yMax * k / yTicks;
      cairo_set_source_rgba(cr, 0.3, 0.25, 0.4, k == 0 ? 0.8 : 0.15);
      cairo_move_to(cr, kLeft, y(v));
      cairo_line_to(cr, kW - kRight, y(v));
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.3, 0.25, 0.4);
      char label[32];
      // Both formats take one double; in percent mode the fraction is scaled here, so 0.3 prints
      // as "30 %".
      std::snprintf(label, sizeof label, percent ? "%.0f %%" : "%.1f", percent ? v * 100 : v);
      text(8, y(v) + 5, label, 13);
    }
    for (int level = first; level <= last; ++level)
      if (level == first || level % 10 == 0) {
        cairo_set_source_rgb(cr, 0.3, 0.25, 0.4);
        text(x(level), kH - kBottom + 20, std::to_string(level), 13, true);
      }
    text(kW / 2.0, kH - 14, "level", 14, true);
    cairo_save(cr);
    cairo_translate(cr, 20, kH / 2.0);
    cairo_rotate(cr, -M_PI / 2);
    (void)yLabel;
    cairo_restore(cr);
  }
  void line(const std::vector<std::pair<int, double>>& points, double r, double g, double b, double width) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, width);
    // Hides the member of the same name inside this method; x() still reads the member, the first
    // level of the axis.
    bool first = true;
    for (auto [level, v] : points) {
      if (first)
        cairo_move_to(cr, x(level), y(v));
      else
        cairo_line_to(cr, x(level), y(v));
      first = false;
    }
    cairo_stroke(cr);
    // Dots go on after the stroke, which has emptied the path. They also make a single point
    // visible, where the line alone would have no length.
    for (auto [level, v] : points) {
      cairo_arc(cr, x(level), y(v), width + 1, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  // Slots are 140 px wide and start at x = 610, so four of them fit before the right margin.
  void legend(int slot, const std::string& name, double r, double g, double b) {
    const double lx = kW - kRight - 560 + slot * 140;
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, lx, 20, 22, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.2, 0.15, 0.3);
    text(lx + 28, 31, name, 14);
  }
  void guide(double v, const std::string& label) {
    cairo_set_source_rgba(cr, 0.8, 0.2, 0.2, 0.7);
    cairo_set_line_width(cr, 1.5);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, kLeft, y(v));
    cairo_line_to(cr, kW - kRight, y(v));
    cairo_stroke(cr);
    // The dash is context state and would otherwise carry over to the model lines drawn after the
    // guide.
    cairo_set_dash(cr, nullptr, 0, 0);
    text(kW - kRight - 160, y(v) - 5, label, 12);
  }
  bool save(const std::filesystem::path& file) {
    return cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  }
};

// Indexed by a model's position in kModels. The moves chart takes row 0 directly for the careful
// player, so reordering the models means changing both.
const double kColour[3][3] = {{0.16, 0.45, 0.85}, {0.95, 0.55, 0.1}, {0.55, 0.55, 0.6}};

}  // namespace

// Writes three level columns and then nine per model, in kModels order. The header and the row
// loop are separate, so a column added to one must be added at the same place in the other.
// Returns whether the write succeeded.
bool writeBalanceCsv(const std::filesystem::path& file, const ReportInput& in) {
  Table t = tableOf(in);
  std::ostringstream s;
  s << "level,moves,difficulty";
  for (Model m : kModels) {
    const std::string n = modelName(m);
    s << "," << n << "_win_rate," << n << "_moves_left," << n << "_stars," << n << "_three_star_rate," << n
      << "_score_p10," << n << "_score_p50," << n << "_score_p90," << n << "_recolour_rate," << n << "_longest_cascade";
  }
  s << "\n";
  char buf[64];
  for (int level : t.levels) {
    auto& row = t.rows[level];
    std::snprintf(buf, sizeof buf, "%d,%d,%.3f", level, t.moves[level], difficulty(row));
    s << buf;
    for (Model m : kModels) {
      // [] adds a zeroed entry for a model that was not measured, which keeps the number of
      // columns the same on each row.
      const ModelStats& st = row[m];
      std::snprintf(buf, sizeof buf, ",%.3f,%.2f,%.2f,%.3f", st.winRate, st.movesLeft, st.stars, st.threeStars);
      s << buf << "," << st.p10 << "," << st.p50 << "," << st.p90;
      std::snprintf(buf, sizeof buf, ",%.3f,%d", st.recolourRate, st.cascade);
      s << buf;
    }
    s << "\n";
  }
  return tc::writeFileAtomic(file, s.str());
}

bool writePlots(const std::filesystem::path& dir, const ReportInput& in) {
  Table t = tableOf(in);
  // The axis ranges below come from front() and back(), which must not be called on an empty
  // vector.
  if (t.levels.empty()) return false;
  bool ok = true;
  // One line per model of a figure per level.
  auto modelLines = [&](Plot& p, double (*figure)(const ModelStats&), double width) {
    int slot = 0;
    for (Model m : kModels) {
      std::vector<std::pair<int, double>> pts;
      for (int level : t.levels) pts.push_back({level, figure(t.rows[level][m])});
      const double* c = kColour[slot];
      // A width of 0 asks for the per-model choice: 1.5 for the random player, 2.2 for the others.
      p.line(pts, c[0], c[1], c[2], width > 0 ? width : m == Model::Random ? 1.5 : 2.2);
      p.legend(slot++, modelName(m), c[0], c[1], c[2]);
    }
  };
  {
    Plot p(t.levels.front(), t.levels.back());
    p.frame("Win rate per level", "win rate", 10, true);
    p.guide(0.3, "careful floor 30 %");
    p.guide(0.7, "random ceiling 70 %");
    modelLines(
        p, [](const ModelStats& s) { return s.winRate; }, 0);
    // save comes before ok in the && so that a failed chart does not stop later ones from being
    // written; the first failure still sticks in the result.
    ok = p.save(dir / "win_rate.png") && ok;
  }
  {
    Plot p(t.levels.front(), t.levels.back());
    p.frame("Difficulty curve: 1 - mean win rate of the careful and casual players", "", 10, true);
    // Bars fill 80 % of a level's slot, 8.8 px of 11 px when the axis covers 100 levels.
    const double bw = (kW - kLeft - kRight) / static_cast<double>(p.last - p.first + 1) * 0.8;
    for (int level : t.levels) {
      const double d = difficulty(t.rows[level]);
      // Shifts from blue-violet at 0 to red at 1: red rises from 0.45 to 0.95 while blue falls
      // from 0.75 to 0.25.
      cairo_set_source_rgb(p.cr, 0.45 + 0.5 * d, 0.35, 0.75 - 0.5 * d);
      // The rectangle starts at its top edge, y(d), and reaches down to the zero line. For d =
      // 0.35 that is from 316.5 to 460, a height of 143.5.
      cairo_rectangle(p.cr, p.x(level) - bw / 2, p.y(d), bw, p.y(0) - p.y(d));
      cairo_fill(p.cr);
    }
    ok = p.save(dir / "difficulty.png") && ok;
  }
  {
    Plot p(t.levels.front(), t.levels.back());
    // Must precede frame, which draws the scale from it; 3 is the most stars a game can show.
    p.yMax = 3;
    p.frame("Stars per game (losses count 0)", "", 6, false);
    modelLines(
        p, [](const ModelStats& s) { return s.stars; }, 2);
    ok = p.save(dir / "stars.png") && ok;
  }
  {
    Plot p(t.levels.front(), t.levels.back());
    p.yMax = 50;
    p.frame("Moves per level (bars) and moves left on the careful player's wins (line)", "", 5, false);
    const double bw = (kW - kLeft - kRight) / static_cast<double>(p.last - p.first + 1) * 0.8;
    cairo_set_source_rgb(p.cr, 0.75, 0.8, 0.9);
    for (int level : t.levels) {
      cairo_rectangle(p.cr, p.x(level) - bw / 2, p.y(t.moves[level]), bw, p.y(0) - p.y(t.moves[level]));
      cairo_fill(p.cr);
    }
    std::vector<std::pair<int, double>> pts;
    // Levels the careful player never won are plotted at 0, since movesLeft is 0 without wins.
    for (int level : t.levels) pts.push_back({level, t.rows[level][Model::Careful].movesLeft});
    p.line(pts, kColour[0][0], kColour[0][1], kColour[0][2], 2);
    ok = p.save(dir / "moves.png") && ok;
  }
  return ok;
}

// Links to charts, previews/ and shots/ are relative, so the page belongs in the directory that
// holds them. The tuning and in-play sections appear only when their input exists.
bool writeReportPage(const std::filesystem::path& file, const ReportInput& in) {
  Table t = tableOf(in);
  std::ostringstream s;
  char buf[512];
  s << "# Level balance report\n\n"
    << "Written by `make balance` (`tools/balance`): every level played by three player models, " << in.seeds
    << " seeds each, on the headless engine with the game's own frames and animations.\n\n"
    << "- **careful**: weighs every tap a move ahead (targets met, blockers hit, breakers made and fired, "
       "collectibles brought down), fires special pieces, which cost no move.\n"
    << "- **casual**: picks by chance, big groups and taps that help a target right now more often "
       "(no look further ahead).\n"
    << "- **random**: taps any group or special piece at random.\n\n";
  // The seconds per run are the inverse of the speed: 0.5 runs per CPU second prints as 2.0 s. A
  // speed of 0 prints 0 instead of dividing by it.
  std::snprintf(buf, sizeof buf,
                "Speed: %.2f level runs (one level x %d seeds x one model) per CPU second, i.e. %.1f s for one on "
                "one core; the board ran %.0f game seconds per CPU second (the same measurement's reference). "
                "The whole report took %.0f s on %d worker processes.\n\n",
                in.speedLevelRunsPerCpuSecond, in.seeds,
                in.speedLevelRunsPerCpuSecond > 0 ? 1 / in.speedLevelRunsPerCpuSecond : 0, in.gameSecondsPerCpuSecond,
                in.wallSeconds, in.workers);
  s << buf;
  s << "![win rate](win_rate.png)\n\n![difficulty](difficulty.png)\n\n![stars](stars.png)\n\n![moves](moves.png)\n\n";
  // The rules the curve keeps.
  int carefulLow = 0, randomHigh = 0, casualEarly = 0, carefulNever = 0;
  std::string lowList, highList;
  for (int level : t.levels) {
    auto& row = t.rows[level];
    // The comma keeps both the count and the list under the one if. Each number is added with a
    // leading space, which substr(1) drops later: " 14 27" prints as " (14 27)".
    if (level > 10 && row[Model::Careful].winRate < 0.3) ++carefulLow, lowList += " " + std::to_string(level);
    if (level > 10 && row[Model::Random].winRate > 0.7) ++randomHigh, highList += " " + std::to_string(level);
    if (level <= 10 && row[Model::Casual].winRate >= 0.8) ++casualEarly;
    // An unmeasured careful player also lands here, because its default win rate is 0.
    if (row[Model::Careful].winRate <= 0) ++carefulNever;
  }
  // The strings built for the level lists are temporaries that live until this call ends, so their
  // c_str() pointers stay valid while it formats.
  std::snprintf(buf, sizeof buf,
                "Checks: levels above 10 the careful player wins under 30 %%: %d%s; levels above 10 the random tapper "
                "wins over 70 %%: %d%s; levels 1-10 the casual player wins 80 %% or more: %d of 10; levels the "
                "careful player never won: %d of %zu.\n\n",
                carefulLow, lowList.empty() ? "" : (" (" + lowList.substr(1) + ")").c_str(), randomHigh,
                highList.empty() ? "" : (" (" + highList.substr(1) + ")").c_str(), casualEarly, carefulNever,
                t.levels.size());
  s << buf;
  // Tuning.
  if (auto log = tc::readFile(in.tuneLog)) {
    s << "## Tuning\n\nThe last tuning (`tumblecrate-balance tune`) set moves from the careful player's "
         "moves-to-win distribution (played with 60 moves of room, so one run answers every budget) to meet the "
         "curve's goal, then the star scores from the games played with those moves: one star at the 8th "
         "percentile of the winning scores, three stars at the careful player's 60th. Levels 11 to 100 "
         "came from their designs with 30 moves and stars of 1000 / 2000 / 3000 as placeholders; levels 1 to "
         "10 were hand-set.\n\n"
         "| level | moves | change | stars before | stars after | careful goal |\n|---|---|---|---|---|---|\n";
    std::istringstream lines(*log);
    std::string line;
    // Drops the log's first line, its column heads.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      int level, mb, ma, s1b, s2b, s3b, s1a, s2a, s3a;
      double goal;
      // A row counts only if all ten fields parse; blank or cut-off lines are passed over. The
      // order is level, moves before and after, three star scores before, three after, then the
      // goal as a fraction.
      if (std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%lf", &level, &mb, &ma, &s1b, &s2b, &s3b, &s1a, &s2a,
                      &s3a, &goal) != 10)
        continue;
      // %+d keeps the sign of the change: from 30 to 24 moves prints -6.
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
    // Compares the number that starts at the seventh character, so names need a six-character
    // prefix. That puts level 9 before level 10, where text order would reverse them; names with
    // the same number fall back to text order. Sorting is needed because directory iteration has
    // no set order.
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
  s << "## Every level\n\n| level | preview | moves | careful | casual | random | careful moves left | careful stars | "
       "score p10/p50/p90 (careful) | recoloured (careful) | longest cascade "
       "|\n|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (int level : t.levels) {
    auto& row = t.rows[level];
    // The reference stays valid although the [] calls below may insert other models: a std::map
    // does not move its existing entries.
    const ModelStats& c = row[Model::Careful];
    std::snprintf(buf, sizeof buf,
                  "| %d | ![](previews/level_%d.png) | %d | %.0f %% | %.0f %% | %.0f %% | %.1f | %.2f | %d / %d / %d | "
                  "%.0f %% | %d |\n",
                  level, level, t.moves[level], 100 * c.winRate, 100 * row[Model::Casual].winRate,
                  100 * row[Model::Random].winRate, c.movesLeft, c.stars, c.p10, c.p50, c.p90, 100 * c.recolourRate,
                  std::max({c.cascade, row[Model::Casual].cascade, row[Model::Random].cascade}));
    s << buf;
  }
  return tc::writeFileAtomic(file, s.str());
}

// Draws one PNG per readable level from first to last, both included. A level that cannot be read
// is skipped without making the result false; only a failed PNG write does that.
bool writePreviews(const std::filesystem::path& dir, const std::filesystem::path& levelsDir, int first, int last,
                   const std::vector<std::filesystem::path>& artRoots) {
  // Shared by all levels so each picture is loaded once. Art that was not found is stored as null,
  // which saves searching the roots again.
  std::map<std::string, cairo_surface_t*> cache;
  auto art = [&](const std::string& path) -> cairo_surface_t* {
    if (path.empty()) return nullptr;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    cairo_surface_t* s = nullptr;
    // Roots are tried in order and the first file that loads wins, so earlier roots override later
    // ones.
    for (const auto& root : artRoots) {
      auto file = root / (path + ".png");
      if (!std::filesystem::exists(file)) continue;
      s = cairo_image_surface_create_from_png(file.c_str());
      // Cairo reports a failed load through the status of a non-null surface, which still has to
      // be destroyed before the next root is tried.
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) break;
      cairo_surface_destroy(s);
      s = nullptr;
    }
    cache[path] = s;
    return s;
  };
  constexpr double kCell = 26;
  bool ok = true;
  for (int level = first; level <= last; ++level) {
    LevelPicture p;
    if (!readLevelPicture(levelFile(levelsDir, level), p, nullptr)) continue;
    // Adds a 6 px margin on each side: nine columns give 9 * 26 + 12 = 246 px.
    const int w = static_cast<int>(p.columns * kCell + 12), h = static_cast<int>(p.rows * kCell + 12);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // Centres the art on (cx, cy) and stretches it to a square of the given size, whatever its own
    // dimensions. The source is set after the scaling so that it is scaled too, and save/restore
    // keeps the transform from piling up over calls.
    auto draw = [&](const std::string& path, double cx, double cy, double size) {
      cairo_surface_t* s = art(path);
      if (!s) return;
      const double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
      cairo_save(cr);
      cairo_translate(cr, cx - size / 2, cy - size / 2);
      cairo_scale(cr, size / sw, size / sh);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    };
    for (int i = 0; i < p.rows; ++i)
      for (int j = 0; j < p.columns; ++j) {
        const size_t k = static_cast<size_t>(i * p.columns + j);
        const double cx = 6 + (j + 0.5) * kCell, cy = 6 + (i + 0.5) * kCell;
        // A cell without a tile is left transparent, and anything else recorded for it is not
        // drawn.
        if (p.tile[k].empty()) continue;
        // The order is the stacking: tile, waffle, piece, then the cage over the piece.
        draw(p.tile[k], cx, cy, kCell);
        draw(p.waffle[k], cx, cy, kCell);
        // Pieces are drawn at 128 px for a 96 px cell.
        draw(p.item[k], cx, cy, kCell * 4 / 3 * 0.9);
        draw(p.cage[k], cx, cy, kCell * 4 / 3 * 0.9);
      }
    ok = cairo_surface_write_to_png(surface, (dir / ("level_" + std::to_string(level) + ".png")).c_str()) ==
             CAIRO_STATUS_SUCCESS &&
         ok;
    // The cached art is left alone here, since later levels draw from it; it is released after the
    // loop.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  for (auto& [path, s] : cache)
    if (s) cairo_surface_destroy(s);
  return ok;
}

}  // namespace balance
