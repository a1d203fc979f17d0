/*
 * Fills the level start popup with the chosen level's number, stars, targets and three pre-level
 * booster slots, then takes a life and leaves for the level. The level comes from StageLoader, the
 * owned counts from CoreData, and the player's picks go into flags in the shared Configuration.
 * start() clears those flags before it draws the slots, and later taps toggle them. Once Play has
 * gone through, leaving_ makes further taps on Play, Close and the slots do nothing.
 */
#include "r_ui_level_popup.h"

#include <algorithm>

#include "configuration.h"
#include "core_data.h"
#include "core_kit/scene_transition.h"
#include "date_time.h"
#include "life.h"
#include "life_state.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_target.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

std::string R_UI_Level::LockedText(int unlockLevel) { return "Require\nLevel " + std::to_string(unlockLevel); }

// Slots run from 1 to 3; any other number gives null here and in the two lookups below, so callers
// check the result.
tc::Text* R_UI_Level::numberOf(int slot) const {
  return slot == 1 ? number1.get() : slot == 2 ? number2.get() : slot == 3 ? number3.get() : nullptr;
}
tc::GameObject* R_UI_Level::addOf(int slot) const {
  return slot == 1 ? add1.get() : slot == 2 ? add2.get() : slot == 3 ? add3.get() : nullptr;
}
tc::GameObject* R_UI_Level::tickOf(int slot) const {
  return slot == 1 ? tick1.get() : slot == 2 ? tick2.get() : slot == 3 ? tick3.get() : nullptr;
}
bool R_UI_Level::availableOf(int slot) const {
  return slot == 1 ? avaialbe1 : slot == 2 ? avaialbe2 : slot == 3 ? avaialbe3 : false;
}
// Points into the shared Configuration, so a change through it outlives this popup. Null without a
// configuration or for a slot outside 1 to 3.
bool* R_UI_Level::flagOf(int slot) const {
  Configuration* c = Configuration::instance.get();
  if (!c) return nullptr;
  return slot == 1 ? &c->beginFiveMoves : slot == 2 ? &c->beginRainbow : slot == 3 ? &c->beginBombBreaker : nullptr;
}
int R_UI_Level::ownedOf(int slot) {
  CoreData* d = CoreData::instance.get();
  if (!d) return 0;
  return slot == 1   ? d->GetBeginFiveMoves()
         : slot == 2 ? d->GetBeginRainbow()
         : slot == 3 ? d->GetBeginBombBreaker()
                     : 0;
}

namespace {
constexpr float kTargetSpacing = 120;

void setActive(tc::GameObject* go, bool on) {
  if (go) go->setActive(on);
}

}  // namespace

void R_UI_Level::start() {
  const int stage = StageLoader::instance ? StageLoader::instance->Stage : 0;
  if (levelText) levelText->text = "Level " + std::to_string(stage);
  // The flags outlive the popup, so a pick made in an earlier one would still be set without this.
  for (int slot = 1; slot <= 3; ++slot)
    if (bool* f = flagOf(slot)) *f = false;

  const int stars = CoreData::instance ? CoreData::instance->GetLevelStar(stage) : 0;
  tc::Image* list[3] = {star1.get(), star2.get(), star3.get()};
  // With 2 stars, k = 0 and 1 are shown and k = 2 is hidden.
  for (int k = 0; k < 3; ++k)
    if (list[k]) list[k]->gameObject()->setActive(k < stars);

  if (targetText && StageLoader::instance) {
    StageLoader& level = *StageLoader::instance;
    targetText->text = level.targetlbl;
    // The numbers on the mines are the one number on the board a player must read.
    for (int n = 1; n <= 4; ++n)
      if (level.targetType(n) == TARGET_TYPE::TOYMINE) {
        // The line break goes in only when there is text before the note. The loop stops at the
        // first mine target, so two of them still give one note.
        targetText->text += (targetText->text.empty() ? "" : "\n") + std::string(kMineNote);
        break;
      }
  }
  R_UITarget::ShowLevelTargets(engine(), targetIcons, targetAmounts, kTargetSpacing);

  for (int slot = 1; slot <= 3; ++slot) showSlot(slot);
}

