/*
 * Builds the main menu over the map scene and decides, each time that scene starts, whether the
 * player sees the menu or the map. Two pieces of state settle it: a marker object that outlives
 * scene loads, and the "canvas" setting, where 1 means the map. Play stores 1 and fades into the
 * map scene, whose MenuController then finds the marker, keeps the 1 and hides the menu. The daily
 * and spin entries skip the fade: they swap the canvases in place and click the map's own button.
 */
#include "menu.h"

#include <string>

#include "core_kit/scene_transition.h"
#include "map_scene.h"
#include "map_scene_builder.h"
#include "map_ui.h"
#include "n_review.h"
#include "settings_keys.h"
#include "shape_layout.h"
#include "shell_effects.h"
#include "sound_settings.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"
#include "tc/ui.h"

namespace {

// Kept across scene loads: its presence means this run has already been past the menu once.
constexpr const char* kRunMarker = "MenuRun";
constexpr float kFadeSeconds = 1.0f;

// Does nothing when the marker exists, so repeated calls leave a single one.
void markRun(tc::Engine& e) {
  if (e.find(kRunMarker)) return;
  tc::GameObject* marker = e.createObject(kRunMarker);
  e.dontDestroyOnLoad(marker);
}

// Takes null, so a canvas that was not found or not given is skipped.
void setActive(tc::GameObject* go, bool on) {
  if (go) go->setActive(on);
}

// Whole phrases, so a translation may word each its own way.
std::string switchLabel(const char* what, bool on) {
  // Compares the text, as == on two char pointers would compare addresses. Anything but "Music"
  // gets the sound wording.
  if (std::string_view(what) == "Music") return tc::tr(on ? "Music: On" : "Music: Off");
  return tc::tr(on ? "Sound: On" : "Sound: Off");
}

}  // namespace

// Must run before MenuController::start: with the marker already there, start leaves the 1 in
// place instead of resetting it to 0.
void openOnMapThisRun(tc::Engine& e) {
  markRun(e);
  e.settings().setInt(SettingsKeys::canvas, 1);
}

// With "canvas" left at 1 by the last run, the first start finds no marker, writes 0 and shows the
// menu. After Play stores 1, the next start finds the marker, reads 1 and shows the map.
void MenuController::start() {
  tc::Engine& e = engine();
  // A new run opens on the menu, whatever the last run left in "canvas".
  if (!e.find(kRunMarker)) {
    markRun(e);
    e.settings().setInt(SettingsKeys::canvas, 0);
  }
  const int canvas = e.settings().getInt(SettingsKeys::canvas, 0);
  tc::logDebug("canvas " + std::to_string(canvas));
  if (canvas == 1) {
    playButton();
    return;
  }
  setActive(menucanvas.get(), true);
  setActive(mapCanvas.get(), false);
  setActive(AdditionalCanvas.get(), false);
}

void MenuController::update() {
  tc::Engine& e = engine();
  if (!e.input().backPressed || !menucanvas || !menucanvas->activeSelf() || !quitPopup) return;
  // With the popup already up, the back key presses its "StayButton", running whatever that button
  // does. The return keeps a second popup from opening on top.
  if (Popup* open = findOpenPopup(e, quitPopup->instanceName())) {
    if (tc::GameObject* stay = open->gameObject()->transform().find("StayButton"))
      if (auto* b = stay->getComponent<tc::Button>()) b->click();
    return;
  }
  quitPopup->OpenPopup();
}

void MenuController::playButton() {
  setActive(menucanvas.get(), false);
  setActive(mapCanvas.get(), true);
  setActive(AdditionalCanvas.get(), true);
}

// The setting is written before the transition begins, because the start of the newly loaded scene
// reads it to choose the map.
void MenuScene::PlayButtonClick() {
  engine().settings().setInt(SettingsKeys::canvas, 1);
  engine().settings().save();
  if (auto* t = gameObject()->getComponent<SceneTransition>()) t->PerformTransition();
}

