/*
 * Keeps an interstitial in stock and spends it on request. The first load begins in start, update
 * ticks the network and sets the held flag once the ad is ready, Show clears the flag, and closing
 * the ad asks for the next load. Shows are also entered in the manager's records when there is a
 * manager.
 */
#include "extra_ads_settings.h"

#include "n_ad_ads_manager.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/single_instance.h"

using ads::AdFormat;
using ads::AdResult;

tc::Ref<ExtraAdsSettings> ExtraAdsSettings::instance;

void ExtraAdsSettings::awake() { tc::claimSingleInstance(this, instance); }

void ExtraAdsSettings::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void ExtraAdsSettings::start() {
  if (!network) return;
  network->onLoadFailed = [self = tc::Ref<ExtraAdsSettings>(this)](AdFormat, const std::string& why) {
    if (self) self->OnRequestError(why);
  };
  network->load(AdFormat::Interstitial);
}

void ExtraAdsSettings::update() {
  if (!network) return;
  network->tick(engine().time().unscaledDeltaTime);
  if (!available && network->ready(AdFormat::Interstitial)) available = true;
}

void ExtraAdsSettings::OnRequestError(const std::string& description) {
  available = false;
  tc::logDebug("OnRequestError: " + description);
}

void ExtraAdsSettings::OnClosed(AdResult result) {
  tc::logDebug(std::string("interstitial closed with result: ") + ads::resultName(result) +
               "and message: " + (result == AdResult::Failed ? "could not play" : "closed by the player"));
  if (network) network->load(AdFormat::Interstitial);
}

bool ExtraAdsSettings::Show() {
  if (!available || !network) return false;
  available = false;  // a started interstitial is forgotten
  NAdADSManager* m = NAdADSManager::of(engine());
  // The flag only remembers an earlier answer, so the network is asked again before anything is
  // recorded as shown.
  if (!network->ready(AdFormat::Interstitial)) {
    if (m) m->AddRecord("interstitial", "extra", false, "not ready");
    return false;
  }
  // The record is made before the ad opens because the closing callback needs its index to fill in
  // the result.
  const size_t record = m ? m->AddRecord("interstitial", "extra", true) : 0;
  tc::Ref<ExtraAdsSettings> self = this;
  return network->show(AdFormat::Interstitial, [self, record](AdResult r) {
    if (!self) return;
    if (NAdADSManager* mgr = NAdADSManager::of(self->engine())) mgr->Finish(record, "closed");
    self->OnClosed(r);
  });
}
