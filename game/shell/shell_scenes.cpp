#include "shell_scenes.h"

#include "configuration.h"
#include "help_overlay.h"
#include "help_popup.h"
#include "map_scene_builder.h"
#include "menu.h"
#include "n_review.h"
#include "shell_effects.h"
#include "tc/ui.h"

namespace {

constexpr const char* kScriptedMarker = "ScriptedRun";
// Above the scene's own canvas and its popups, below the colour fade.
constexpr int kHelpSortingOrder = 20;
constexpr int kReviewSortingOrder = 15;

// The animations a player expects on the map's buttons: the lives heart beats, the plus signs
// turn, and the daily reward's button shakes while a reward waits.
void animateMapButtons(tc::Engine& e) {
  if (tc::GameObject* heart = e.find("Canvas/TopBar/LifeBar/Heart")) heart->addComponent<HeartTween>()->scale = 1.12f;
  if (tc::GameObject* plus = e.find("Canvas/TopBar/Coins/Plus")) plus->addComponent<AddButtonRotation>();
  // The badges show only while a reward or a free spin waits; they start shaking when they show.
  for (const char* badge : {"Canvas/DailyButton/Badge", "Canvas/WheelButton/Badge"})
    if (tc::GameObject* go = e.find(badge)) go->addComponent<ShaketweenEffect>();
}

}  // namespace

shell::R_Help* buildHelpOverlay(tc::Engine& e, bool onMap) {
  tc::GameObject* help = e.createObject("Help");
  help->addComponent<tc::Canvas>()->sortingOrder = kHelpSortingOrder;
  auto* overlay = help->addComponent<shell::R_Help>();
  overlay->onMap = onMap;
  return overlay;
}

void animateBoosterBar(tc::Engine& e) {
  if (tc::GameObject* bar = e.find("Canvas/BoosterBar"))
    for (tc::GameObject* slot : bar->transform().children())
      if (tc::GameObject* plus = slot->transform().find("Plus")) plus->addComponent<AddButtonRotation>();
}

void markScriptedRun(tc::Engine& e) {
  if (!e.find(kScriptedMarker)) e.dontDestroyOnLoad(e.createObject(kScriptedMarker));
  openOnMapThisRun(e);
  if (Configuration* cfg = Configuration::instance.get()) cfg->tutorialPages = false;
}

bool isScriptedRun(tc::Engine& e) { return e.find(kScriptedMarker) != nullptr; }

void buildShellMapScene(tc::Engine& e) {
  buildMapScene(e);
  animateMapButtons(e);
  // The prompt has a canvas of its own above the map's, shown and hidden with the map.
  tc::GameObject* reviewCanvas = nullptr;
  if (!isScriptedRun(e)) {
    reviewCanvas = e.createObject("ReviewCanvas");
    reviewCanvas->addComponent<tc::Canvas>()->sortingOrder = kReviewSortingOrder;
    buildReviewPrompt(e, *reviewCanvas, /*testMode=*/false);
  }
  buildHelpOverlay(e, true);
  buildMainMenu(e, reviewCanvas);
  // Back on the map, what the last level loaded and nothing shows any more is let go.
  e.createObject("Memory")->addComponent<NMemory>();
}

void registerShellPrefabs(tc::Engine& e) { registerHelpPrefabs(e); }
