// Levels played as a player finds them: boards fed round their cages stay full, and toys whose
// exits are cells inside the board leave there, not only by the bottom row's exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "board_model.h"
#include "stage_loader.h"

namespace {

const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";

// The cell nearest to where a toy was collected.
int cellAt(rules::Board& b, rules::Vec3 at) {
  int best = -1;
  float bestDistance = 0;
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.columns(); ++j) {
      const rules::Vec3 p = b.NodeLocalPosition(i, j);
      const float d = std::hypot(p.x - at.x, p.y - at.y);
      if (best < 0 || d < bestDistance) best = i * b.columns() + j, bestDistance = d;
    }
  return best;
}

// Games of taps drawn at random, with moves enough for the toys to come down: `turn` sees the
// board each time it waits for a tap, `events` what each tap set off.
void playAtRandom(const StageLevel& level, int seeds, const std::function<void(rules::Board&)>& turn,
                  const std::function<void(rules::Board&, const std::vector<rules::Event>&)>& events) {
  for (int seed = 1; seed <= seeds; ++seed) {
    StageLevel roomy = level;
    roomy.moves = 80;
    rules::Board b;
    rules::Settings settings;
    settings.showHint = false;
    b.start(roomy, settings, {}, rules::Random(static_cast<uint64_t>(seed)).state(), rules::StartClock::Level());
    b.finishFrame();
    std::mt19937 pick(static_cast<uint32_t>(seed));
    std::vector<int> cells(static_cast<size_t>(b.rows() * b.columns()));
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int>(k);
    for (int taps = 0; taps < 200; ++taps) {
      if (!b.RunUntilWaiting()) break;
      events(b, b.events());
      b.clearEvents();
      if (b.Ended()) break;
      turn(b);
      std::shuffle(cells.begin(), cells.end(), pick);
      bool tapped = false;
      for (int k : cells) {
        const rules::Resolution r = b.Resolve(rules::Command::Tap(k / b.columns(), k % b.columns()));
        if (r.refused != rules::Refusal::NONE) continue;
        events(b, r.events);
        tapped = true;
        break;
      }
      if (!tapped) break;
    }
  }
}

StageLevel load(const std::filesystem::path& file, int stage) {
  StageLoader loader;
  EXPECT_TRUE(loader.LoadLevelFile(file, stage)) << loader.lastError();
  return static_cast<const StageLevel&>(loader);  // the level alone, not the loader
}

}  // namespace

TEST(ShippedLevelsInPlay, ToysLeaveByTheCellsInsideTheBoardTheLevelMarks) {
  for (int stage : {76, 92}) {
    SCOPED_TRACE("level " + std::to_string(stage));
    const StageLevel level = load(kLevels / (std::to_string(stage) + ".json"), stage);
    const auto& marked = level.collectibleCollectNodeMarkers;
    ASSERT_FALSE(marked.empty());
    int inside = 0, total = 0;
    playAtRandom(
        level, 6, [](rules::Board&) {},
        [&](rules::Board& b, const std::vector<rules::Event>& events) {
          for (const rules::Event& e : events) {
            if (e.kind != rules::EventKind::TARGET_COLLECTED || e.target != TARGET_TYPE::COLLECTIBLE) continue;
            ++total;
            inside += std::find(marked.begin(), marked.end(), cellAt(b, e.at)) != marked.end();
          }
        });
    EXPECT_GT(total, 0);
    EXPECT_GT(inside, 0) << total << " toys collected, none by an exit inside the board";
  }
}

// Whenever the board waits for a tap, every cell that holds pieces holds one: the feed reaches
// them all, round the cages too.
TEST(ShippedLevelsInPlay, BoardsFedRoundTheirCagesStayFull) {
  for (int stage : {72, 78}) {
    SCOPED_TRACE("level " + std::to_string(stage));
    const StageLevel level = load(kLevels / (std::to_string(stage) + ".json"), stage);
    int turns = 0, emptyTurns = 0, mostEmpty = 0;
    playAtRandom(
        level, 6,
        [&](rules::Board& b) {
          int empty = 0;
          for (const rules::Cell& c : b.Cells()) empty += c.CanStoreItem() && !b.PieceAt(c.i, c.j);
          ++turns;
          emptyTurns += empty > 0;
          mostEmpty = std::max(mostEmpty, empty);
        },
        [](rules::Board&, const std::vector<rules::Event>&) {});
    EXPECT_GT(turns, 20);
    EXPECT_EQ(emptyTurns, 0) << "up to " << mostEmpty << " cells empty when the board waited for a tap";
  }
}
