#pragma once
#include <filesystem>
#include <string>

namespace tc {

// The player's save folder for the program's two names (created if missing); empty when the
// system gives none. The names pick the folder: a program that changes them loses its saves.
std::filesystem::path defaultDataDir(const std::string& organisation, const std::string& application);
// The folder of the running program; empty when unknown.
std::filesystem::path executableDir();

}  // namespace tc
