#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "software_target.h"
#include "tc/log.h"
#include "tc/sdl/draw_list_painter.h"
#include "tc/sdl/texture_cache.h"

namespace tc {
namespace {

using Target = SoftwareTarget;

::testing::AssertionResult near(SDL_Color got, int r, int g, int b, int tol = 8) {
  if (std::abs(got.r - r) <= tol && std::abs(got.g - g) <= tol && std::abs(got.b - b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " want "
                                       << r << "," << g << "," << b;
}

DrawCommand quad(float x0, float y0, float x1, float y1, Color c, std::shared_ptr<Texture> tex = nullptr) {
  DrawCommand d;
  d.texture = std::move(tex);
  Vertex tl{{x0, y0}, {0, 0}, c}, tr{{x1, y0}, {1, 0}, c}, br{{x1, y1}, {1, 1}, c}, bl{{x0, y1}, {0, 1}, c};
  d.vertices = {bl, br, tr, bl, tr, tl};
  return d;
}

TEST(DrawListPainter, PaintsColoursPicturesAndClipsInsideTheLetterboxedView) {
  Target t(200, 300);
  ASSERT_TRUE(t.renderer) << SDL_GetError();
  // 200 x 300 holds a 169 x 300 view at x = 15: bars of 15 and 16 pixels.
  const Letterbox view = Letterbox::fit(200, 300, 200, 300);
  ASSERT_EQ(view.x, 15);
  ASSERT_EQ(view.w, 169);

  DrawList list;
  list.clearColor = Color::rgba8(0, 0, 255);
  list.commands.push_back(quad(10, 10, 50, 50, Color::rgba8(255, 0, 0)));
  // A picture white on its left half and green on its right, stretched over 40 pixels.
  std::vector<uint8_t> halves(16 * 16 * 4);
  for (size_t i = 0; i < 16 * 16; ++i) {
    const bool left = i % 16 < 8;
    halves[i * 4 + 0] = left ? 255 : 0;
    halves[i * 4 + 1] = 255;
    halves[i * 4 + 2] = left ? 255 : 0;
    halves[i * 4 + 3] = 255;
  }
  auto twoTexels = Texture::fromPixels(16, 16, std::move(halves));
  list.commands.push_back(quad(60, 10, 100, 50, Color::white(), twoTexels));
  // A white picture tinted yellow by its vertex colour.
  list.commands.push_back(quad(110, 10, 150, 50, Color::rgba8(255, 255, 0), Texture::solid(Color::white())));
  // Clipped to a small window inside the view.
  DrawCommand clipped = quad(0, 100, 169, 160, Color::rgba8(0, 255, 0));
  clipped.clip = ClipRect{20, 110, 30, 20};
  list.commands.push_back(clipped);
  // A picture that can not be decoded is skipped, never painted as a white block.
  LogCapture logs;
  list.commands.push_back(quad(10, 200, 60, 250, Color::white(), Texture::fromEncoded({1, 2, 3, 4})));
  // Half-transparent black over the blue background.
  list.commands.push_back(quad(100, 200, 150, 250, Color(0, 0, 0, 0.5f)));

  DrawListPainter painter(t.renderer);
  painter.paint(list, view);
  SDL_RenderPresent(t.renderer);

  auto V = [&](int x, int y) { return t.at(view.x + x, view.y + y); };  // view pixels
  EXPECT_TRUE(near(t.at(5, 150), 0, 0, 0));                             // left bar
  EXPECT_TRUE(near(t.at(195, 150), 0, 0, 0));                           // right bar
  EXPECT_TRUE(near(V(1, 1), 0, 0, 255));                                // background
  EXPECT_TRUE(near(V(30, 30), 255, 0, 0));                              // plain quad, placed in view pixels
  EXPECT_TRUE(near(V(5, 30), 0, 0, 255));
  EXPECT_TRUE(near(V(70, 30), 255, 255, 255, 24));  // left half
  EXPECT_TRUE(near(V(90, 30), 0, 255, 0, 24));      // right half
  EXPECT_TRUE(near(V(130, 30), 255, 255, 0));       // tinted
  EXPECT_TRUE(near(V(35, 120), 0, 255, 0));         // inside the clip
  EXPECT_TRUE(near(V(10, 120), 0, 0, 255));         // outside it (the clip is in view pixels)
  EXPECT_TRUE(near(V(35, 140), 0, 0, 255));
  EXPECT_TRUE(near(V(30, 225), 0, 0, 255));  // skipped picture
  EXPECT_TRUE(logs.contains("Can not load texture"));
  EXPECT_TRUE(near(V(125, 225), 0, 0, 128, 3));  // blended

  // Each picture is decoded once and kept by id.
  EXPECT_EQ(painter.textures().size(), 3u);
  painter.paint(list, view);
  EXPECT_EQ(painter.textures().size(), 3u);
  list.commands.clear();
  twoTexels.reset();
  painter.textures().sweep();
  EXPECT_EQ(painter.textures().size(), 0u);  // nobody holds those pictures any more
}

// Pictures met together are decoded before the paint, each once; a broken one is left out as
// when decoded alone; a copy not drawn for a while is given back and made again when drawn.
TEST(TextureCache, DecodesAFramesNewPicturesOnceAndGivesBackIdleCopies) {
  Target t(64, 64);
  LogCapture logs;
  std::vector<std::shared_ptr<Texture>> pics;
  for (int i = 0; i < 5; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4 + i, 3, 32, SDL_PIXELFORMAT_RGBA32);
    std::vector<uint8_t> png(4096);
    SDL_RWops* mem = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    ASSERT_EQ(IMG_SavePNG_RW(s, mem, 0), 0) << SDL_GetError();
    png.resize(static_cast<size_t>(SDL_RWtell(mem)));
    SDL_RWclose(mem);
    SDL_FreeSurface(s);
    pics.push_back(Texture::fromEncoded(std::move(png)));
  }
  pics.push_back(Texture::fromEncoded({1, 2, 3}));  // not a picture
  DrawList list;
  for (auto& p : pics) list.commands.push_back(quad(0, 0, 4, 4, Color::white(), p));
  list.commands.push_back(quad(0, 0, 4, 4, Color::white(), pics[0]));  // drawn twice

  TextureCache cache(t.renderer);
  cache.prefetch(list);
  EXPECT_EQ(cache.size(), pics.size());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(cache.get(pics[static_cast<size_t>(i)]));
    EXPECT_EQ(pics[static_cast<size_t>(i)]->width(), 4 + i) << "its size is known after the decode";
  }
  EXPECT_FALSE(cache.get(pics[5]));
  EXPECT_EQ(cache.size(), pics.size()) << "nothing decoded twice";
  EXPECT_TRUE(logs.contains("Can not load texture"));

  // Only the first picture is drawn from now on.
  for (int f = 0; f < 11; ++f) {
    cache.endFrame();
    cache.get(pics[0]);
  }
  EXPECT_EQ(cache.sweep(100), 0u) << "nothing idle that long yet";
  EXPECT_EQ(cache.sweep(10), pics.size() - 1);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(cache.get(pics[1])) << "drawn again: decoded again";
  EXPECT_EQ(cache.size(), 2u);
}

// A wider window than the game: the sides show the frame blurred and dimmed, never plain bars,
// and the game view itself is painted exactly as without them.
TEST(DrawListPainter, FillsTheSidesWithTheFrameBlurredAndLeavesTheViewAlone) {
  const Letterbox view = Letterbox::fit(400, 300, 400, 300);
  ASSERT_GT(view.x, 100);
  DrawList list;
  list.clearColor = Color::rgba8(0, 0, 255);
  list.commands.push_back(quad(0, 0, 30, 300, Color::rgba8(255, 0, 0)));  // a red strip down the view's left
  list.commands.push_back(quad(20, 20, 60, 60, Color::rgba8(0, 255, 0)));
  auto paintAt = [&](bool sides, Target& t) {
    DrawListPainter painter(t.renderer);
    painter.fillSides = sides;
    painter.paint(list, view);
    SDL_RenderPresent(t.renderer);
    // A second frame reuses its render targets.
    painter.paint(list, view);
    SDL_RenderPresent(t.renderer);
  };
  Target bars(400, 300), filled(400, 300);
  ASSERT_TRUE(bars.renderer && filled.renderer) << SDL_GetError();
  paintAt(false, bars);
  paintAt(true, filled);
  EXPECT_TRUE(near(bars.at(5, 150), 0, 0, 0));
  const SDL_Color right = filled.at(395, 150), left = filled.at(5, 150);
  EXPECT_GT(right.b, 90) << "the blue scene, dimmed, on the right";
  EXPECT_LT(right.b, 230);
  EXPECT_GT(left.r, left.g) << "the red strip spreads out to the left";
  for (int y : {10, 40, 150, 290})
    for (int x : {1, 25, 40, 100, view.w - 2}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const SDL_Color a = bars.at(view.x + x, view.y + y), b = filled.at(view.x + x, view.y + y);
      EXPECT_TRUE(near(b, a.r, a.g, a.b, 2));
    }
}

struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int count = 0;
  bool sawGreen = false, sawNonRed = false;
};

Ink inkOf(const Target& t) {
  Ink ink;
  for (int y = 0; y < t.surface->h; ++y)
    for (int x = 0; x < t.surface->w; ++x) {
      SDL_Color c = t.at(x, y);
      if (c.r + c.g + c.b < 60) continue;
      ++ink.count;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
      if (c.g > 150 && c.r < 100) ink.sawGreen = true;
      if (c.g > 60 || c.b > 60) ink.sawNonRed = true;
    }
  return ink;
}

Ink drawText(const DrawCommand& c) {
  Target t(300, 200);
  SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
  SDL_RenderClear(t.renderer);
  {
    TextRenderer text(t.renderer);
    if (!text.ready()) return {};
    text.draw(c);
    SDL_RenderPresent(t.renderer);  // before the strings' textures go
  }
  return inkOf(t);
}

DrawCommand textCommand(std::string s, TextAnchor a, Color col = Color::white()) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Text;
  c.text = std::move(s);
  c.pixelSize = 24;
  c.color = col;
  c.boxMin = {20, 20};
  c.boxMax = {280, 120};
  c.alignment = a;
  return c;
}

