#pragma once
// Small interface effects: a picture that bursts out and fades where something happened.
#include <string>

#include "sound_service.h"  // the screens' sounds, playSound(engine, "ButtonClickAudio")
#include "tc/object.h"
#include "tc/types.h"

// A burst of the picture at `spritePath` under `parent`, centred on the world point `at`,
// `size` reference units wide; it grows, fades and removes itself after `seconds`.
tc::GameObject* playUIBurst(tc::GameObject* parent, tc::Vec3 at, const std::string& spritePath, float size,
                            float seconds = 0.6f);

// Put on what shows the player a prize while it shows it (a win's stars and coins, the wheel's
// prize, a booster won): nothing full-screen may cover it meanwhile. Take it off (or let its
// object go) once the prize has been seen.
class RewardShowing : public tc::Component {};
// A prize is on screen now.
bool rewardOnScreen(tc::Engine& engine);
