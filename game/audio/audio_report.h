#pragma once
// What is sounding now, for the driver's "audio" command: every playing source with its clip,
// volume, loop flag, position and (for the music engine's) track, and the effect clips started
// since the previous report.
#include <nlohmann/json.hpp>

#include "tc/engine.h"

nlohmann::ordered_json audioReport(tc::Engine& engine);
