/*
 * Simulates an ad network with one slot per format. A slot goes from empty to loading to loaded:
 * load starts the wait, tick counts it down and decides between fill and failure, and show empties
 * the slot and opens a view. The view reports back through a callback that frees the network for
 * the next ad.
 */
#include "house_ad_network.h"

#include "house_ad_view.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace ads {

namespace {
bool supported(AdFormat f) { return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::Video; }
}  // namespace

const char* HouseAdNetwork::cardArt(int card) {
  static const char* const kArt[kCards] = {"Ads/house_wheel", "Ads/house_daily", "Ads/house_level"};
  // The double modulo keeps negative numbers in range: -1 % 3 is -1, plus 3 is 2, so card -1 is
  // the last card.
  return kArt[((card % kCards) + kCards) % kCards];
}

Promotion HouseAdNetwork::cardPromotion(int card) {
  static const Promotion kWhat[kCards] = {Promotion::LuckySpin, Promotion::DailyGift, Promotion::Level};
  return kWhat[((card % kCards) + kCards) % kCards];
}

int HouseAdNetwork::openableCard(int wanted) const {
  const PromotionSource* p = promotions(engine_);
  // Starting at 1 the order is 1, 2, 0. With no promotion source the wanted card is taken
  // unchecked.
  for (int k = 0; k < kCards; ++k) {
    const int card = (wanted + k) % kCards;
    if (!p || p->CanOpen(cardPromotion(card))) return card;
  }
  return 2;  // the level card
}

HouseAdNetwork::HouseAdNetwork(tc::Engine& engine, std::string name, HouseAdOptions options)
    : engine_(engine), name_(std::move(name)), options_(options), rng_(options.seed), nextCard_(options.firstCard) {}

HouseAdNetwork::~HouseAdNetwork() {
  // The view's callback holds a bare pointer to this network, so it must be dropped before the
  // network goes.
  if (HouseAdView* v = view_.get()) v->detach();
}

void HouseAdNetwork::load(AdFormat format) {
  Slot& s = slots_[format];
  if (s.loading || s.loaded) return;
  s.loading = true;
  s.secondsLeft = options_.loadSeconds;
}

bool HouseAdNetwork::ready(AdFormat format) const {
  auto it = slots_.find(format);
  return it != slots_.end() && it->second.loaded;
}

void HouseAdNetwork::tick(float unscaledSeconds) {
  for (auto& [format, s] : slots_) {
    if (!s.loading) continue;
    s.secondsLeft -= unscaledSeconds;
    if (s.secondsLeft > 0) continue;
    // Cleared before the failure handler runs, so the handler may call load for the same format
    // again.
    s.loading = false;
    std::string why;
    if (!supported(format)) {
      why = std::string("the house network has no ") + formatName(format) + " format";
    } else if (std::uniform_real_distribution<double>(0, 1)(rng_) < options_.noFillChance) {
      why = "no fill";
    } else {
      // The counter moves on even when the art turns out to be missing, so the next load tries
      // another card.
      s.card = nextCard_++ % kCards;
      if (!engine_.resources().sprite(cardArt(s.card)))
        why = std::string("card art ") + cardArt(s.card) + " is missing";
    }
    if (why.empty()) {
      s.loaded = true;
    } else if (onLoadFailed) {
      onLoadFailed(format, why);
    }
  }
}

bool HouseAdNetwork::show(AdFormat format, Closed closed) {
  if (showing() || !ready(format)) return false;
  Slot& s = slots_[format];
  s.loaded = false;
  // Chosen as it shows: a spin used or a gift claimed since the load is promoted no more.
  view_ = HouseAdView::open(engine_, format, openableCard(s.card), options_, [this, closed](AdResult r) {
    // Cleared before the caller hears of the end, so showing() is already false and the callback
    // may show another ad.
    view_.reset();
    if (closed) closed(r);
  });
  return true;
}

bool HouseAdNetwork::showing() const { return static_cast<bool>(view_); }

bool HouseAdNetwork::end(AdResult result) {
  HouseAdView* v = view_.get();
  if (!v) return false;
  v->finish(result);
  return true;
}

}  // namespace ads
