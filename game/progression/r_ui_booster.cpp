/*
 * Sells one booster in two coin packages and switches it on right after the purchase. One table
 * ties a booster type to its prices, its count in the player data, its save method and its popup
 * names, and the static lookups go through it. A purchase checks the coins, writes coins and count
 * together, then goes one of two ways: a pre-level booster is selected in the open level start
 * popup, any other is armed on the board. The count must be written before the booster is switched
 * on, because the level popup reads it back.
 */
#include "r_ui_booster.h"

#include "booster.h"
#include "coin_shop.h"
#include "configuration.h"
#include "core_data.h"
#include "item_grid.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_level_popup.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"

namespace {
// Prices and counts are held as pointers to members, so one piece of lookup code serves all the
// boosters. The count is read straight from its field but written through the save method.
struct Row {
  BOOSTER_TYPE type;
  int Configuration::*cost1;
  int Configuration::*cost2;
  int CoreData::*owned;
  void (CoreData::*save)(int);
  const char* popup;  // resource name; the instance adds "(Clone)"
  const char* instance;
  const char* title;
};

// Rows are found by type, so their order does not matter. NONE has no row and takes the fallback
// of each lookup.
const Row kRows[] = {
    {BOOSTER_TYPE::SINGLE_BREAKER, &Configuration::singleBreakerCost1, &Configuration::singleBreakerCost2,
     &CoreData::singleBreaker, &CoreData::SaveSingleBreaker, "SingleBoosterPopup", "SingleBoosterPopup(Clone)",
     "Single Breaker"},
    {BOOSTER_TYPE::COLUMN_BREAKER, &Configuration::columnBreakerCost1, &Configuration::columnBreakerCost2,
     &CoreData::columnBreaker, &CoreData::SaveColumnBreaker, "ColumnBoosterPopup", "ColumnBoosterPopup(Clone)",
     "Column Breaker"},
    {BOOSTER_TYPE::ROW_BREAKER, &Configuration::rowBreakerCost1, &Configuration::rowBreakerCost2, &CoreData::rowBreaker,
     &CoreData::SaveRowBreaker, "RowBoosterPopup", "RowBoosterPopup(Clone)", "Row Breaker"},
    {BOOSTER_TYPE::RAINBOW_BREAKER, &Configuration::rainbowBreakerCost1, &Configuration::rainbowBreakerCost2,
     &CoreData::rainbowBreaker, &CoreData::SaveRainbowBreaker, "RainbowBoosterPopup", "RainbowBoosterPopup(Clone)",
     "Rainbow Breaker"},
    {BOOSTER_TYPE::OVEN_BREAKER, &Configuration::ovenBreakerCost1, &Configuration::ovenBreakerCost2,
     &CoreData::ovenBreaker, &CoreData::SaveOvenBreaker, "OvenBoosterPopup", "OvenBoosterPopup(Clone)", "Oven"},
    {BOOSTER_TYPE::BEGIN_FIVE_MOVES, &Configuration::beginFiveMovesCost1, &Configuration::beginFiveMovesCost2,
     &CoreData::beginFiveMoves, &CoreData::SaveBeginFiveMoves, "BeginBooster1Popup", "BeginBooster1Popup(Clone)",
     "5 More Moves"},
    {BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER, &Configuration::beginRainbowCost1, &Configuration::beginRainbowCost2,
     &CoreData::beginRainbow, &CoreData::SaveBeginRainbow, "BeginBooster2Popup", "BeginBooster2Popup(Clone)",
     "Rainbow Piece"},
    {BOOSTER_TYPE::BEGIN_BOMB_BREAKER, &Configuration::beginBombBreakerCost1, &Configuration::beginBombBreakerCost2,
     &CoreData::beginBombBreaker, &CoreData::SaveBeginBombBreaker, "BeginBooster3Popup", "BeginBooster3Popup(Clone)",
     "Bomb Breaker"},
};

const Row* rowOf(BOOSTER_TYPE t) {
  for (const Row& r : kRows)
    if (r.type == t) return &r;
  return nullptr;
}
}  // namespace

bool R_UI_Booster::IsPreLevel(BOOSTER_TYPE t) {
  return t == BOOSTER_TYPE::BEGIN_FIVE_MOVES || t == BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER ||
         t == BOOSTER_TYPE::BEGIN_BOMB_BREAKER;
}

// An unknown type and an unknown package both give 0, so a price of 0 does not prove that
// something is on sale; BuyButtonClick checks the amount as well.
int R_UI_Booster::Price(BOOSTER_TYPE type, int package, const Configuration& c) {
  const Row* r = rowOf(type);
  if (!r) return 0;
  return package == 1 ? c.*(r->cost1) : package == 2 ? c.*(r->cost2) : 0;
}

int R_UI_Booster::Amount(int package, const Configuration& c) {
  return package == 1 ? c.package1Amount : package == 2 ? c.package2Amount : 0;
}

int R_UI_Booster::Owned(BOOSTER_TYPE type) {
  const Row* r = rowOf(type);
  CoreData* d = CoreData::instance.get();
  // Also 0 when there is no player data, which a caller can't tell from owning none.
  return r && d ? d->*(r->owned) : 0;
}

