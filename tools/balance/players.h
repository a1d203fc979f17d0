#pragma once
// Three ways of playing a board, from the picture the adapter gives: a careful player who
// weighs every tap a move ahead, a casual one who likes big groups, and a random tapper.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_adapter.h"

namespace balance {

enum class Model { Careful, Casual, Random };
inline constexpr Model kModels[] = {Model::Careful, Model::Casual, Model::Random};
std::string modelName(Model m);
std::optional<Model> modelOfName(const std::string& name);

struct Tap {
  int i = 0, j = 0;
};

// A group a tap clears: its cells in row-major order.
std::vector<std::vector<int>> findGroups(const BoardView& v);
bool isSpecial(Kind k);

// The player's choice, or nothing when no tap does anything. Its own generator, seeded by the
// game's seed, keeps a replay the same game.
std::optional<Tap> chooseTap(Model model, const BoardView& v, std::mt19937_64& rng);

}  // namespace balance
