/*
 * Turns the board's enumeration values into text, and an item's text back into its value. In each
 * name table a string's position equals its enumerator's number; the enumName overloads pick a
 * table by argument type and hand it to one bounds-checked lookup. The reverse search runs over
 * the item table alone, so what enumName writes for a listed item reads back as the same value.
 * The tables are constexpr and nothing else is stored, so calls need no particular order.
 */
#include "board_types.h"

#include <array>

namespace {

// Entry i must be the name of the item numbered i: BlueBox_BOMB is 6 and stands seventh. A new
// item needs its string at the position of its number and a larger kItemTypeCount. Too many
// strings fail to compile, but too few compile and leave empty names at the end.
constexpr std::array<std::string_view, kItemTypeCount> kItemNames = {
    "NONE",
    "ITEM_RAMDOM",
    "ITEM_COLORCONE",
    "BlueBox",
    "BlueBox_COLUMN",
    "BlueBox_ROW",
    "BlueBox_BOMB",
    "GreenBox",
    "GreenBox_COLUMN",
    "GreenBox_ROW",
    "GreenBox_BOMB",
    "ORANGEBOX",
    "ORANGEBOX_COLUMN",
    "ORANGEBOX_ROW",
    "ORANGEBOX_BOMB",
    "PURPLEBOX",
    "PURPLEBOX_COLUMN",
    "PURPLEBOX_ROW",
    "PURPLEBOX_BOMB",
    "REDBOX",
    "REDBOX_COLUMN",
    "REDBOX_ROW",
    "REDBOX_BOMB",
    "YELLOWBOX",
    "YELLOWBOX_COLUMN",
    "YELLOWBOX_ROW",
    "YELLOWBOX_BOMB",
    "BREAKABLE",
    "ROCKET_RANDOM",
    "ROCKET_1",
    "ROCKET_2",
    "ROCKET_3",
    "ROCKET_4",
    "ROCKET_5",
    "ROCKET_6",
    "MINE_1_LAYER",
    "MINE_2_LAYER",
    "MINE_3_LAYER",
    "MINE_4_LAYER",
    "MINE_5_LAYER",
    "MINE_6_LAYER",
    "ROCK_CANDY_RANDOM",
    "ROCK_CANDY_1",
    "ROCK_CANDY_2",
    "ROCK_CANDY_3",
    "ROCK_CANDY_4",
    "ROCK_CANDY_5",
    "ROCK_CANDY_6",
    "BlueBox_Cross",
    "GreenBox_Cross",
    "ORANGEBOX_Cross",
    "PURPLEBOX_Cross",
    "REDBOX_Cross",
    "YELLOWBOX_Cross",
    "COLLECTIBLE_1",
    "COLLECTIBLE_2",
    "COLLECTIBLE_3",
    "COLLECTIBLE_4",
    "COLLECTIBLE_5",
    "COLLECTIBLE_6",
    "COLLECTIBLE_7",
    "COLLECTIBLE_8",
    "COLLECTIBLE_9",
    "COLLECTIBLE_10",
    "COLLECTIBLE_11",
    "COLLECTIBLE_12",
    "COLLECTIBLE_13",
    "COLLECTIBLE_14",
    "COLLECTIBLE_15",
    "COLLECTIBLE_16",
    "COLLECTIBLE_17",
    "COLLECTIBLE_18",
    "COLLECTIBLE_19",
    "COLLECTIBLE_20",
};

// N is deduced from the table, so each enumeration is checked against the length of its own table.
template <class E, size_t N>
std::string_view lookup(const std::array<std::string_view, N>& names, E v) {
  auto i = static_cast<int>(v);
  // The sign is tested before the cast to size_t, which would turn -1 into a huge number. With
  // four tile names, 3 gives "DARD_TILE", while 4 and -1 give "?".
  return i >= 0 && static_cast<size_t>(i) < N ? names[static_cast<size_t>(i)] : std::string_view("?");
}

constexpr std::array<std::string_view, 4> kTileNames = {"NONE", "PASS_THROUGH", "LIGHT_TILE", "DARD_TILE"};
constexpr std::array<std::string_view, 4> kWaffleNames = {"NONE", "WAFFLE_1", "WAFFLE_2", "WAFFLE_3"};
constexpr std::array<std::string_view, 2> kLockNames = {"NONE", "LOCK_1"};
constexpr std::array<std::string_view, 6> kStateNames = {"PREPARING_LEVEL",         "WAITING_USER_SWAP",
                                                         "PRE_WIN_AUTO_PLAYING",    "OPENING_POPUP",
                                                         "NO_MATCHES_REGENERATING", "DESTROYING_ITEMS"};
constexpr std::array<std::string_view, 9> kBoosterNames = {
    "NONE",         "SINGLE_BREAKER",   "COLUMN_BREAKER",        "ROW_BREAKER",       "RAINBOW_BREAKER",
    "OVEN_BREAKER", "BEGIN_FIVE_MOVES", "BEGIN_RAINBOW_BREAKER", "BEGIN_BOMB_BREAKER"};
constexpr std::array<std::string_view, 3> kDirectionNames = {"NONE", "ROW", "COLUMN"};
// NONE stands last here, at 8, and 0 reads as NORMAL; the other tables that have a NONE begin with
// it.
constexpr std::array<std::string_view, 9> kEffectNames = {"NORMAL",        "BIG_ROW_BREAKER", "BIG_COLUMN_BREAKER",
                                                          "CROSS",         "CROSS_X_BREAKER", "BOMB_X_BREAKER",
                                                          "COLUMN_EFFECT", "ROW_EFFECT",      "NONE"};
constexpr std::array<std::string_view, 14> kTargetNames = {
    "NONE",         "SCORE",     "ITEM", "BREAKABLE", "WAFFLE", "COLLECTIBLE", "COLUMN_ROW_BREAKER",
    "BOMB_BREAKER", "X_BREAKER", "LOCK", "COLORCONE", "ROCKET", "TOYMINE",     "ROCK_CANDY"};
constexpr std::array<std::string_view, 3> kMapStatusNames = {"LOCKED", "CURRENT", "OPENED"};

}  // namespace

std::string_view enumName(ITEM_TYPE v) { return lookup(kItemNames, v); }
std::string_view enumName(TILE_TYPE v) { return lookup(kTileNames, v); }
std::string_view enumName(WAFFLE_TYPE v) { return lookup(kWaffleNames, v); }
std::string_view enumName(LOCK_TYPE v) { return lookup(kLockNames, v); }
std::string_view enumName(GAME_STATE v) { return lookup(kStateNames, v); }
std::string_view enumName(BOOSTER_TYPE v) { return lookup(kBoosterNames, v); }
std::string_view enumName(FIND_DIRECTION v) { return lookup(kDirectionNames, v); }
std::string_view enumName(BREAKER_EFFECT v) { return lookup(kEffectNames, v); }
std::string_view enumName(TARGET_TYPE v) { return lookup(kTargetNames, v); }
std::string_view enumName(MAP_LEVEL_STATUS v) { return lookup(kMapStatusNames, v); }

// The comparison is exact, case included: "REDBOX" gives item 19, "RedBox" gives nullopt. "?" is
// not in the table, so the text of an out-of-range number does not read back as an item.
std::optional<ITEM_TYPE> itemTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kItemNames.size(); ++i)
    if (kItemNames[i] == name) return static_cast<ITEM_TYPE>(i);
  return std::nullopt;
}
