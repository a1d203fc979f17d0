#pragma once
// When the game may put an ad or an offer in front of the player at all. The interval rule of
// the manager (one interstitial per few seconds) stays underneath: these only hold more back.
// The values come from the tunables file "tunables" (resources/tunables.json); README.md gives
// the reasons for the shipped ones.
#include <string>

struct AdManners {
  // Interstitials: none until the player is past this level, ...
  int interstitialFromLevel = 10;
  // ... none in the player's first sessions, ...
  int interstitialQuietSessions = 1;
  // ... and this much play (minutes the game is open, ads not counted) before each one, the first
  // of a session included.
  float interstitialEveryPlayMinutes = 5;
  // Away from the game this long (closed, or the device asleep), the player starts a new session.
  float sessionGapMinutes = 30;

  // The free booster offer: only on a level the player lost before or on a hard one (every Nth
  // level; 0: none is), ...
  int offerHardEvery = 5;
  // ... and at most this often per level and day.
  int offerPerLevelPerDay = 1;

  // Manners that hold nothing back: only the manager's interval rule decides.
  static AdManners None();
  // The tunables file's values over these; false (nothing changed) when it is malformed, a key is
  // unknown or a value has the wrong type or range.
  bool Apply(const std::string& text, std::string* error = nullptr);
};