void R_UI_Booster::SetOwned(BOOSTER_TYPE type, int count) {
  const Row* r = rowOf(type);
  CoreData* d = CoreData::instance.get();
  // Without a row or player data nothing is written and the caller is not told.
  if (r && d) (d->*(r->save))(count);
}

const char* R_UI_Booster::PopupInstanceName(BOOSTER_TYPE type) {
  const Row* r = rowOf(type);
  return r ? r->instance : "";
}

std::string R_UI_Booster::ResourcePath(BOOSTER_TYPE type) {
  const Row* r = rowOf(type);
  if (!r) return "";
  // The path takes the resource name without "(Clone)": ROW_BREAKER gives
  // "Prefabs/Play/UI/RowBoosterPopup", while BEGIN_FIVE_MOVES gives
  // "Prefabs/Map/BeginBooster1Popup".
  return std::string(IsPreLevel(type) ? "Prefabs/Map/" : "Prefabs/Play/UI/") + r->popup;
}

const char* R_UI_Booster::Title(BOOSTER_TYPE type) {
  const Row* r = rowOf(type);
  return r ? r->title : "";
}

void R_UI_Booster::start() {
  Configuration* c = Configuration::instance.get();
  // With no configuration or no row for the type, the price labels keep the text the scene gave
  // them.
  if (!c || !rowOf(booster)) return;
  if (cost1) cost1->text = tc::formatCount(Price(booster, 1, *c));
  if (cost2) cost2->text = tc::formatCount(Price(booster, 2, *c));
}

tc::Task R_UI_Booster::releaseClick() {
  // Real time: the guard must not outlast a frozen game clock.
  co_await tc::wait::secondsRealtime(kClickGuardSeconds);
  clicking = false;
}

void R_UI_Booster::BuyButtonClick(int package) {
  if (clicking) return;
  clicking = true;
  // Started before the checks below, so that every early return still gets its guard released
  // after kClickGuardSeconds.
  startCoroutine(releaseClick());

  tc::Engine& e = engine();
  Configuration* c = Configuration::instance.get();
  CoreData* data = CoreData::instance.get();
  if (!c || !data) {
    tc::logError("Booster shop: no configuration or player data");
    return;
  }
  const int price = Price(booster, package, *c);
  // Amount looks at the package alone, so a type without a row has to be turned into 0 here.
  const int amount = rowOf(booster) ? Amount(package, *c) : 0;
  const int coins = data->GetPlayerCoin();
  // An unknown package has price 0 and gets past this test with 0 coins or more; the amount test
  // below stops it.
  if (coins < price) {
    openCoinShop(e);
    return;
  }
  if (amount <= 0) return;  // no such package: nothing to sell, so nothing is taken
  {
    // Paid and owned in one write: never the coins gone without the boosters.
    tc::Change change("booster purchase");
    data->SavePlayerCoin(coins - price);
    SetOwned(booster, amount);
  }
  map_ui::sfx(e, "CoinPayAudio");

  if (IsPreLevel(booster)) {
    // Turns the type into the level popup's slot: five moves is 1, rainbow 2 and bomb 3. This
    // needs the three BEGIN_ values to stay consecutive and in this order in the enum.
    const int slot = static_cast<int>(booster) - static_cast<int>(BOOSTER_TYPE::BEGIN_FIVE_MOVES) + 1;
    if (Popup* p = findOpenPopup(e, R_UI_Level::instanceName))
      if (auto* levelPopup = p->gameObject()->getComponent<R_UI_Level>()) {
        if (tc::Text* n = levelPopup->numberOf(slot)) n->text = tc::formatCount(amount);
        if (tc::GameObject* add = levelPopup->addOf(slot)) add->setActive(false);
        // Selects the booster just as a tap on its slot would. It has to come after the save: the
        // click reads the owned count again, and with 0 it would go for the shop instead of
        // ticking the slot.
        levelPopup->BeginBoosterClick(slot);
      }
    closePopup(e, PopupInstanceName(booster));
    if (auto* map = e.find("MapScene")) map->sendMessage("UpdateCoinAmountLabel");
    return;
  }
  armOnBoard();  // the bar writes the new count into its label
}

// The booster bar comes first, and the board is armed directly just when there is no bar. Arming
// is done before the board resumes, and the board resumes here only if closePopup reports success.
void R_UI_Booster::armOnBoard() {
  tc::Engine& e = engine();
  tc::GameObject* boardGo = e.find("Board");
  itemGrid* board = boardGo ? boardGo->getComponent<itemGrid>() : nullptr;
  if (Booster* bar = Booster::instance.get()) {
    bar->ActiveBooster(booster);
    bar->SetBoost();
  } else if (board) {
    board->ArmBooster(booster);
  }
  if (closePopup(e, PopupInstanceName(booster)) && board) board->ResumeAfterPopup();
}

void R_UI_Booster::CloseButtonClick() {
  tc::Engine& e = engine();
  ButtonClickAudio();
  // The board is told to go on before the popup closes; where no "Board" object exists this step
  // is skipped.
  if (tc::GameObject* go = e.find("Board"))
    if (auto* board = go->getComponent<itemGrid>()) board->ResumeAfterPopup();
  if (auto* p = gameObject()->getComponent<Popup>())
    p->Close();
  else
    e.destroy(gameObject());
}

void R_UI_Booster::ButtonClickAudio() { map_ui::sfx(engine(), "ButtonClickAudio"); }
