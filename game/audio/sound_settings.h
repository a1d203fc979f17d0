#pragma once
// The game's one music switch and one sound switch, whichever screen shows them (the menu, the
// pause popup). Music off silences the music; sound off silences everything the game plays,
// music included. Each is kept under two keys that always agree: "music_on" with the music
// engine's "tMusic", "sound_on" (read by the effect manager) with "tSound".
namespace tc {
class Engine;
class Settings;
}  // namespace tc

namespace sound_settings {

// Off when either of its keys says 0: saves from before the keys agreed keep the player's "off".
bool musicOn(const tc::Settings& settings);
bool soundOn(const tc::Settings& settings);
// Stores the switch (saved at once) and makes it heard now.
void setMusicOn(tc::Engine& engine, bool on);
void setSoundOn(tc::Engine& engine, bool on);
// The sound switch as the mixer's master volume: at start, after a restart.
void applySound(tc::Engine& engine);

}  // namespace sound_settings
