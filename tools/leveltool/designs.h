#pragma once
// Levels 11 to 100, each drawn from a board shape and the blockers and targets it is built
// around, in the order the tutorial pages bring new things in.
#include <optional>
#include <string>
#include <vector>

#include "level_file.h"

namespace leveltool {

constexpr int kFirstDesigned = 11;
constexpr int kLastDesigned = 100;

// The design of one level (11 to 100), or nothing for other numbers.
std::optional<LevelDesign> designLevel(int level);

}  // namespace leveltool
