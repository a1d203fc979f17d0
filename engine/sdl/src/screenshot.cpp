#include "tc/sdl/screenshot.h"

#include <SDL_image.h>

#include <system_error>

namespace tc {

bool saveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  SDL_Rect vp{};
  SDL_RenderGetViewport(renderer, &vp);
  if (vp.w <= 0 || vp.h <= 0) return fail("nothing has been drawn (empty view)");
  // RGB without alpha: some targets leave alpha at 0, which would save a transparent picture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, vp.w, vp.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return fail(std::string("can not make a surface: ") + SDL_GetError());
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return fail(std::string("can not read the frame: ") + SDL_GetError());
  }
  // Written beside the target and renamed, so a reader never sees half a picture.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  const int rc = IMG_SavePNG(s, tmp.string().c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return fail("can not write " + file.string() + ": " + IMG_GetError());
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fail("can not write " + file.string() + ": " + ec.message());
  }
  return true;
}

}  // namespace tc
