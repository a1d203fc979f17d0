#pragma once
// Screens laid out for the shape of the screen: a portrait phone (9:16), or a landscape one (a
// window 16:9 or wider, where the canvas keeps the portrait height and gains width). An element
// with a ShapeAnchors moves between its portrait place and its landscape place as the screen
// turns.
#include "tc/object.h"
#include "tc/types.h"

namespace tc {
class Engine;
}

namespace shape_layout {
// The screen is wider than tall: the game lays itself out across it.
bool landscape(const tc::Engine& engine);
// The canvas in reference units: 720 wide on a portrait screen (and 1280 tall at 9:16); a
// landscape one is 1280 tall and as wide as its shape makes it.
float canvasWidth(const tc::Engine& engine);
float canvasHeight(const tc::Engine& engine);
// An interface element's rectangle on the screen, in pixels (origin top-left).
tc::Rect screenRect(tc::Engine& engine, tc::GameObject& go);
}  // namespace shape_layout

class ShapeAnchors : public tc::Component {
 public:
  // Where the element's UIRect is anchored on each shape (see UIRect::anchor, anchoredPosition).
  tc::Vec2 portraitAnchor{0.5f, 0.5f}, portraitPosition{};
  tc::Vec2 landscapeAnchor{0.5f, 0.5f}, landscapePosition{};

  // Before the frame is drawn, so a turned screen draws each element in its new place.
  void lateUpdate() override { apply(); }
  void apply();

  // Anchors `go` (which must be anchored already) this way: its current place is the portrait one.
  static ShapeAnchors* add(tc::GameObject& go, tc::Vec2 landscapeAnchor, tc::Vec2 landscapePosition);
};

// Keeps a backdrop covering the whole screen on any shape: its own size, grown (with its
// proportions) until it reaches past every edge of the canvas.
class CoverCanvas : public tc::Component {
 public:
  tc::Vec2 baseSize{720, 1280};
  void start() override { lateUpdate(); }
  void lateUpdate() override;
  static CoverCanvas* add(tc::GameObject& go);
};
