#pragma once
// Builds the engine from the command line and runs it on the chosen backend.
#include <filesystem>
#include <vector>

#include "options.h"
#include "tc/engine.h"

namespace tc {

// Source resources first (so edits win), then generated art, then an installed copy.
std::vector<std::filesystem::path> resourceRoots();
EngineConfig makeEngineConfig(const AppOptions& options);
// The whole program after its options are parsed; returns the exit code.
int runApp(const AppOptions& options);

}  // namespace tc