void R_UI_Level::showSlot(int slot) {
  Configuration* c = Configuration::instance.get();
  const int stage = StageLoader::instance ? StageLoader::instance->Stage : 0;
  // Without a configuration the slots open from level 1.
  const int unlock = !c          ? 1
                     : slot == 1 ? c->beginFiveMovesLevel
                     : slot == 2 ? c->beginRainbowLevel
                                 : c->beginBombBreakerLevel;
  // Compares the level about to be played, not the player's progress. With an unlock level of 8,
  // level 7 shows the slot locked and level 8 shows it open.
  const bool available = stage >= unlock;
  (slot == 1 ? avaialbe1 : slot == 2 ? avaialbe2 : avaialbe3) = available;
  tc::Text* number = numberOf(slot);
  tc::GameObject* lock = slot == 1 ? locked1.get() : slot == 2 ? locked2.get() : locked3.get();
  tc::Text* lockText = slot == 1 ? lockedText1.get() : slot == 2 ? lockedText2.get() : lockedText3.get();
  tc::GameObject* icon = slot == 1 ? booster1.get() : slot == 2 ? booster2.get() : booster3.get();
  if (available) {
    const int n = ownedOf(slot);
    if (number) number->text = n > 0 ? std::to_string(n) : "0";
    // The add mark stands in for an empty stock: shown at 0, hidden from 1 up.
    setActive(addOf(slot), n <= 0);
    setActive(tickOf(slot), false);
    setActive(lock, false);
    return;
  }
  if (number) {
    number->text = "0";
    // Hides the number's parent, and so whatever else sits under it. The open branch above turns
    // neither this nor the icon back on; it relies on the look the popup was loaded with.
    setActive(number->gameObject()->transform().parentObject(), false);
  }
  setActive(addOf(slot), false);
  setActive(tickOf(slot), false);
  setActive(icon, false);
  setActive(lock, true);
  if (lockText) lockText->text = LockedText(unlock);
}

void R_UI_Level::BeginBoosterClick(int booster) {
  if (leaving_) return;
  if (!availableOf(booster)) {
    // A locked slot answers as a locked level on the map does: it shakes (its text says when
    // it opens).
    tc::GameObject* lock = booster == 1 ? locked1.get() : booster == 2 ? locked2.get() : locked3.get();
    // The card's present position is passed as its place of rest. A tap during a shake would pass
    // a swung-out position and leave the card there, so a card already moving is left alone.
    if (tc::GameObject* card = lock ? lock->transform().parentObject() : nullptr)
      if (!engine().tweens().isTweening(card)) shakeLocked(*card, card->transform().localPosition());
    return;
  }
  ButtonClickAudio();
  // With none owned the tap opens that booster's shop, unless it is open already. After a purchase
  // the shop calls this method again, and the tap then selects the booster.
  if (ownedOf(booster) < 1) {
    PopupOpener* shop = booster == 1   ? beginBooster1Popup.get()
                        : booster == 2 ? beginBooster2Popup.get()
                                       : beginBooster3Popup.get();
    if (shop && !findOpenPopup(engine(), shop->instanceName())) shop->OpenPopup();
    return;
  }
  bool* flag = flagOf(booster);
  if (!flag) return;
  *flag = !*flag;
  // Tick and number change places: a selected slot shows the tick, an unselected one its count.
  setActive(tickOf(booster), *flag);
  if (tc::Text* number = numberOf(booster)) number->gameObject()->setActive(!*flag);
}

void R_UI_Level::PlayButtonClick() {
  if (leaving_) return;  // a second tap while the fade runs would take a second life
  ButtonClickAudio();
  tc::Engine& e = engine();
  LifeState* lives = LifeState::Find(e);
  if (!lives) {
    tc::logError("LevelPopup: no object holds the lives");
    return;
  }
  // With no lives the map is asked to handle it as a tap on its life button. leaving_ is still
  // unset, so the popup stays usable.
  if (lives->life <= 0) {
    if (auto* map = e.find("MapScene")) map->sendMessage("LifeButtonClick");
    return;
  }
  Life* bar = nullptr;
  if (auto* go = e.find("LifeBar")) bar = go->getComponent<Life>();
  if (bar) {
    bar->ReduceLife(1);
  } else {
    // No bar on screen (a map without one): the same bookkeeping the bar does.
    lives->life = std::max(lives->life - 1, 0);
    lives->exitDateTime = progression::formatGeneralDateTime(progression::nowLocalTicks(e.clock()));
    // A recovery already under way keeps its time. Going from 5 of 5 lives to 4 with the timer at
    // 0 starts a full recovery, while going from 4 to 3 leaves the running timer as it is.
    if (lives->life < lives->maxLife && lives->timer <= 0) lives->timer = lives->OneLifeRecoveryTime();
  }
  // Set only after a life was taken, so a refused tap above does not lock the popup.
  leaving_ = true;
  if (transition)
    transition->PerformTransition();
  else
    tc::logError("LevelPopup: no scene transition to the level");
}

void R_UI_Level::ButtonClickAudio() { map_ui::sfx(engine(), "ButtonClickAudio"); }

void R_UI_Level::CloseButtonClick() {
  if (leaving_) return;
  ButtonClickAudio();
  // A popup object without a Popup component has nothing to close it, so it is destroyed directly.
  if (auto* p = gameObject()->getComponent<Popup>())
    p->Close();
  else
    engine().destroy(gameObject());
}
