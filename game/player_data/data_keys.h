#pragma once
// Key strings of the player data file and of the lives in the settings store. They are written
// to disk, so they never change. The configuration carries them as its own names too.
struct DataKeys {
  static constexpr const char* game_data = "items.dat";
  static constexpr const char* player_coin = "player_coin";
  static constexpr const char* opened_level = "opened_level";
  static constexpr const char* single_breaker = "single_breaker";
  static constexpr const char* row_breaker = "row_breaker";
  static constexpr const char* column_breaker = "column_breaker";
  static constexpr const char* rainbow_breaker = "rainbow_breaker";
  static constexpr const char* oven_breaker = "oven_breaker";
  static constexpr const char* begin_five_moves = "begin_five_moves";
  static constexpr const char* begin_rainbow = "begin_rainbow";
  static constexpr const char* begin_bomb_breaker = "begin_bomb_breaker";
  static constexpr const char* level_statistics = "level_statistics";
  static constexpr const char* level_number = "level_number";
  static constexpr const char* level_score = "level_score";
  static constexpr const char* level_star = "level_star";
  static constexpr const char* exit_date_time = "string_exit_date_time";
  static constexpr const char* stringLife = "string_life";
  static constexpr const char* stringTimer = "string_timer";
};
