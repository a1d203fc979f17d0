#pragma once
// The coin shop of the map: shows the coins owned, how coins are earned, and a free coin gift
// (where a phone build plays a rewarded video first; the desktop has no video network, so the
// gift is given at once).
#include <string>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class R_UIShopPopupMap : public tc::Component {
 public:
  static constexpr const char* resourcePath = "Prefabs/Map/ShopPopupMap";
  static constexpr const char* instanceName = "ShopPopupMap(Clone)";

  tc::Ref<tc::Text> coinAmount;
  tc::Ref<tc::Text> offerText;  // how coins are earned
  tc::Ref<tc::Text> giftLabel;
  bool clicking = false;

  void start() override;
  void UpdateCoinAmountLabel();
  // Gives Configuration.watchVideoCoin coins; a second tap within a second gives nothing.
  void GiftButtonClick();
  void CloseButtonClick();
  void ButtonClickAudio();

  // "Win levels to earn coins: ..." from the star bonuses.
  static std::string OfferText();

 private:
  tc::Task releaseClick();
};
