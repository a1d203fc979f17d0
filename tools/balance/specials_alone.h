#pragma once
// A level the player wins without a move, by tapping the special pieces it starts with (which
// cost no move): the level tool's check, played on the real board.
#include <filesystem>
#include <optional>
#include <string>

#include "board_adapter.h"

namespace balance {

// Plays `seeds` games of the level, each tapping only special pieces, in an order drawn from
// the seed, until none is left. A sentence naming the seed when one of them wins.
std::optional<std::string> winsWithSpecialsAlone(Session& session, const std::filesystem::path& file, int level,
                                                 int seeds = 6);

}  // namespace balance
