#pragma once
// Pictures of the level map that the generated interface art does not have, drawn by code: the
// level discs in their three looks, the road dots, the marks of the booster slots, the
// current-level pointer and the strip's background pictures. The build draws them once into PNG
// files ("Map/level_opened", ...), so a start only reads them; a hand-made PNG at the same
// resource path replaces any of them, and a build without them draws them at start.
#include <memory>
#include <string>
#include <utility>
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
inline constexpr size_t kBackgroundCount = 3;  // strip pictures, "Map/background_1" ...

// Starts drawing the pictures on a worker thread; only worth it where the PNG files are missing.
void startDrawingMapArt();
// The art for this engine: the PNG files under "Map/..." first; drawn pictures for any missing.
MapArt mapArt(tc::Engine& engine);
// Every drawn picture under its resource path, for the art generator.
std::vector<std::pair<std::string, std::shared_ptr<tc::Sprite>>> drawnMapPictures();
