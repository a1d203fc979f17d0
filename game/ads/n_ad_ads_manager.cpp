/*
 * Decides when an ad or offer may appear and passes permitted requests to the network wrappers.
 * Sessions and play time, kept up by update, feed the checks that hold interstitials back; lost
 * levels and daily offer counts are kept in the settings and feed the offer check. ShowAds applies
 * those checks first, then a call counter and a minimum interval, and restarts the play time when
 * it goes through. Rewarded videos bypass all of this.
 */
#include "n_ad_ads_manager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core_data.h"
#include "core_kit/n_random_weight.h"
#include "date_time.h"
#include "extra_ads_settings.h"
#include "house_ad_view.h"
#include "n_mobile_ads.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/single_instance.h"
#include "ui_effects.h"
#include "video_ad_manager.h"

namespace {
// A frame longer than this (a stall, a clock moved on) counts as this much play.
constexpr float kLongestFrameSeconds = 0.25f;
int64_t localDay(const tc::WallClock& clock) { return progression::nowLocalTicks(clock) / progression::kTicksPerDay; }

// "DAY:COUNT": the offers of a level on local day DAY; anything else reads as none.
int offersToday(const tc::Settings& s, int level, int64_t today) {
  const std::string text = s.getString(NAdADSManager::OfferDayKey(level), "");
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return 0;
  int64_t day = 0;
  int count = 0;
  const char* end = text.data() + text.size();
  auto [dayEnd, e1] = std::from_chars(text.data(), text.data() + colon, day);
  auto [countEnd, e2] = std::from_chars(text.data() + colon + 1, end, count);
  // Both numbers must fill their side of the colon completely: "20000:2" is read, while
  // "20000:2x", ":2" and a negative count give 0.
  if (e1 != std::errc() || e2 != std::errc() || dayEnd != text.data() + colon || countEnd != end || count < 0) return 0;
  // A count from another day is worth nothing, so the daily limit resets without any cleanup.
  return day == today ? count : 0;
}
}  // namespace

tc::Ref<NAdADSManager> NAdADSManager::Instance;

NAdADSManager* NAdADSManager::of(tc::Engine& engine) {
  // The instance is shared by the whole process, so a manager that belongs to another engine must
  // not be returned.
  NAdADSManager* m = Instance.get();
  return m && m->engine().id() == engine.id() ? m : nullptr;
}

void NAdADSManager::awake() {
  if (!tc::claimSingleInstance(this, Instance)) {
    // A second manager stays passive: update and onMessage return at once, so it neither counts
    // sessions nor answers messages.
    inert_ = true;
    return;
  }
  // Below zero the counter holds nothing back, which leaves the decision to the interval.
  countForAds = -1;
  if (auto text = engine().resources().text(kMannersResource)) {
    std::string why;
    if (!manners.Apply(*text, &why))
      tc::logWarning(std::string("Ads: ") + kMannersResource + ": " + why + "; built-in manners kept");
  }
  // Must be set before the first update, which would otherwise measure a huge gap and open a
  // second session at launch.
  lastWallMs_ = engine().clock().nowUnixMs();
  beginSession();
  Init();
}

void NAdADSManager::beginSession() {
  // Kept with the next save of the store: a count lost to a crash only makes the next ad later.
  tc::Settings& s = engine().settings();
  // A negative stored count is treated as 0. The first launch is session 1, which the default of
  // one quiet session holds back; session 2 passes.
  session_ = std::max(0, s.getInt(kSessionsKey, 0)) + 1;
  s.setInt(kSessionsKey, session_);
  playSeconds_ = 0;
  ++tally.sessions;
}

void NAdADSManager::update() {
  if (inert_) return;
  const int64_t wall = engine().clock().nowUnixMs();
  // With the default 30 minutes, a gap of 1,800,000 ms between two updates starts a new session. A
  // setting of 0 turns this off, and a clock set back gives a negative gap that does nothing.
  if (static_cast<double>(wall - lastWallMs_) >= manners.sessionGapMinutes * 60000.0 && manners.sessionGapMinutes > 0)
    beginSession();
  lastWallMs_ = wall;
  // Time in front of an ad is not play.
  if (ads::HouseAdView::alive() == 0) playSeconds_ += std::min(engine().time().unscaledDeltaTime, kLongestFrameSeconds);
}

bool NAdADSManager::OffersOn() const {
  const tc::Settings& s = engine().settings();
  // A stored choice, on or off, wins over the default given at install.
  return s.hasKey(kOffersKey) ? s.getInt(kOffersKey) != 0 : offerWithManners;
}

std::string NAdADSManager::InterstitialHeldBack() const {
  const int furthest = CoreData::instance ? CoreData::instance->GetOpendedLevel() : 1;
  // Quiet until the player is past that level.
  if (furthest <= manners.interstitialFromLevel) return "the player's first levels";
  if (session_ <= manners.interstitialQuietSessions) return "the player's first session";
  // The default 5 minutes are 300 seconds, counted anew from the session's start or the last
  // ShowAds that went through.
  if (playSeconds_ < manners.interstitialEveryPlayMinutes * 60) return "too little play since the last";
  if (rewardOnScreen(engine())) return "a prize is on screen";
  return "";
}

