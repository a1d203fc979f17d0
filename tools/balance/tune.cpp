#include "tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "level_file.h"
#include "tc/files.h"

namespace balance {

namespace {

constexpr int kRoomMoves = 75;  // moves while measuring: more than any level will get
constexpr int kMinMoves = 10, kMaxMoves = 60;
constexpr int kPlusMoves = 5;          // the five-more-moves booster
constexpr int kFirstTenMaxMoves = 40;  // the first levels are short games

// Share of the games won within the given moves; a negative entry counts as not won. One roomy
// measurement thus answers for every smaller limit: entries of 12, 18, -1 and 25 give 0.5 at 20
// moves.
double winRateAt(const JobResult& r, int moves) {
  if (r.movesUsed.empty()) return 0;
  int w = 0;
  for (int used : r.movesUsed) w += used >= 0 && used <= moves;
  return static_cast<double>(w) / static_cast<double>(r.movesUsed.size());
}

// Picks the nearest rank from a sorted copy. With 11 values and p = 0.6 the index is 0.6 * 10 +
// 0.5, cut to 6.
int percentile(std::vector<int> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1) + 0.5);
  return v[k];
}

// Nearest multiple of step, but at least one step: with step 50, 1274 becomes 1250 and 10 becomes
// 50.
int roundTo(int v, int step) { return std::max(step, (v + step / 2) / step * step); }

// Reads or writes the level file's moves and star scores in place, keeping everything else.
struct LevelProps {
  std::filesystem::path file;
  nlohmann::ordered_json doc;
  bool load() {
    auto text = tc::readFile(file);
    if (!text) return false;
    // Parsing without exceptions turns broken JSON into a discarded value, which the next line
    // rejects. get() and set() rely on "properties" being there, so use them only after load()
    // returned true.
    doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    return !doc.is_discarded() && doc.contains("properties") && doc["properties"].is_array();
  }
  int get(const std::string& name) const {
    for (auto& p : doc["properties"])
      if (p.value("name", "") == name) {
        const auto& v = p["value"];
        return v.is_number() ? v.get<int>() : std::atoi(v.get<std::string>().c_str());
      }
    return 0;
  }
  void set(const std::string& name, int value) {
    // Changes only properties that already exist; a name the file lacks is not added.
    for (auto& p : doc["properties"])
      if (p.value("name", "") == name) {
        p["type"] = "int";
        p["value"] = value;
      }
  }
  bool save() const { return leveltool::writeLevel(file, doc, nullptr); }
};

// The pointer leads into results, so that vector must outlive it; nullptr means the pair was not
// measured.
const JobResult* find(const std::vector<JobResult>& results, int level, Model m) {
  for (const JobResult& r : results)
    if (r.job.level == level && r.job.model == m) return &r;
  return nullptr;
}

}  // namespace

double curveOf(int level) {
  // Gentle after the first ten, then steeper, flattening out on the floor over the last forty.
  const double t = std::clamp(static_cast<double>(level - 11) / 89.0, 0.0, 1.0);
  return kThinkingFloor + 0.44 * std::pow(1.0 - t, 1.6);
}

double goalOf(int level) {
  if (level <= 10) return 0.99;
  double goal = curveOf(level);
  if (level % 5 == 0)
    goal -= 0.08;  // the hard one of every five
  else if (level % 5 == 1)
    goal += 0.04;  // a breather after it
  return std::clamp(goal, kThinkingFloor, 0.95);
}

