/*
 * Shows a level's score, moves and star progress as play goes on. start() copies the moves and the
 * star scores out of the stage loader, and later updates work from those copies. Score and bar
 * changes run as coroutines that move a little each frame for `duration` seconds. Only the bar's
 * coroutine is remembered, so that a new fill can replace it.
 */
#include "r_ui_top.h"

#include <string>

#include "configuration.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/translations.h"
#include "ui_effects.h"

tc::Ref<R_UITop> R_UITop::instance;

void R_UITop::awake() {
  if (!instance) instance = this;
}

void R_UITop::onDestroy() {
  // A second bar that never took the slot must not clear the first one's reference.
  if (instance == this) instance.reset();
}

void R_UITop::start() {
  StageLoader* level = StageLoader::instance.get();
  Configuration* cfg = Configuration::instance.get();
  const int stage = level ? level->Stage : 0;
  if (levelText) levelText->text = tc::trFormat("Level {0}", tc::formatCount(stage));
  if (scoreText) scoreText->text = tc::formatCount(0);
  moves = level ? level->moves : 0;
  if (cfg && cfg->beginFiveMoves) moves += cfg->plusMoves;
  showMoves();
  star1 = level ? level->score_Star_1 : 0;
  star2 = level ? level->score_Star_2 : 0;
  star3 = level ? level->score_Star_3 : 0;
  if (progess) progess->fillAmount = 0;
}

float R_UITop::FillFor(int score, int t1, int t2, int t3, int* bandMarker) {
  const float s = static_cast<float>(score);
  int marker = 0;
  float fill;
  if (score < t1) {
    fill = s / static_cast<float>(t1) * kStar1Fill;
  } else if (score < t2) {
    fill = kStar1Fill + (s - t1) / static_cast<float>(t2 - t1) * (kStar2Fill - kStar1Fill);
    marker = 1;
  } else if (score < t3) {
    fill = kStar2Fill + (s - t2) / static_cast<float>(t3 - t2) * (kStar3Fill - kStar2Fill);
    marker = 2;
  } else {
    fill = kStar3Fill;
    marker = 3;
  }
  if (bandMarker) *bandMarker = marker;
  return fill;
}

void R_UITop::UpdateScoreAmount(int score) { startCoroutine(StartUpdateScore(score)); }

void R_UITop::UpdateProgressBar(int score) {
  int marker = 0;
  progress = FillFor(score, star1, star2, star3, &marker);
  // The greeting flags let each star turn gold once, however many updates arrive while the score
  // stays in its band.
  if (marker == 1 && !greeting1) {
    greeting1 = true;
    startCoroutine(Star2Gold(progressStar1));
  } else if (marker == 2 && !greeting2) {
    greeting2 = true;
    startCoroutine(Star2Gold(progressStar2));
  } else if (marker == 3 && !greeting3) {
    greeting3 = true;
    startCoroutine(Star2Gold(progressStar3));
  }
  // A newer fill takes over from where the bar stands now.
  if (progressRun_) stopCoroutine(progressRun_);
  progressRun_ = startCoroutine(StartUpdateProgress(progress));
}

tc::Task R_UITop::StartUpdateProgress(float p) {
  const float f0 = progess ? progess->fillAmount : 0;
  float timer = 0;
  for (;;) {
    timer += engine().time().deltaTime;
    if (timer >= duration) break;
    if (progess) progess->fillAmount = tc::lerpf(f0, p, timer / duration);
    co_await tc::wait::nextFrame();
  }
  // Land exactly on the target, so a bar at the third star reads full.
  if (progess) progess->fillAmount = p;
  // Zero means no run is active, so the next update does not try to stop a finished coroutine.
  progressRun_ = 0;
}

tc::Task R_UITop::StartUpdateScore(int target) {
  float timer = 0;
  for (;;) {
    timer += engine().time().deltaTime;
    if (timer >= duration) break;
    const int shown =
        static_cast<int>(tc::lerpf(static_cast<float>(startScore), static_cast<float>(target), timer / duration));
    if (scoreText) scoreText->text = tc::formatCount(shown);
    co_await tc::wait::nextFrame();
  }
  // The base moves only when a count-up ends, because the frames above keep interpolating from it.
  startScore = target;
  if (scoreText) scoreText->text = tc::formatCount(target);
}

tc::Task R_UITop::Star2Gold(tc::Ref<tc::Image> marker) {
  // Waits as long as the bar takes to fill, so the star turns gold about when the fill arrives.
  co_await tc::wait::seconds(duration);
  if (marker) marker->sprite = engine().resources().sprite(Configuration::ProgressGoldStar());
}

void R_UITop::DecreaseMoves(int effect) {
  if (effect == 1) playMovesEffect();
  if (moves > 0) --moves;
  showMoves();
}

void R_UITop::Set5Moves() {
  playMovesEffect();
  // Sets the count to five whatever was left; it does not add five.
  moves = 5;
  showMoves();
}

void R_UITop::showMoves() {
  if (movesText) movesText->text = tc::formatCount(moves);
}

void R_UITop::playMovesEffect() {
  if (!movesText) return;
  tc::GameObject* label = movesText->gameObject();
  playUIBurst(label->transform().parentObject(), label->transform().position(), Configuration::RingExplosion(), 150,
              0.5f);
}
