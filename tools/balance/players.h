#pragma once
// Four ways of playing a board, from the picture the adapter gives: a careful player who
// weighs every tap a move ahead (the one the tuner sets moves by), a planner who plays the
// targets that lag furthest behind and looks a move ahead on boards refilled as the game
// refills them, a casual one who likes big groups, and a random tapper.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_adapter.h"

namespace balance {

enum class Model { Careful, Casual, Random, Planner };
inline constexpr Model kModels[] = {Model::Careful, Model::Planner, Model::Casual, Model::Random};
std::string modelName(Model m);
std::optional<Model> modelOfName(const std::string& name);

struct Tap {
  int i = 0, j = 0;
};

// A group a tap clears: its cells in row-major order.
std::vector<std::vector<int>> findGroups(const BoardView& v);
bool isSpecial(Kind k);

// The best use of the in-level boosters held (counts by BoosterKind), valued as the planner
// values a tap: the cell to aim at and what it does for the targets; nothing when none helps.
struct BoosterUse {
  BoosterKind kind = BoosterKind::Hammer;
  Tap at;
  double value = 0;
};
std::optional<BoosterUse> chooseBooster(const BoardView& v, const int held[4]);

// The player's choice, or nothing when no tap does anything. Its own generator, seeded by the
// game's seed, keeps a replay the same game.
std::optional<Tap> chooseTap(Model model, const BoardView& v, std::mt19937_64& rng);

}  // namespace balance
