/*
 * Fills target slots with an icon, a count and a tick, and counts the panel down. On start the
 * panel reads four targets from StageLoader, lays each out through ShowSlot and then lets
 * CenterSlots spread the slots left active. ShowLevelTargets takes the same path for icons and
 * amounts owned by other popups. Afterwards UpdateTargetAmount lowers one count at a time, with
 * the label's own text as the only stored number.
 */
#include "r_ui_target.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "configuration.h"
#include "stage_loader.h"
#include "tc/engine.h"

tc::Image* R_UITarget::icon(int n) const {
  switch (n) {
    case 1:
      return target1.get();
    case 2:
      return target2.get();
    case 3:
      return target3.get();
    case 4:
      return target4.get();
    default:
      return nullptr;
  }
}

tc::Text* R_UITarget::amount(int n) const {
  switch (n) {
    case 1:
      return target1Amount.get();
    case 2:
      return target2Amount.get();
    case 3:
      return target3Amount.get();
    case 4:
      return target4Amount.get();
    default:
      return nullptr;
  }
}

tc::Image* R_UITarget::tick(int n) const {
  switch (n) {
    case 1:
      return target1Tick.get();
    case 2:
      return target2Tick.get();
    case 3:
      return target3Tick.get();
    case 4:
      return target4Tick.get();
    default:
      return nullptr;
  }
}

std::string R_UITarget::IconPath(TARGET_TYPE type, int color) {
  using C = Configuration;
  switch (type) {
    case TARGET_TYPE::ITEM:
      // A colour outside 1 to 6, or 1 to 20 for collectibles, gives an empty path, and ShowSlot
      // then leaves the sprite unchanged.
      return (color >= 1 && color <= 6) ? C::itemPath(color) : std::string();
    case TARGET_TYPE::BREAKABLE:
      return C::Breakable();
    case TARGET_TYPE::WAFFLE:
      return C::Waffle1();
    case TARGET_TYPE::COLLECTIBLE:
      return (color >= 1 && color <= 20) ? C::collectiblePath(color) : std::string();
    case TARGET_TYPE::COLUMN_ROW_BREAKER:
      return C::ColumnRowBreaker();
    case TARGET_TYPE::BOMB_BREAKER:
      return C::GenericBombBreaker();
    case TARGET_TYPE::X_BREAKER:
      return C::GenericXBreaker();
    case TARGET_TYPE::LOCK:
      return C::Lock1();
    case TARGET_TYPE::COLORCONE:
      return C::ItemColorCone();
    case TARGET_TYPE::ROCKET:
      return C::RocketGeneric();
    case TARGET_TYPE::TOYMINE:
      // One mine for all of them: the count under it is the hits they still take together.
      return "Prefabs/Collectable Items/toymine_generic";
    case TARGET_TYPE::ROCK_CANDY:
      return C::LegoBoxGeneric();
    default:
      return {};
  }
}

float R_UITarget::IconScale(TARGET_TYPE type) {
  switch (type) {
    case TARGET_TYPE::ITEM:
    case TARGET_TYPE::BREAKABLE:
    case TARGET_TYPE::COLLECTIBLE:
      return 1;
    case TARGET_TYPE::WAFFLE:
    case TARGET_TYPE::LOCK:
      return 0.75f;
    default:
      return 0;
  }
}

void R_UITarget::ShowSlot(tc::Engine& engine, tc::Image* icon, tc::Text* amount, tc::Image* tick, TARGET_TYPE type,
                          int count, int color) {
  const int t = static_cast<int>(type);
  // Only enum values 2 to 13 are drawn as targets, so a new kind outside that range stays hidden
  // until these bounds change. The icon's parent is switched off, which takes the whole slot out
  // of CenterSlots' count.
  if (t < 2 || t > 13) {
    tc::GameObject* slot = icon ? icon->gameObject()->transform().parentObject() : nullptr;
    if (slot) slot->setActive(false);
    return;
  }
  if (icon) icon->gameObject()->setActive(true);
  if (amount) {
    amount->gameObject()->setActive(true);
    amount->text = std::to_string(count);
  }
  if (tick) tick->gameObject()->setActive(false);
  // The count and tick are already set here, so a slot without an icon still shows its number.
  if (!icon) return;
  const std::string path = IconPath(type, color);
  // A missing picture leaves the icon empty; counting goes on regardless.
  if (!path.empty())
    if (auto sprite = engine.resources().sprite(path)) icon->sprite = sprite;
  // A scale of 0 means keep the current one; z is preserved in either case.
  if (float s = IconScale(type); s > 0) icon->transform().setLocalScale({s, s, icon->transform().localScale().z});
}

void R_UITarget::CenterSlots(tc::GameObject* const* slots, int count, float spacing) {
  int shown = 0;
  for (int i = 0; i < count; ++i)
    if (slots[i] && slots[i]->activeSelf()) ++shown;
  // Half the row's width to the left of the middle: three slots 120 apart start at -120 and land
  // on -120, 0 and 120, while two land on -60 and 60. With none shown the value goes unused.
  float x = -(shown - 1) * spacing / 2;
  for (int i = 0; i < count; ++i) {
    if (!slots[i] || !slots[i]->activeSelf()) continue;
    tc::Vec3 p = slots[i]->transform().localPosition();
    // Only x changes, and hidden slots do not advance it, so the shown ones close up without gaps.
    slots[i]->transform().setLocalPosition({x, p.y, p.z});
    x += spacing;
  }
}

void R_UITarget::ShowLevelTargets(tc::Engine& engine, const tc::Ref<tc::Image> (&icons)[4],
                                  const tc::Ref<tc::Text> (&amounts)[4], float spacing) {
  StageLoader* level = StageLoader::instance.get();
  tc::GameObject* slots[4] = {};
  for (int n = 1; n <= 4; ++n) {
    const TARGET_TYPE type = level ? level->targetType(n) : TARGET_TYPE::NONE;
    tc::Image* i = icons[n - 1].get();
    ShowSlot(engine, i, amounts[n - 1].get(), nullptr, type, level ? level->targetAmount(n) : 0,
             level ? level->targetColor(n) : 0);
    // The parent is what gets moved, so the icon and whatever else sits under it travel together.
    // Without an icon the entry stays null and CenterSlots skips it.
    if (i) slots[n - 1] = i->gameObject()->transform().parentObject();
  }
  CenterSlots(slots, 4, spacing);
}

void R_UITarget::start() {
  StageLoader* level = StageLoader::instance.get();
  tc::GameObject* slots[4] = {};
  for (int n = 1; n <= 4; ++n) {
    TARGET_TYPE type = level ? level->targetType(n) : TARGET_TYPE::NONE;
    int count = level ? level->targetAmount(n) : 0;
    int color = level ? level->targetColor(n) : 0;
    ShowSlot(engine(), icon(n), amount(n), tick(n), type, count, color);
    if (tc::Image* i = icon(n)) slots[n - 1] = i->gameObject()->transform().parentObject();
  }
  // Must follow the loop, since ShowSlot decides which slots are still active.
  if (slotSpacing > 0) CenterSlots(slots, 4, slotSpacing);
}

void R_UITarget::UpdateTargetAmount(int target) {
  tc::Text* label = amount(target);
  if (!label) return;
  // The label's text is the counter, so it must stay a plain number: "3" becomes "2", and "1"
  // becomes "0", which hides the label and shows the tick.
  const int left = std::atoi(label->text.c_str()) - 1;
  label->text = std::to_string(left);
  if (left <= 0) {
    label->gameObject()->setActive(false);
    if (tc::Image* t = tick(target)) t->gameObject()->setActive(true);
  }
}
