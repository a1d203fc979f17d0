#pragma once
// Small components that fit the scene to the screen and keep buttons lively: the camera's size
// by the screen's shape, a sprite stretched over the screen, a scroll area that follows another
// rectangle's height, the release of unused resources, and three looping button animations.
#include "tc/engine.h"
#include "tc/object.h"
#include "tc/ui.h"

// Orthographic size 10 on screens taller than 1.9 : 1, else 8.
class NCameraScreen : public tc::Component {
 public:
  tc::Ref<tc::GameObject> Camera;  // the camera to fit; empty: this object's own
  static float SizeFor(int screenW, int screenH);
  void awake() override;
};

// Stretches its own sprite to 1.25 times the camera's view, both ways.
class R_ScaleToScreenSize : public tc::Component {
 public:
  static tc::Vec3 ScaleFor(float orthographicSize, int screenW, int screenH, tc::Vec2 spriteWorldSize, float z);
  void start() override;
};

// 0.1 s after the scene starts, takes the height of `rec` plus 150, keeping its width.
class NSetContentScrollBar : public tc::Component {
 public:
  tc::Ref<tc::UIRect> rec;
  void start() override;
};

// Every frame, asks the engine to let go of the pictures and sounds nothing uses any more.
class NMemory : public tc::Component {
 public:
  void update() override { engine().resources().unloadUnused(); }
};

class AddButtonRotation : public tc::Component {
 public:
  void start() override;
};

class HeartTween : public tc::Component {
 public:
  float scale = 1.2f;
  void start() override;
};

class ShaketweenEffect : public tc::Component {
 public:
  void start() override;
};

// Does nothing: the settings buttons stay still.
class SettingButtonsTween : public tc::Component {};

void addHeartTween(tc::GameObject& go, float scale = 1.2f);
