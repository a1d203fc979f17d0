#pragma once
// Builds the engine from the command line and runs it on the chosen backend.
#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "tc/engine.h"

namespace tc {

// The names of the save folder (on Linux ~/.local/share/Tumblecrate/Tumblecrate/): saves live
// there, so they never change.
inline constexpr const char* kSaveOrganisation = "Tumblecrate";
inline constexpr const char* kSaveApplication = "Tumblecrate";

// Source resources first (so edits win), then generated art, then an installed copy.
std::vector<std::filesystem::path> resourceRoots();
EngineConfig makeEngineConfig(const AppOptions& options);

struct StartPlan {
  std::string scene;  // the scene to open first
  int exitCode = 0;   // not 0: the options can not be honoured, for the reason in `error`
  std::string error;
};
// What the program does before its first frame, the same for a window, a headless run and the
// driver: pins the clock (--clock), registers every scene and prefab, and picks the first
// scene (--scene, --level, or the map).
StartPlan prepareStart(Engine& engine, const AppOptions& options);
// The whole program after its options are parsed; returns the exit code.
int runApp(const AppOptions& options);

}  // namespace tc
