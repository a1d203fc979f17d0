#pragma once
// A debug drawing aid: outlines its interface rectangle in frameColor while debugging is on,
// so layout mistakes show in the running game.
#include <vector>

#include "tc/object.h"
#include "tc/ui.h"

class OxUIGizmo : public tc::Component {
 public:
  tc::Color frameColor{0, 1, 0.2f, 1};
  tc::Ref<tc::Canvas> canvas;
  float ratio = 1;

  void FindRatio();
  // Four edges of a width x height rectangle centred on `centre`, in this object's local units.
  void DrawRect(tc::Vec2 centre, float width, float height);

  // The pre-draw hook: every frame after layout, before drawing.
  void lateUpdate() override;
  void onDisable() override;

 private:
  tc::Image* edge(int index);
  std::vector<tc::Ref<tc::GameObject>> edges_;
  tc::Color drawColor_{0, 1, 0.2f, 1};
};
