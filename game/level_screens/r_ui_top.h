#pragma once
// The level's top bar: level number, a score that counts up, the moves left and a progress bar
// whose three star markers turn gold as the star scores are reached.
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class R_UITop : public tc::Component {
 public:
  // The level's bar (first one wins), for code that has no board at hand.
  static tc::Ref<R_UITop> instance;

  tc::Ref<tc::Text> levelText;
  tc::Ref<tc::Text> scoreText;
  tc::Ref<tc::Text> movesText;
  tc::Ref<tc::Image> progess;
  tc::Ref<tc::Image> doll;
  tc::Ref<tc::Image> progressStar1, progressStar2, progressStar3;
  // The bar's fill at the first, second and third star score, and its length in reference units.
  static constexpr float kStar1Fill = 0.33f, kStar2Fill = 0.66f, kStar3Fill = 1.0f;
  static constexpr float kProgressBarLength = 600;

  float progress = 0;
  float progress1 = kStar1Fill, progress2 = kStar2Fill, progress3 = kStar3Fill;
  int star1 = 0, star2 = 0, star3 = 0;
  bool greeting1 = false, greeting2 = false, greeting3 = false;
  float duration = 0.5f;
  // The score shown when the last count-up ended (`start` in the design; start() is the
  // scene-start hook, so the field takes a longer name).
  int startScore = 0;
  int moves = 0;

  void awake() override;
  void onDestroy() override;
  void start() override;

  void UpdateScoreAmount(int score);
  void UpdateProgressBar(int score);
  void DecreaseMoves(int effect);
  void Set5Moves();

  // The bar's fill for a score, and which marker (1..3, 0 for none) that score's band turns
  // gold; only the band the score falls in counts.
  static float FillFor(int score, int t1, int t2, int t3, int* bandMarker = nullptr);

  tc::Task StartUpdateScore(int target);
  tc::Task StartUpdateProgress(float p);
  tc::Task Star2Gold(tc::Ref<tc::Image> marker);

 private:
  void showMoves();
  void playMovesEffect();
  tc::CoroutineId progressRun_ = 0;
};