std::vector<TuneRow> tune(int first, int last, const MeasureOptions& o) {
  std::vector<Job> jobs;
  for (int level = first; level <= last; ++level)
    for (Model m : kModels) jobs.push_back({level, m, kRoomMoves});
  std::fprintf(stderr, "tune: measuring %zu level-models with %d moves of room\n", jobs.size(), kRoomMoves);
  auto roomy = measure(jobs, o);

  std::vector<TuneRow> rows;
  for (int level = first; level <= last; ++level) {
    TuneRow row;
    row.level = level;
    LevelProps props{levelFile(o.levelsDir, level)};
    if (!props.load()) continue;
    row.movesBefore = props.get("moves");
    for (int s = 0; s < 3; ++s) row.starsBefore[s] = props.get("score_star_" + std::to_string(s + 1));
    const JobResult* careful = find(roomy, level, Model::Careful);
    const JobResult* planner = find(roomy, level, Model::Planner);
    const JobResult* casual = find(roomy, level, Model::Casual);
    const JobResult* random = find(roomy, level, Model::Random);
    if (!careful || !planner || !casual || !random || !careful->error.empty()) {
      row.note = careful ? careful->error : "not measured";
      rows.push_back(row);
      continue;
    }
    row.goal = goalOf(level);
    // The fewest moves that meet the curve and every floor. Two thinking players who play
    // differently set it together, so a level that suits one way of playing is not tuned as
    // if every good player played so.
    auto floorsMet = [&](int m) {
      if (level <= 10) return winRateAt(*casual, m) >= 0.9 && winRateAt(*careful, m) >= 0.97;
      const double c = winRateAt(*careful, m), p = winRateAt(*planner, m);
      return (c + p) / 2 >= row.goal && c >= kThinkingFloor && p >= kThinkingFloor &&
             winRateAt(*casual, m) >= kCasualFloor && winRateAt(*casual, m + kPlusMoves) >= kCasualBoostedFloor;
    };
    int moves = kMaxMoves;
    for (int m = kMinMoves; m <= kMaxMoves; ++m)
      if (floorsMet(m)) {
        moves = m;
        break;
      }
    // The random tapper must not walk through a level past the first ten, as long as the
    // thinking players keep their floor.
    if (level > 10)
      while (moves > kMinMoves && winRateAt(*random, moves) > kRandomCeiling &&
             winRateAt(*careful, moves - 1) >= kThinkingFloor && winRateAt(*planner, moves - 1) >= kThinkingFloor)
        --moves;
    if (level <= 10 && moves > kFirstTenMaxMoves) moves = kFirstTenMaxMoves;
    row.movesAfter = moves;
    row.careful = winRateAt(*careful, moves);
    row.planner = winRateAt(*planner, moves);
    row.casual = winRateAt(*casual, moves);
    row.random = winRateAt(*random, moves);
    if (level > 10 && !floorsMet(moves)) row.note = "the most moves allowed miss the curve or a floor";
    if (level > 10 && row.random > kRandomCeiling) row.note += " the random tapper wins over 70 %";
    props.set("moves", moves);
    props.save();
    rows.push_back(row);
  }

  // Star scores from the scores of games played with the tuned moves.
  jobs.clear();
  for (int level = first; level <= last; ++level)
    for (Model m : {Model::Careful, Model::Casual}) jobs.push_back({level, m, 0});
  std::fprintf(stderr, "tune: measuring scores with the tuned moves\n");
  auto played = measure(jobs, o);
  for (TuneRow& row : rows) {
    const JobResult* careful = find(played, row.level, Model::Careful);
    const JobResult* casual = find(played, row.level, Model::Casual);
    if (!careful || !casual) continue;
    std::vector<int> carefulWins, allWins;
    for (size_t k = 0; k < careful->won.size(); ++k)
      if (careful->won[k]) carefulWins.push_back(careful->scores[k]), allWins.push_back(careful->scores[k]);
    for (size_t k = 0; k < casual->won.size(); ++k)
      if (casual->won[k]) allWins.push_back(casual->scores[k]);
    if (allWins.empty()) continue;
    // One star for nearly every win, three for a good game (the careful player's better half).
    int s1 = roundTo(percentile(allWins, 0.08), 50);
    int s3 = roundTo(percentile(carefulWins.empty() ? allWins : carefulWins, 0.6), 50);
    if (s3 <= s1 + 100) s3 = s1 + 100;
    int s2 = roundTo((s1 + s3) / 2, 50);
    if (s2 <= s1) s2 = s1 + 50;
    if (s3 <= s2) s3 = s2 + 50;
    row.starsAfter[0] = s1;
    row.starsAfter[1] = s2;
    row.starsAfter[2] = s3;
    LevelProps props{levelFile(o.levelsDir, row.level)};
    if (!props.load()) continue;
    props.set("score_star_1", s1);
    props.set("score_star_2", s2);
    props.set("score_star_3", s3);
    props.save();
  }
  return rows;
}

bool writeTuneLog(const std::filesystem::path& file, const std::vector<TuneRow>& rows) {
  // A tuning of some levels keeps the rows of the others from the last log.
  std::map<int, std::string> lines;
  if (auto old = tc::readFile(file)) {
    std::istringstream in(*old);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
      if (!line.empty()) lines[std::atoi(line.c_str())] = line + "\n";
  }
  for (const TuneRow& r : rows) {
    char line[512];
    std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%.2f,%.3f,%.3f,%.3f,%.3f,%s\n", r.level, r.movesBefore,
                  r.movesAfter, r.starsBefore[0], r.starsBefore[1], r.starsBefore[2], r.starsAfter[0], r.starsAfter[1],
                  r.starsAfter[2], r.goal, r.careful, r.planner, r.casual, r.random, r.note.c_str());
    lines[r.level] = line;
  }
  std::string s =
      "level,moves_before,moves_after,star1_before,star2_before,star3_before,star1_after,star2_after,star3_after,"
      "careful_goal,careful_predicted,planner_predicted,casual_predicted,random_predicted,note\n";
  for (auto& [level, line] : lines) s += line;
  return tc::writeFileAtomic(file, s);
}

}  // namespace balance
