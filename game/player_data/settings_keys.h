#pragma once
// Keys of the settings store that the game's screens share. They are on players' devices,
// so they never change, misspellings included. The encodings are in settings_codec.h.
namespace SettingsKeys {
// (The lives keys are with the data file's keys in data_keys.h.)
// Daily login: int day 1..5 (default 1), packed time.
inline constexpr const char* dayLogin = "dayLogin";
inline constexpr const char* claimTimeOut = "ClaimTimeOut";
// Reminder notifications: packed time.
inline constexpr const char* nextNotifications = "Nnofi";
// Lucky spin: decimal tick count of a local time.
inline constexpr const char* lastFreeTurnTimeTicks = "LastFreeTurnTimeTicks";
// Interface and sound switches: ints.
inline constexpr const char* canvas = "canvas";
inline constexpr const char* music = "Music";
inline constexpr const char* musicOn = "music_on";
inline constexpr const char* soundOn = "sound_on";
inline constexpr const char* tMusic = "tMusic";
inline constexpr const char* tSound = "tSound";
// Leaderboard: "NStage" + level number (int), int, string, boolean.
inline constexpr const char* stagePrefix = "NStage";
inline constexpr const char* allScore = "allScore";
inline constexpr const char* facebookId = "facebooID";
inline constexpr const char* isFirstLogin = "isFristLogin";
// Review prompt: boolean, int, 64-bit int.
inline constexpr const char* isReview = "isReview";
inline constexpr const char* counterShow = "counterShow";
inline constexpr const char* timerShow = "timerShow";
}  // namespace SettingsKeys
