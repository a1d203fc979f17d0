/*
 * Turns presses on the booster bar into arming, disarming or shopping, and keeps the bar's look in
 * step with the board. A button or a number key leads to Click, which first asks the board whether
 * the press counts and then picks ShowPopup, ActiveBooster or CancelBooster. The board holds the
 * armed booster; once it is used, the boosterUsed event comes back through BoosterComplete, which
 * resets the look and rereads the counts. Listen has to run before presses have any effect, since
 * Click gives up without a board.
 */
#include "booster.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "item_grid.h"
#include "level_screens.h"
#include "popup.h"
#include "r_help.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"
#include "ui_effects.h"

tc::Ref<Booster> Booster::instance;

namespace {
constexpr float kArmedLift = 12;  // reference units
}  // namespace

// The first bar to wake keeps `instance`. A later one marks itself inert before asking to be
// destroyed, so its start and update do nothing if they still run.
void Booster::awake() {
  if (instance && instance.get() != this) {
    inert_ = true;
    engine().destroy(this);
    return;
  }
  instance = this;
}

void Booster::onDestroy() {
  // A duplicate being destroyed must leave the first bar registered, hence the comparison.
  if (instance == this) instance.reset();
}

void Booster::start() {
  if (inert_) return;
  for (BOOSTER_TYPE kind : kInLevel)
    if (tc::GameObject* b = parts(kind).button) b->setActive(false);
  SetBoost();
}

void Booster::update() {
  const int n = engine().input().numberPressed;
  // Keys count from 1 and the array from 0: key 3 presses kInLevel[2]. Anything outside 1 to 5 is
  // ignored.
  if (inert_ || n < 1 || n > static_cast<int>(std::size(kInLevel))) return;
  tc::GameObject* go = parts(kInLevel[n - 1]).button;
  auto* b = go ? go->getComponent<tc::Button>() : nullptr;
  if (!b) return;
  // Only a button a tap could reach: none under a popup or while the bar is held.
  const std::vector<tc::Button*> reachable = engine().focus().candidates();
  if (std::find(reachable.begin(), reachable.end(), b) != reachable.end()) b->click();
}

// Gathers one kind's widgets so the rest of the class can loop over kinds. Any pointer may be
// null, and all are for a kind outside the bar, so callers test each one before use.
Booster::Parts Booster::parts(BOOSTER_TYPE kind) const {
  switch (kind) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      return {singleBooster.get(), singleActive.get(), singleAmount.get(), plus_singleActive.get(),
              singleBoosterPopup.get()};
    case BOOSTER_TYPE::ROW_BREAKER:
      return {rowBooster.get(), rowActive.get(), rowAmount.get(), plus_rowActive.get(), rowBoosterPopup.get()};
    case BOOSTER_TYPE::COLUMN_BREAKER:
      return {columnBooster.get(), columnActive.get(), columnAmount.get(), plus_columnActive.get(),
              columnBoosterPopup.get()};
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      return {rainbowBooster.get(), rainbowActive.get(), rainbowAmount.get(), plus_rainbowActive.get(),
              rainbowBoosterPopup.get()};
    case BOOSTER_TYPE::OVEN_BREAKER:
      return {ovenBooster.get(), ovenActive.get(), ovenAmount.get(), plus_ovenActive.get(), ovenBoosterPopup.get()};
    default:
      return {nullptr, nullptr, nullptr, nullptr, nullptr};
  }
}

int Booster::Count(BOOSTER_TYPE kind) { return BoosterCount(kind); }

void Booster::SetCount(BOOSTER_TYPE kind, int count) { SetBoosterCount(kind, count); }

// Rereads the owned counts and shows them. The plus badge is on exactly when the count is 0:
// owning 3 hides it, spending the last one brings it back.
void Booster::SetBoost() {
  for (BOOSTER_TYPE kind : kInLevel) {
    Parts p = parts(kind);
    const int count = Count(kind);
    if (p.button) p.button->setActive(true);
    if (p.plus) p.plus->setActive(count == 0);
    if (p.amount) p.amount->text = tc::formatCount(count);
  }
}

void Booster::setInteractable(tc::GameObject* button, bool on) {
  if (!button) return;
  if (auto* b = button->getComponent<tc::Button>()) b->interactable = on;
  for (auto* b : button->getComponentsInChildren<tc::Button>(true)) b->interactable = on;
}

void Booster::ShowPopup(BOOSTER_TYPE check) {
  PopupOpener* opener = parts(check).popup;
  itemGrid* g = board.get();
  // Without a shop to open the board would wait for a popup that never closes.
  if (!opener || !g || !engine().resources().hasPrefab(opener->popupPrefab)) {
    tc::logDebug("Booster: no shop popup for " + std::string(enumName(check)));
    return;
  }
  // The board can refuse to pause, and then no shop opens. Pausing comes after the checks above,
  // so a missing popup leaves the board running.
  if (!g->PauseForPopup()) return;
  opener->OpenPopup();
}

void Booster::ActiveBooster(BOOSTER_TYPE check) {
  if (itemGrid* g = board.get()) g->ArmBooster(check);
  showArmed(check, true);
}

void Booster::CancelBooster(BOOSTER_TYPE check) {
  // The board drops whatever it has armed; `check` only says which button to lower.
  if (itemGrid* g = board.get()) g->DisarmBooster();
  showArmed(check, false);
}

