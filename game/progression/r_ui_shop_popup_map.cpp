#include "r_ui_shop_popup_map.h"

#include "configuration.h"
#include "core_data.h"
#include "map_ui.h"
#include "popup.h"
#include "tc/engine.h"

std::string R_UIShopPopupMap::OfferText() {
  Configuration* c = Configuration::instance.get();
  if (!c) return "Win levels to earn coins.";
  return "Win levels to earn coins:\n+" + std::to_string(c->bonus1Star) + " for 1 star, +" +
         std::to_string(c->bonus2Star) + " for 2, +" + std::to_string(c->bonus3Star) + " for 3";
}

void R_UIShopPopupMap::start() {
  UpdateCoinAmountLabel();
  if (offerText) offerText->text = OfferText();
  if (giftLabel && Configuration::instance)
    giftLabel->text = "Free +" + std::to_string(Configuration::instance->watchVideoCoin);
}

void R_UIShopPopupMap::UpdateCoinAmountLabel() {
  if (coinAmount && CoreData::instance) coinAmount->text = std::to_string(CoreData::instance->GetPlayerCoin());
}

tc::Task R_UIShopPopupMap::releaseClick() {
  co_await tc::wait::secondsRealtime(1);
  clicking = false;
}

void R_UIShopPopupMap::GiftButtonClick() {
  if (clicking || !CoreData::instance || !Configuration::instance) return;
  clicking = true;
  startCoroutine(releaseClick());
  tc::Engine& e = engine();
  ButtonClickAudio();
  CoreData& data = *CoreData::instance;
  data.SavePlayerCoin(data.GetPlayerCoin() + Configuration::instance->watchVideoCoin);
  map_ui::sfx(e, "CoinPayAudio");
  UpdateCoinAmountLabel();
  if (auto* map = e.find("MapScene")) map->sendMessage("UpdateCoinAmountLabel");
}

void R_UIShopPopupMap::CloseButtonClick() {
  ButtonClickAudio();
  if (auto* p = gameObject()->getComponent<Popup>())
    p->Close();
  else
    engine().destroy(gameObject());
}

void R_UIShopPopupMap::ButtonClickAudio() { map_ui::sfx(engine(), "ButtonClickAudio"); }
