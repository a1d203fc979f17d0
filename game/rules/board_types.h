/*
 * Fixes the numbers of the items, tiles, covers, boosters, targets and states that the rules pass
 * around, and declares their conversion to and from text. The numbers double as positions in the
 * name tables behind enumName, so a value and its string have to move together. The enumerations
 * with explicit numbers can be written as text, while only ITEM_TYPE can also be read back from
 * it.
 */
#pragma once
// The board's enumerations, with the numbers level files and saves rely on, and their names
// as the driver and the logs write them.
#include <optional>
#include <string_view>

// Each of the six colours takes four numbers in a row from 3 on: plain, COLUMN, ROW, BOMB. REDBOX
// is 19, so REDBOX_BOMB is 19 + 3 = 22. The Cross kinds lie outside that pattern, at 48 to 53, in
// the same colour order.
enum class ITEM_TYPE : int {
  NONE = 0,
  ITEM_RAMDOM = 1,
  ITEM_COLORCONE = 2,
  BlueBox = 3,
  BlueBox_COLUMN = 4,
  BlueBox_ROW = 5,
  BlueBox_BOMB = 6,
  GreenBox = 7,
  GreenBox_COLUMN = 8,
  GreenBox_ROW = 9,
  GreenBox_BOMB = 10,
  ORANGEBOX = 11,
  ORANGEBOX_COLUMN = 12,
  ORANGEBOX_ROW = 13,
  ORANGEBOX_BOMB = 14,
  PURPLEBOX = 15,
  PURPLEBOX_COLUMN = 16,
  PURPLEBOX_ROW = 17,
  PURPLEBOX_BOMB = 18,
  REDBOX = 19,
  REDBOX_COLUMN = 20,
  REDBOX_ROW = 21,
  REDBOX_BOMB = 22,
  YELLOWBOX = 23,
  YELLOWBOX_COLUMN = 24,
  YELLOWBOX_ROW = 25,
  YELLOWBOX_BOMB = 26,
  BREAKABLE = 27,
  ROCKET_RANDOM = 28,
  ROCKET_1 = 29,
  ROCKET_2 = 30,
  ROCKET_3 = 31,
  ROCKET_4 = 32,
  ROCKET_5 = 33,
  ROCKET_6 = 34,
  MINE_1_LAYER = 35,
  MINE_2_LAYER = 36,
  MINE_3_LAYER = 37,
  MINE_4_LAYER = 38,
  MINE_5_LAYER = 39,
  MINE_6_LAYER = 40,
  ROCK_CANDY_RANDOM = 41,
  ROCK_CANDY_1 = 42,
  ROCK_CANDY_2 = 43,
  ROCK_CANDY_3 = 44,
  ROCK_CANDY_4 = 45,
  ROCK_CANDY_5 = 46,
  ROCK_CANDY_6 = 47,
  BlueBox_Cross = 48,
  GreenBox_Cross = 49,
  ORANGEBOX_Cross = 50,
  PURPLEBOX_Cross = 51,
  REDBOX_Cross = 52,
  YELLOWBOX_Cross = 53,
  // The numbers count on by one from here, so collectible n is 53 + n, and the explicit 73 at the
  // end agrees with 53 + 20. A name inserted in between would push COLLECTIBLE_19 onto 73 as well.
  COLLECTIBLE_1 = 54,
  COLLECTIBLE_2,
  COLLECTIBLE_3,
  COLLECTIBLE_4,
  COLLECTIBLE_5,
  COLLECTIBLE_6,
  COLLECTIBLE_7,
  COLLECTIBLE_8,
  COLLECTIBLE_9,
  COLLECTIBLE_10,
  COLLECTIBLE_11,
  COLLECTIBLE_12,
  COLLECTIBLE_13,
  COLLECTIBLE_14,
  COLLECTIBLE_15,
  COLLECTIBLE_16,
  COLLECTIBLE_17,
  COLLECTIBLE_18,
  COLLECTIBLE_19,
  COLLECTIBLE_20 = 73,
};
// One more than the highest item number, since the numbering starts at 0 and has no gaps. It sizes
// the item name table.
constexpr int kItemTypeCount = 74;

enum class TILE_TYPE : int { NONE = 0, PASS_THROUGH = 1, LIGHT_TILE = 2, DARD_TILE = 3 };
enum class WAFFLE_TYPE : int { NONE = 0, WAFFLE_1 = 1, WAFFLE_2 = 2, WAFFLE_3 = 3 };
enum class LOCK_TYPE : int { NONE = 0, LOCK_1 = 1 };
enum class GAME_STATE : int {
  PREPARING_LEVEL = 0,
  WAITING_USER_SWAP = 1,
  PRE_WIN_AUTO_PLAYING = 2,
  OPENING_POPUP = 3,
  NO_MATCHES_REGENERATING = 4,
  DESTROYING_ITEMS = 5,
};
enum class BOOSTER_TYPE : int {
  NONE = 0,
  SINGLE_BREAKER = 1,
  COLUMN_BREAKER = 2,
  ROW_BREAKER = 3,
  RAINBOW_BREAKER = 4,
  OVEN_BREAKER = 5,
  BEGIN_FIVE_MOVES = 6,
  BEGIN_RAINBOW_BREAKER = 7,
  BEGIN_BOMB_BREAKER = 8,
};
enum class FIND_DIRECTION : int { NONE = 0, ROW = 1, COLUMN = 2 };
// Zero means NORMAL here, so a value-initialized effect is a normal one and a test against zero
// does not find NONE.
enum class BREAKER_EFFECT : int {
  NORMAL = 0,
  BIG_ROW_BREAKER = 1,
  BIG_COLUMN_BREAKER = 2,
  CROSS = 3,
  CROSS_X_BREAKER = 4,
  BOMB_X_BREAKER = 5,
  COLUMN_EFFECT = 6,
  ROW_EFFECT = 7,
  NONE = 8,
};
enum class TARGET_TYPE : int {
  NONE = 0,
  SCORE = 1,
  ITEM = 2,
  BREAKABLE = 3,
  WAFFLE = 4,
  COLLECTIBLE = 5,
  COLUMN_ROW_BREAKER = 6,
  BOMB_BREAKER = 7,
  X_BREAKER = 8,
  LOCK = 9,
  COLORCONE = 10,
  ROCKET = 11,
  TOYMINE = 12,
  ROCK_CANDY = 13,
};
enum class MAP_LEVEL_STATUS : int { LOCKED = 0, CURRENT = 1, OPENED = 2 };

// The short notices the board's own sequences put up and take down again.
enum class BoardNotice { TARGETS, PLUS_5_MOVES, COMPLETED, NO_MATCHES };

// The value's own name ("BlueBox_COLUMN", "DARD_TILE"); "?" for a number outside the enumeration.
std::string_view enumName(ITEM_TYPE v);
std::string_view enumName(TILE_TYPE v);
std::string_view enumName(WAFFLE_TYPE v);
std::string_view enumName(LOCK_TYPE v);
std::string_view enumName(GAME_STATE v);
std::string_view enumName(BOOSTER_TYPE v);
std::string_view enumName(FIND_DIRECTION v);
std::string_view enumName(BREAKER_EFFECT v);
std::string_view enumName(TARGET_TYPE v);
std::string_view enumName(MAP_LEVEL_STATUS v);

// An unknown name gives nullopt, which keeps it apart from "NONE", a valid name whose value is 0.
std::optional<ITEM_TYPE> itemTypeFromName(std::string_view name);
