#include "save_notice.h"

#include <algorithm>

#include "tc/engine.h"
#include "tc/files.h"
#include "tc/translations.h"
#include "tc/ui.h"
#include "ui_build.h"

SaveNotice& SaveNotice::ensure(tc::Engine& engine) {
  for (SaveNotice* n : engine.findObjectsOfType<SaveNotice>())
    if (!n->gameObject()->isDestroying()) return *n;
  tc::GameObject* go = engine.createObject(kObjectName);
  auto* canvas = go->addComponent<tc::Canvas>();
  canvas->referenceResolution = ui_build::kReferenceSize;
  canvas->sortingOrder = kCanvasSortingOrder;
  engine.dontDestroyOnLoad(go);
  return *go->addComponent<SaveNotice>();
}

void SaveNotice::tell(tc::Engine& engine, const std::string& text) {
  SaveNotice& notice = ensure(engine);
  if (notice.readOnly_) return;  // that news stays on screen: nothing here is kept anyway
  notice.show(true, text);
}

void SaveNotice::awake() {
  // Failures before the notice existed were the previous screens' to tell.
  const tc::WriteRecord now = tc::writeRecord();
  failuresSeen_ = now.failures;
  successesSeen_ = now.successes;

  tc::Image* panel = ui_build::sliced(*gameObject(), "Banner", "UI/panel", {0, 430}, {640, 132}, 40);
  panel->color = tc::Color::rgba8(255, 236, 214);
  panel->raycastTarget = false;  // a notice, not a wall: taps go through to the screen
  tc::Image* mark = ui_build::picture(*panel->gameObject(), "Mark", "UI/button_red", {-262, 0}, {72, 72});
  mark->raycastTarget = false;
  tc::Text* bang = ui_build::label(*mark->gameObject(), "Text", "!", {0, 3}, {72, 72}, 46, ui_build::kLight, true);
  bang->outlineColor = ui_build::kOutline;
  bang->raycastTarget = false;
  tc::Text* text =
      ui_build::label(*panel->gameObject(), "Text", tc::tr(kText), {40, 0}, {500, 116}, 30, ui_build::kInk, true);
  text->raycastTarget = false;
  text_ = text;
  banner_ = panel->gameObject();
  banner_->addComponent<tc::CanvasGroup>()->blocksRaycasts = false;
  show(false);
}

bool SaveNotice::showing() const { return shownFor_ >= 0; }

void SaveNotice::show(bool on, const std::string& text) {
  shownFor_ = on ? 0 : -1;
  if (on && text_) text_->text = text;
  if (tc::GameObject* b = banner_.get()) {
    b->setActive(on);
    if (auto* group = b->getComponent<tc::CanvasGroup>()) group->alpha = 1;
  }
}

void SaveNotice::update() {
  if (!tc::writesRefused().empty()) {
    // Another copy of the game holds the folder: said for as long as this one runs.
    if (!readOnly_) {
      readOnly_ = true;
      show(true, tc::tr(kReadOnlyText));
    }
    shownFor_ = 0;
    return;
  }
  const tc::WriteRecord now = tc::writeRecord();
  if (now.successes != successesSeen_) {
    successesSeen_ = now.successes;
    toldThisRun_ = false;  // the disk took a save again: a later failure is news
  }
  if (now.failures != failuresSeen_) {
    failuresSeen_ = now.failures;
    if (!toldThisRun_) {
      toldThisRun_ = true;
      show(true, tc::tr(kText));
    }
  }
  if (!showing()) return;
  // Real time: the notice also goes away while the game is paused.
  shownFor_ += engine().time().unscaledDeltaTime;
  if (shownFor_ >= kShownSeconds) {
    show(false);
    return;
  }
  if (tc::GameObject* b = banner_.get())
    if (auto* group = b->getComponent<tc::CanvasGroup>())
      group->alpha = std::min((kShownSeconds - shownFor_) / kFadeSeconds, 1.f);
}
