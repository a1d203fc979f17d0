/*
 * Chains a one-shot OxTime timer to OnLoaded(), which skips the matching step when there is no
 * `loading` object or ads manager.
 */
#include "n_native_ad_panel.h"

#include "core_kit/ox_time.h"
#include "n_ad_ads_manager.h"
#include "tc/engine.h"

void NNativeAdPanel::start() {
  OxTime::Add(TimeSpaceType::Game, Ox::VoidDelegate::bind(this, &NNativeAdPanel::OnLoaded, "OnLoaded"), gameObject(),
              kSeconds, 1);
}

void NNativeAdPanel::OnLoaded() {
  OxTime::RemoveAll();
  if (loading) loading->setActive(false);
  if (NAdADSManager* m = NAdADSManager::of(engine())) m->RequestNativeAd();
}
