#pragma once
#include <filesystem>

namespace tc {

// The player's save folder (created if missing); empty when the system gives none.
// The two names passed to SDL_GetPrefPath pick the folder: never change them, or saves are lost.
std::filesystem::path defaultDataDir();
// The folder of the running program; empty when unknown.
std::filesystem::path executableDir();

}  // namespace tc
