/*
 * Runs the win popup from opening to the return to the map. start() fills the texts, hides the
 * stars and buttons and launches ShowStars, which reveals the earned stars one by one and then
 * brings the buttons back. A button click stores a level in Configuration::autoPopup before the
 * scene transition begins.
 */
#include "r_ui_win_popup.h"

#include <algorithm>
#include <string>

#include "configuration.h"
#include "core_kit/scene_transition.h"
#include "item_grid.h"
#include "level_popups.h"
#include "tc/engine.h"
#include "ui_effects.h"

void R_UIWinPopup::start() {
  tc::Engine& e = engine();
  const int level = level_popups::currentLevel();
  itemGrid* board = level_popups::findBoard(e);
  Configuration* cfg = Configuration::instance.get();
  const int stars = board ? board->star : 0;
  if (levelText) levelText->text = "Level " + std::to_string(level);
  for (auto* s : {star1.get(), star2.get(), star3.get()})
    if (s) s->gameObject()->setActive(false);
  // Switches off the label's parent, which is the whole button, so the player can't leave before
  // the star show ends.
  if (buttonText) buttonText->gameObject()->transform().parentObject()->setActive(false);
  if (g_refresh) g_refresh->setActive(false);
  int bonus = 0;
  // The amount is only read for display here. A star count outside 1 to 3 shows 0.
  if (cfg) bonus = stars == 1 ? cfg->bonus1Star : stars == 2 ? cfg->bonus2Star : stars == 3 ? cfg->bonus3Star : 0;
  if (bonusText) bonusText->text = std::to_string(bonus);
  if (scoreText) scoreText->text = "Score: " + std::to_string(board ? board->score : 0);
  if (buttonText && level >= level_popups::lastLevel()) buttonText->text = "Close";
  level_popups::giveBackLevelLife();
  startCoroutine(ShowStars());
}

void R_UIWinPopup::showStar(int n) {
  tc::Image* s = n == 1 ? star1.get() : n == 2 ? star2.get() : star3.get();
  if (!s) return;
  s->gameObject()->setActive(true);
  playSound(engine(), n == 1 ? "Star1Audio" : n == 2 ? "Star2Audio" : "Star3Audio");
  playUIBurst(s->gameObject(), s->transform().position(), Configuration::StarExplode(), 260, 0.8f);
}

// The pauses add up to the wait for the buttons: three stars take 1 + 0.5 + 0.5 + 1 + 1 = 4
// seconds, one star or none takes 3. The star count is read once at the start, so a later change
// on the board does not alter a running show.
tc::Task R_UIWinPopup::ShowStars() {
  tc::Engine& e = engine();
  itemGrid* board = level_popups::findBoard(e);
  const int s = board ? board->star : 0;
  // The stars and the coins are the player's prize: nothing full-screen covers them.
  auto* prize = gameObject()->addComponent<RewardShowing>();
  co_await tc::wait::seconds(kBeforeStars);
  auto hide = [](tc::Image* img) {
    if (img) img->gameObject()->setActive(false);
  };
  if (s <= 0) {
    hide(star1.get());
    hide(star2.get());
    hide(star3.get());
  } else {
    showStar(1);
    if (s >= 2) {
      co_await tc::wait::seconds(kBetweenStars);
      showStar(2);
    } else {
      hide(star2.get());
    }
    if (s >= 3) {
      co_await tc::wait::seconds(kBetweenStars);
      showStar(3);
    } else {
      hide(star3.get());
    }
  }
  co_await tc::wait::seconds(kAfterStars);
  co_await tc::wait::seconds(kBeforeButtons);
  if (buttonText) buttonText->gameObject()->transform().parentObject()->setActive(true);
  if (g_refresh) g_refresh->setActive(true);
  // The marker component stays until the buttons are back. The one-frame wait after it keeps the
  // ad request out of the frame that removes the marker.
  e.destroy(prize);
  co_await tc::wait::nextFrame();
  // An interstitial, if one is due at all, only once the prize has been seen and the way on shows.
  if (auto* ads = e.find("NAdADSManager")) ads->sendMessage("NShowAds");
}

void R_UIWinPopup::MapAutoPopup() {
  // After the last level there is no next start popup; the map reopens the last one.
  if (Configuration* cfg = Configuration::instance.get())
    cfg->autoPopup = level_popups::levelAfter(level_popups::currentLevel());
}

void R_UIWinPopup::MapRefreshPopup() {
  // Replay names the level just played, where MapAutoPopup names the one after it.
  if (Configuration::instance) Configuration::instance->autoPopup = level_popups::currentLevel();
}

void R_UIWinPopup::goToMap() {
  if (toMap) toMap->PerformTransition();
}

void R_UIWinPopup::NextButtonClick() {
  playSound(engine(), "ButtonClickAudio");
  // The choice must be stored before the transition starts, since leaving is the last thing this
  // popup does.
  MapAutoPopup();
  goToMap();
}

void R_UIWinPopup::ReplayButtonClick() {
  playSound(engine(), "ButtonClickAudio");
  MapRefreshPopup();
  goToMap();
}
