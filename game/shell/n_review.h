#pragma once
// The review prompt: five stars, a submit button; happy players go to the store page, the
// others to a support mail. It asks on the map right after a won level, once the player has
// come back enough times or enough time has passed since the first run; then at most once in
// several days, not for a month after "Not now", and never again after a rating outside test
// mode.
#include <memory>
#include <string>
#include <vector>

#include "popup.h"
#include "tc/object.h"
#include "tc/texture.h"
#include "tc/ui.h"

class itemGrid;

class NReview : public tc::Component, public BackKeyOverlay {
 public:
  static tc::Ref<NReview> Instance;

  std::string gameId;
  tc::Ref<tc::Text> t_submit;
  tc::Ref<tc::Button> submitButton;
  std::vector<tc::Ref<tc::Image>> startList;
  std::shared_ptr<tc::Sprite> activeStar, disableStar;
  tc::Ref<tc::GameObject> mainPanel;
  int counterShow = 5;   // runs after which the prompt may ask whatever the time
  int timerShow = 4320;  // minutes after the first run from which it may ask
  int everyDays = 5;     // once it has asked, not again for this long
  int notNowDays = 30;   // after "Not now", not again for this long
  int rateCount = 0;
  bool isTest = true;

  void awake() override;
  // The scene's settings are in place by the scene start, so the first-run time is set there,
  // just before the prompt decides.
  void start() override;
  // A prompt due waits until nothing else is up (a popup, the day's reward, a page, the menu)
  // and steps aside while something opens over the map.
  void update() override;
  void onDestroy() override;

  void ShowRateUs();
  void RateStar(int StarCount);
  void SetSubmit();
  void Submit();
  void Hide();
  // "Not now", and the back key: the next chance far out.
  void NotNow();
  bool TakeBack(tc::Engine& engine) override;
  static std::string MyEscapeURL(const std::string& url);

 private:
  void StartTimer();
  bool AnotherPopupOpen();
  bool due_ = false;        // this visit's chance came: shown once nothing else is up
  double quietSince_ = -1;  // nothing else has been up since then (scaled time)
};

// The review prompt asks only right after a won level: the play scene marks a win and clears
// the mark when a level starts, so a level lost or left never leads to it.
void markLevelWonForReview(tc::Engine& engine);
void clearLevelWonForReview(tc::Engine& engine);
bool levelWonForReview(tc::Engine& engine);
// Follows the board of the play scene for the marks above.
void watchLevelForReview(itemGrid& board);

// The store links: rate the game, the maker's other games. On the main menu.
class NRateUs : public tc::Component {
 public:
  std::string gameId;
  void RateUs();
  void MoreApp();
};

// The store page and the support mail, from the settings store ("storeAppId", "supportEmail")
// or our own defaults.
std::string storeAppId(tc::Engine& engine);
std::string supportEmail(tc::Engine& engine);

// The prompt's panel on `canvas`, hidden until ShowRateUs decides.
NReview* buildReviewPrompt(tc::Engine& engine, tc::GameObject& canvas, bool testMode);