// Arming the row booster, for example, lights its glow, raises it by 12 and makes the other four
// unpressable. The armed button itself stays pressable, as a second press is how the player
// cancels.
void Booster::showArmed(BOOSTER_TYPE check, bool armed) {
  for (BOOSTER_TYPE kind : kInLevel) {
    Parts p = parts(kind);
    if (kind == check) {
      if (p.active) p.active->setActive(armed);
      // The armed button stands a little above the others.
      if (p.button) {
        // Only y changes, and disarming sets it to 0 rather than to a remembered height, so the
        // buttons must rest at local y 0.
        const tc::Vec3 at = p.button->transform().localPosition();
        p.button->transform().setLocalPosition({at.x, armed ? kArmedLift : 0, at.z});
      }
    } else {
      setInteractable(p.button, !armed);
    }
  }
  showArmedLine(check, armed);
}

// The returned text is also what showArmedLine passes to tc::tr, so rewording a line here changes
// what is looked up for translation.
const char* Booster::ArmedLine(BOOSTER_TYPE kind) {
  switch (kind) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      return "Tap a piece to break it";
    case BOOSTER_TYPE::ROW_BREAKER:
      return "Tap a piece to clear its row";
    case BOOSTER_TYPE::COLUMN_BREAKER:
      return "Tap a piece to clear its column";
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      return "Tap a piece to clear its colour";
    case BOOSTER_TYPE::OVEN_BREAKER:
      return "Tap two pieces to swap them";
    default:
      return "";
  }
}

const char* Booster::IconPath(BOOSTER_TYPE kind) {
  switch (kind) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      return "UI/Boosters/single_breaker";
    case BOOSTER_TYPE::ROW_BREAKER:
      return "UI/Boosters/row_breaker";
    case BOOSTER_TYPE::COLUMN_BREAKER:
      return "UI/Boosters/column_breaker";
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      return "UI/Boosters/rainbow_breaker";
    case BOOSTER_TYPE::OVEN_BREAKER:
      return "UI/Boosters/oven_breaker";
    default:
      return "";
  }
}

void Booster::showArmedLine(BOOSTER_TYPE check, bool armed) {
  tc::GameObject* panel = engine().find("Canvas/UITarget");
  tc::GameObject* hint = panel ? panel->transform().find(kArmedHintName) : nullptr;
  if (!hint) return;
  // The slots are collected only when the line first appears. Doing it again while they are hidden
  // would empty the list, and they would not come back on disarming.
  if (armed && !hint->activeSelf()) {
    // The targets step aside under the line and come back as they were.
    hiddenSlots_.clear();
    // Matches names that begin with "Target", as buildTargetSlot gives them. Slots already off are
    // not recorded, so a level with two targets gets just those two back.
    for (tc::GameObject* child : panel->transform().children())
      if (child->name.rfind("Target", 0) == 0 && child->activeSelf()) {
        hiddenSlots_.emplace_back(child);
        child->setActive(false);
      }
  }
  if (armed) {
    if (tc::GameObject* line = hint->transform().find("Line"))
      if (auto* t = line->getComponent<tc::Text>()) t->text = tc::tr(ArmedLine(check));
    if (tc::GameObject* icon = hint->transform().find("Icon"))
      if (auto* img = icon->getComponent<tc::Image>()) img->sprite = engine().resources().sprite(IconPath(check));
    hint->setActive(true);
    return;
  }
  hint->setActive(false);
  for (auto& slot : hiddenSlots_)
    if (slot) slot->setActive(true);
  hiddenSlots_.clear();
}

// The look and the counts are all that is left to update here; the board is not told to disarm
// again.
void Booster::BoosterComplete(BOOSTER_TYPE kind) {
  showArmed(kind, false);
  SetBoost();
}

void Booster::Listen(itemGrid& grid) {
  board = &grid;
  used_ = grid.events.boosterUsed.subscribe([this](BOOSTER_TYPE kind) { BoosterComplete(kind); });
}

namespace {
// The level that introduces each in-level booster in the tutorial; 0 for none.
int introLevel(BOOSTER_TYPE kind) {
  const TutorialBooster* b = tutorial_boosters::ofKind(kind);
  return b ? b->level : 0;
}
}  // namespace

// The board may turn the press down, and then not even the click sound plays. An empty count is
// tested before the armed state: with 0 owned the shop opens, with 2 owned and nothing armed the
// booster is armed, and with one armed it is cancelled.
void Booster::Click(BOOSTER_TYPE kind) {
  if (introLevel(kind) == 0) return;  // not one of the bar's boosters
  itemGrid* g = board.get();
  if (!g || !g->PressBooster(kind)) return;
  playSound(engine(), "ButtonClickAudio");

  StageLoader* sl = StageLoader::instance.get();
  const int intro = introLevel(kind);
  // The help hears of the press only on the level that introduces this booster, and before the
  // booster is armed or its shop opened.
  if (R_Help* help = R_Help::instance.get(); help && sl && sl->Stage == intro) help->BoosterPressed(intro);

  if (Count(kind) < 1)
    ShowPopup(kind);
  else if (g->booster == BOOSTER_TYPE::NONE)
    ActiveBooster(kind);
  else
    CancelBooster(kind);
}
