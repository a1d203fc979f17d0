#pragma once
// Checks a level file the way the game will meet it: the loader must take it in both editor
// layouts, every target must be one the board can supply, and every cell must be reachable by
// falling pieces.
#include <filesystem>
#include <string>
#include <vector>

namespace leveltool {

// Problems found, each a sentence; empty when the level is sound.
std::vector<std::string> checkLevelFile(const std::filesystem::path& file);

}  // namespace leveltool
