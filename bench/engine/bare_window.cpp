// The reference the game's start-up and memory are measured against: a bare SDL program that
// opens a window and renderer the way the game's backend does (same hints, flags and size) and
// presents cleared frames at 60 a second.
//   bench_bare_window [--frames N] [--draw] [--dummy]   (default 1 frame)
// --dummy: SDL's dummy video driver (no display), as a headless program would start SDL.
// --draw: each frame also draws what a game's frame is made of: a background, then 300 quads of
// eight 256 x 256 pictures, alpha-blended, scaled and rotated, and a filled rectangle, so the
// renderer builds the same kinds of draw state and holds pictures as the game does. The memory
// and start-up figures are measured against this drawing window.
// With TC_BENCH_FIRST_FRAME set it writes "first-frame" to stderr right after its first present,
// as the game does, so the start-up benchmark times both alike.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  long frames = 1;
  bool draw = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(1L, std::atol(argv[++i]));
    if (std::strcmp(argv[i], "--draw") == 0) draw = true;
    if (std::strcmp(argv[i], "--dummy") == 0) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Tumblecrate", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // Eight pictures with soft edges, made in memory (a game reads its own from files).
  constexpr int kSide = 256, kPictures = 8;
  SDL_Texture* pictures[kPictures] = {};
  if (draw) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (int t = 0; t < kPictures; ++t) {
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const int dx = x - kSide / 2, dy = y - kSide / 2, d2 = dx * dx + dy * dy, r = kSide / 2;
          const uint32_t a = d2 >= r * r ? 0u : static_cast<uint32_t>(255 - 255 * d2 / (r * r));
          const uint32_t c = static_cast<uint32_t>((x * (t + 1)) & 255) |
                             static_cast<uint32_t>((y * 3 + t * 40) & 255) << 8 |
                             static_cast<uint32_t>((x ^ y) & 255) << 16;
          pixels[static_cast<size_t>(y) * kSide + x] = c | a << 24;
        }
      pictures[t] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
      if (!pictures[t]) continue;
      SDL_UpdateTexture(pictures[t], nullptr, pixels.data(), kSide * 4);
      SDL_SetTextureBlendMode(pictures[t], SDL_BLENDMODE_BLEND);
    }
  }
  const bool report = std::getenv("TC_BENCH_FIRST_FRAME") != nullptr;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 next = SDL_GetPerformanceCounter();
  for (long f = 0; f < frames; ++f) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 40, 44, 70, 255);
    SDL_RenderClear(renderer);
    if (draw) {
      int w = 450, h = 800;
      SDL_GetRendererOutputSize(renderer, &w, &h);
      const SDL_Rect whole{0, 0, w, h};
      SDL_RenderCopy(renderer, pictures[0], nullptr, &whole);
      for (int q = 0; q < 300; ++q) {
        SDL_Texture* t = pictures[q % kPictures];
        const int size = 24 + (q * 37) % 96;
        const SDL_Rect at{(q * 53 + static_cast<int>(f) * 3) % std::max(1, w - size), (q * 97) % std::max(1, h - size),
                          size, size};
        SDL_SetTextureAlphaMod(t, static_cast<Uint8>(128 + (q * 11) % 128));
        SDL_RenderCopyEx(renderer, t, nullptr, &at, static_cast<double>((q * 7 + f * 2) % 360), nullptr, SDL_FLIP_NONE);
      }
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 96);
      const SDL_Rect bar{0, 0, w, h / 10};
      SDL_RenderFillRect(renderer, &bar);
    }
    SDL_RenderPresent(renderer);
    if (f == 0 && report) {
      std::fputs("first-frame\n", stderr);
      std::fflush(stderr);
    }
    next += freq / 60;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
  }
  for (SDL_Texture* t : pictures)
    if (t) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
