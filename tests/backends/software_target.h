/*
 * Pairs a pixel surface in memory with a renderer that draws into it, so tests can paint through
 * SDL and read the result back.
 */
#pragma once
// An off-screen software renderer: real SDL drawing, no window, no display, no SDL_Init.
#include <SDL.h>

struct SoftwareTarget {
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  SoftwareTarget(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SoftwareTarget() {
    // The renderer goes first because it draws into the surface.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SoftwareTarget(const SoftwareTarget&) = delete;
  SoftwareTarget& operator=(const SoftwareTarget&) = delete;
  const Uint8* pixel(int x, int y) const {
    // Rows are pitch bytes apart, pixels 4.
    return static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
  }
  SDL_Color at(int x, int y) const {
    const Uint8* p = pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
};
