/*
 * Draws a house ad and runs it from countdown to close. open stores the format and options, builds
 * the widgets and refreshes them once; update then adds real time and refreshes again. Buttons end
 * the ad through finish, which destroys the object and reports the result a single time. Formats
 * other than the interstitial get the rewarded layout, with a progress bar and a skip button.
 */
#include "house_ad_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core_data.h"
#include "promotions.h"
#include "tc/engine.h"
#include "ui_build.h"

using namespace ui_build;

namespace ads {

namespace {

struct Card {
  const char* headline;
  const char* line;
  const char* action;  // the card's button: it opens what the card promotes
};

// The level a card invites to: one the player can open now.
int levelToPlay(tc::Engine& e) {
  // The promotion source decides first, then the furthest opened level, then 1. Both answers are
  // raised to at least 1.
  if (const PromotionSource* p = promotions(e)) return std::max(1, p->LevelToPlay());
  return CoreData::instance ? std::max(1, CoreData::instance->GetOpendedLevel()) : 1;
}

// For the level card the headline points into scratch, so the caller must keep that string alive
// and unchanged while it uses the Card.
Card cardText(tc::Engine& e, int card, std::string& scratch) {
  switch (card % HouseAdNetwork::kCards) {
    case 0:
      return {"Spin the Wheel!", "Your free spin is ready.\nCoins and boosters to win!", "Spin now"};
    case 1:
      return {"Daily gift!", "Today's gift is waiting.\nFive days, bigger gifts.", "Claim"};
    default:
      scratch = "Level " + std::to_string(levelToPlay(e)) + " awaits!";
      return {scratch.c_str(), "New toys and tricky boxes\nare ready to play.", "Play"};
  }
}

tc::Text* outlinedLabel(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at,
                        tc::Vec2 size, int fontSize, bool bold) {
  tc::Text* t = label(parent, name, text, at, size, fontSize, kLight, bold);
  t->outlineColor = kOutline;
  return t;
}

}  // namespace

HouseAdView* HouseAdView::open(tc::Engine& engine, AdFormat format, int card, const HouseAdOptions& options,
                               Closed closed) {
  tc::GameObject* root = engine.createObject(kObjectName);
  engine.dontDestroyOnLoad(root);
  root->addComponent<tc::Canvas>()->sortingOrder = kSortingOrder;
  auto* v = root->addComponent<HouseAdView>();
  // Format and options must be set before build and refresh, which choose the layout and the
  // countdown length from them.
  v->format_ = format;
  v->options_ = options;
  v->closed_ = std::move(closed);
  v->build(card);
  // Without this first refresh the close button would be visible before the countdown has run.
  v->refresh();
  return v;
}

void HouseAdView::build(int card) {
  tc::GameObject& root = *gameObject();
  // The card fills the screen and takes every press that misses its buttons.
  tc::Image* shade = picture(root, "Shade", "", {0, 0}, {2400, 2400});
  shade->color = tc::Color::rgba8(24, 16, 48);
  picture(root, "Card", HouseAdNetwork::cardArt(card), {0, 0}, {720, 1280});

  tc::Image* tag = sliced(root, "AdTag", "UI/button_blue", {-282, 584}, {120, 64}, 30);
  outlinedLabel(*tag->gameObject(), "Text", "AD", {0, 3}, {120, 60}, 30, true);

  std::string scratch;
  const Card text = cardText(engine(), card, scratch);
  outlinedLabel(root, "Headline", text.headline, {0, -300}, {660, 80}, 50, true);
  outlinedLabel(root, "Line", text.line, {0, -400}, {640, 110}, 34, false);

  if (rewarded()) {
    tc::Image* back = sliced(root, "ProgressBack", "UI/progress_back", {0, -513}, {560, 44}, 20);
    progress_ = picture(*back->gameObject(), "ProgressFill", "UI/progress_fill", {0, 0}, {548, 32});
    progress_->type = tc::ImageType::Filled;
    progress_->fillMethod = tc::FillMethod::Horizontal;
    countdown_ = outlinedLabel(root, "Countdown", "", {0, 584}, {420, 64}, 36, true);
    tc::Button* skip = button(root, "AdSkipButton", "Skip", {230, -590}, {200, 84}, "UI/button_blue", 34);
    skip->addListener([this] { finish(AdResult::Skipped); });
    skipButton_ = skip->gameObject();
    tc::Button* close = button(root, "AdCloseButton", "Collect", {0, -590}, {300, 96}, "UI/button_green", 40);
    // Reports a full watch without checking the time itself; it relies on refresh keeping this
    // button hidden until the countdown is over.
    close->addListener([this] { finish(AdResult::Finished); });
    closeButton_ = close->gameObject();
  } else {
    // A tap on the card's button takes the player to what it promotes.
    tc::Button* go = button(root, "AdCardButton", text.action, {0, -520}, {320, 100}, "UI/button_green", 42);
    const Promotion what = HouseAdNetwork::cardPromotion(card);
    go->addListener([this, what] {
      // The engine is fetched before finish destroys this view's object. Finishing first also
      // means the network has let go of the ad before the promoted screen opens.
      tc::Engine& e = engine();
      finish(AdResult::Finished);
      if (PromotionSource* p = promotions(e)) p->Open(what);
    });
    countdown_ = outlinedLabel(root, "Countdown", "", {290, 584}, {90, 64}, 40, true);
    tc::Button* close = closeButton(root, {290, 584});
    // Gives both layouts the same object name for their close button, so a search by name works
    // for either.
    close->gameObject()->name = "AdCloseButton";
    // An interstitial pays nothing: closing it is how it ends.
    close->addListener([this] { finish(AdResult::Finished); });
    closeButton_ = close->gameObject();
  }
}

void HouseAdView::refresh() {
  const float length = rewarded() ? options_.videoSeconds : options_.closeAfterSeconds;
  const bool over = shown_ >= length;
  // Rounded up, so the number reaches 0 just when the ad is over: with a length of 2 and 0.5
  // seconds shown, 1.5 are left and the label says 2.
  const int left = static_cast<int>(std::ceil(std::max(0.0f, length - shown_)));
  if (closeButton_) closeButton_->setActive(over);
  if (skipButton_) skipButton_->setActive(!over);
  // A length of zero counts as a full bar and avoids dividing by zero.
  if (progress_) progress_->fillAmount = length > 0 ? std::min(1.0f, shown_ / length) : 1;
  if (tc::Text* t = countdown_.get()) {
    if (rewarded())
      t->text = over ? "Reward earned!" : "Reward in " + std::to_string(left);
    else
      t->text = over ? "" : std::to_string(left);
  }
}

void HouseAdView::update() {
  if (done_) return;
  shown_ += engine().time().unscaledDeltaTime;
  refresh();
}

void HouseAdView::finish(AdResult result) {
  if (done_) return;
  // Set before the callback runs, so a second press or a nested call to finish cannot report
  // twice.
  done_ = true;
  engine().destroy(gameObject());
  // Moved to a local first, so the view holds no callback while it runs. After detach it is empty
  // and the card just goes away.
  Closed c = std::move(closed_);
  closed_ = nullptr;
  if (c) c(result);
}

}  // namespace ads
