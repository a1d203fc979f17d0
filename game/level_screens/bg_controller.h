#pragma once
// The picture behind the board: one of eight scenes, chosen by the level's number.
#include <memory>
#include <vector>

#include "tc/components.h"
#include "tc/engine.h"

class bgController : public tc::Component {
 public:
  static constexpr int kPictures = 8;
  tc::Ref<tc::SpriteRenderer> current_Bgsprite;
  std::vector<std::shared_ptr<tc::Sprite>> levels_Bgsprite;  // at least kPictures

  // Index into levels_Bgsprite for level L, or -1 for a level no rule covers (the picture
  // set on the scene stays).
  static int PictureForLevel(int level);
  static std::string PicturePath(int index);  // "Backgrounds/level_bg_<index + 1>"

  void start() override;
  // Covers the camera's view, whatever the window's shape.
  void lateUpdate() override;
  void changeBGSprite();
};

// Puts the background object, with its eight pictures, into the play scene being built.
void buildLevelBackground(tc::Engine& engine);
