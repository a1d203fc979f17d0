#pragma once
// The interface canvas: images, texts, buttons and scroll areas laid out in reference
// units of a 720 x 1280 screen, scaled to the real screen with width/height match 0.5.
//
// A canvas places itself in front of the main camera each frame, so an interface object's
// transform position is a world position, and a piece on the board can fly to a panel.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tc/object.h"
#include "tc/text_layout.h"
#include "tc/texture.h"

namespace tc {

class Canvas : public Component {
 public:
  static constexpr uint16_t kKind = kCanvas;
  Vec2 referenceResolution{720, 1280};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;
  // In a right-to-left interface (Translations::layoutRightToLeft) the canvas is mirrored: what
  // stands left stands right, labels align the other way; pictures are not flipped.
  bool mirrorForRightToLeft = true;
  bool mirrored() const;

  // Screen pixels per reference unit for a screen of this size.
  static float scaleFactorFor(Vec2 screen, Vec2 reference, float match);
  float scaleFactor() const;
  // Size of the canvas in reference units (the whole screen).
  Vec2 size() const;
  // Puts the canvas in front of the main camera and its anchored elements in place; the engine
  // calls it before input and drawing.
  void layout();
  // Only the canvas itself: in front of the camera, sized to the screen.
  void place();

  void awake() override;
  void onDestroy() override;

 private:
  mutable Vec2 cachedFor_[2]{{-1, -1}, {-1, -1}};  // screen and reference size of cachedScale_
  mutable float cachedMatch_ = -1;
  mutable float cachedScale_ = 1;
};

// Size, pivot and (optionally) an anchor of an interface element, in reference units.
class UIRect : public Component {
 public:
  static constexpr uint16_t kKind = kUIRect;
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  // When anchored, the engine keeps the local position at anchor point of the parent's rect
  // plus anchoredPosition (a top bar stays at the top of any screen). Reads and assigns as a
  // bool; the engine keeps a list of the anchored ones so a layout visits nothing else.
  class AnchorSwitch {
   public:
    explicit AnchorSwitch(UIRect* rect) : rect_(rect) {}
    AnchorSwitch(const AnchorSwitch&) = delete;
    AnchorSwitch& operator=(const AnchorSwitch&) = delete;
    AnchorSwitch& operator=(bool on);
    operator bool() const { return on_; }  // NOLINT: reads as the bool it stands for

   private:
    UIRect* rect_;
    bool on_ = false;
  };
  AnchorSwitch anchored{this};
  Vec2 anchor{0.5f, 0.5f};
  Vec2 anchoredPosition{};

  // The rectangle in the object's local space.
  Rect localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  bool containsWorld(Vec2 world) const;
  // Whether a layout of these canvas objects places this rectangle: the first rectangle of its
  // object, and reached from one of them through active objects.
  bool laidOutUnder(std::span<GameObject* const> canvases) const;
  // Local position at the anchor point of the parent's rectangle plus anchoredPosition.
  void applyAnchor();

  void awake() override;
  void onDestroy() override;

 private:
  friend class Engine;
  void listAnchored();
  bool listed_ = false;       // in the engine's list of anchored rectangles
  size_t registryIndex_ = 0;  // where in that list
};

// Multiplies the alpha of everything below it; can make a subtree ignore the pointer.
class CanvasGroup : public Component {
 public:
  static constexpr uint16_t kKind = kCanvasGroup;
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class Graphic : public Component {
 public:
  static constexpr uint16_t kKind = kGraphic;
  Color color = Color::white();
  bool raycastTarget = true;
  void awake() override;
  UIRect& rect();
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  static constexpr uint16_t kKind = kGraphic | kImage;
  std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of `color`
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top
  bool preserveAspect = false;
  // Flipped with a mirrored interface (an arrow that points the way to go); otherwise a picture
  // keeps its drawing.
  bool mirrorWithLayout = false;
  void setNativeSize();
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Where a text lands on screen this frame, in screen pixels (origin top-left).
struct TextPlacement {
  Vec2 boxMin, boxMax;  // the box it must stay in: its rect less the padding
  Vec2 inkMin, inkMax;  // the block its lines (and outline) cover
  TextFit fit;
  // The alignment as shown: left and right swap in an interface laid out right to left.
  TextAnchor alignment = TextAnchor::MiddleCenter;
};

class Text : public Graphic {
 public:
  static constexpr uint16_t kKind = kGraphic | kText;
  std::string text;
  int fontSize = 36;  // the size asked for; shown smaller when the box needs it
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color outlineColor = Color::clear();  // alpha 0: no outline
  // Lines break at spaces to stay in the box; false: one line (a new one only at "\n"), for
  // titles, counts and button labels.
  bool wrap = true;
  // The font shrinks, down to minFontSize, until every line fits inside the box.
  bool shrinkToFit = true;
  int minFontSize = 12;
  // Kept free inside the rect on each side, so a label never touches its pill's rim or an icon.
  Vec2 padding{};
  void awake() override;

  // Lays the text out for the screen as it is now (the drawing and the layout checks use it).
  TextPlacement placement() const;

 private:
  struct FitCache {
    std::string text;
    TextFitRequest request;
    TextFit fit;
    const TextMeasurer* measurer = nullptr;
  };
  mutable FitCache cache_;  // refitted only when the text, its size or its box change
};

class Button : public Component {
 public:
  static constexpr uint16_t kKind = kButton;
  bool interactable = true;
  float pressedScale = 0.92f;
  std::vector<std::function<void()>> onClick;
  std::vector<std::function<void()>> onPressed;
  std::vector<std::function<void()>> onReleased;
  void addListener(std::function<void()> f) { onClick.push_back(std::move(f)); }
  void removeAllListeners() { onClick.clear(); }
  bool isPressed() const { return pressed_; }
  // Simulates a click (used by tests and the driver).
  void click();

 private:
  friend class EventSystem;
  bool pressed_ = false;
  Vec3 restScale_{1, 1, 1};
};

class ScrollRect : public Component {
 public:
  static constexpr uint16_t kKind = kScrollRect;
  GameObject* content = nullptr;  // moves inside this object's rect
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;
  bool clip = true;  // children drawn only inside the viewport
  // 0 = bottom (or left) end, 1 = top (or right) end.
  float verticalNormalizedPosition() const;
  void setVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() const;
  void setHorizontalNormalizedPosition(float v);
  bool dragging() const { return dragging_; }
  Vec2 velocity{};

  void lateUpdate() override;

 private:
  friend class EventSystem;
  void clampContent();
  bool dragging_ = false;
};

// Routes the primary pointer to interface elements: presses, clicks, drags of scroll areas.
class EventSystem {
 public:
  explicit EventSystem(Engine& e) : engine_(e) {}
  // Handles this frame's pointer; the engine calls it right after input.
  void process();
  // True when the pointer went down on an interface element this press.
  bool pointerOverUI() const { return overUI_; }
  // Topmost element under a screen point that takes the pointer, or null.
  GameObject* raycast(Vec2 screen) const;
  float dragThreshold = 12;  // screen pixels

 private:
  Engine& engine_;
  Ref<Button> pressed_;
  Ref<ScrollRect> scroll_;
  Vec2 downPos_{}, lastPos_{};
  bool overUI_ = false;
  bool dragging_ = false;
  mutable std::vector<GameObject*> raycastScratch_;
};

}  // namespace tc
