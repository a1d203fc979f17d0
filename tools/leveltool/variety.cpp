/*
 * Reduces each level to strings with one character per cell, so that comparing boards becomes
 * comparing text. Each level file that loads is turned into an outline and one layer per kind of
 * thing on it, and these strings then serve as map and set keys. Outlines, cell sets and
 * placements seen in several levels are tallied once the loop over levels ends, while mirror
 * symmetry is tested level by level.
 */
#include "variety.h"

#include <algorithm>
#include <set>

#include "item.h"
#include "stage_loader.h"

namespace leveltool {

namespace {

// The board's outline as text, and each blocker kind's cells (waffles and mines by layers).
struct Layout {
  std::string outline;
  std::map<std::string, std::string> blockers;  // kind -> one character a cell
};

Layout layoutOf(const StageLevel& s) {
  Layout l;
  const int n = s.row * s.column;
  l.outline = std::to_string(s.row) + "x" + std::to_string(s.column) + ":";
  std::map<std::string, std::string> layer;
  // A layer comes into being at its first mark, filled with '.', so a kind the level lacks has no
  // entry and is not counted as a layer.
  auto mark = [&](const std::string& kind, int k, char c) {
    auto& text = layer[kind];
    if (text.empty()) text.assign(static_cast<size_t>(n), '.');
    text[static_cast<size_t>(k)] = c;
  };
  for (int k = 0; k < n; ++k) {
    const TILE_TYPE t = s.tileLayerData[static_cast<size_t>(k)];
    l.outline += t == TILE_TYPE::NONE ? '#' : t == TILE_TYPE::PASS_THROUGH ? '|' : '.';
    if (const int w = static_cast<int>(s.breakableLayerData[static_cast<size_t>(k)]); w > 0)
      mark("waffle", k, static_cast<char>('0' + w));
    if (s.lockLayerData[static_cast<size_t>(k)] == LOCK_TYPE::LOCK_1) mark("cage", k, 'c');
    const ITEM_TYPE item = s.itemLayerData[static_cast<size_t>(k)];
    if (item == ITEM_TYPE::BREAKABLE) mark("crate", k, 'x');
    if (item >= ITEM_TYPE::MINE_1_LAYER && item <= ITEM_TYPE::MINE_6_LAYER)
      mark("mine", k, static_cast<char>('1' + static_cast<int>(item) - static_cast<int>(ITEM_TYPE::MINE_1_LAYER)));
    if (item >= ITEM_TYPE::ROCK_CANDY_RANDOM && item <= ITEM_TYPE::ROCK_CANDY_6) mark("lego", k, 'L');
    if (item >= ITEM_TYPE::COLLECTIBLE_1 && item <= ITEM_TYPE::COLLECTIBLE_20) mark("toy", k, 't');
    if (item == ITEM_TYPE::ITEM_COLORCONE || Item::IsBreaker(item)) mark("special", k, 's');
  }
  for (int k : s.collectibleCollectNodeMarkers)
    if (k >= 0 && k < n) mark("exit", k, 'e');
  // A column marker stands for the bottom cell of that column: with 9 rows and 9 columns, column 2
  // marks cell 8 * 9 + 2 = 74.
  for (int c : s.collectibleCollectColumnMarkers)
    if (c >= 0 && c < s.column) mark("exit", (s.row - 1) * s.column + c, 'e');
  l.blockers = std::move(layer);
  return l;
}

std::string mirrored(const std::string& cells, int rows, int columns) {
  std::string m = cells;
  // Reads from the untouched input, since swapping within one string would read cells already
  // overwritten. With 5 columns, column 0 takes column 4.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      m[static_cast<size_t>(i * columns + j)] = cells[static_cast<size_t>(i * columns + columns - 1 - j)];
  return m;
}

}  // namespace

std::string Variety::summary() const {
  return std::to_string(levels) + " levels: " + std::to_string(outlines) + " distinct outlines (one used at most " +
         std::to_string(mostUsedOutline) + " times), " + std::to_string(distinctBlockerCells) +
         " distinct cell sets among " + std::to_string(blockerLayers) + " blocker layers, " +
         std::to_string(repeats.size()) + " placements of blockers repeated on an outline; " +
         std::to_string(symmetricOutlines) + " outlines and " + std::to_string(symmetricLevels) +
         " whole levels are their own mirror image";
}

Variety varietyOf(const std::filesystem::path& dir, int first, int last) {
  Variety v;
  std::map<std::string, std::vector<int>> byOutline;
  std::map<std::string, std::vector<int>> byPlacement;  // outline and one layer's cells -> levels
  std::set<std::string> cellSets;
  for (int level = first; level <= last; ++level) {
    StageLoader loader;
    if (!loader.LoadLevelFile(dir / (std::to_string(level) + ".json"), level)) continue;
    ++v.levels;
    const Layout l = layoutOf(loader);
    byOutline[l.outline].push_back(level);
    std::set<std::string> placed;
    for (const auto& [kind, cells] : l.blockers) {
      if (kind == "exit" || kind == "toy") continue;
      ++v.blockerLayers;
      std::string set = cells;
      // Layer counts and kinds are flattened here, so "2.1" and "x.x" both become "*.*".
      std::replace_if(
          set.begin(), set.end(), [](char c) { return c != '.'; }, '*');
      // The size keeps boards apart that have equally many cells, such as 3x4 and 4x3.
      cellSets.insert(std::to_string(loader.row) + "x" + std::to_string(loader.column) + ":" + set);
      // Whatever the blocker, the same cells on the same board are the same placement.
      if (placed.insert(set).second) byPlacement[l.outline + "|" + set].push_back(level);
    }
    // The size prefix must go, because mirrored() indexes exactly rows * columns characters.
    const std::string shape = l.outline.substr(l.outline.find(':') + 1);
    const bool outlineSymmetric = mirrored(shape, loader.row, loader.column) == shape;
    bool symmetric = outlineSymmetric;
    // Exits and toys count here too, and so do layer numbers: a waffle row "1.2" mirrors to "2.1"
    // and breaks the symmetry.
    for (const auto& [kind, cells] : l.blockers)
      symmetric = symmetric && mirrored(cells, loader.row, loader.column) == cells;
    // Adds one per level, so a symmetric outline used by three levels adds three.
    v.symmetricOutlines += outlineSymmetric;
    v.symmetricLevels += symmetric;
  }
  v.outlines = static_cast<int>(byOutline.size());
  for (const auto& [outline, levels] : byOutline)
    v.mostUsedOutline = std::max(v.mostUsedOutline, static_cast<int>(levels.size()));
  v.distinctBlockerCells = static_cast<int>(cellSets.size());
  for (const auto& [placement, levels] : byPlacement)
    if (levels.size() > 1) {
      // Levels sharing two placements are listed twice, once for each.
      std::string names;
      for (int level : levels) names += (names.empty() ? "" : ", ") + std::to_string(level);
      v.repeats.push_back("levels " + names);
    }
  return v;
}

}  // namespace leveltool
