#pragma once
// A level drawn as text, and the map-editor file it becomes (the shipped layout: the shared
// external tileset, properties as name/type/value entries).
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace leveltool {

// One string per row, all of the board's width.
//   tiles:  '.' a cell (light and dark laid as a checker), '#' a hole, '|' pass-through
//   items:  '?' or '.' a random piece, '-' empty, 'x' breakable crate, '1'..'6' toy mine of that
//           many layers, 'L' lego box of a random colour, 'B' 'G' 'O' 'P' 'R' 'Y' lego box of a
//           colour, 'K' rocket toy of a random colour, '*' rainbow piece, 'a'..'t' collectible 1..20,
//           'c' 'v' 'h' 'X' column, row, bomb and X breaker of the design's breaker colour
//   waffle: '1' '2' '3' layers;  lock: 'c' a cage
struct LevelDesign {
  std::vector<std::string> tiles, items, waffle, lock;
  int breakerColour = 1;  // colour of the breakers drawn 'c' 'v' 'h' 'X'
  // Properties in file order; numbers as JSON numbers, lists as text.
  std::vector<std::pair<std::string, nlohmann::json>> properties;
  void set(const std::string& name, nlohmann::json value);
  const nlohmann::json* get(const std::string& name) const;
};

// Layer value (tile id + 1) of each tile name of the shared tileset.
class Tileset {
 public:
  static std::optional<Tileset> load(const std::filesystem::path& file, std::string* error);
  int value(const std::string& name) const;  // 0 when the tileset has no such tile
  const std::map<int, std::string>& names() const { return byValue_; }

 private:
  std::map<std::string, int> byName_;
  std::map<int, std::string> byValue_;
};

// The map-editor document of a design; error set (and null returned) on a character no table
// knows or rows of unequal width.
std::optional<nlohmann::ordered_json> mapJson(const LevelDesign& d, const Tileset& tiles, std::string* error);

// The same level in the editor's older layout: properties as an object, the tileset inlined with
// its tiles keyed by id.
nlohmann::ordered_json olderLayout(const nlohmann::ordered_json& level, const nlohmann::json& tileset);

// Writes the text atomically with a final newline.
bool writeLevel(const std::filesystem::path& file, const nlohmann::ordered_json& level, std::string* error);

}  // namespace leveltool
