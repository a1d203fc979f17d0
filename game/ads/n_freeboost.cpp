/*
 * Offers one random booster as a level begins, in return for a rewarded video. The offer waits in
 * a coroutine until the board is ready for a swap, then opens a popup whose nodes are found by
 * name and whose buttons come back through Instance. Watching hands a callback to the ads manager;
 * when that callback runs, the booster is counted and the popup turns from the offer to the prize.
 * isShowFreeBoost ties it together: the board's touches are held while it is true, so each way out
 * of the offer has to clear it.
 */
#include "n_freeboost.h"

#include <string>

#include "board_types.h"
#include "booster.h"
#include "item_grid.h"
#include "n_ad_ads_manager.h"
#include "popup.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "ui_build.h"
#include "ui_effects.h"

using namespace ui_build;

tc::Ref<NFreeboost> NFreeboost::Instance;

namespace {

// The five in-level boosters in the order of the reward draw.
constexpr BOOSTER_TYPE kRewardOrder[5] = {BOOSTER_TYPE::SINGLE_BREAKER, BOOSTER_TYPE::COLUMN_BREAKER,
                                          BOOSTER_TYPE::ROW_BREAKER, BOOSTER_TYPE::RAINBOW_BREAKER,
                                          BOOSTER_TYPE::OVEN_BREAKER};
// Same order as kRewardOrder and kNames, since one draw indexes all three: a draw of 3 reads index
// 2, which is ROW_BREAKER, the row icon and "Row Breaker".
const char* const kIcons[5] = {"UI/Boosters/single_breaker", "UI/Boosters/column_breaker", "UI/Boosters/row_breaker",
                               "UI/Boosters/rainbow_breaker", "UI/Boosters/oven_breaker"};
const char* const kNames[5] = {"Hammer", "Column Breaker", "Row Breaker", "Rainbow Breaker", "Oven Breaker"};

itemGrid* boardOf(tc::Engine& e) {
  tc::GameObject* b = e.find("Board");
  return b ? b->getComponent<itemGrid>() : nullptr;
}

// The node names here are looked up again by path in bindPopup and GetBoostReward, so renaming one
// means changing it there too.
void buildFreeBoostPopup(tc::GameObject& root) {
  panelRoot(root, {620, 660}, "Free booster!");
  root.addComponent<Popup>();
  tc::GameObject* offer = node(root, "Offer", {0, 0}, {620, 660});
  tc::Text* text = label(*offer, "TextBoost", "Watch a short video and win\na booster for this level!", {0, 175},
                         {560, 110}, 34, kInk, true);
  (void)text;
  // Centres fall at x = -208, -104, 0, 104 and 208; pictures 92 wide leave gaps of 12 between
  // them.
  for (int k = 0; k < 5; ++k)
    picture(*offer, std::string("Choice") + std::to_string(k + 1), kIcons[k], {-208.0f + 104 * k, 35}, {92, 92});
  label(*offer, "Chance", "One of these, at random", {0, -40}, {520, 50}, 28, kInk);
  tc::Button* watch = button(*offer, "WatchButton", "Watch", {0, -160}, {360, 110}, "UI/button_green", 46);
  // The builder has no component at hand, so the listener looks up Instance at the click and does
  // nothing when there is none.
  watch->addListener([] {
    if (NFreeboost* f = NFreeboost::Instance.get()) f->ShowAdsReward();
  });

  tc::GameObject* won = node(root, "BoostPanel", {0, 0}, {620, 660});
  label(*won, "YouGot", "You got", {0, 195}, {520, 60}, 38, kInk, true);
  picture(*won, "BoostImage", "", {0, 50}, {200, 200});
  label(*won, "BoostName", "", {0, -90}, {560, 60}, 40, kInk, true);
  tc::Button* play = button(*won, "PlayButton", "Play", {0, -200}, {320, 106}, "UI/button_green", 46);
  play->addListener([] {
    if (NFreeboost* f = NFreeboost::Instance.get()) f->Hide();
  });
  won->setActive(false);

  tc::Button* close = closeButton(root, {270, 290});
  close->addListener([] {
    if (NFreeboost* f = NFreeboost::Instance.get()) f->Hide();
  });
}

}  // namespace

void NFreeboost::RegisterPrefab(tc::Engine& engine) {
  if (!engine.resources().hasPrefab(kPopupPrefab)) engine.resources().registerPrefab(kPopupPrefab, buildFreeBoostPopup);
}

void NFreeboost::awake() {
  Instance = this;
  for (const char* icon : kIcons) spriteListItemBoost.push_back(engine().resources().sprite(icon));
}

// Instance is cleared only if it still points here, so the end of an older component leaves a
// newer one's registration alone.
void NFreeboost::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void NFreeboost::start() {
  // Raised before the coroutine starts, so touches are already held while the popup is still to
  // come.
  isShowFreeBoost = true;
  if (itemGrid* board = boardOf(engine())) {
    // The test of self lets the hold end when the component is gone, instead of reading a flag
    // that no longer exists.
    tc::Ref<NFreeboost> self = this;
    board->HoldTouchesWhile([self] { return self && self->isShowFreeBoost; });
  }
  startCoroutine(showWhenBoardOpens());
}

