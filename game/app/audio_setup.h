#pragma once
// The program's sound: the effect manager, the music engine, the first-launch switches, the
// music each scene asks for, and --audio-out.
#include "options.h"
#include "tc/engine.h"

namespace tc {

// Makes the kept sound objects and hooks the scene music; with --audio-out, records the mix.
void startAudio(Engine& engine, const AppOptions& options);
// Closes the --audio-out file (its header is complete after every block in any case).
void stopAudio(Engine& engine);

}  // namespace tc
