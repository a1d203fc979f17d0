#pragma once
// The coin shop, opened from the map's coin pill and by every "not enough coins" in the game.
// There is no store on the desktop: it tells how coins are earned and offers a rewarded video
// for coins, a few times a day.
#include <string>

#include "tc/object.h"
#include "tc/ui.h"

class R_UIShopPopupMap : public tc::Component {
 public:
  static constexpr const char* resourcePath = "Prefabs/Map/ShopPopupMap";
  static constexpr const char* instanceName = "ShopPopupMap(Clone)";
  // Rewarded videos a player may watch for coins each day (local calendar day).
  static constexpr int kVideosPerDay = 5;
  // Settings keys of the day's count: the local day it counts for, and the videos watched then.
  static constexpr const char* kVideoDayKey = "shopVideoDay";
  static constexpr const char* kVideoCountKey = "shopVideoCount";

  tc::Ref<tc::Text> coinAmount;
  tc::Ref<tc::Text> offerText;  // how coins are earned
  tc::Ref<tc::Button> videoButton;
  tc::Ref<tc::Text> videoLabel;   // "Watch a video: +20 coins"
  tc::Ref<tc::Text> videoStatus;  // how many are left today, or why none can play

  void start() override;
  void update() override;
  void UpdateCoinAmountLabel();
  // Plays a rewarded video; one watched to the end gives Configuration.watchVideoCoin coins.
  void VideoButtonClick();
  void CloseButtonClick();
  void ButtonClickAudio();

  // "Win levels: ..." from the star bonuses, and the other ways coins come.
  static std::string OfferText();
  // Videos still to watch today (the count starts again each local day).
  static int VideosLeft(tc::Engine& engine);
  // What a video watched to the end gives: the coins, counted against the day's limit. Nothing
  // once the day's videos are used up.
  static bool GiveVideoReward(tc::Engine& engine);

 private:
  void refreshVideo();
  bool unavailable_ = false;  // the last press found no video to play
  int shownLeft_ = -1;
};
