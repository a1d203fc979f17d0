/*
 * Passes scene requests to the music engine; LevelMusic acts when isTense changes, since repeating
 * the switch would restart its ramps.
 */
#include "scene_music.h"

#include "ox_canary.h"

void MapMusic::start() { OxCanary::Singleton().PlayMapMusic(); }

void LevelMusic::start() { OxCanary::Singleton().PlayLevelMusic(); }

void LevelMusic::update() {
  const bool tense = isTense && isTense();
  if (tense == tense_) return;
  tense_ = tense;
  OxCanary& c = OxCanary::Singleton();
  if (tense)
    c.SwitchToCombat();
  else
    c.SwitchToAmbience();
}