void buildMainMenu(tc::Engine& e, tc::GameObject* additional) {
  tc::GameObject* mapCanvas = e.find("Canvas");
  tc::GameObject* root = e.createObject("MenuCanvas");
  root->addComponent<tc::Canvas>()->sortingOrder = 10;

  tc::GameObject* menu = map_ui::anchoredElement(*root, "Menu", {0.5f, 0.5f}, {0, 0}, {720, 1280});
  // The backdrop fills any screen shape; the art is drawn with room to spare at the edges.
  tc::Image* back = map_ui::image(*menu, "Backdrop", {0, 0, 0}, {1000, 1780}, map_ui::uiSprite(e, "UI/Menu/backdrop"),
                                  tc::Color::rgba8(120, 90, 200));
  // Lets the picture stretch to its box instead of keeping its own proportions.
  back->preserveAspect = false;
  CoverCanvas::add(*back->gameObject());  // a landscape window too
  map_ui::image(*menu, "Title", {0, 330, 0}, {620, 380}, map_ui::uiSprite(e, "UI/Menu/title"),
                tc::Color::rgba8(255, 200, 60));

  auto* controller = menu->addComponent<MenuController>();
  controller->menucanvas = root;
  controller->mapCanvas = mapCanvas;
  controller->AdditionalCanvas = additional;
  PopupOpener* quit = addPopupOpener(*root, MapScene::kQuitPopupPath);
  quit->m_canvas = root;
  controller->quitPopup = quit;

  // Play fades to the map scene, which then opens on the map.
  auto* scene = menu->addComponent<MenuScene>();
  auto* fade = menu->addComponent<SceneTransition>();
  fade->scene = kMapSceneName;
  fade->duration = kFadeSeconds;
  fade->color = tc::Color::rgba8(255, 196, 80);
  tc::Button* play =
      map_ui::pillButton(*menu, "MenuPlayButton", {0, -60, 0}, {380, 130}, "UI/button_green", tc::tr("Play"), 64);
  play->addListener([scene, &e] {
    map_ui::sfx(e, "ButtonClickAudio");
    scene->PlayButtonClick();
  });
  addHeartTween(*play->gameObject(), 1.06f);

  // The daily reward and the lucky spin live on the map: go there and open them.
  const auto entry = [&](const char* name, const char* art, const char* text, float x, const char* mapButton) {
    tc::GameObject* holder = map_ui::element(*menu, name, {x, -245, 0}, {150, 170});
    tc::Button* b = map_ui::iconButton(*holder, "Button", {0, 14, 0}, {128, 128}, map_ui::uiSprite(e, art),
                                       tc::Color::rgba8(255, 170, 60));
    map_ui::titleText(*holder, "Label", {0, -68, 0}, {150, 44}, 30, tc::tr(text));
    // The listener runs long after this call, so it keeps its own copy of the name.
    const std::string target = mapButton;
    b->addListener([controller, &e, target] {
      map_ui::sfx(e, "ButtonClickAudio");
      e.settings().setInt(SettingsKeys::canvas, 1);
      // The map's canvas is made active before its button is looked up and clicked.
      controller->playButton();
      if (tc::GameObject* go = e.find(target))
        if (auto* mb = go->getComponent<tc::Button>()) mb->click();
    });
    return holder;
  };
  entry("MenuDaily", "Daily/button", "Daily", -170, "Canvas/DailyButton");
  entry("MenuWheel", "LuckySpin/button", "Spin", 170, "Canvas/WheelButton");

  // The game's music and sound switches, the same ones the pause popup shows.
  using Read = bool (*)(const tc::Settings&);
  using Write = void (*)(tc::Engine&, bool);
  // The state is read again at each press rather than remembered, so a switch changed elsewhere
  // still flips correctly: if read gives true, false is written and the label becomes "Music:
  // Off".
  const auto toggle = [&](const char* name, const char* what, Read read, Write write, float x) {
    tc::Button* b = map_ui::pillButton(*menu, name, {x, -390, 0}, {280, 84}, "UI/button_blue",
                                       switchLabel(what, read(e.settings())), 36);
    tc::GameObject* go = b->gameObject();
    const std::string label = what;
    b->addListener([&e, go, label, read, write] {
      const bool on = !read(e.settings());
      write(e, on);
      if (tc::GameObject* t = go->transform().find("Label"))
        if (auto* text = t->getComponent<tc::Text>()) text->text = switchLabel(label.c_str(), on);
      // Comes after the write, so the click is requested under the new setting.
      map_ui::sfx(e, "ButtonClickAudio");
    });
  };
  toggle("MusicButton", "Music", sound_settings::musicOn, sound_settings::setMusicOn, -150);
  toggle("SoundButton", "Sound", sound_settings::soundOn, sound_settings::setSoundOn, 150);

  // The store links: rate the game, see the maker's other games.
  auto* store = menu->addComponent<NRateUs>();
  // Takes the NRateUs method as a member pointer, so both links share one listener body.
  const auto link = [&](const char* name, const char* text, float x, void (NRateUs::*open)()) {
    tc::Button* b = map_ui::pillButton(*menu, name, {x, -485, 0}, {280, 76}, "UI/button_blue", tc::tr(text), 32);
    b->addListener([&e, store, open] {
      map_ui::sfx(e, "ButtonClickAudio");
      (store->*open)();
    });
  };
  link("RateButton", "Rate us", -150, &NRateUs::RateUs);
  link("MoreGamesButton", "More games", 150, &NRateUs::MoreApp);
}
