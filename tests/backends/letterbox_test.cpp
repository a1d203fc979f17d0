#include "tc/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace tc {
namespace {

struct FitCase {
  int drawW, drawH, winW, winH;
  int x, y, w, h;
};

TEST(Letterbox, FitsTheNineBySixteenViewCentredOrTakesALandscapeScreenWhole) {
  const FitCase cases[] = {
      {450, 800, 450, 800, 0, 0, 450, 800},         // the default window: no bars
      {720, 1280, 720, 1280, 0, 0, 720, 1280},      // the reference itself
      {1000, 800, 1000, 800, 275, 0, 450, 800},     // wide: bars left and right
      {450, 1000, 450, 1000, 0, 100, 450, 800},     // tall: bars above and below
      {451, 800, 451, 800, 0, 0, 450, 800},         // one spare column: the odd pixel goes right
      {900, 1600, 450, 800, 0, 0, 900, 1600},       // high-density: drawable twice the points
      {1600, 1200, 1600, 1200, 462, 0, 675, 1200},  // 4:3: 1200 * 9 / 16 = 675, bars left and right
      {1920, 1080, 1920, 1080, 0, 0, 1920, 1080},   // 16:9 monitor: the whole of it, laid out wide
      {2560, 1080, 2560, 1080, 0, 0, 2560, 1080},   // wider still
      {0, 0, 0, 0, 0, 0, 0, 0},                     // minimised
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawW << "x" << c.drawH);
    Letterbox lb = Letterbox::fit(c.drawW, c.drawH, c.winW, c.winH);
    EXPECT_EQ(lb.x, c.x);
    EXPECT_EQ(lb.y, c.y);
    EXPECT_EQ(lb.w, c.w);
    EXPECT_EQ(lb.h, c.h);
    EXPECT_LE(lb.x + lb.w, c.drawW);
    EXPECT_LE(lb.y + lb.h, c.drawH);
  }
}

struct MapCase {
  int drawW, drawH, winW, winH;
  Vec2 window;
  Vec2 view;
  bool inside;
};

TEST(Letterbox, MapsWindowPointsIntoTheView) {
  const MapCase cases[] = {
      {450, 800, 450, 800, {0, 0}, {0, 0}, true},
      {450, 800, 450, 800, {449, 799}, {449, 799}, true},
      {450, 800, 450, 800, {450, 800}, {450, 800}, false},    // one past the edge
      {1000, 800, 1000, 800, {275, 10}, {0, 10}, true},       // left edge of the view
      {1000, 800, 1000, 800, {274, 10}, {-1, 10}, false},     // on the left bar
      {1000, 800, 1000, 800, {500, 400}, {225, 400}, true},   // window centre is view centre
      {1000, 800, 1000, 800, {725, 400}, {450, 400}, false},  // right bar
      {450, 1000, 450, 1000, {10, 99}, {10, -1}, false},      // top bar
      {450, 1000, 450, 1000, {10, 100}, {10, 0}, true},
      {900, 1600, 450, 800, {225, 400}, {450, 800}, true},    // points are scaled to pixels
      {2000, 1600, 1000, 800, {500, 400}, {450, 800}, true},  // both: density and bars
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawW << "x" << c.drawH << " at " << c.window.x << "," << c.window.y);
    Letterbox lb = Letterbox::fit(c.drawW, c.drawH, c.winW, c.winH);
    Vec2 v = lb.toView(c.window);
    EXPECT_FLOAT_EQ(v.x, c.view.x);
    EXPECT_FLOAT_EQ(v.y, c.view.y);
    EXPECT_EQ(lb.containsView(v), c.inside);
  }
}

TEST(Letterbox, FingersUseWindowFractions) {
  Letterbox lb = Letterbox::fit(2000, 1600, 1000, 800);  // view 900 x 1600 at x 550
  Vec2 centre = lb.fingerToView(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(centre.x, 450);
  EXPECT_FLOAT_EQ(centre.y, 800);
  EXPECT_FALSE(lb.containsView(lb.fingerToView(0.1f, 0.5f)));  // on the left bar
}

}  // namespace
}  // namespace tc
