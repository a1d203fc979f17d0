#pragma once
// Key strings of the player data file and of the lives in the settings store. They are
// written to disk, so they never change.
namespace DataKeys {
inline constexpr const char* game_data = "items.dat";
inline constexpr const char* player_coin = "player_coin";
inline constexpr const char* opened_level = "opened_level";
inline constexpr const char* single_breaker = "single_breaker";
inline constexpr const char* row_breaker = "row_breaker";
inline constexpr const char* column_breaker = "column_breaker";
inline constexpr const char* rainbow_breaker = "rainbow_breaker";
inline constexpr const char* oven_breaker = "oven_breaker";
inline constexpr const char* begin_five_moves = "begin_five_moves";
inline constexpr const char* begin_rainbow = "begin_rainbow";
inline constexpr const char* begin_bomb_breaker = "begin_bomb_breaker";
inline constexpr const char* level_statistics = "level_statistics";
inline constexpr const char* level_number = "level_number";
inline constexpr const char* level_score = "level_score";
inline constexpr const char* level_star = "level_star";
inline constexpr const char* exit_date_time = "string_exit_date_time";
inline constexpr const char* stringLife = "string_life";
inline constexpr const char* stringTimer = "string_timer";
}  // namespace DataKeys
