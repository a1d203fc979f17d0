#pragma once
// The game's sound effects, each synthesised from a few tones, bells and noise bursts.
#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace audiogen {

struct EffectRecipe {
  std::string name;  // the clip name: written as Audio/Effects/<name>.ogg
  float peak;        // loudness tier: interface ticks sit lower than explosions
  std::function<Stereo()> make;
};

const std::vector<EffectRecipe>& effectRecipes();

}  // namespace audiogen
