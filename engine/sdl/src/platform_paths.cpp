/*
 * Asks SDL for the save and program folders, copying each returned string into a path before
 * SDL_free; null becomes an empty path.
 */
#include "tc/sdl/platform_paths.h"

#include <SDL.h>

namespace tc {

std::filesystem::path defaultDataDir(const std::string& organisation, const std::string& application) {
  char* p = SDL_GetPrefPath(organisation.c_str(), application.c_str());
  if (!p) return {};
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

std::filesystem::path executableDir() {
  char* p = SDL_GetBasePath();
  if (!p) return {};
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

}  // namespace tc