std::string NAdADSManager::OfferHeldBack(int level) const {
  const tc::Settings& s = engine().settings();
  // With 5, levels 5, 10 and 15 are hard ones. The test for a positive value comes first because a
  // modulo by zero is undefined.
  const bool hardSlot = manners.offerHardEvery > 0 && level % manners.offerHardEvery == 0;
  if (!hardSlot && s.getInt(LostKey(level), 0) == 0) return "a level the player has not found hard";
  if (offersToday(s, level, localDay(engine().clock())) >= manners.offerPerLevelPerDay)
    return "offered on this level enough today";
  return "";
}

void NAdADSManager::OfferShown(int level) {
  tc::Settings& s = engine().settings();
  const int64_t today = localDay(engine().clock());
  // On a new day offersToday gives 0, so the entry is rewritten with today's number and a count of
  // 1.
  s.setString(OfferDayKey(level), std::to_string(today) + ":" + std::to_string(offersToday(s, level, today) + 1));
  ++tally.offers;
}

void NAdADSManager::LevelLost(int level) {
  tc::Settings& s = engine().settings();
  // A repeated loss changes nothing, so it costs no further save.
  if (s.getInt(LostKey(level), 0) == 1) return;
  s.setInt(LostKey(level), 1);
  s.save();
}

void NAdADSManager::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void NAdADSManager::onMessage(std::string_view message) {
  if (inert_) return;
  if (message == "NShowAds") NShowAds();
  // The lose popup's keep-playing button: the moves are paid with coins, the video pays nothing.
  else if (message == "ShowRewardedVideo")
    ShowRewardedVideo(nullptr);
}

bool NAdADSManager::InterstitialsOn() const {
  const tc::Settings& s = engine().settings();
  return s.hasKey(kInterstitialsKey) ? s.getInt(kInterstitialsKey) != 0 : interstitialsByDefault;
}

size_t NAdADSManager::AddRecord(std::string kind, std::string network, bool shown, std::string reason) {
  records.push_back({std::move(kind), std::move(network), shown, "", std::move(reason)});
  // The index is the handle that Finish takes later, so records must not be removed or reordered
  // while an ad is up.
  return records.size() - 1;
}

void NAdADSManager::Finish(size_t record, std::string result) {
  if (record < records.size()) records[record].result = std::move(result);
}

void NAdADSManager::Init() {
  // A wrapper whose instance is not set yet is passed over, which is why install makes the manager
  // last.
  if (NMobileAds* m = NMobileAds::instance.get()) m->Init();
  if (VideoAdManager* v = VideoAdManager::instance.get()) v->Init();
}

// With isShow true the ad is forced: manners, counter and interval are all ignored. Otherwise the
// result is false as soon as one of them objects.
bool NAdADSManager::ShowAds(bool isShow) {
  tc::logDebug("ShowAds");
  if (!isShow) {
    if (const std::string why = InterstitialHeldBack(); !why.empty()) {
      tc::logLine("Interstitial held back: " + why);
      ++tally.interstitialsHeld;
      return false;
    }
  }
  // Set to 2, the counter drops to 1 and then 0, refusing two unforced calls; the third takes it
  // to -1 and goes on to the interval check.
  countForAds -= 1;
  const int64_t now = engine().clock().nowUnixMs();
  if (countForAds < 0) {
    if (now <= nextAdsTime && !isShow) return false;
  } else if (!isShow) {
    return false;
  }
  // Index 0 the video network's plain video, 1 the mobile interstitial, 2 the third network.
  switch (NRandomWeight::GetRandomWeightedIndex({0, 100, 0})) {
    case 0:
      if (VideoAdManager* v = VideoAdManager::instance.get()) v->ShowNormal();
      break;
    case 1:
      ShowInterstitial();
      break;
    default:
      if (ExtraAdsSettings* x = ExtraAdsSettings::instance.get()) x->Show();
      break;
  }
  if (!isShow) countForAds = -1;
  // Widened before the multiplication, so a long delay in milliseconds cannot overflow an int.
  nextAdsTime = now + static_cast<int64_t>(delayTimeSec) * 1000;
  playSeconds_ = 0;
  ++tally.interstitials;
  return true;
}

bool NAdADSManager::ShowRewardedVideo(std::function<void()> callback) {
  VideoAdManager* v = VideoAdManager::instance.get();
  return v && v->ShowRewarded(std::move(callback));
}

bool NAdADSManager::ShowRewardedVideoMobile(std::function<void()> callback) {
  // The mobile wrapper's call takes no callback, so it is kept here, replacing one still waiting
  // from an earlier request.
  mobileRewardCallback = std::move(callback);
  NMobileAds* m = NMobileAds::instance.get();
  return m && m->ShowRewardedVideo();
}

void NAdADSManager::SwitchAdsReward(std::function<void()> callback) {
  // Alternates between the two reward networks. The flag flips on each call whether or not a video
  // started, so a failed request is followed by a try on the other network.
  if (useVideoNetworkReward) {
    ShowRewardedVideo(std::move(callback));
    useVideoNetworkReward = false;
  } else {
    ShowRewardedVideoMobile(std::move(callback));
    useVideoNetworkReward = true;
  }
}

void NAdADSManager::ShowInterstitial() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->ShowInterstitial();
}

void NAdADSManager::RequestBanner() {
  isRequestBanner = true;
  if (NMobileAds* m = NMobileAds::instance.get()) m->RequestBanner();
}

void NAdADSManager::DestroyBanner() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->DestroyBanner();
}

void NAdADSManager::RequestNativeAd() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->RequestNativeAd();
}
