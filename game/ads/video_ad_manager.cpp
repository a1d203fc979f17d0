/*
 * Shows the video network's rewarded and plain videos with the game's clock stopped. Both kinds go
 * through showVideo, which stops the clock, opens a record and passes the result to that kind's
 * handler. The clock is not restarted by the handlers but by update, once the network shows
 * nothing, so the component has to keep updating while a video is up.
 */
#include "video_ad_manager.h"

#include "n_ad_ads_manager.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/single_instance.h"

using ads::AdFormat;
using ads::AdResult;

tc::Ref<VideoAdManager> VideoAdManager::instance;

void VideoAdManager::awake() { tc::claimSingleInstance(this, instance); }

void VideoAdManager::onDestroy() {
  // Never leave the game frozen behind a video that is gone.
  if (waiting_) engine().time().timeScale = savedScale_;
  if (instance.get() == this) instance.reset();
}

void VideoAdManager::Init() {
  if (!network) return;
  // The failure handler is attached once, while the loads below run on each call; showVideo relies
  // on that to fetch the next videos.
  if (!initialised_) {
    network->onLoadFailed = [](AdFormat f, const std::string& why) {
      tc::logDebug(std::string("Video ads: no ") + ads::formatName(f) + " loaded (" + why + ")");
    };
    initialised_ = true;
  }
  network->load(AdFormat::Rewarded);
  network->load(AdFormat::Video);
}

bool VideoAdManager::IsReady(AdFormat format) const { return network && network->ready(format); }

void VideoAdManager::startWaiting() {
  tc::Time& t = engine().time();
  // A second start during a wait must not save the scale again: with a scale of 1 the first call
  // saves 1 and sets 0, and saving once more would keep 0 and freeze the game for good.
  if (!waiting_) savedScale_ = t.timeScale;
  t.timeScale = 0;
  waiting_ = true;
  // Started in frame 100, the wait is first checked in frame 101, so an update later in frame 100
  // can not end it.
  checkFromFrame_ = t.frameCount + 1;
}

void VideoAdManager::update() {
  // Runs before the waiting test and on unscaled time, as the scaled clock stands still during a
  // video.
  if (network) network->tick(engine().time().unscaledDeltaTime);
  if (!waiting_) return;
  tc::Time& t = engine().time();
  if (t.frameCount < checkFromFrame_ || (network && network->showing())) return;
  t.timeScale = savedScale_;
  waiting_ = false;
}

bool VideoAdManager::showVideo(AdFormat format, const char* kind, void (VideoAdManager::*handler)(AdResult)) {
  // The clock is held first; the wait gives it back next frame when nothing went on screen.
  startWaiting();
  NAdADSManager* m = NAdADSManager::of(engine());
  if (!IsReady(format)) {
    if (m) m->AddRecord(kind, "video", false, "not ready");
    if (network) network->load(format);
    return false;
  }
  // Stored before show, so the handler finds its record even if the result arrives during that
  // call.
  record_ = m ? m->AddRecord(kind, "video", true) : 0;
  tc::Ref<VideoAdManager> self = this;
  const bool shown = network->show(format, [self, handler](AdResult r) {
    if (self) (self.get()->*handler)(r);
  });
  Init();
  return shown;
}

bool VideoAdManager::ShowRewarded(std::function<void()> callback) {
  tc::logDebug("ShowAd HC");
  // Stored only for a video that plays; the one before stays otherwise.
  if (IsReady(AdFormat::Rewarded)) callBack = std::move(callback);
  return showVideo(AdFormat::Rewarded, "rewarded", &VideoAdManager::HandleShowResult);
}

bool VideoAdManager::ShowNormal() {
  tc::logDebug("ShowAd Normal");
  return showVideo(AdFormat::Video, "video", &VideoAdManager::HandleNormalResult);
}

namespace {
void logResult(AdResult r) {
  tc::logDebug("Call Back");
  switch (r) {
    case AdResult::Failed:
      tc::logDebug("I swear this has never happened to me before");
      break;
    case AdResult::Skipped:
      tc::logDebug("Ad skipped. Son, I am disappointed in you");
      break;
    case AdResult::Finished:
      break;
  }
}
}  // namespace

void VideoAdManager::HandleShowResult(AdResult r) {
  if (NAdADSManager* m = NAdADSManager::of(engine())) m->Finish(record_, ads::resultName(r));
  logResult(r);
  if (r != AdResult::Finished) return;
  // Only a video watched to the end pays; the callback stays stored for the next time.
  if (callBack) callBack();
  tc::logDebug("Ad Finished. Rewarding player...");
}

// The manager's ad count goes back to -1 for any result, skipped and failed included, unlike the
// reward above, which needs Finished.
void VideoAdManager::HandleNormalResult(AdResult r) {
  NAdADSManager* m = NAdADSManager::of(engine());
  if (m) m->Finish(record_, ads::resultName(r));
  logResult(r);
  if (r == AdResult::Finished) tc::logDebug("Ad Finished. Rewarding player...");
  if (m) m->ResetCountAds();
}
