#pragma once
// Pictures of the level map that the generated interface art does not have, drawn by code once
// per process: the level discs in their three looks, the road dots, the marks of the booster
// slots, the current-level pointer and the strip's background pictures. A PNG at the same
// resource path ("Map/level_opened", ...) replaces any of them with no code change.
#include <memory>
#include <vector>

#include "tc/texture.h"

namespace tc {
class Engine;
}

struct MapArt {
  std::shared_ptr<tc::Sprite> levelOpened, levelCurrent, levelLocked;
  std::shared_ptr<tc::Sprite> roadDot;
  std::shared_ptr<tc::Sprite> tick, plus, lock;
  std::shared_ptr<tc::Sprite> badge;  // the owned-count badge of a booster slot
  // "UI/star_full" and "UI/star_empty" of the interface art, or drawn ones without it.
  std::shared_ptr<tc::Sprite> starFull, starEmpty;
  std::shared_ptr<tc::Sprite> pointer;
  std::shared_ptr<tc::Sprite> avatar;
  std::shared_ptr<tc::Sprite> search;                    // the find-my-level button
  std::vector<std::shared_ptr<tc::Sprite>> backgrounds;  // strip pictures, cycled up the map
  std::shared_ptr<tc::Sprite> ground;                    // below the first picture
  // Above the last picture, one per background: skies[k] follows a picture that ends into the
  // ground colour of backgrounds[k].
  std::vector<std::shared_ptr<tc::Sprite>> skies;
  std::shared_ptr<tc::Sprite> topBar;      // the top bar's backing with its shadow
  std::shared_ptr<tc::Sprite> heartEmpty;  // lives at zero

  // Strip pictures are 720 x kBackgroundHeight interface units.
  static constexpr float kBackgroundHeight = 1500;
};

// Starts drawing the pictures on a worker thread, so it overlaps the window opening; optional,
// the first mapArt() waits for the drawing either way.
void startDrawingMapArt();
// The art for this engine: PNG overrides under "Map/..." first, else the drawn pictures.
MapArt mapArt(tc::Engine& engine);
