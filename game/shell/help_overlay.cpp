#include "help_overlay.h"

#include <algorithm>

#include "configuration.h"
#include "core_data.h"
#include "help_popup.h"
#include "item_grid.h"
#include "n_freeboost.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tutorial_pages.h"

namespace shell {

namespace {
bool offerShowing() {
  NFreeboost* offer = NFreeboost::Instance.get();
  return offer && offer->isShowFreeBoost;
}
}  // namespace

bool tutorialPagesOn() {
  Configuration* cfg = Configuration::instance.get();
  return !cfg || cfg->tutorialPages;
}

int R_Help::Level() { return StageLoader::instance ? StageLoader::instance->Stage : 0; }

bool R_Help::Passed(int level) {
  CoreData* data = CoreData::instance.get();
  return data && level < data->GetOpendedLevel();
}

int R_Help::MovesLeft() const {
  tc::GameObject* board = const_cast<R_Help*>(this)->engine().find("Board");
  auto* grid = board ? board->getComponent<itemGrid>() : nullptr;
  return grid ? grid->moveLeft : -1;
}

void R_Help::awake() {
  if (instance && instance.get() != this) {
    engine().destroy(gameObject());
    return;
  }
  instance = this;
}

void R_Help::start() {
  if (onMap) return;
  if (tutorial::isBoardLevel(Level()) && tutorialPagesOn())
    SetHelp(true);
  else
    SelfDisactive();
}

void R_Help::onMessage(std::string_view message) {
  if (message == "ShowOnMap") ShowOnMap();
}

namespace {
bool takesPresses(const Popup& p) {
  const tc::GameObject* go = p.gameObject();
  return go->activeInHierarchy() && !go->isDestroying() && !p.closing() &&
         !go->getComponentsInChildren<tc::Button>().empty();
}
}  // namespace

tc::GameObject* R_Help::OpenPage(int level, int step, bool begin, tc::GameObject* parent) {
  tc::GameObject* page = engine().instantiate(tutorial::resourcePath(level, step, begin), parent);
  if (!page) return nullptr;
  page->name = tutorial::pageName(level, step, begin);
  page->transform().setLocalScale(tc::Vec3::one());
  this->step = step;
  current = page;
  movesAtPage = MovesLeft();
  popupsUnder.clear();
  waitingUnderPopup = false;
  for (Popup* p : Popup::all())
    if (&p->engine() == &engine() && !p->isDestroyed() && takesPresses(*p)) popupsUnder.emplace_back(p->gameObject());
  return page;
}

bool R_Help::PopupOverPage() const {
  for (Popup* p : Popup::all()) {
    if (&p->engine() != &const_cast<R_Help*>(this)->engine() || p->isDestroyed() || !takesPresses(*p)) continue;
    const bool under = std::any_of(popupsUnder.begin(), popupsUnder.end(),
                                   [p](const tc::Ref<tc::GameObject>& u) { return u.get() == p->gameObject(); });
    if (!under) return true;
  }
  return false;
}

bool R_Help::AimsNoArmedBooster() const {
  const HelpPage* page = tutorial::find(Level(), step);
  if (!page || page->aim != HelpAim::PLAIN) return false;
  tc::GameObject* board = const_cast<R_Help*>(this)->engine().find("Board");
  auto* grid = board ? board->getComponent<itemGrid>() : nullptr;
  return grid && grid->booster == BOOSTER_TYPE::NONE;
}

void R_Help::update() {
  tc::GameObject* page = current.get();
  if (!page || page->isDestroying()) return;
  if (!waitingUnderPopup) {
    if (!page->activeSelf() || !PopupOverPage()) return;
    // The popup takes the screen; a press held on the page's mask goes with the page.
    waitingUnderPopup = true;
    page->setActive(false);
    if (Configuration* cfg = Configuration::instance.get()) cfg->touchIsSwallowed = false;
    return;
  }
  if (PopupOverPage()) return;
  waitingUnderPopup = false;
  if (AimsNoArmedBooster()) {
    // Nothing to aim: the page comes again with the next press on the booster.
    engine().destroy(page);
    current = nullptr;
    step = 1;
    return;
  }
  page->setActive(true);
  if (auto* popup = page->getComponent<R_HelpPopup>()) popup->Relayout();
}

bool R_Help::TakeBack(tc::Engine& e) {
  if (&e != &engine() || !gameObject()->activeInHierarchy()) return false;
  tc::GameObject* page = current.get();
  if (!page || !page->activeInHierarchy() || page->isDestroying()) return false;
  if (tc::GameObject* next = page->transform().find("Card/next"))
    if (auto* b = next->getComponent<tc::Button>(); b && b->isActiveAndEnabled()) {
      b->click();
      return true;
    }
  page->setActive(false);
  return true;
}

tc::Task R_Help::ShowAfterOffer() {
  co_await tc::wait::until([] { return !offerShowing(); });
  waitingForOffer = false;
  Show();
}

void R_Help::Show() {
  if (offerShowing()) {
    if (!waitingForOffer) {
      waitingForOffer = true;
      startCoroutine(ShowAfterOffer());
    }
    return;
  }
  const int level = Level();
  if (Passed(level)) {
    SelfDisactive();
    return;
  }
  // The board also ends refill passes of its own while it waits; a page follows a tap's pass.
  if (step > 0 && MovesLeft() == movesAtPage) return;
  const std::optional<int> next = tutorial::nextShowStep(level, step);
  if (!next) return;  // this step waits for a button, or the level has shown its last page
  // A new page replaces the one on show rather than stacking over it.
  if (tc::GameObject* old = current.get()) old->setActive(false);
  OpenPage(level, *next, false, gameObject());
}

void R_Help::ShowOnMap() {
  const int level = Level();
  if (!tutorialPagesOn() || Passed(level) || !tutorial::isMapLevel(level) || step != 0) return;
  OpenPage(level, 1, true, gameObject());
}

void R_Help::Hide() {
  const int level = Level();
  if (tutorial::hideClosesPage(level))
    if (tc::GameObject* page = current.get()) page->setActive(false);
  if (tutorial::hideEndsTutorial(level, step)) {
    step = 0;
    SelfDisactive();
  }
}

void R_Help::BoosterPressed(int level) {
  Hide();
  // The page on how to aim the booster follows the one that asked for its button.
  if (step == 1) {
    OpenPage(level, 2, false, gameObject());
    step = 2;
  }
}

void R_Help::SelfDisactive() {
  // The hint search the tutorial stood in for; a board still laying itself out starts its own.
  if (tc::GameObject* board = engine().find("Board"))
    if (auto* grid = board->getComponent<itemGrid>(); grid && grid->state == GAME_STATE::WAITING_USER_SWAP)
      grid->Hint();
  SetHelp(false);
  if (Configuration* cfg = Configuration::instance.get()) cfg->touchIsSwallowed = false;
  gameObject()->setActive(false);
}

}  // namespace shell
