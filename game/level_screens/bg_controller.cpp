/*
 * Picks a background by level number and keeps it stretched over the camera's view.
 * buildLevelBackground makes the object and loads the pictures in index order, so the result of
 * PictureForLevel indexes levels_Bgsprite directly. After start has chosen the picture, lateUpdate
 * resizes and recentres it, following any change of the camera's zoom or position.
 */
#include "bg_controller.h"

#include <algorithm>
#include <string>

#include "stage_loader.h"

namespace {
// Below every board sprite.
constexpr int kBackgroundOrder = -1000;
}  // namespace

int bgController::PictureForLevel(int L) {
  // Each rule overwrites the one before where its range holds, so a shared end (20, 35, 50,
  // 65, 80, 95, 110) goes to the later picture: 1-19, 20-34, 35-49, 50-64, 65-79, 80-94,
  // 95-109 and 110-120.
  int picture = -1;
  // Zero and negative levels land here too; from 121 up no rule matches and -1 is returned. Level
  // 95 first gets 5, then 6.
  if (L <= 20) picture = 0;
  if (20 <= L && L <= 35) picture = 1;
  if (35 <= L && L <= 50) picture = 2;
  if (50 <= L && L <= 65) picture = 3;
  if (65 <= L && L <= 80) picture = 4;
  if (80 <= L && L < 96) picture = 5;
  if (95 <= L && L <= 110) picture = 6;
  if (110 <= L && L <= 120) picture = 7;
  return picture;
}

std::string bgController::PicturePath(int index) { return "Backgrounds/level_bg_" + std::to_string(index + 1); }

void bgController::start() {
  changeBGSprite();
  // Sizes the picture at once instead of leaving it at its own size until the first late update.
  lateUpdate();
}

void bgController::changeBGSprite() {
  tc::SpriteRenderer* sr = current_Bgsprite.get();
  StageLoader* sl = StageLoader::instance.get();
  if (!sr || !sl) return;
  const int picture = PictureForLevel(sl->Stage);
  // With -1, a short list or a null entry the renderer keeps the sprite it already has.
  if (picture >= 0 && picture < static_cast<int>(levels_Bgsprite.size()) &&
      levels_Bgsprite[static_cast<size_t>(picture)])
    sr->sprite = levels_Bgsprite[static_cast<size_t>(picture)];
}

void bgController::lateUpdate() {
  tc::SpriteRenderer* sr = current_Bgsprite.get();
  tc::Camera* cam = engine().mainCamera();
  if (!sr || !sr->sprite || !cam) return;
  const float h = cam->orthographicSize * 2, w = h * cam->aspect();
  const float sw = sr->sprite->worldWidth(), sh = sr->sprite->worldHeight();
  if (sw <= 0 || sh <= 0) return;
  // The larger ratio covers the view without distorting the picture. A 10 x 20 view and a 5 x 5
  // sprite give max(2, 4) = 4, so 20 x 20, with the extra width cut off at both sides.
  const float scale = std::max(w / sw, h / sh);
  sr->size = tc::Vec2{sw * scale, sh * scale};
  const tc::Vec3 c = cam->transform().position();
  transform().setPosition({c.x, c.y, 0});
}

void buildLevelBackground(tc::Engine& engine) {
  tc::GameObject* go = engine.createObject("Background");
  auto* sr = go->addComponent<tc::SpriteRenderer>();
  sr->sortingOrder = kBackgroundOrder;
  auto* bg = go->addComponent<bgController>();
  bg->current_Bgsprite = sr;
  for (int k = 0; k < bgController::kPictures; ++k)
    bg->levels_Bgsprite.push_back(engine.resources().sprite(bgController::PicturePath(k)));
}