TEST(TextRenderer, AlignsWrapsOutlinesAndTintsInTheBox) {
  {
    Target probe(4, 4);
    TextRenderer text(probe.renderer);
    if (!text.ready()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  }
  Ink left = drawText(textCommand("Clicks: 3", TextAnchor::UpperLeft));
  ASSERT_GT(left.count, 0);
  EXPECT_GE(left.minX, 20);
  EXPECT_LT(left.minX, 26);
  EXPECT_LT(left.maxY, 20 + 32);  // one line at the top of the box
  EXPECT_GE(left.minY, 20);

  Ink right = drawText(textCommand("Clicks: 3", TextAnchor::LowerRight));
  EXPECT_LE(right.maxX, 280);
  EXPECT_GT(right.maxX, 272);
  EXPECT_LE(right.maxY, 120);
  EXPECT_GT(right.maxY, 108);
  EXPECT_NEAR(right.maxX - right.minX, left.maxX - left.minX, 1);  // same string, moved

  Ink centre = drawText(textCommand("Clicks: 3", TextAnchor::MiddleCenter));
  EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 150, 3);
  EXPECT_NEAR((centre.minY + centre.maxY) / 2.0, 70, 5);

  // Wider than the box: wrapped onto several lines, each kept inside it.
  Ink wrapped = drawText(textCommand("one two three four five six seven eight nine ten eleven", TextAnchor::UpperLeft));
  EXPECT_GT(wrapped.maxY - wrapped.minY, 40);
  EXPECT_LE(wrapped.maxX, 280);

  // Tinted by the command's colour; the outline shows in its own colour around the glyphs.
  Ink red = drawText(textCommand("Clicks: 3", TextAnchor::MiddleCenter, Color::rgba8(255, 0, 0)));
  EXPECT_GT(red.count, 0);
  EXPECT_FALSE(red.sawNonRed);
  DrawCommand outlined = textCommand("Clicks: 3", TextAnchor::MiddleCenter, Color::rgba8(255, 0, 0));
  outlined.outline = Color::rgba8(0, 255, 0);
  Ink ring = drawText(outlined);
  EXPECT_TRUE(ring.sawGreen);
  EXPECT_GT(ring.maxX - ring.minX, red.maxX - red.minX);
}

TEST(TextRenderer, PlaceInBoxTable) {
  const Vec2 lo{10, 20}, hi{110, 70};  // a 100 x 50 box; the block is 40 x 10
  struct Case {
    TextAnchor a;
    int x, y;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 10, 20},  {TextAnchor::UpperCenter, 40, 20},  {TextAnchor::UpperRight, 70, 20},
      {TextAnchor::MiddleLeft, 10, 40}, {TextAnchor::MiddleCenter, 40, 40}, {TextAnchor::MiddleRight, 70, 40},
      {TextAnchor::LowerLeft, 10, 60},  {TextAnchor::LowerCenter, 40, 60},  {TextAnchor::LowerRight, 70, 60},
  };
  for (const Case& c : cases) {
    SDL_Rect r = TextRenderer::placeInBox(40, 10, lo, hi, c.a);
    EXPECT_EQ(r.x, c.x) << static_cast<int>(c.a);
    EXPECT_EQ(r.y, c.y) << static_cast<int>(c.a);
  }
}

}  // namespace
}  // namespace tc
