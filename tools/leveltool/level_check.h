#pragma once
// Checks a level file the way the game will meet it: the loader must take it in both editor
// layouts, every target must be one the board can supply, every cell must be refilled, the
// board must not drain round its blockers, every exit must be one a toy can reach, and what the
// level's tutorial pages teach must be on its board. Across the campaign, each thing a page
// brings in must first show on that page's level.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "level_facts.h"

struct HelpPage;

namespace leveltool {

struct CheckOptions {
  int level = 0;  // the level the file is played as; 0: from its name ("72.json"), none when not a number
  // Plays the level by tapping only the special pieces it starts with: a sentence when that wins
  // it without a move (the check is left out when not given).
  std::function<std::optional<std::string>(const std::filesystem::path& file, int level)> specialsAlone;
};

// Problems found, each a sentence; empty when the level is sound.
std::vector<std::string> checkLevelFile(const std::filesystem::path& file, const CheckOptions& options = {});

// Problems across the numbered level files of a campaign and the tunables beside them.
std::vector<std::string> checkCampaign(const std::map<int, std::filesystem::path>& levels,
                                       const std::filesystem::path& tunables);

// The thing a page teaches, as a level file shows it.
std::optional<Feature> pageFeature(const HelpPage& page);

}  // namespace leveltool
