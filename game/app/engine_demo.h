#pragma once
// "EngineDemo": a small scene that exercises the engine until the game's own scenes exist:
// a camera, sprites on a board, looping tweens, a coroutine, and a button that counts clicks.
#include <string>
#include <vector>

#include "tc/engine.h"
#include "tc/ui.h"

namespace tc {

inline constexpr const char* kEngineDemoScene = "EngineDemo";
inline constexpr const char* kDemoCratePrefab = "Prefabs/Demo/Crate";

// The demo's pictures are drawn by code; this starts that on a worker thread so it overlaps
// the window opening. The scene waits for it (and starts it itself if nobody did).
void startDrawingDemoArt();
// Builds the scene's objects (a SceneBuilder).
void buildEngineDemo(Engine& engine);
// The crate the demo lays out, as a prefab (its sprite is set per colour after instantiation).
void registerEngineDemoPrefabs(Engine& engine);

// Counts the clicks of the button on its object and shows them in `label`.
class ClickCounter : public Component {
 public:
  Ref<Text> label;
  int clicks = 0;
  void start() override;
  void count();
};

// Every so often, gives a random crate of the board a little hop.
class CrateHopper : public Component {
 public:
  std::vector<Ref<GameObject>> crates;
  float interval = 1.2f;
  void start() override;

 private:
  Task hop();
};

}  // namespace tc
