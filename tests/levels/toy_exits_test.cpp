// Levels whose toys leave through cells inside the board: in play, toys do leave there, not
// only by the bottom row's exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "board_model.h"
#include "stage_loader.h"

namespace {

// Plays games of random taps on two levels and checks that toys leave by cells the level marks as
// collecting nodes. The test loads a level and hands it to collectedByCell, which plays one fresh
// board per seed and passes each batch of events through cellAt to turn a position into a cell.
// Cells are numbered row * columns + column throughout, so the keys of the resulting map can be
// looked up directly in the level's markers.
const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";

// The cell nearest to where a toy was collected.
int cellAt(rules::Board& b, rules::Vec3 at) {
  int best = -1;
  float bestDistance = 0;
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.columns(); ++j) {
      const rules::Vec3 p = b.NodeLocalPosition(i, j);
      const float d = std::hypot(p.x - at.x, p.y - at.y);
      // A tie keeps the earlier cell. With 9 columns, row 2 and column 3 give 2 * 9 + 3 = 21.
      if (best < 0 || d < bestDistance) best = i * b.columns() + j, bestDistance = d;
    }
  return best;
}

// Toys collected at each cell over games of taps drawn at random, with moves enough for the
// toys to come down.
std::map<int, int> collectedByCell(const StageLevel& level, int seeds) {
  std::map<int, int> out;
  for (int seed = 1; seed <= seeds; ++seed) {
    StageLevel roomy = level;
    roomy.moves = 80;
    rules::Board b;
    rules::Settings settings;
    settings.showHint = false;
    b.start(roomy, settings, {}, rules::Random(static_cast<uint64_t>(seed)).state(), rules::StartClock::Level());
    b.finishFrame();
    // Board and tap order both derive from the seed, so a failing game can be played again.
    std::mt19937 pick(static_cast<uint32_t>(seed));
    std::vector<int> cells(static_cast<size_t>(b.rows() * b.columns()));
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int>(k);
    auto count = [&](const std::vector<rules::Event>& events) {
      for (const rules::Event& e : events)
        if (e.kind == rules::EventKind::TARGET_COLLECTED && e.target == TARGET_TYPE::COLLECTIBLE)
          ++out[cellAt(b, e.at)];
    };
    for (int turn = 0; turn < 200 && !b.Ended(); ++turn) {
      if (!b.RunUntilWaiting()) break;
      count(b.events());
      // Cleared once counted, or the next turn would count the same toys again.
      b.clearEvents();
      if (b.Ended()) break;
      std::shuffle(cells.begin(), cells.end(), pick);
      bool tapped = false;
      for (int k : cells) {
        const rules::Resolution r = b.Resolve(rules::Command::Tap(k / b.columns(), k % b.columns()));
        // A refused cell costs nothing; the next one in the shuffled order is tried until one is
        // accepted.
        if (r.refused != rules::Refusal::NONE) continue;
        count(r.events);
        tapped = true;
        break;
      }
      if (!tapped) break;
    }
  }
  return out;
}

}  // namespace

TEST(ToyExits, ToysLeaveByTheCellsInsideTheBoardTheLevelMarks) {
  for (int stage : {76, 92}) {
    SCOPED_TRACE("level " + std::to_string(stage));
    StageLoader loader;
    ASSERT_TRUE(loader.LoadLevelFile(kLevels / (std::to_string(stage) + ".json"), stage)) << loader.lastError();
    const StageLevel& level = loader;
    ASSERT_FALSE(level.collectibleCollectNodeMarkers.empty());
    const auto collected = collectedByCell(level, 6);
    int inside = 0, total = 0;
    for (const auto& [cell, n] : collected) {
      total += n;
      const auto& marked = level.collectibleCollectNodeMarkers;
      if (std::find(marked.begin(), marked.end(), cell) != marked.end()) inside += n;
    }
    // Checked first, to tell games without any toy collected from toys that all left elsewhere.
    EXPECT_GT(total, 0);
    EXPECT_GT(inside, 0) << total << " toys collected, none by an exit inside the board";
  }
}
