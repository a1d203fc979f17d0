#pragma once
// Levels 11 to 100, each drawn whole: its board, what lies on it, the targets beyond what its
// blockers bring, and one line on what it asks of the player. What is new arrives on the levels
// the tutorial pages expect.
#include <optional>
#include <string>
#include <vector>

#include "level_file.h"

namespace leveltool {

constexpr int kFirstDesigned = 11;
constexpr int kLastDesigned = 100;

// The design of one level (11 to 100), or nothing for other numbers.
std::optional<LevelDesign> designLevel(int level);

// The level's design intent: what the player has to see to win it. Empty outside 11 to 100.
std::string designIntent(int level);

}  // namespace leveltool
