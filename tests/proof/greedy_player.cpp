/*
 * Plays one level to its end on a rules board and turns the logged commands into a record beside
 * the score, stars and outcome. The log is attached before the start, and the generator state
 * taken once from the seed both starts the board and goes into the record. The turn number alone
 * picks the idle time and the way a tap is given, so equal arguments give equal choices.
 */
#include "greedy_player.h"

#include <vector>

#include "board_model.h"

namespace proof::test {

PlayedGame playGreedy(const StageLevel& level, uint64_t seed, const rules::PreLevelBoosters& boosters,
                      const Digest& levelDigest, bool unevenFrames) {
  int frameCount = 0;
  // The test for 97 comes first, so frame 679, a multiple of both, gets 0; frame 7 gets 0.0211 and
  // frame 1 gets 0.0167.
  auto step = [&frameCount, unevenFrames] {
    ++frameCount;
    if (!unevenFrames) return rules::Board::kFrameSeconds;
    return frameCount % 97 == 0 ? 0.0f : frameCount % 7 == 0 ? 0.0211f : 0.0166f + 0.0001f * (frameCount % 3);
  };
  rules::Board b;
  rules::CommandLog log;
  b.logCommands(&log);
  rules::Random random(seed);
  const rules::Random::State start = random.state();
  b.start(level, {}, boosters, start, rules::StartClock::Level());
  b.finishFrame();
  bool taken = true;
  // One refusal leaves `taken` false for good, and so `ok`.
  auto take = [&taken](rules::Refusal r) { taken = taken && r == rules::Refusal::NONE; };
  int turn = 0;
  // The cap stops a game that never ends; `ok` is then false.
  for (int frames = 0; frames < 60 * 900 && !b.Ended(); ++frames) {
    if (!b.WaitsForPlayer()) {
      b.frame(step());
      continue;
    }
    // Turn 3 idles 400 frames, turn 4 only 11.
    for (int idle = 0; idle < (turn % 4 == 3 ? 400 : 7 + turn % 5); ++idle) b.frame(step());
    std::vector<const rules::Piece*> best;
    for (auto& g : b.Groups())
      if (g.size() > best.size()) best = g;
    // Idling may have changed the board, so the same turn is tried again.
    if (best.empty() || !b.WaitsForPlayer()) continue;
    const rules::Piece* p = best[best.size() / 2];
    const int i = p->cell / b.columns(), j = p->cell % b.columns();
    // Turn 2 is even too, so it must be tested before the even branch.
    if (turn == 2) {
      take(b.ArmBooster(BOOSTER_TYPE::SINGLE_BREAKER));
      take(b.TapCell(i, j));
    } else if (turn % 2 == 0) {
      b.beginFrame(step());
      take(b.TapCell(i, j));
      b.finishFrame();
    } else {
      take(b.TapCell(i, j));
    }
    ++turn;
  }
  for (int k = 0; k < 10; ++k) b.frame(step());
  PlayedGame out;
  out.record = recordOf(levelDigest, start, boosters, log);
  out.ok = taken && b.Ended();
  out.score = b.score;
  out.won = b.Won();
  out.stars = rules::StarsForScore(b.score, level.score_Star_1, level.score_Star_2, level.score_Star_3);
  return out;
}

}  // namespace proof::test
