// The driver's view of the ads, the free booster offer and the reminders.
#include "ads_setup.h"
#include "extra_ads_settings.h"
#include "json_driver.h"
#include "n_ad_ads_manager.h"
#include "n_freeboost.h"
#include "n_mobile_ads.h"
#include "n_nofi.h"
#include "video_ad_manager.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Indexed by wonBoost - 1, so the order matters: 1 is "SINGLE_BREAKER" and 5, the last, is
// "OVEN_BREAKER".
constexpr const char* kBoosterNames[5] = {"SINGLE_BREAKER", "COLUMN_BREAKER", "ROW_BREAKER", "RAINBOW_BREAKER",
                                          "OVEN_BREAKER"};

// The network with an ad on screen, and which wrapper it belongs to.
ads::AdNetwork* onScreen(const char** wrapper) {
  // The wrappers are asked in a fixed order and the first one showing an ad wins. *wrapper is
  // written only when one is found, so callers set it beforehand.
  if (NMobileAds* m = NMobileAds::instance.get(); m && m->network && m->network->showing()) {
    *wrapper = "mobile";
    return m->network.get();
  }
  if (VideoAdManager* v = VideoAdManager::instance.get(); v && v->network && v->network->showing()) {
    *wrapper = "video";
    return v->network.get();
  }
  if (ExtraAdsSettings* x = ExtraAdsSettings::instance.get(); x && x->network && x->network->showing()) {
    *wrapper = "extra";
    return x->network.get();
  }
  return nullptr;
}

ordered_json recordJson(const NAdADSManager::Record& r) {
  ordered_json j;
  j["kind"] = r.kind;
  j["network"] = r.network;
  j["shown"] = r.shown;
  // A record without a result yet gives null, so the key is there either way; "reason" is left out
  // when empty.
  j["result"] = r.result.empty() ? ordered_json() : ordered_json(r.result);
  if (!r.reason.empty()) j["reason"] = r.reason;
  return j;
}

}  // namespace

void JsonDriver::offerAtLevelStart(bool on) {
  NAdADSManager* m = NAdADSManager::of(engine_);
  // Only switching the offer on creates a manager. Switching it off where none exists does
  // nothing, so a plain level load does not install ads as a side effect.
  if (!m && on) {
    // A bare driver (no program start): the house network, every load filled.
    ads::HouseAdOptions house;
    house.noFillChance = 0;
    ads::AdSetup setup = ads::houseSetup(engine_, house);
    setup.interstitialsByDefault = false;
    m = ads::install(engine_, std::move(setup));
    step();  // the networks start loading
  }
  if (m) m->offerAtLevelStart = on;
}

// Lists the ad records, then what is up at this moment. "onScreen" is null when no wrapper is
// showing an ad, and ad() reuses this whole answer after closing one.
ordered_json JsonDriver::ads() {
  NAdADSManager* m = NAdADSManager::of(engine_);
  if (!m) return error("no advertisement manager");
  ordered_json a = ok();
  a["ads"] = ordered_json::array();
  for (const auto& r : m->records) a["ads"].push_back(recordJson(r));
  const char* wrapper = "";
  a["onScreen"] = onScreen(&wrapper) ? ordered_json(wrapper) : ordered_json();
  a["timeScale"] = engine_.time().timeScale;
  a["interstitials"] = m->InterstitialsOn();
  NFreeboost* offer = NFreeboost::Instance.get();
  // The instance is shared by the whole process, so an offer that belongs to another engine is
  // treated as no offer.
  if (offer && offer->engine().id() != engine_.id()) offer = nullptr;
  ordered_json o;
  o["showing"] = offer && offer->isShowFreeBoost;
  o["won"] = offer && offer->wonBoost > 0 ? ordered_json(kBoosterNames[offer->wonBoost - 1]) : ordered_json();
  a["offer"] = o;
  return a;
}

// Ends the ad on screen with the result the script chose. Both the result's name and the presence
// of an ad are checked first, so a refused command leaves the ad running.
ordered_json JsonDriver::ad(const json& cmd) {
  if (!cmd.contains("result") || !cmd["result"].is_string())
    return error("ad needs \"result\": finished, skipped or failed");
  ads::AdResult result;
  if (!ads::parseResult(cmd["result"].get<std::string>(), &result))
    return error("\"result\" is finished, skipped or failed, not \"" + cmd["result"].get<std::string>() + "\"");
  const char* wrapper = "";
  ads::AdNetwork* network = onScreen(&wrapper);
  if (!network) return error("no ad is on screen");
  network->end(result);
  // The next frames give the game its clock back.
  step();
  step();
  ordered_json a = ads();
  // Read after the two frames above, so the last record is taken as it stands once the game has
  // reacted to the end. It repeats the final entry of "ads" for scripts that want just that one.
  if (NAdADSManager* m = NAdADSManager::of(engine_); m && !m->records.empty())
    a["ended"] = recordJson(m->records.back());
  return a;
}

// Only reads the schedule: no frame is run, so asking does not move a reminder closer. "due" is in
// Unix milliseconds, the unit in which clock() answers, so the two compare directly.
ordered_json JsonDriver::notifications() {
  ReminderService* s = ReminderService::of(engine_);
  if (!s || !s->scheduler) return error("no reminder scheduler");
  ordered_json a = ok();
  a["scheduler"] = s->scheduler->name();
  a["reminders"] = ordered_json::array();
  for (const auto& r : s->scheduler->scheduled())
    a["reminders"].push_back({{"id", r.id}, {"due", r.dueUnixMs}, {"title", r.title}, {"text", r.text}});
  return a;
}
