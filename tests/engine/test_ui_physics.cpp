/*
 * Sets up an engine with one camera and one canvas, then checks canvas scaling, pointer events,
 * collider queries and the draw list against numbers worked out by hand. Layout and input take
 * effect when a frame runs, so tests call frame after creating UI objects or moving the pointer
 * and only then read the result. Screen y grows downward while world and canvas y grow upward,
 * which explains the flipped signs in the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tc/components.h"
#include "tc/engine.h"

using namespace tc;

namespace {

// The screen is 0.625 of the 720 x 1280 reference in both directions. The view is 12.8 world units
// high, so one unit covers 62.5 pixels. The engine must stay the first member, because the
// constructor creates the camera and canvas through it.
struct Scene {
  Engine e{{.screenW = 450, .screenH = 800}};
  Camera* cam;
  Canvas* canvas;
  Scene() {
    GameObject* c = e.createObject("Main Camera");
    c->tag = "MainCamera";
    cam = c->addComponent<Camera>();
    cam->orthographicSize = 6.4f;
    canvas = e.createObject("Canvas")->addComponent<Canvas>();
  }
  // Press and release get a frame each, so the UI sees the pointer down before it sees it up, and
  // the click has been delivered by the time this returns.
  void tap(Vec2 p) {
    e.input().press(p);
    e.frame(1.0f / 60);
    e.input().release(p);
    e.frame(1.0f / 60);
  }
};

TEST(Canvas, ScaleFactorMatchesWidthAndHeightHalfway) {
  struct Case {
    Vec2 screen;
    float expected;
  };
  // At a match of 0.5 the factor is the geometric mean of the two ratios: 720 x 1560 gives sqrt(1
  // * 1.21875), about 1.104, and the turned 1280 x 720 gives sqrt(1.778 * 0.5625), which is 1.
  const Case cases[] = {
      {{720, 1280}, 1.0f},
      {{360, 640}, 0.5f},
      {{1440, 2560}, 2.0f},
      {{720, 1560}, std::sqrt(1560.0f / 1280.0f)},  // taller phone: between the two ratios
      {{1280, 720}, std::sqrt((1280.0f / 720) * (720.0f / 1280))},
  };
  for (auto& k : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(k.screen, {720, 1280}, 0.5f), k.expected, 1e-4)
        << k.screen.x << "x" << k.screen.y;
}

TEST(Canvas, ReferenceUnitsMapOntoTheScreen) {
  Scene s;
  s.e.frame(0.01f);
  EXPECT_NEAR(s.canvas->scaleFactor(), 450.0f / 720, 1e-4);
  GameObject* top = s.e.createObject("Top", s.canvas->gameObject());
  auto* r = top->addComponent<UIRect>();
  r->anchored = true;
  r->anchor = {0.5f, 1};
  r->anchoredPosition = {0, -50};
  s.e.frame(0.01f);
  // 50 reference units below the top edge: 50 * 450/720 screen pixels.
  Vec2 sp = s.e.worldToScreen(top->transform().position());
  EXPECT_NEAR(sp.x, 225, 0.01);
  EXPECT_NEAR(sp.y, 50 * 450.0f / 720, 0.01);
}

TEST(Ui, ButtonClicksOnceWhenReleasedOverIt) {
  Scene s;
  GameObject* go = s.e.createObject("Play", s.canvas->gameObject());
  go->addComponent<Image>()->rect().size = {200, 100};
  auto* b = go->addComponent<Button>();
  int clicks = 0;
  b->addListener([&] { ++clicks; });
  // The label is a child lying on the tap point, and it must not keep the click from the button.
  GameObject* label = s.e.createObject("Label", go);
  label->addComponent<Text>()->text = "Play";
  s.e.frame(0.01f);
  s.tap({225, 400});
  EXPECT_EQ(clicks, 1);
  // Pressed on the button, released away from it: no click.
  s.e.input().press({225, 400});
  s.e.frame(0.01f);
  EXPECT_TRUE(s.e.events().pointerOverUI());
  EXPECT_TRUE(b->isPressed());
  s.e.input().release({20, 20});
  s.e.frame(0.01f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(go->transform().localScale(), Vec3::one()) << "pressed scale restored";
  // Not interactable, or a tap elsewhere: nothing.
  s.tap({20, 20});
  EXPECT_FALSE(s.e.events().pointerOverUI());
  b->interactable = false;
  s.tap({225, 400});
  EXPECT_EQ(clicks, 1);
}

TEST(Ui, TopmostElementTakesThePointer) {
  Scene s;
  GameObject* under = s.e.createObject("Under", s.canvas->gameObject());
  under->addComponent<Image>()->rect().size = {400, 400};
  int underClicks = 0;
  under->addComponent<Button>()->addListener([&] { ++underClicks; });
  // Created later under the same canvas, this layer lies above the button. It has no button of its
  // own, yet its image alone must stop the pointer.
  GameObject* dim = s.e.createObject("Dim", s.canvas->gameObject());
  dim->addComponent<Image>()->rect().size = {720, 1280};  // a popup's dimming layer
  s.e.frame(0.01f);
  s.tap({225, 400});
  EXPECT_EQ(underClicks, 0);
  dim->setActive(false);
  s.tap({225, 400});
  EXPECT_EQ(underClicks, 1);
}

TEST(Ui, ScrollAreaDragsContentAndCancelsThePress) {
  Scene s;
  GameObject* view = s.e.createObject("Scroll", s.canvas->gameObject());
  view->addComponent<Image>()->rect().size = {720, 1280};
  auto* sr = view->addComponent<ScrollRect>();
  GameObject* content = s.e.createObject("Content", view);
  auto* cr = content->addComponent<UIRect>();
  cr->size = {720, 5000};
  cr->pivot = {0.5f, 0};
  sr->content = content;
  // Without inertia the content rests where the drag left it, so its position can be compared with
  // a worked-out number after the release.
  sr->inertia = false;
  int clicks = 0;
  GameObject* btn = s.e.createObject("Level", content);
  btn->addComponent<Image>()->rect().size = {200, 200};
  btn->addComponent<Button>()->addListener([&] { ++clicks; });
  sr->setVerticalNormalizedPosition(0);
  s.e.frame(0.01f);
  Vec2 btnScreen = s.e.worldToScreen(btn->transform().position());
  s.e.input().press(btnScreen);
  s.e.frame(0.01f);
  float y0 = content->transform().localPosition().y;
  for (int i = 1; i <= 10; ++i) {
    s.e.input().move({btnScreen.x, btnScreen.y + 10.0f * i});  // drag down the screen
    s.e.frame(0.01f);
  }
  s.e.input().release({btnScreen.x, btnScreen.y + 100});
  s.e.frame(0.01f);
  // The drag has taken over the press, so letting go must not click the button it began on.
  EXPECT_EQ(clicks, 0);
  EXPECT_LT(content->transform().localPosition().y, y0 + 1e-3f) << "content stays inside its range";
  // The content is 3720 units taller than the view, so halfway leaves 1860 each way and the 128
  // unit drag below cannot run into an end of the range.
  sr->setVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.5f, 1e-4);
  float mid = content->transform().localPosition().y;
  s.e.input().press({225, 400});
  s.e.frame(0.01f);
  for (int i = 1; i <= 10; ++i) {
    s.e.input().move({225, 400 + 10.0f * i});
    s.e.frame(0.01f);
  }
  s.e.input().release({225, 500});
  s.e.frame(0.01f);
  // The drag takes over at the first step past the 12 px threshold (20 px); the remaining
  // 80 screen pixels down move the content 80 * 720/450 reference units down.
  EXPECT_NEAR(content->transform().localPosition().y - mid, -80 * 720.0f / 450, 0.01f);
}

TEST(Physics, PointQueryFindsTheColliderUnderAWorldPoint) {
  Scene s;
  GameObject* a = s.e.createObject("a");
  a->transform().setLocalPosition({1, 1, 0});
  auto* box = a->addComponent<BoxCollider2D>();
  box->size = {0.96f, 0.96f};
  GameObject* b = s.e.createObject("b");
  b->transform().setLocalPosition({-2, 0, 0});
  b->transform().setLocalScale({2, 2, 1});
  auto* circle = b->addComponent<CircleCollider2D>();
  circle->radius = 0.5f;
  struct Case {
    Vec2 p;
    Collider2D* want;
  };
  // The box reaches 0.48 from its centre, so 1.47 is inside and 1.5 outside. The circle's radius
  // of 0.5 is doubled by its object's scale, so it spans x from -3 to -1: -2.95 hits and -3.1
  // misses.
  const Case cases[] = {
      {{1, 1}, box},         {{1.47f, 1.47f}, box}, {{1.5f, 1}, nullptr}, {{-2, 0}, circle},
      {{-2.95f, 0}, circle}, {{-3.1f, 0}, nullptr}, {{0, 0}, nullptr},
  };
  for (auto& k : cases) EXPECT_EQ(s.e.overlapPoint(k.p), k.want) << k.p.x << "," << k.p.y;
  a->setActive(false);
  EXPECT_EQ(s.e.overlapPoint({1, 1}), nullptr);
  // Screen to world through the camera: centre of an 450 x 800 screen is the origin.
  Vec3 w = s.cam->screenToWorld({225, 400});
  EXPECT_NEAR(w.x, 0, 1e-5);
  EXPECT_NEAR(w.y, 0, 1e-5);
  // Pixel (0, 0) is the top left corner: 6.4 units up and half the view's width, 3.6, to the left.
  Vec3 corner = s.cam->screenToWorld({0, 0});
  EXPECT_NEAR(corner.y, 6.4f, 1e-4);
  EXPECT_NEAR(corner.x, -6.4f * 450 / 800, 1e-4);
}

TEST(Draw, SpritesSortByLayerOrderThenDepthAndCanvasComesLast) {
  Scene s;
  auto tex = Texture::solid(Color::white());
  auto spr = Sprite::whole(tex);
  auto make = [&](const char* n, int order, float z) {
    GameObject* g = s.e.createObject(n);
    g->transform().setLocalPosition({0, 0, z});
    auto* r = g->addComponent<SpriteRenderer>();
    r->sprite = spr;
    r->sortingOrder = order;
    return g;
  };
  // Created first but expected third: its sorting order of 1 outranks depth, although near has the
  // smaller z. Between equal orders the larger z is drawn first.
  GameObject* top = make("top", 1, 0);
  GameObject* far = make("far", 0, 5);
  GameObject* near = make("near", 0, -1);
  GameObject* ui = s.e.createObject("ui", s.canvas->gameObject());
  ui->addComponent<Image>();
  s.e.frame(0.01f);
  DrawList dl;
  s.e.buildDrawList(dl);
  std::vector<const GameObject*> order;
  for (auto& c : dl.commands) order.push_back(c.source);
  EXPECT_EQ(order, (std::vector<const GameObject*>{far, near, top, ui}));
  EXPECT_FALSE(dl.commands[0].clip);

  // A world clip rectangle becomes a screen clip: the upper half of the view.
  far->getComponent<SpriteRenderer>()->clipWorld = Rect{-10, 0, 20, 6.4f};  // from the centre line to the top edge
  // No frame is needed in between, as the clip is read while the list is built. Building refills
  // the list, so the first command is still far's.
  s.e.buildDrawList(dl);
  ASSERT_TRUE(dl.commands[0].clip);
  EXPECT_EQ(dl.commands[0].clip->y, 0);
  EXPECT_EQ(dl.commands[0].clip->h, 400);
}

}  // namespace

namespace {

// A nine-sliced picture drawn smaller than its two borders: the borders shrink to fit side by
// side, so the parts tile the rectangle once (before, the two ends overlapped and a short
// button grew square corners at its middle).
TEST(Ui, ASlicedImageSmallerThanItsBordersTilesItsRectangleOnce) {
  struct Case {
    Vec2 size;  // reference units; the screen is 450 wide, 0.625 pixels a unit
  };
  // A pair of borders takes 92 units: the first size has room for them both ways, the second is
  // too low, and the third is too small both ways.
  for (const Case& c : {Case{{400, 200}}, Case{{400, 72}}, Case{{60, 40}}}) {
    Scene s;
    GameObject* go = s.e.createObject("Pill", s.canvas->gameObject());
    auto* img = go->addComponent<Image>();
    img->rect().size = c.size;
    auto sprite = Sprite::whole(Texture::fromPixels(256, 96, std::vector<uint8_t>(256 * 96 * 4, 255)));
    sprite->border[0] = {46, 46};
    sprite->border[1] = {46, 46};
    img->sprite = sprite;
    img->type = ImageType::Sliced;
    s.e.frame(0.01f);
    DrawList dl;
    s.e.buildDrawList(dl);
    double area = 0;
    for (auto& cmd : dl.commands)
      if (cmd.source == go)
        for (size_t k = 0; k + 2 < cmd.vertices.size(); k += 3) {
          const Vec2 a = cmd.vertices[k].pos, b = cmd.vertices[k + 1].pos, d = cmd.vertices[k + 2].pos;
          // Half the cross product is the triangle's area, and abs keeps the winding from
          // cancelling it. An overlap is counted twice and pushes the sum above the rectangle's
          // area, while a gap leaves it below.
          area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
        }
    const double scale = 450.0 / 720;
    EXPECT_NEAR(area, c.size.x * c.size.y * scale * scale, 1.0) << c.size.x << " x " << c.size.y;
  }
}

TEST(Ui, QueuedPressReachesEveryComponentOfTheNextFrame) {
  Scene s;
  GameObject* go = s.e.createObject("Play", s.canvas->gameObject());
  go->addComponent<Image>()->rect().size = {200, 100};
  int clicks = 0;
  go->addComponent<Button>()->addListener([&] { ++clicks; });
  s.e.frame(0.01f);
  s.e.input().queuePress({225, 400});
  EXPECT_FALSE(s.e.input().pointerDown) << "nothing until the next frame starts";
  s.e.frame(0.01f);
  EXPECT_TRUE(s.e.events().pointerOverUI());
  // Queued only after a frame with the pointer down, so press and release fall in separate frames,
  // as in tap.
  s.e.input().queueRelease({225, 400});
  s.e.frame(0.01f);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
