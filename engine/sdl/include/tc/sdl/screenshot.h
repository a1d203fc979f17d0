#pragma once
#include <SDL.h>

#include <filesystem>
#include <string>

namespace tc {

// Writes what has been drawn into the renderer's current viewport as a PNG. Call it after
// drawing and before SDL_RenderPresent (after a present the back buffer is undefined).
bool saveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace tc
