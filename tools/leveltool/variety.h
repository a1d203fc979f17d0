#pragma once
// How varied a run of levels is: how many board outlines, how often one is used again and with
// what on it, and how many are mirror images of themselves.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace leveltool {

struct Variety {
  int levels = 0;
  int outlines = 0;                  // distinct boards (size, holes, cells pieces fall through)
  int mostUsedOutline = 0;           // the most levels one outline carries
  int blockerLayers = 0;             // blocker kinds laid, summed over the levels
  int distinctBlockerCells = 0;      // distinct cell sets among those layers
  int symmetricOutlines = 0;         // levels whose outline is its own mirror image
  int symmetricLevels = 0;           // ... and whose blockers are too
  std::vector<std::string> repeats;  // levels sharing an outline and the blockers on it
  std::string summary() const;       // one line of the counts
};

// Over the numbered level files first..last in `dir`.
Variety varietyOf(const std::filesystem::path& dir, int first, int last);

}  // namespace leveltool
