#pragma once
// The main menu on the menu-and-map scene: the game opens on it once a run, and Play goes to
// the map through the colour fade. Later visits of the scene in the same run ("canvas" = 1)
// open straight on the map.
#include "popup.h"
#include "tc/object.h"

class MenuController : public tc::Component {
 public:
  tc::Ref<tc::GameObject> menucanvas;
  tc::Ref<tc::GameObject> mapCanvas;
  tc::Ref<tc::GameObject> AdditionalCanvas;
  tc::Ref<PopupOpener> quitPopup;  // "Quit?" over the menu

  void start() override;
  // The back key on the menu asks before the game ends, as it does on the bare map.
  void update() override;
  // Hides the menu and shows the map at once.
  void playButton();
};

class MenuScene : public tc::Component {
 public:
  // Starts the scene change configured on this object (its SceneTransition).
  void PlayButtonClick();
};

// The menu panel over the map scene; wires a MenuController to the map's canvas and to
// `additional`, another canvas that shows with the map (may be null).
void buildMainMenu(tc::Engine& engine, tc::GameObject* additional = nullptr);
// Scripted runs start on the map, as scripts written for the game before the menu expect.
void openOnMapThisRun(tc::Engine& engine);
