#include "life_popup.h"

#include <algorithm>

#include "coin_shop.h"
#include "core_data.h"
#include "life.h"
#include "life_state.h"
#include "popup.h"
#include "sound_service.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"

// The map controller "MapScene" is reached by name, as the scene places it, and takes the
// operation's name as a message.
void LifePopup::sendTo(const char* object, const char* message) {
  // With no object of that name the message is dropped, and the purchase still stands.
  if (auto* go = engine().find(object)) go->sendMessage(message);
}

void LifePopup::showFull(int maxLife) {
  if (lifeRemain) lifeRemain->text = tc::trFormat("Life: {0}/{1}", tc::formatCount(maxLife), tc::formatCount(maxLife));
  if (recoveryButton) recoveryButton->gameObject()->setActive(false);
  if (missingPanel) missingPanel->setActive(false);
  if (fullPanel) fullPanel->setActive(true);
}

void LifePopup::refresh() {
  LifeState* l = LifeState::Find(engine());
  if (!l) return;
  if (nextLife && l->life < l->maxLife) nextLife->text = tc::trFormat("Next life in {0}", Life::FormatTimer(*l));
  if (l->life == shownLife_) return;
  shownLife_ = l->life;
  for (size_t k = 0; k < heartRow.size(); ++k)
    if (tc::Image* h = heartRow[k].get()) {
      const auto& sprite = static_cast<int>(k) < l->life ? fullHeartSprite : emptyHeartSprite;
      if (sprite) h->sprite = sprite;
    }
  if (l->life >= l->maxLife) {
    showFull(l->maxLife);
    return;
  }
  if (lifeRemain)
    lifeRemain->text = tc::trFormat("Life: {0}/{1}", tc::formatCount(l->life), tc::formatCount(l->maxLife));
  // A life that came back while the popup was open lowers the price; it never rises.
  const int due = (l->maxLife - l->life) * l->recoveryCostPerLife;
  cost = cost > 0 ? std::min(cost, due) : due;
  if (recoveryCost) recoveryCost->text = tc::formatCount(cost);
  if (fullPanel) fullPanel->setActive(false);
  if (missingPanel) missingPanel->setActive(true);
  if (recoveryButton) recoveryButton->gameObject()->setActive(true);
}

void LifePopup::update() { refresh(); }

void LifePopup::start() {
  LifeState* l = LifeState::Find(engine());
  if (!l) {
    tc::logError("LifePopup: no object holds the lives");
    return;
  }
  cost = 0;
  // No life count equals -1, so the first refresh draws everything, even at zero lives.
  shownLife_ = -1;
  refresh();
}

void LifePopup::RecoveryButtonClick() {
  LifeState* l = LifeState::Find(engine());
  if (!l) return;
  // Lives already full (a second tap, or they recovered while the popup was open): nothing to buy.
  if (l->life >= l->maxLife) {
    showFull(l->maxLife);
    return;
  }
  if (!CoreData::instance) {
    tc::logError("LifePopup: no player data");
    return;
  }
  // Never more than the price shown, nor more than the lives still missing are worth; a tap
  // that comes before the popup has shown a price pays what is due now.
  const int due = (l->maxLife - l->life) * l->recoveryCostPerLife;
  const int price = started() ? std::min(cost, due) : due;
  const int coins = CoreData::instance->GetPlayerCoin();
  if (price > coins) {
    openCoinShop(engine());
    return;
  }
  Life* bar = nullptr;
  if (auto* go = engine().find("LifeBar")) bar = go->getComponent<Life>();
  {
    // The coins and the lives reach the disk together (the lives are otherwise written only when
    // the game is put away): a crash never takes the coins and leaves the lives missing.
    tc::Change change("lives refill");
    CoreData::instance->SavePlayerCoin(coins - price);
    if (bar)
      bar->AddLife(l->maxLife);
    else
      l->life = l->maxLife;
    l->SaveLifeInfo();
  }
  playSound(engine(), "CoinPayAudio");
  sendTo("MapScene", "UpdateCoinAmountLabel");
  showFull(l->maxLife);
}

void LifePopup::ButtonClickAudio() { playSound(engine(), "ButtonClickAudio"); }

// Build adds no Popup component itself; without one the object is simply destroyed.
void LifePopup::Close() {
  if (auto* p = gameObject()->getComponent<Popup>())
    p->Close();
  else
    engine().destroy(gameObject());
}

namespace {
tc::Text* addText(tc::GameObject& parent, const char* name, tc::Vec3 at, tc::Vec2 size, int fontSize) {
  auto* go = parent.engine().createObject(name, &parent);
  go->transform().setLocalPosition(at);
  go->addComponent<tc::UIRect>()->size = size;
  auto* t = go->addComponent<tc::Text>();
  t->fontSize = fontSize;
  return t;
}

tc::Button* addButton(tc::GameObject& parent, const char* name, tc::Vec3 at, tc::Vec2 size, tc::Color color,
                      const char* label) {
  auto* go = parent.engine().createObject(name, &parent);
  go->transform().setLocalPosition(at);
  go->addComponent<tc::UIRect>()->size = size;
  go->addComponent<tc::Image>()->color = color;
  auto* b = go->addComponent<tc::Button>();
  addText(*go, "Label", {0, 0, 0}, size, 34)->text = tc::tr(label);
  return b;
}
}  // namespace

void LifePopup::Build(tc::GameObject& root) {
  root.addComponent<tc::UIRect>()->size = {560, 520};
  root.addComponent<tc::Image>()->color = tc::Color::rgba8(255, 236, 200);
  auto* popup = root.addComponent<LifePopup>();
  auto* title = addText(root, "Title", {0, 200, 0}, {500, 70}, 48);
  title->text = tc::tr("Lives");
  title->bold = true;
  title->color = tc::Color::rgba8(120, 60, 20);
  popup->lifeRemain = addText(root, "LifeRemain", {0, 90, 0}, {500, 60}, 40);
  popup->lifeRemain->color = tc::Color::rgba8(120, 60, 20);

  auto* refill = addButton(root, "RecoveryButton", {0, -60, 0}, {320, 110}, tc::Color::rgba8(80, 180, 70), "Refill");
  popup->recoveryButton = refill;
  popup->recoveryCost = addText(*refill->gameObject(), "RecoveryCost", {0, -80, 0}, {300, 50}, 32);
  popup->recoveryCost->color = tc::Color::rgba8(120, 60, 20);
  refill->addListener([popup] {
    popup->ButtonClickAudio();
    popup->RecoveryButtonClick();
  });

  auto* close = addButton(root, "CloseButton", {240, 220, 0}, {70, 70}, tc::Color::rgba8(220, 60, 60), "X");
  close->addListener([popup] {
    popup->ButtonClickAudio();
    popup->Close();
  });
}

void LifePopup::RegisterPrefab(tc::Resources& resources) { resources.registerPrefab(resourcePath, &LifePopup::Build); }
