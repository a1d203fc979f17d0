/*
 * Keeps each switch under two settings keys: reading combines them, writing sets and saves both,
 * and the setters then pass the state on to the music engine or the mixer.
 */
#include "sound_settings.h"

#include "ox_canary.h"
#include "tc/engine.h"

namespace sound_settings {

namespace {
constexpr const char* kMusicOn = "music_on";
constexpr const char* kSoundOn = "sound_on";

// A missing key counts as on, so 1 with a missing key is on, while 1 with 0 is off.
bool bothOn(const tc::Settings& s, const char* a, const char* b) { return s.getInt(a, 1) != 0 && s.getInt(b, 1) != 0; }

void store(tc::Engine& e, const char* a, const char* b, bool on) {
  e.settings().setInt(a, on ? 1 : 0);
  e.settings().setInt(b, on ? 1 : 0);
  e.settings().save();
}
}  // namespace

bool musicOn(const tc::Settings& s) { return bothOn(s, kMusicOn, OxCanary::tMusic); }
bool soundOn(const tc::Settings& s) { return bothOn(s, kSoundOn, OxCanary::tSound); }

void setMusicOn(tc::Engine& e, bool on) {
  store(e, kMusicOn, OxCanary::tMusic, on);
  OxCanary::SetMusicSwitch(on);
}

void setSoundOn(tc::Engine& e, bool on) {
  store(e, kSoundOn, OxCanary::tSound, on);
  OxCanary::IsSoundEnabled(on);
  // Reads the settings back, so it has to follow store().
  applySound(e);
}

void applySound(tc::Engine& e) { e.mixer().setMasterVolume(soundOn(e.settings()) ? 1.f : 0.f); }

}  // namespace sound_settings
