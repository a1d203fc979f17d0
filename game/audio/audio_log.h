#pragma once
// The names of the effect clips started since the last look, for the driver and tests.
#include <string>
#include <vector>

void noteEffectStarted(const std::string& clipName);
std::vector<std::string> takeStartedEffects();
