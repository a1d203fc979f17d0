#pragma once
// The review prompt: five stars, a submit button; happy players go to the store page, the
// others to a support mail. It shows once the player has had enough chances or enough time
// has passed since the first run, and never again after a rating outside test mode.
#include <memory>
#include <string>
#include <vector>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/texture.h"
#include "tc/ui.h"

class NReview : public tc::Component {
 public:
  static tc::Ref<NReview> Instance;

  std::string gameId;
  tc::Ref<tc::Text> t_submit;
  tc::Ref<tc::Button> submitButton;
  std::vector<tc::Ref<tc::Image>> startList;
  std::shared_ptr<tc::Sprite> activeStar, disableStar;
  tc::Ref<tc::GameObject> mainPanel;
  int counterShow = 5;   // chances after which the prompt shows whatever the time
  int timerShow = 4320;  // minutes after the first run from which it shows
  int rateCount = 0;
  bool isTest = true;

  void awake() override;
  // The scene's settings are in place by the scene start, so the first-run time is set there,
  // just before the prompt decides.
  void start() override;
  void onDestroy() override;

  void ShowRateUs();
  void RateStar(int StarCount);
  void SetSubmit();
  void Submit();
  void Hide();
  static std::string MyEscapeURL(const std::string& url);

 private:
  void StartTimer();
  bool AnotherPopupOpen();
  tc::Task ShowWhenFree();
};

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
