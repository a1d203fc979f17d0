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
