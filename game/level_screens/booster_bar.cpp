/*
 * Builds the booster bar's objects and hands them to a new Booster, which does the work from then
 * on. Each row of kSlots becomes a holder with back, icon button, armed frame, count badge and
 * plus badge, and a popup opener on a separate object. The switch at the end of the loop stores
 * these in the Booster fields for that kind. Booster::start reads those fields, so they have to be
 * filled before it runs.
 */
#include "booster_bar.h"

#include <cmath>
#include <string>

#include "booster.h"
#include "item_grid.h"
#include "popup.h"
#include "tc/engine.h"
#include "tc/ui.h"
#include "ui_build.h"

using namespace ui_build;

namespace {
// Centre to centre: with buttons 124 wide this leaves a gap of 12 between neighbours.
constexpr float kSpacing = 136;
constexpr tc::Vec2 kButtonSize{124, 124};
constexpr tc::Vec2 kFrameSize{176, 176};
constexpr float kTwoPi = 6.2831853f;

// The armed booster's frame breathes, so the eye finds the booster the next tap goes to.
class ArmedPulse : public tc::Component {
 public:
  static constexpr float kPeriodSeconds = 0.9f;
  void update() override {
    // Unscaled: the frame keeps pulsing while a popup holds the game's clock.
    elapsed_ += engine().time().unscaledDeltaTime;
    // The wave runs from 0 to 1 and back each period, taking the scale from 0.97 to 1.05 and the
    // opacity from 0.7 to 1. At 0.225 s, a quarter period, the sine is 1 and both are at their
    // peak.
    const float wave = 0.5f + 0.5f * std::sin(kTwoPi * elapsed_ / kPeriodSeconds);
    const float s = 0.97f + 0.08f * wave;
    transform().setLocalScale({s, s, 1});
    if (auto* img = gameObject()->getComponent<tc::Image>()) img->color.a = 0.7f + 0.3f * wave;
  }

 private:
  float elapsed_ = 0;
};

struct Slot {
  BOOSTER_TYPE kind;
  const char* name;
  const char* art;
  const char* popup;
};
// The order here is the order on screen from left to right. The popup path is what
// Booster::ShowPopup looks up before it pauses the board.
constexpr Slot kSlots[] = {
    {BOOSTER_TYPE::SINGLE_BREAKER, "SingleBooster", "UI/Boosters/single_breaker", "Prefabs/Play/UI/SingleBoosterPopup"},
    {BOOSTER_TYPE::ROW_BREAKER, "RowBooster", "UI/Boosters/row_breaker", "Prefabs/Play/UI/RowBoosterPopup"},
    {BOOSTER_TYPE::COLUMN_BREAKER, "ColumnBooster", "UI/Boosters/column_breaker", "Prefabs/Play/UI/ColumnBoosterPopup"},
    {BOOSTER_TYPE::RAINBOW_BREAKER, "RainbowBooster", "UI/Boosters/rainbow_breaker",
     "Prefabs/Play/UI/RainbowBoosterPopup"},
    {BOOSTER_TYPE::OVEN_BREAKER, "OvenBooster", "UI/Boosters/oven_breaker", "Prefabs/Play/UI/OvenBoosterPopup"},
};
}  // namespace

Booster* buildBoosterBar(tc::GameObject& bar, itemGrid& grid) {
  auto* b = bar.addComponent<Booster>();
  // Gives the Booster its board and the used-booster report; the buttons are not needed until a
  // report arrives.
  b->Listen(grid);
  tc::GameObject* openers = grid.engine().createObject("Booster Popups");
  // Five slots centred on the bar: x runs -272, -136, 0, 136, 272. Another slot would need a new
  // start value to stay centred.
  float x = -2 * kSpacing;
  for (const Slot& s : kSlots) {
    tc::GameObject* holder = node(bar, s.name, {x, 0}, kButtonSize);
    x += kSpacing;
    sliced(*holder, "Back", "UI/panel", {0, 0}, kButtonSize, 40);
    tc::Image* icon = picture(*holder, "Icon", s.art, {0, 4}, {100, 100});
    // The button is on the icon, so the 100 x 100 picture takes the press, not the larger back.
    auto* button = icon->gameObject()->addComponent<tc::Button>();
    // Armed: a pulsing gold frame over the button's edge, clear inside, under the count.
    tc::Image* glow = picture(*holder, "Active", "UI/Boosters/armed_frame", {0, 0}, kFrameSize);
    // The frame lies over the icon and is larger than it, so as a raycast target it would take the
    // press meant for the button. The badges and their texts are switched off for the same reason.
    glow->raycastTarget = false;
    glow->gameObject()->addComponent<ArmedPulse>();
    // Starts hidden; Booster::showArmed turns it on.
    glow->gameObject()->setActive(false);
    // The count on a dark badge at the lower right, big enough to read at a glance.
    tc::Image* badge = sliced(*holder, "AmountBack", "UI/button_blue", {42, -44}, {70, 52}, 24);
    badge->raycastTarget = false;
    // The zero is only a first text; SetBoost writes the owned count.
    tc::Text* amount = label(*badge->gameObject(), "Amount", "0", {0, 2}, {70, 52}, 38, kLight, true);
    amount->outlineColor = kOutline;
    amount->raycastTarget = false;
    tc::Image* plusBack = picture(*holder, "Plus", "UI/button_green", {42, 44}, {52, 48});
    plusBack->raycastTarget = false;
    tc::Text* plus = label(*plusBack->gameObject(), "Text", "+", {0, 2}, {52, 48}, 38, kLight, true);
    plus->outlineColor = kOutline;
    plus->raycastTarget = false;
    PopupOpener* opener = addPopupOpener(*openers, s.popup);

    const BOOSTER_TYPE kind = s.kind;
    // The kind is captured by value, so each button passes its own to the shared handler.
    button->addListener([b, kind] { b->Click(kind); });
    switch (kind) {
      case BOOSTER_TYPE::SINGLE_BREAKER:
        b->singleBooster = holder, b->singleActive = glow->gameObject(), b->singleAmount = amount;
        b->plus_singleActive = plusBack->gameObject(), b->singleBoosterPopup = opener;
        break;
      case BOOSTER_TYPE::ROW_BREAKER:
        b->rowBooster = holder, b->rowActive = glow->gameObject(), b->rowAmount = amount;
        b->plus_rowActive = plusBack->gameObject(), b->rowBoosterPopup = opener;
        break;
      case BOOSTER_TYPE::COLUMN_BREAKER:
        b->columnBooster = holder, b->columnActive = glow->gameObject(), b->columnAmount = amount;
        b->plus_columnActive = plusBack->gameObject(), b->columnBoosterPopup = opener;
        break;
      case BOOSTER_TYPE::RAINBOW_BREAKER:
        b->rainbowBooster = holder, b->rainbowActive = glow->gameObject(), b->rainbowAmount = amount;
        b->plus_rainbowActive = plusBack->gameObject(), b->rainbowBoosterPopup = opener;
        break;
      // Stands for OVEN_BREAKER. A new kind in kSlots needs its own case, or it would overwrite
      // the oven's fields.
      default:
        b->ovenBooster = holder, b->ovenActive = glow->gameObject(), b->ovenAmount = amount;
        b->plus_ovenActive = plusBack->gameObject(), b->ovenBoosterPopup = opener;
        break;
    }
  }
  return b;
}