tc::Task NFreeboost::showWhenBoardOpens() {
  // The level's opening (its target popup) goes first; the offer comes up as play would begin.
  co_await tc::wait::until([this] {
    // A scene without a board counts as ready, otherwise the wait would have no end.
    itemGrid* board = boardOf(engine());
    return !board || (board->state == GAME_STATE::WAITING_USER_SWAP && !findOpenPopup(engine(), "Target(Clone)"));
  });
  // Hide may have been called during the wait; the offer is then dropped without being reported as
  // shown.
  if (!isShowFreeBoost) co_return;
  PopupOpener* opener = gameObject()->getComponent<PopupOpener>();
  if (!opener) opener = addPopupOpener(*gameObject(), kPopupPrefab);
  tc::GameObject* popup = opener->OpenPopup();
  if (!popup) {
    tc::logDebug("Free booster: no popup to show");
    // With no popup there is no button to end the offer, so the flag is cleared here to give the
    // board back.
    isShowFreeBoost = false;
    co_return;
  }
  freeBoostPopup = popup;
  // Reported after the popup has opened, so an offer that could not come up does not count as one
  // the player met.
  if (NAdADSManager* m = NAdADSManager::of(engine())) m->OfferShown(level);
  bindPopup(*popup);
  if (boostPanel) boostPanel->setActive(false);
  playSound(engine(), "PopupTargetAudio");
}

// Runs for the first popup and again for one reopened by GetBoostReward, so the fields point at
// the nodes of the popup now on screen.
void NFreeboost::bindPopup(tc::GameObject& popup) {
  tc::Transform& t = popup.transform();
  boostPanel = t.find("BoostPanel");
  buttonReward = t.find("Offer/WatchButton");
  if (tc::GameObject* g = t.find("Offer/TextBoost")) textBoost = g->getComponent<tc::Text>();
  if (tc::GameObject* g = t.find("BoostPanel/BoostImage")) boostImage = g->getComponent<tc::Image>();
  if (tc::GameObject* g = t.find("BoostPanel/BoostName")) boostName = g->getComponent<tc::Text>();
}

bool NFreeboost::PopupOpen() const {
  if (!freeBoostPopup) return false;
  Popup* p = freeBoostPopup->getComponent<Popup>();
  return p && p->animationState() == "Open";
}

// Returns as soon as the video is asked for; the prize comes later through the callback. When no
// video starts, the popup stays up with its Watch button, so the player can try again.
void NFreeboost::ShowAdsReward() {
  playSound(engine(), "ButtonClickAudio");
  isShowFreeBoost = true;
  NAdADSManager* m = NAdADSManager::of(engine());
  tc::Ref<NFreeboost> self = this;
  const bool shown = m && m->ShowRewardedVideo([self] {
    if (self) self->GetBoostReward();
  });
  if (!shown && textBoost) textBoost->text = "No video right now.\nTry again in a moment!";
}

void NFreeboost::GetBoostReward() {
  // r runs from 1 to 5 and r - 1 indexes the tables: r = 4 gives RAINBOW_BREAKER, and a count of 2
  // becomes 3.
  const int r = engine().random().range(1, 6);
  const BOOSTER_TYPE kind = kRewardOrder[r - 1];
  // Counted before any popup work, so the player keeps the booster even if the popup can not be
  // reopened.
  Booster::SetCount(kind, Booster::Count(kind) + 1);
  wonBoost = r;
  // A prize given is a prize shown: the offer put away while the video played (the back key)
  // comes back with it.
  if (!freeBoostPopup || freeBoostPopup->isDestroying() || !findOpenPopup(engine(), kPopupName)) {
    PopupOpener* opener = gameObject()->getComponent<PopupOpener>();
    if (!opener) opener = addPopupOpener(*gameObject(), kPopupPrefab);
    if (tc::GameObject* popup = opener->OpenPopup()) {
      freeBoostPopup = popup;
      bindPopup(*popup);
      isShowFreeBoost = true;
    }
  }
  if (boostImage) boostImage->sprite = spriteListItemBoost[static_cast<size_t>(r - 1)];
  if (boostName) boostName->text = kNames[r - 1];
  if (boostPanel) boostPanel->setActive(true);
  if (Booster* bar = Booster::instance.get()) bar->SetBoost();
  if (textBoost) textBoost->gameObject()->setActive(false);
  if (buttonReward) buttonReward->setActive(false);
  // The rest of the offer goes with its text and button.
  if (freeBoostPopup) {
    if (tc::GameObject* offer = freeBoostPopup->transform().find("Offer")) offer->setActive(false);
    // Nothing full-screen covers the booster while it is shown.
    if (!freeBoostPopup->getComponent<RewardShowing>()) freeBoostPopup->addComponent<RewardShowing>();
  }
  playSound(engine(), "CoinPayAudio");
}

// Closes the popup by name rather than through freeBoostPopup. Clearing the flag frees the board's
// touches and also stops an offer still waiting to open.
void NFreeboost::Hide() {
  playSound(engine(), "ButtonClickAudio");
  closePopup(engine(), kPopupName);
  isShowFreeBoost = false;
}
