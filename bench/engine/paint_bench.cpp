// Painting one frame into a 1280 x 720 window with the 9:16 game view in its middle, with the
// sides plain and with them filled by the blurred frame, on SDL's software renderer (the
// slowest the game meets). The plain paint is the reference of the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "tc/sdl/draw_list_painter.h"

namespace {

tc::DrawCommand quad(float x0, float y0, float x1, float y1, tc::Color c, std::shared_ptr<tc::Texture> tex) {
  tc::DrawCommand d;
  d.texture = std::move(tex);
  tc::Vertex tl{{x0, y0}, {0, 0}, c}, tr{{x1, y0}, {1, 0}, c}, br{{x1, y1}, {1, 1}, c}, bl{{x0, y1}, {0, 1}, c};
  d.vertices = {bl, br, tr, bl, tr, tl};
  return d;
}

// A scene like the map's: a full-view background and 200 small pictures over it.
tc::DrawList scene(const tc::Letterbox& view) {
  tc::DrawList list;
  list.clearColor = tc::Color::rgba8(96, 186, 90);
  auto solid = tc::Texture::solid(tc::Color::white());
  list.commands.push_back(quad(0, 0, view.w, view.h, tc::Color::rgba8(150, 220, 120), solid));
  for (int k = 0; k < 200; ++k) {
    const float x = static_cast<float>((k * 37) % (view.w - 40)), y = static_cast<float>((k * 53) % (view.h - 40));
    list.commands.push_back(quad(x, y, x + 40, y + 40, tc::Color::rgba8(240, 70 + k % 100, 110), solid));
  }
  return list;
}

void BM_PaintWindow(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    const tc::Letterbox view = tc::Letterbox::fit(1280, 720, 1280, 720);
    const tc::DrawList list = scene(view);
    tc::DrawListPainter painter(renderer);
    painter.fillSides = state.range(0) != 0;
    for (auto _ : state) {
      painter.paint(list, view);
      SDL_RenderPresent(renderer);
    }
    state.counters["view_px"] = view.w * view.h;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_PaintWindow)->ArgName("sides")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
